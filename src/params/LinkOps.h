#pragma once
// The link procedures under the system's names, on the whole AppState: each
// hands the link's core (link/) the identity it needs from the parameter set
// and applies the core's verdict to the other subsystems.
#include <array>
#include <cstdint>
#include <QByteArray>
#include <QString>

#include "link/Scrambler.h"

struct AppState;

namespace params {

// Write request: clears ParamTable[index].Modified, header from ParamSetRead,
// "W", code (also into LastReqCode), First, Count. The encoder then writes
// Len at bytes 13..14 and data from byte 15 and calls EndWriteFrame.
// code: four characters (at least 4 chars are read).
void BuildWriteHeader(AppState &st, int index, const char *code, int first, int count);
// Finishes the write request of n data bytes: CRC, scramble (derived nonce),
// SendFrame; returns its result. In archive mode appends the record (or, for
// calendars 1..3, only its data) to st.rec.ArchiveBlob instead and returns
// true; false when n is out of range (a frame that would not fit the buffer
// once scrambled is neither built nor sent) or the blob would overflow
// (nothing appended).
bool EndWriteFrame(AppState &st, int n);

// Single read request for LastReqCode / ReadItem; scrambled with a random
// nonce (24 bytes); not sent.
void SendReadRequest(AppState &st);
// Block read of ParamTable entries first..last (one item each); scrambled with
// a random nonce (16 + 8k bytes); not sent. False (nothing built) when the
// range is not within the table.
bool SendBlockRead(AppState &st, int first, int last);
// Plain 19-byte handshake: header from ParamSet, HandshakeLetter, PcNonce,
// Ident I4..I1, CRC. Also sets TxLen = 19. Not scrambled.
void BuildHandshake(AppState &st);
// One-letter frame (e.g. '+'): header from ParamSet, or from SpontPeriphCode /
// SpontPeriphAddr when spont; CRC; scrambled with the derived nonce. Sets
// TxLen 11 before scrambling, 15 after.
void BuildShortCmd(AppState &st, int letter, bool spont);

// Code of the frame in RxBuf: into ParamSet.PeriphCode, or RawCodeBytes
// (CodeIsRaw) when byte 5 > 12. Does nothing when RxLen < 6.
void ReadRxCode(AppState &st);
// The code of the frame in RxBuf without storing it (0 when byte 5 > 12 or
// RxLen < 6; ParamSet.PeriphCode while CodeIsRaw).
uint32_t JoinRxCode(const AppState &st);

// Frame check on RxBuf / RxLen. True when good; false with errText =
// "\r\nUltima richiesta: <name>\r\n<reason>" (or "Messaggio errato\r\n
// Ultima richiesta: <name>\r\n" for a frame too short or too long). The
// awaited handshake reply's identity goes into ParamSet and ParamSetRead; a
// frame other than it warns on the main window while the maintenance window
// is open.
bool CheckRxFrame(AppState &st, QString &errText, bool ackExpected, bool descramble);

// The scrambler with ParamSet's Ident (see link/Scrambler.h).
bool ScrambleTx(AppState &st, bool randomNonce);
bool ScrambleTx(AppState &st, lnk::FrameNonce nonce);
bool DescrambleRx(AppState &st);

// formContainer.SendDataClient on the link's port (see link/Send.h).
bool SendDataClient(AppState &st, const QByteArray &outmsg);
// TxBuf[0..TxLen-1] through SendDataClient. With PortaAperta[IndiceClient]
// false: nothing written, RetryCount := 0, false. A failed write is not
// reported (true).
bool SendFrame(AppState &st);
// RxWork, BufferRx emptied, NuoviDatiRx false, RxLen 0; returns 0.
int ClearRx(AppState &st);

// text := ParamSet.IdentBytes as 8 upper-case hex digits; recomputes
// st.link.LowBattClass. Always true.
bool IdentToHex(AppState &st, QString &text);
// Exactly 8 hexadecimal digits (either case) -> ParamSet.IdentBytes, true;
// anything else false and the Ident untouched.
bool HexToIdent(AppState &st, const QString &text);

}  // namespace params
