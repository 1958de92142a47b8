/*
 * Encodes, commits and decodes the parameters of table entries 28..54, with kGsm tying each code
 * to its three functions. Apart from a few codes sent regardless, an encoder returns false unless
 * its entry is Modified. Several encoders first correct the value in ParamSet, so that the later
 * commit copies to ParamSetRead what was really sent. Decoders that take data check the record
 * before changing ParamSet, and nearly all then clear Pending. AbilitaID3 and AbilitaFw310 select
 * between shorter and longer record forms, so the version must be known first.
 */
#include "params/CodecsGsm.h"

#include "link/Conversions.h"
#include "params/CodecCommon.h"
#include "params/Codecs.h"
#include "params/Records.h"
#include "AppState.h"

#include <vector>

namespace params::CodecsGsmDetail {

std::array<uint8_t, 7> TimeRecordBytes(const QDateTime &t)
{
    const QDate d = t.date();
    const QTime h = t.time();
    // The year travels as two digits, 2031 as 31. Adding 100 before the second remainder keeps a
    // negative year from wrapping in the unsigned byte.
    return {uint8_t(h.hour()),        uint8_t(h.minute()), uint8_t(h.second()),
            uint8_t(d.dayOfWeek() % 7),  // Qt: 1 Monday .. 7 Sunday; the board: 0 Sunday
            uint8_t(d.day()),         uint8_t(d.month()),  uint8_t(((d.year() % 100) + 100) % 100)};
}

QByteArray FitPort(const QByteArray &port)
{
    // Reduces a port text to at most five characters: it ends at the first 0 byte, and of a longer
    // text the last five stay. "0008080" becomes "08080" and "123456" becomes "23456".
    QByteArray p = port;
    const int z = p.indexOf('\0');
    if (z >= 0)
        p.truncate(z);
    while (p.size() > 5 && p.startsWith('0'))
        p.remove(0, 1);
    if (p.size() > 5)
        p = p.right(5);
    return p;
}

std::array<uint8_t, 5> PortField(const QByteArray &port)
{
    // The text is right-aligned over '0' characters: "80" gives "00080" and an empty port "00000".
    // FitPort's limit of five keeps the index below from going negative.
    std::array<uint8_t, 5> f;
    f.fill('0');
    const QByteArray p = FitPort(port);
    for (int i = 0; i < p.size(); ++i)
        f[5 - p.size() + i] = uint8_t(p[i]);
    return f;
}

// The port is taken by reference because the correction must reach the working set; the commit
// step later copies it from there.
void WritePort(RecordWriter &w, QByteArray &port, bool asStored)
{
    // A text that does not fit the field is replaced by what was sent.
    if (port.size() > 5 || port.contains('\0'))
        port = FitPort(port);
    // An archive keeps the text as typed, so "80" loads back as "80"; a board gets the padded
    // "00080". Both forms end with a 0 byte.
    if (asStored) {
        for (char c : port)
            w.u8(uint8_t(c));
    } else {
        for (uint8_t b : PortField(port))
            w.u8(b);
    }
    w.u8(0);
}

// Here end is one past the record's data, next becomes the position after the terminator, and
// taken counts the characters without it. On failure out and next are left as they were.
bool TakePort(const AppState &st, int pos, int end, QByteArray &out, int &next, int &taken)
{
    taken = 0;
    // An empty field still uses up its 0 byte. At the end of the data there is none to use, and
    // the port is simply empty.
    if (pos >= end || RxByte(st, pos) == 0) {
        out.clear();
        next = pos < end ? pos + 1 : end;
        return true;
    }
    QByteArray t;
    int i = pos;
    while (i < end && taken < 5 && RxByte(st, i) != 0) {
        t.append(char(RxByte(st, i)));
        ++i;
        ++taken;
    }
    // The field is five characters and its 0: anything longer is malformed.
    if (i >= end || RxByte(st, i) != 0)
        return false;
    out = t;
    next = i + 1;
    return true;
}

QByteArray SendableText(const QByteArray &t, int maxChars)
{
    // A reader stops at the first 0 byte, so anything after it could not come back; it is cut
    // before the length limit is applied.
    QByteArray s = t;
    const int z = s.indexOf('\0');
    if (z >= 0)
        s.truncate(z);
    if (s.size() > maxChars)
        s.truncate(maxChars);
    return s;
}

void FitTwoTexts(QByteArray &a, QByteArray &b)
{
    a = SendableText(a, kMaxSingleText);
    b = SendableText(b, kMaxSingleText);
    // The 2 stands for the two terminators, and 126 + 127 + 2 is exactly 255. The shares are
    // fixed: a short first text keeps its length but does not give its unused room to the second.
    if (a.size() + b.size() + 2 > 255) {
        a.truncate(126);
        b.truncate(127);
    }
}

bool TakeTexts(const AppState &st, int ofs, std::initializer_list<QByteArray *> outs, int maxChars)
{
    const int len = RecordDataLen(st, ofs);
    if (len < 0)
        return false;
    const int end = ofs + len;
    // Texts are collected here and handed out after the last one has been read, so a malformed
    // second text does not leave the first already replaced.
    std::vector<QByteArray> got;
    int pos = ofs;
    for (size_t i = 0; i < outs.size(); ++i) {
        QByteArray t;
        // When the data ends early, the remaining texts come out empty instead of failing the
        // record.
        if (pos < end) {
            int next = pos;
            if (!TakeText(st, pos, end, maxChars, t, next))
                return false;
            pos = next;
        }
        got.push_back(t);
    }
    size_t i = 0;
    for (QByteArray *o : outs)
        *o = got[i++];
    return true;
}

// Modified is not tested, so the clock record is built on every call. Taking the time as a
// parameter lets a caller supply a fixed one.
bool EncodeTIMEAt(AppState &st, int N, const QDateTime &now)
{
    // One reading of the clock feeds every byte and the shared text.
    st.link.PcDateTime = now.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    RecordWriter w(st, N, "TIME", 0, 1);
    for (uint8_t b : TimeRecordBytes(now))
        w.u8(b);
    return w.send();
}

}  // namespace CodecsGsmDetail

using namespace params::CodecCommon;
using namespace params::CodecsGsmDetail;

namespace {

// ---- encoder cases -------------------------------------------------------

bool IsSendablePin(const QByteArray &pin)
{
    // The editor admits four decimal digits; that is the only form a board
    // can take back, and the decoder always reads four characters.
    if (pin.size() != 4)
        return false;
    for (char c : pin)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool EncPINN(AppState &st, int N)
{
    if (!Modified(st, N))
        return false;
    ParGPRS &p = Set(st);
    RecordWriter w(st, N, "PINN", 0, 1);
    // A valid PIN makes a record of five bytes, four digits and a 0. Anything else is sent as a
    // single 0, which ReadPINN takes as no PIN.
    if (IsSendablePin(p.PINN)) {
        for (char c : p.PINN)
            w.u8(uint8_t(c));
        w.u8(0);
    } else {
        // No PIN is set on the board: the working set says the same.
        p.PINN.clear();
        w.u8(0);
    }
    return w.send();
}

bool EncIDNR(AppState &st, int N)
{
    if (!Modified(st, N))
        return false;
    RecordWriter w(st, N, "IDNR", 0, 1);
    // ReadIDNR reverses this: 0xAA gives 1 and any other byte gives 0.
    w.u8(Set(st).Protocollo == 0 ? 0x55 : 0xAA);
    return w.send();
}

bool EncGPap(AppState &st, int N)
{
    if (!Modified(st, N))
        return false;
    ParGPRS &p = Set(st);
    const QByteArray sendable = SendableText(p.GPap, kMaxSingleText);
    // The corrected name goes back into the working set together with its length, so the two stay
    // in step and the commit copies the name that was sent.
    if (sendable != p.GPap) {
        p.GPap = sendable;
        p.GPapLen = uint8_t(sendable.size());
    }
    RecordWriter w(st, N, "GPap", 0, 1);
    w.text(p.GPap, kMaxSingleText);
    return w.send();
}

bool EncGPip(AppState &st, int N)
{
    if (!Modified(st, N))
        return false;
    ParGPRS &p = Set(st);
    // With AbilitaID3 the record holds two texts that must share its space; otherwise just the
    // first is sent. ReadGPip makes the same choice from the same flag.
    if (p.AbilitaID3) {
        FitTwoTexts(p.GPip[0], p.GPip[1]);
        RecordWriter w(st, N, "GPip", 0, 2);
        w.text(p.GPip[0], kMaxSingleText);
        w.text(p.GPip[1], kMaxSingleText);
        return w.send();
    }
    p.GPip[0] = SendableText(p.GPip[0], kMaxSingleText);
    RecordWriter w(st, N, "GPip", 0, 1);
    w.text(p.GPip[0], kMaxSingleText);
    return w.send();
}

bool EncGPpt(AppState &st, int N)
{
    if (!Modified(st, N))
        return false;
    ParGPRS &p = Set(st);
    const bool two = p.AbilitaID3;
    RecordWriter w(st, N, "GPpt", 0, two ? 2 : 1);
    // The second port of this record is element 2, not 1; elements 1 and 3 are compared under
    // GPpr.
    WritePort(w, p.Porta[0], st.rec.ArchiveMode);
    if (two)
        WritePort(w, p.Porta[2], st.rec.ArchiveMode);
    return w.send();
}

// The bytes for true and false differ from code to code, for example 0xAA and 0x55 for GPRS but 2
// and 0 for JAMM. Each pair must suit its decoder, which tests either for 0xAA or for any value
// other than 0.
template <bool ParGPRS::*F, uint8_t Yes, uint8_t No>
bool EncFlag(AppState &st, int N, const char *code)
{
    if (!Modified(st, N))
        return false;
    RecordWriter w(st, N, code, 0, 1);
    w.u8(Set(st).*F ? Yes : No);
    return w.send();
}

template <auto F>
bool EncByte(AppState &st, int N, const char *code)
{
    if (!Modified(st, N))
        return false;
    RecordWriter w(st, N, code, 0, 1);
    // Just the low byte goes out, so a field holding 300 would be sent as 44.
    w.u8(int(Set(st).*F) & 0xFF);
    return w.send();
}

template <auto F>
bool EncWord(AppState &st, int N, const char *code)
{
    if (!Modified(st, N))
        return false;
    RecordWriter w(st, N, code, 0, 1);
    w.u16(int(Set(st).*F));
    return w.send();
}

bool EncGPRS(AppState &st, int N) { return EncFlag<&ParGPRS::GPRS, 0xAA, 0x55>(st, N, "GPRS"); }
bool EncSMSn(AppState &st, int N) { return EncByte<&ParGPRS::SMSn>(st, N, "SMSn"); }
bool EncSMSt(AppState &st, int N) { return EncByte<&ParGPRS::SMSt>(st, N, "SMSt"); }

bool EncTIME(AppState &st, int N) { return EncodeTIMEAt(st, N, lnk::Now(st.link)); }

bool EncTCON(AppState &st, int N)
{
    if (!Modified(st, N))
        return false;
    RecordWriter w(st, N, "TCON", 0, 4);
    // ReadTCON takes 'T' as on and every other byte as off.
    for (bool on : Set(st).ControlloTotale)
        w.u8(on ? 'T' : 0xFF);
    return w.send();
}

bool EncCNTO(AppState &st, int N)
{
    if (!Modified(st, N))
        return false;
    const ParGPRS &p = Set(st);
    // The count in the header is the number of values, three or one, not of bytes; ReadCNTO
    // expects 6 or 2 bytes to go with it.
    const bool three = p.AbilitaFw310;
    RecordWriter w(st, N, "CNTO", 0, three ? 3 : 1);
    w.u16(p.CNTO[0]);
    if (three) {
        w.u16(p.CNTO[1]);
        w.u16(p.CNTO[2]);
    }
    return w.send();
}

bool EncINPL(AppState &st, int N)
{
    ParGPRS &p = Set(st);
    if (p.Protocollo == 1) {
        // An ID2 board has no input polarity: it is cleared and sent so.
        p.INPL.fill(false);
        // Marking the entry here gets the cleared polarity past the test below, so with Protocollo
        // 1 the record goes out on every call.
        MarkModified(st, N);
    }
    if (!Modified(st, N))
        return false;
    std::array<uint8_t, 8> d{};
    for (int plant = 0; plant < 4; ++plant) {
        if (!p.INPL[plant])
            continue;
        // The set keeps polarity by plant, but the record has one byte per input. If plant 2 uses
        // input 5, d[4] becomes 0xFF. A plant whose input number is outside 1..8 is left out of
        // the record.
        const int k = p.INTPImpianto[plant];
        if (k >= 1 && k <= 8)
            d[k - 1] = 0xFF;
    }
    RecordWriter w(st, N, "INPL", 0, 8);
    for (uint8_t b : d)
        w.u8(b);
    return w.send();
}

bool EncISSW(AppState &st, int N)
{
    // Sent on every run; bits 0 and 1 always go out set, and the working set
    // takes them so the editor, the archive and the board agree.
    ParGPRS &p = Set(st);
    p.ISSWBit0.fill(true);
    p.ISSWBit1.fill(true);
    RecordWriter w(st, N, "ISSW", 0, 4);
    // Bit 2 carries TxFineMancato and bit 4 Rifasamento: a plant with both gives 0x17, one with
    // neither 0x03.
    for (int plant = 0; plant < 4; ++plant)
        w.u8(0x03 | (p.TxFineMancato[plant] ? 0x04 : 0) | (p.Rifasamento[plant] ? 0x10 : 0));
    return w.send();
}

bool EncPERC(AppState &st, int N) { return EncWord<&ParGPRS::PERC>(st, N, "PERC"); }

bool EncVERS(AppState &st, int N)
{
    // Only the archive keeps the version; a board is never programmed with it.
    if (!st.rec.ArchiveMode)
        return false;
    const QByteArray &v = Set(st).VersioneFw;
    RecordWriter w(st, N, "VERS", 0, 1);
    // Short versions are padded with blanks, so "4.2" is stored as '4', '.', '2', ' ' and the
    // closing '0'. ReadVERS insists on these five bytes.
    for (int i = 0; i < 4; ++i)
        w.u8(i < v.size() ? uint8_t(v[i]) : uint8_t(' '));
    w.u8('0');
    return w.send();
}

bool EncTPsm(AppState &st, int N) { return EncFlag<&ParGPRS::TPsm, 1, 0>(st, N, "TPsm"); }
bool EncBTsm(AppState &st, int N) { return EncFlag<&ParGPRS::BTsm, 1, 0>(st, N, "BTsm"); }
bool EncACsm(AppState &st, int N) { return EncFlag<&ParGPRS::ACsm, 1, 0>(st, N, "ACsm"); }

bool EncBTdl(AppState &st, int N)
{
    ParGPRS &p = Set(st);
    if (p.BTdl < 61 || p.BTdl > 240) {
        // The board takes 61..240; anything else goes out as 120, and the
        // working set holds what was sent so the commit copies that.
        p.BTdl = 120;
        // Without this mark EncByte would return false for an otherwise unchanged entry, and the
        // corrected value would never reach the board.
        MarkModified(st, N);
    }
    return EncByte<&ParGPRS::BTdl>(st, N, "BTdl");
}

bool EncFWnt(AppState &st, int N)
{
    if (!Modified(st, N))
        return false;
    RecordWriter w(st, N, "FWnt", 0, 1);
    for (uint8_t b : Set(st).FWnt)
        w.u8(b);
    return w.send();
}

bool EncDPdl(AppState &st, int N) { return EncWord<&ParGPRS::DPdl>(st, N, "DPdl"); }
bool EncGPls(AppState &st, int N) { return EncFlag<&ParGPRS::GPls, 0xAA, 0x00>(st, N, "GPls"); }
bool EncGPao(AppState &st, int N) { return EncFlag<&ParGPRS::GPao, 0xAA, 0x00>(st, N, "GPao"); }
bool EncJAMM(AppState &st, int N) { return EncFlag<&ParGPRS::JAMM, 2, 0>(st, N, "JAMM"); }
bool EncMNPL(AppState &st, int N) { return EncByte<&ParGPRS::MNPL>(st, N, "MNPL"); }
bool EncDCMN(AppState &st, int N) { return EncByte<&ParGPRS::DCMN>(st, N, "DCMN"); }
bool EncCBST(AppState &st, int N) { return EncByte<&ParGPRS::CBST>(st, N, "CBST"); }

// ---- commit steps ----------------------------------------------------------

void CommitGPpt(AppState &st, int)
{
    // Just the two ports this record carries are committed. Copying the whole array would make a
    // change to ports 1 or 3 look programmed and hide it from the comparison.
    SetRead(st).Porta[0] = Set(st).Porta[0];
    SetRead(st).Porta[2] = Set(st).Porta[2];
}

void CommitISSW(AppState &st, int)
{
    // All four fields are compared under ISSW, so leaving one out here could keep the entry marked
    // as different after a successful send.
    SetRead(st).ISSWBit0 = Set(st).ISSWBit0;
    SetRead(st).ISSWBit1 = Set(st).ISSWBit1;
    SetRead(st).TxFineMancato = Set(st).TxFineMancato;
    SetRead(st).Rifasamento = Set(st).Rifasamento;
}

}  // namespace

// ---- decoders ----------------------------------------------------------------

namespace params {

namespace {

// The one-byte records: exact Len 1, First 0.
template <typename Fn>
bool DecodeByte(AppState &st, bool go, int ofs, int idx, Fn apply)
{
    // The field is assigned after the check has passed, and Pending is cleared last, so a refused
    // record changes neither.
    if (!go || !CheckVari(st, 0, 1, 1, true, ofs))
        return false;
    apply(RxByte(st, ofs));
    DonePending(st, idx);
    return true;
}

template <typename Fn>
bool DecodeWord(AppState &st, bool go, int ofs, int idx, Fn apply)
{
    // Works like DecodeByte, for a record of exactly two bytes.
    if (!go || !CheckVari(st, 0, 1, 2, true, ofs))
        return false;
    apply(RxU16(st, ofs));
    DonePending(st, idx);
    return true;
}

}  // namespace

bool ReadPINN(AppState &st, bool go, int ofs)
{
    if (!go || !CheckVari(st, 0, 1, 5, false, ofs))
        return false;
    const int len = RecordDataLen(st, ofs);
    if (len < 1)
        return false;
    QByteArray pin;
    // A first byte of 0 means no PIN, so a record of one byte is enough. Otherwise four characters
    // must be present before they are read; the terminator itself is not examined.
    if (RxByte(st, ofs) != 0) {
        if (len < 4)
            return false;  // a PIN is four characters: they must be in the record
        for (int i = 0; i < 4; ++i)
            pin.append(char(RxByte(st, ofs + i)));
    }
    Set(st).PINN = pin;
    DonePending(st, ParIdx::PINN);
    return true;
}

bool ReadIDNR(AppState &st, bool go, int ofs)
{
    return DecodeByte(st, go, ofs, ParIdx::IDNR,
                      [&](uint8_t b) { Set(st).Protocollo = b == 0xAA ? 1 : 0; });
}

bool ReadGPap(AppState &st, bool go, int ofs)
{
    if (!go || !CheckVari(st, 0, 1, 42, false, ofs))
        return false;
    // The name is the text before its 0, so a one-character name (Len 2, as
    // the encoder sends it) reads back intact instead of as no name.
    QByteArray t;
    // The limit of 41 characters plus the terminator makes the 42 bytes admitted above.
    if (!TakeTexts(st, ofs, {&t}, 41))
        return false;
    Set(st).GPap = t;
    DonePending(st, ParIdx::GPap);
    return true;
}

bool ReadGPip(AppState &st, bool go, int ofs)
{
    const bool two = Set(st).AbilitaID3;
    // Each address may take 40 characters and its 0, hence 41 bytes for one and 82 for two. The
    // flag comes from the working set, so the version must be decoded before this record.
    if (!go || !CheckVari(st, 0, two ? 2 : 1, two ? 82 : 41, false, ofs))
        return false;
    QByteArray a, b;
    if (two ? !TakeTexts(st, ofs, {&a, &b}, 40) : !TakeTexts(st, ofs, {&a}, 40))
        return false;
    ParGPRS &p = Set(st);
    p.GPipNome = {true, true};
    p.GPip[0] = a;
    // A board with one address empties the second, so none is left over from a set held before.
    p.GPip[1] = two ? b : QByteArray();
    DonePending(st, ParIdx::GPip);
    return true;
}

bool ReadGPpt(AppState &st, bool go, int ofs)
{
    // A record that fails its check is refused like any other: the ports
    // keep their values and the read reports the failure.
    const bool two = Set(st).AbilitaID3;
    if (!go || !CheckVari(st, 0, two ? 2 : 1, two ? 12 : 6, false, ofs))
        return false;
    const int len = RecordDataLen(st, ofs);
    if (len < 1)
        return false;  // not even the first port's field
    const int end = ofs + len;
    QByteArray p0, p2;
    int next = 0, n = 0, n2 = 0, next2 = 0;
    if (!TakePort(st, ofs, end, p0, next, n))
        return false;
    // With two ports the extra 1 steps over the first terminator: after "08080" the second port
    // starts at ofs + 6. With one port the position falls on that terminator itself, and TakePort
    // returns an empty second port.
    const int start2 = ofs + n + (two ? 1 : 0);
    if (!TakePort(st, start2, end, p2, next2, n2))
        return false;
    Set(st).Porta[0] = p0;
    // A stored set of one server carries no second port: the one held stays,
    // so the set loads back as it was saved.
    const bool oneStored = st.rec.WalkingArchive && !two && RxByte(st, ofs - 3) < 2;
    // A board that sends one port therefore clears Porta[2], since p2 is empty in that case.
    if (!oneStored)
        Set(st).Porta[2] = p2;
    DonePending(st, ParIdx::GPpt);
    return true;
}

bool ReadGPRS(AppState &st, bool go, int ofs)
{
    return DecodeByte(st, go, ofs, ParIdx::GPRS, [&](uint8_t b) { Set(st).GPRS = b == 0xAA; });
}

bool ReadSMSn(AppState &st, bool go, int ofs)
{
    return DecodeByte(st, go, ofs, ParIdx::SMSn, [&](uint8_t b) { Set(st).SMSn = b; });
}

bool ReadSMSt(AppState &st, bool go, int ofs)
{
    return DecodeByte(st, go, ofs, ParIdx::SMSt, [&](uint8_t b) { Set(st).SMSt = b; });
}

bool ReadTIME(AppState &st, bool go, int)
{
    // The board's clock is not kept in the set: nothing to read.
    if (!go)
        return false;
    DonePending(st, ParIdx::TIME);
    return true;
}

bool ReadTCON(AppState &st, bool go, int ofs)
{
    if (!go || !CheckVari(st, 0, 4, 4, true, ofs))
        return false;
    for (int p = 0; p < 4; ++p)
        Set(st).ControlloTotale[p] = RxByte(st, ofs + p) == 'T';
    DonePending(st, ParIdx::TCON);
    return true;
}

bool ReadCNTO(AppState &st, bool go, int ofs)
{
    if (!go)
        return false;
    ParGPRS &p = Set(st);
    // The form is recognised from the record itself, not from AbilitaFw310, so a set stored in
    // either form loads whatever the current version flags say.
    if (CheckVari(st, 0, 3, 6, true, ofs)) {
        for (int i = 0; i < 3; ++i)
            p.CNTO[i] = RxU16(st, ofs + 2 * i);
    } else if (CheckVari(st, 0, 1, 2, true, ofs)) {
        // A board without the three timers sends one value for all of them.
        p.CNTO.fill(RxU16(st, ofs));
    } else {
        return false;
    }
    DonePending(st, ParIdx::CNTO);
    return true;
}

bool ReadINPL(AppState &st, bool go, int ofs)
{
    if (!go || !CheckVari(st, 0, 8, 8, true, ofs))
        return false;
    ParGPRS &p = Set(st);
    for (int i = 0; i < 8; ++i) {
        // Types 4..7 stand for plants 0..3, so an input of type 6 sets the polarity of plant 2.
        // INTP must already hold this board's values, or the bytes go to the wrong plants. A plant
        // without such an input keeps its polarity.
        const int type = p.INTP[i];
        if (type >= 4 && type <= 7)
            p.INPL[type - 4] = RxByte(st, ofs + i) != 0;
    }
    DonePending(st, ParIdx::INPL);
    return true;
}

bool ReadISSW(AppState &st, bool go, int ofs)
{
    if (!go || !CheckVari(st, 0, 4, 4, true, ofs))
        return false;
    ParGPRS &p = Set(st);
    for (int i = 0; i < 4; ++i) {
        // The masks mirror EncISSW; the remaining bits are ignored. Bits 0 and 1 are taken as
        // received, although the encoder later sends them set.
        const uint8_t b = RxByte(st, ofs + i);
        p.ISSWBit0[i] = (b & 0x01) != 0;
        p.ISSWBit1[i] = (b & 0x02) != 0;
        p.TxFineMancato[i] = (b & 0x04) != 0;
        p.Rifasamento[i] = (b & 0x10) != 0;
    }
    DonePending(st, ParIdx::ISSW);
    return true;
}

bool ReadPERC(AppState &st, bool go, int ofs)
{
    return DecodeWord(st, go, ofs, ParIdx::PERC, [&](int v) { Set(st).PERC = v; });
}

bool ReadVERS(AppState &st, bool, int ofs)
{
    // The go argument is ignored and Pending is not cleared. Just the text is stored; the numbers
    // and capability flags follow when DecodificaVersione is called.
    if (!CheckVari(st, 0, 1, 5, true, ofs))
        return false;
    QByteArray v;
    for (int i = 0; i < 4; ++i)
        v.append(char(RxByte(st, ofs + i)));
    Set(st).VersioneFw = v;
    return true;
}

bool ReadTPsm(AppState &st, bool go, int ofs)
{
    return DecodeByte(st, go, ofs, ParIdx::TPsm, [&](uint8_t b) { Set(st).TPsm = b != 0; });
}

bool ReadBTsm(AppState &st, bool go, int ofs)
{
    return DecodeByte(st, go, ofs, ParIdx::BTsm, [&](uint8_t b) { Set(st).BTsm = b != 0; });
}

bool ReadACsm(AppState &st, bool go, int ofs)
{
    return DecodeByte(st, go, ofs, ParIdx::ACsm, [&](uint8_t b) { Set(st).ACsm = b != 0; });
}

bool ReadBTdl(AppState &st, bool go, int ofs)
{
    // The value is taken without a range check. One outside 61..240 stays in the working set until
    // EncBTdl replaces it with 120.
    return DecodeByte(st, go, ofs, ParIdx::BTdl, [&](uint8_t b) { Set(st).BTdl = b; });
}

bool ReadFWnt(AppState &st, bool go, int ofs)
{
    if (!go || !CheckVari(st, 0, 1, 4, true, ofs))
        return false;
    for (int i = 0; i < 4; ++i)
        Set(st).FWnt[i] = RxByte(st, ofs + i);
    DonePending(st, ParIdx::FWnt);
    return true;
}

bool ReadDPdl(AppState &st, bool go, int ofs)
{
    return DecodeWord(st, go, ofs, ParIdx::DPdl, [&](int v) { Set(st).DPdl = v; });
}

bool ReadGPls(AppState &st, bool go, int ofs)
{
    return DecodeByte(st, go, ofs, ParIdx::GPls, [&](uint8_t b) { Set(st).GPls = b == 0xAA; });
}

bool ReadGPao(AppState &st, bool go, int ofs)
{
    return DecodeByte(st, go, ofs, ParIdx::GPao, [&](uint8_t b) { Set(st).GPao = b == 0xAA; });
}

bool ReadJAMM(AppState &st, bool go, int ofs)
{
    return DecodeByte(st, go, ofs, ParIdx::JAMM, [&](uint8_t b) { Set(st).JAMM = b != 0; });
}

bool ReadMNPL(AppState &st, bool go, int ofs)
{
    // The top bit is dropped, so 0x85 is read as 5.
    return DecodeByte(st, go, ofs, ParIdx::MNPL, [&](uint8_t b) { Set(st).MNPL = b & 0x7F; });
}

bool ReadDCMN(AppState &st, bool go, int ofs)
{
    return DecodeByte(st, go, ofs, ParIdx::DCMN, [&](uint8_t b) { Set(st).DCMN = b; });
}

bool ReadCBST(AppState &st, bool go, int ofs)
{
    return DecodeByte(st, go, ofs, ParIdx::CBST, [&](uint8_t b) { Set(st).CBST = b; });
}

}  // namespace params

// ---- dispatch table ----------------------------------------------------------

namespace {
using namespace params;

// The row position is the table index minus 28, so rows must follow the order of the indexes. TIME
// and VERS commit nothing: the clock is not kept in the set, and the version is never programmed
// into a board.
const CodecEntry kGsm[] = {
    {"PINN", EncPINN, Commit<&ParGPRS::PINN>, ReadPINN},
    {"IDNR", EncIDNR, Commit<&ParGPRS::Protocollo>, ReadIDNR},
    {"GPap", EncGPap, Commit<&ParGPRS::GPap>, ReadGPap},
    {"GPip", EncGPip, Commit<&ParGPRS::GPip>, ReadGPip},
    {"GPpt", EncGPpt, CommitGPpt, ReadGPpt},
    {"GPRS", EncGPRS, Commit<&ParGPRS::GPRS>, ReadGPRS},
    {"SMSn", EncSMSn, Commit<&ParGPRS::SMSn>, ReadSMSn},
    {"SMSt", EncSMSt, Commit<&ParGPRS::SMSt>, ReadSMSt},
    {"TIME", EncTIME, CommitNothing, ReadTIME},
    {"TCON", EncTCON, Commit<&ParGPRS::ControlloTotale>, ReadTCON},
    {"CNTO", EncCNTO, Commit<&ParGPRS::CNTO>, ReadCNTO},
    {"INPL", EncINPL, Commit<&ParGPRS::INPL>, ReadINPL},
    {"ISSW", EncISSW, CommitISSW, ReadISSW},
    {"PERC", EncPERC, Commit<&ParGPRS::PERC>, ReadPERC},
    {"VERS", EncVERS, CommitNothing, ReadVERS},
    {"TPsm", EncTPsm, Commit<&ParGPRS::TPsm>, ReadTPsm},
    {"BTsm", EncBTsm, Commit<&ParGPRS::BTsm>, ReadBTsm},
    {"ACsm", EncACsm, Commit<&ParGPRS::ACsm>, ReadACsm},
    {"BTdl", EncBTdl, Commit<&ParGPRS::BTdl>, ReadBTdl},
    {"FWnt", EncFWnt, Commit<&ParGPRS::FWnt>, ReadFWnt},
    {"DPdl", EncDPdl, Commit<&ParGPRS::DPdl>, ReadDPdl},
    {"GPls", EncGPls, Commit<&ParGPRS::GPls>, ReadGPls},
    {"GPao", EncGPao, Commit<&ParGPRS::GPao>, ReadGPao},
    {"JAMM", EncJAMM, Commit<&ParGPRS::JAMM>, ReadJAMM},
    {"MNPL", EncMNPL, Commit<&ParGPRS::MNPL>, ReadMNPL},
    {"DCMN", EncDCMN, Commit<&ParGPRS::DCMN>, ReadDCMN},
    {"CBST", EncCBST, Commit<&ParGPRS::CBST>, ReadCBST},
};
// Catches a row added or lost, but not two rows exchanged.
static_assert(std::size(kGsm) == 27);

}  // namespace

std::span<const CodecEntry> CodecsGsm() { return kGsm; }
