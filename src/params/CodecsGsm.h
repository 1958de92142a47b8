#pragma once
// Codecs of table entries 28..54: SIM and GPRS connection, SMS limits, clock,
// plant controls, diagnostic reports, GPRS modes, jammer and data bearer.
// CodecsGsm() (Codecs.h) returns their dispatch entries in table order.
#include <array>
#include <cstdint>
#include <QByteArray>
#include <initializer_list>
#include <QDateTime>

struct AppState;
class RecordWriter;

// Decoders (formProgGPRS.Read<code>): go false returns false at once (except
// VERS); ofs is the data position of the record in RxBuf. They write ParamSet
// only and never read outside the record or the valid bytes of RxBuf.
namespace params {
bool ReadPINN(AppState &st, bool go, int ofs);
bool ReadIDNR(AppState &st, bool go, int ofs);
bool ReadGPap(AppState &st, bool go, int ofs);
bool ReadGPip(AppState &st, bool go, int ofs);
bool ReadGPpt(AppState &st, bool go, int ofs);
bool ReadGPRS(AppState &st, bool go, int ofs);
bool ReadSMSn(AppState &st, bool go, int ofs);
bool ReadSMSt(AppState &st, bool go, int ofs);
bool ReadTIME(AppState &st, bool go, int ofs);
bool ReadTCON(AppState &st, bool go, int ofs);
bool ReadCNTO(AppState &st, bool go, int ofs);
bool ReadINPL(AppState &st, bool go, int ofs);
bool ReadISSW(AppState &st, bool go, int ofs);
bool ReadPERC(AppState &st, bool go, int ofs);
// Takes the four version characters; the window shows them in tbVers and the
// caller derives the capability flags (DecodificaVersione). Pending stays.
bool ReadVERS(AppState &st, bool go, int ofs);
bool ReadTPsm(AppState &st, bool go, int ofs);
bool ReadBTsm(AppState &st, bool go, int ofs);
bool ReadACsm(AppState &st, bool go, int ofs);
bool ReadBTdl(AppState &st, bool go, int ofs);
bool ReadFWnt(AppState &st, bool go, int ofs);
bool ReadDPdl(AppState &st, bool go, int ofs);
bool ReadGPls(AppState &st, bool go, int ofs);
bool ReadGPao(AppState &st, bool go, int ofs);
bool ReadJAMM(AppState &st, bool go, int ofs);
bool ReadMNPL(AppState &st, bool go, int ofs);
bool ReadDCMN(AppState &st, bool go, int ofs);
bool ReadCBST(AppState &st, bool go, int ofs);
}  // namespace params

namespace params::CodecsGsmDetail {

// The seven TIME data bytes for a clock reading: hour, minute, second,
// weekday (0 Sunday), day, month, year modulo 100.
std::array<uint8_t, 7> TimeRecordBytes(const QDateTime &t);

// The TIME encoder case with a given clock reading (the table entry passes
// the PC's current time). Sets PcDateTime from that one reading.
bool EncodeTIMEAt(AppState &st, int N, const QDateTime &now);

// A port text as it fits the five-character port field: leading "0"
// characters dropped while it is longer than five, then the last five kept.
QByteArray FitPort(const QByteArray &port);
// The five bytes of the port field: "00000" with the port right-aligned.
std::array<uint8_t, 5> PortField(const QByteArray &port);

// Writes the port field and its 0; a text that does not fit the field is
// replaced by what was sent. A stored set (asStored) keeps the text as it
// stands instead of the zero-padded field, so that it loads back unchanged:
// the decoders take a port up to its 0 either way.
void WritePort(RecordWriter &w, QByteArray &port, bool asStored = false);

// A port text of a received port field: characters from pos up to its 0,
// at most five, the 0 inside [pos, end). next = position of that 0 + 1.
// A field that starts at end or with a 0 gives an empty text. False when
// there is no 0 after at most five characters.
bool TakePort(const AppState &st, int pos, int end, QByteArray &out, int &next, int &taken);

// Texts of the records here and of the LAN and e-mail codecs.
// A record carries at most 255 data bytes: one text at most 254 characters.
inline constexpr int kMaxSingleText = 254;
// A text as it can travel: up to its first 0 byte (a text never holds one),
// at most maxChars characters.
QByteArray SendableText(const QByteArray &t, int maxChars);
// Two texts of one record kept within 255 data bytes with their two 0 bytes
// (each made sendable first).
void FitTwoTexts(QByteArray &a, QByteArray &b);
// The texts of a record whose data start at ofs, one after the other, each
// kept to maxChars characters (the rest up to its 0 passed over). A text that
// would start at the record's end is empty (absent); one with characters but
// no closing 0 inside the record refuses the whole record: false, and the
// outputs are untouched.
bool TakeTexts(const AppState &st, int ofs, std::initializer_list<QByteArray *> outs, int maxChars);

}  // namespace CodecsGsmDetail
