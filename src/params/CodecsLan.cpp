/*
 * Turns one group of parameters into outgoing records and reads the same records back from the
 * receive buffer, with a table that ties each record code to its encoder, commit step and decoder.
 * An encoder returns false without building a record when its entry is not marked modified, or,
 * for the last three, when the board is not a LAN board; a few first correct the value and mark
 * the entry themselves. A decoder checks the record's length first, then stores into the set
 * reached through Set(st), and clears the pending state last. Commit steps copy values from
 * Set(st) to SetRead(st), the committed set from which the default sender takes its code.
 */
#include "params/CodecsLan.h"

#include "params/CodecCommon.h"
#include "params/CodecSettings.h"
#include "params/Codecs.h"
#include "params/CodecsGsm.h"
#include "params/Records.h"
#include "AppState.h"

using namespace params::CodecCommon;
using namespace params::CodecsGsmDetail;

namespace params::CodecsLanDetail {

// The filler is the character '0', not a zero byte. With "1234" the size is 4, so the characters
// land at indexes 4 to 7 and the field reads "00001234". A password of nine characters is not
// shortened: it fails the size test and the field stays "00000000".
std::array<uint8_t, 8> PasswordField(const QByteArray &password)
{
    std::array<uint8_t, 8> f;
    f.fill('0');
    if (!password.isEmpty() && password.size() <= 8) {
        for (int i = 0; i < password.size(); ++i)
            f[8 - password.size() + i] = uint8_t(password[i]);
    }
    return f;
}

QByteArray DefaultSender(uint32_t periphCode)
{
    const CodecSettingValues v = CodecSettings::Current();
    // The code is written without padding, so 42 adds just "42" and 0 adds "0". The result
    // therefore holds at least one digit and is never empty, even with both setting texts empty.
    return v.DefaultSenderLocalPart + QByteArray::number(periphCode) + v.DefaultSenderDomainSuffix;
}

}  // namespace CodecsLanDetail

using namespace params::CodecsLanDetail;

namespace {

// ---- encoder cases -------------------------------------------------------

bool EncTwoTexts(AppState &st, int N, const char *code, std::array<QByteArray, 2> &t)
{
    if (!Modified(st, N))
        return false;
    // The texts are shortened in the parameter set itself, so the editor and the later commit see
    // what was sent. Two closing 0 bytes leave 253 characters for the pair, which is why the 254
    // limit given to each text below cannot be the one that keeps the record within 255 bytes.
    FitTwoTexts(t[0], t[1]);
    RecordWriter w(st, N, code, 0, 2);
    w.text(t[0], kMaxSingleText);
    w.text(t[1], kMaxSingleText);
    return w.send();
}

bool EncOneText(AppState &st, int N, const char *code, QByteArray &t)
{
    if (!Modified(st, N))
        return false;
    // Written back to the caller's field for the same reason as in EncTwoTexts: the stored text
    // must equal the one that travels.
    t = SendableText(t, kMaxSingleText);
    RecordWriter w(st, N, code, 0, 1);
    w.text(t, kMaxSingleText);
    return w.send();
}

bool EncGPfw(AppState &st, int N) { return EncTwoTexts(st, N, "GPfw", Set(st).GPfw); }
bool EncGPfm(AppState &st, int N) { return EncTwoTexts(st, N, "GPfm", Set(st).GPfm); }

bool EncGPdn(AppState &st, int N)
{
    if (!Modified(st, N))
        return false;
    RecordWriter w(st, N, "GPdn", 0, 2);
    // The decoder takes any non-zero byte as on, so a flag received as 1 goes out again as 0xFF.
    for (bool on : Set(st).GPdn)
        w.u8(on ? 0xFF : 0x00);
    return w.send();
}

bool EncLSpr(AppState &st, int N)
{
    if (!Modified(st, N))
        return false;
    RecordWriter w(st, N, "LSpr", 0, 1);
    w.u8(Set(st).LSpr ? 0xFF : 0x00);
    return w.send();
}

bool EncGPpr(AppState &st, int N)
{
    if (!Modified(st, N))
        return false;
    RecordWriter w(st, N, "GPpr", 0, 2);
    // Only elements 1 and 3 of Porta belong to this record, in this order; ReadGPpr and CommitGPpr
    // use the same two. WritePort may replace the text in the set, except in archive mode, where
    // it is kept as it stands.
    WritePort(w, Set(st).Porta[1], st.rec.ArchiveMode);
    WritePort(w, Set(st).Porta[3], st.rec.ArchiveMode);
    return w.send();
}

bool EncGPcn(AppState &st, int N)
{
    if (!Modified(st, N))
        return false;
    RecordWriter w(st, N, "GPcn", 0, 1);
    w.u8(Set(st).GPcn & 0xFF);
    return w.send();
}

bool EncIPlf(AppState &st, int N)
{
    // ReadIPlf stores whatever the board reports, so a received 5 is turned into 0 here. The mark
    // has to be set before the Modified test, or the corrected value would not go out in this run.
    ParGPRS &p = Set(st);
    if (p.IPlf != 0) {
        // The board takes no other interval: it always travels as 0.
        p.IPlf = 0;
        MarkModified(st, N);
    }
    if (!Modified(st, N))
        return false;
    RecordWriter w(st, N, "IPlf", 0, 1);
    w.u8(p.IPlf & 0xFF);
    return w.send();
}

bool EncTCPH(AppState &st, int N) { return EncOneText(st, N, "TCPH", Set(st).TCPH); }
bool EncTCPD(AppState &st, int N) { return EncOneText(st, N, "TCPD", Set(st).TCPD); }
bool EncTCPG(AppState &st, int N) { return EncOneText(st, N, "TCPG", Set(st).TCPG); }
bool EncTCPM(AppState &st, int N) { return EncOneText(st, N, "TCPM", Set(st).TCPM); }
bool EncMLip(AppState &st, int N) { return EncOneText(st, N, "MLip", Set(st).MLip); }
bool EncMLto(AppState &st, int N) { return EncTwoTexts(st, N, "MLto", Set(st).MLto); }

bool EncMLfr(AppState &st, int N)
{
    ParGPRS &p = Set(st);
    if (p.MLfr.isEmpty()) {
        // A board needs a sender: one is made from the committed code and
        // sent in the same run, so the editor and the board agree.
        p.MLfr = DefaultSender(SetRead(st).PeriphCode);
        // Without this mark EncOneText would return false and the new sender would stay in the set
        // unsent.
        MarkModified(st, N);
    }
    return EncOneText(st, N, "MLfr", p.MLfr);
}

bool EncMLmd(AppState &st, int N)
{
    if (!Modified(st, N))
        return false;
    RecordWriter w(st, N, "MLmd", 0, 1);
    w.u8(Set(st).MLmd);
    return w.send();
}

bool EncMLus(AppState &st, int N) { return EncOneText(st, N, "MLus", Set(st).MLus); }
bool EncMLpw(AppState &st, int N) { return EncOneText(st, N, "MLpw", Set(st).MLpw); }

bool EncWRKm(AppState &st, int N)
{
    ParGPRS &p = Set(st);
    // A LAN board whose two flags are already right is not marked, so the record is not sent again
    // on each run. WRKmRiavvio is left as the user set it.
    if (p.PerifericaLAN && (p.WRKmGsm || !p.WRKmLan)) {
        // A LAN board works over the LAN and has no modem.
        MarkModified(st, N);
        p.WRKmLan = true;
        p.WRKmGsm = false;
    }
    if (!Modified(st, N))
        return false;
    RecordWriter w(st, N, "WRKm", 0, 1);
    // Bit 0 is LAN, bit 1 GSM and bit 2 the restart flag: LAN with restart gives 0x05. ReadWRKm
    // takes the same bits apart, so both must change together.
    w.u8((p.WRKmLan ? 0x01 : 0) | (p.WRKmGsm ? 0x02 : 0) | (p.WRKmRiavvio ? 0x04 : 0));
    return w.send();
}

bool EncALsm(AppState &st, int N)
{
    if (!Modified(st, N))
        return false;
    const ParGPRS &p = Set(st);
    // ALsm[k] becomes bit k: elements 0 and 2 set give 1 + 4 = 5. The three zero bytes that follow
    // bring the data to the four bytes ReadALsm insists on.
    int bits = 0;
    for (int k = 0; k < 4; ++k)
        if (p.ALsm[k])
            bits |= 1 << k;
    RecordWriter w(st, N, "ALsm", 0, 1);
    w.u8(bits);
    w.u8(0);
    w.u8(0);
    w.u8(0);
    return w.send();
}

bool EncTCbt(AppState &st, int N)
{
    if (!Modified(st, N))
        return false;
    RecordWriter w(st, N, "TCbt", 0, 1);
    // Two bytes, matching the length ReadTCbt demands; w.u16 and RxU16 must agree on the byte
    // order.
    w.u16(Set(st).TCbt);
    return w.send();
}

// INOP, SPsw, CMRo: a LAN board gets them on every run, others never.
bool LanBoardEntry(AppState &st, int N)
{
    if (!Set(st).PerifericaLAN)
        return false;
    // These entries have no editable value that could mark them, so the mark is set afresh
    // whenever the encoder is called for a LAN board.
    MarkModified(st, N);
    return true;
}

bool EncINOP(AppState &st, int N)
{
    if (!LanBoardEntry(st, N))
        return false;
    RecordWriter w(st, N, "INOP", 0, 8);
    for (int i = 0; i < 32; ++i)
        w.u8(0);
    return w.send();
}

bool EncSPsw(AppState &st, int N)
{
    if (!LanBoardEntry(st, N))
        return false;
    RecordWriter w(st, N, "SPsw", 0, 8);
    for (uint8_t b : PasswordField(params::CodecSettings::Current().LanBoardPassword))
        w.u8(b);
    return w.send();
}

bool EncCMRo(AppState &st, int N)
{
    if (!LanBoardEntry(st, N))
        return false;
    RecordWriter w(st, N, "CMRo", 0, 1);
    for (int i = 0; i < 4; ++i)
        w.u8(0);
    return w.send();
}

// ---- commit steps ----------------------------------------------------------

void CommitGPpr(AppState &st, int)
{
    // Porta is an array shared with other settings, so just the two elements this record carries
    // are committed; copying the rest would mark unsent ports as accepted.
    SetRead(st).Porta[1] = Set(st).Porta[1];
    SetRead(st).Porta[3] = Set(st).Porta[3];
}

void CommitWRKm(AppState &st, int)
{
    SetRead(st).WRKmLan = Set(st).WRKmLan;
    SetRead(st).WRKmGsm = Set(st).WRKmGsm;
    SetRead(st).WRKmRiavvio = Set(st).WRKmRiavvio;
}

// The number a port text stands for, as the editor reads it: optional blanks
// and sign, then digits (none gives 0).
long long PortValue(const QByteArray &t)
{
    int i = 0;
    while (i < t.size() && t[i] == ' ')
        ++i;
    bool neg = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+'))
        neg = t[i++] == '-';
    long long v = 0;
    // Characters after the digits are ignored, so "80x" counts as 80. The bound stops the loop
    // after a value reaches 1000000, which keeps v below 10000000 and free of overflow while still
    // far above the port limit.
    while (i < t.size() && t[i] >= '0' && t[i] <= '9' && v < 1000000)
        v = v * 10 + (t[i++] - '0');
    return neg ? -v : v;
}

}  // namespace

// ---- decoders ----------------------------------------------------------------

namespace params {

namespace {

// Shared by the text decoders. In the 41-byte records maxLen is 40 characters plus the closing 0,
// and 82 is two of those. A text longer than maxChars is cut, not refused.
bool DecodeTexts(AppState &st, int ofs, int idx, int maxLen, int maxChars,
                 std::initializer_list<QByteArray *> fields)
{
    if (!CheckVari(st, 0, int(fields.size()), maxLen, false, ofs))
        return false;
    if (!TakeTexts(st, ofs, fields, maxChars))
        return false;
    // Reached only when both checks have passed, so a refused record keeps its pending state and
    // its old texts.
    DonePending(st, idx);
    return true;
}

// The two firewall texts of GPfw or GPfm: both are taken, or neither.
bool DecodeFirewallTexts(AppState &st, int ofs, int idx, int maxLen, std::array<QByteArray, 2> &field)
{
    std::array<QByteArray, 2> t;
    if (!DecodeTexts(st, ofs, idx, maxLen, kFirewallTextChars, {&t[0], &t[1]}))
        return false;
    field = t;
    return true;
}

// Runs apply only after the record has proved to hold exactly len bytes. The callbacks rely on
// this and read up to ofs + len - 1 without a test of their own; a callback that reads further
// needs a larger len.
template <typename Fn>
bool DecodeExact(AppState &st, int ofs, int idx, int len, Fn apply)
{
    if (!CheckVari(st, 0, 1, len, true, ofs))
        return false;
    apply();
    DonePending(st, idx);
    return true;
}

}  // namespace

bool ReadGPfw(AppState &st, bool go, int ofs)
{
    return go && DecodeFirewallTexts(st, ofs, ParIdx::GPfw, 82, Set(st).GPfw);
}

bool ReadGPfm(AppState &st, bool go, int ofs)
{
    // The record may be up to 180 bytes long, but each text is still kept to kFirewallTextChars
    // characters.
    return go && DecodeFirewallTexts(st, ofs, ParIdx::GPfm, 180, Set(st).GPfm);
}

bool ReadGPdn(AppState &st, bool go, int ofs)
{
    if (!go)
        return false;
    return DecodeExact(st, ofs, ParIdx::GPdn, 2, [&] {
        Set(st).GPdn[0] = RxByte(st, ofs) != 0;
        Set(st).GPdn[1] = RxByte(st, ofs + 1) != 0;
    });
}

bool ReadLSpr(AppState &st, bool go, int ofs)
{
    if (!go)
        return false;
    return DecodeExact(st, ofs, ParIdx::LSpr, 1, [&] { Set(st).LSpr = RxByte(st, ofs) != 0; });
}

bool ReadGPpr(AppState &st, bool go, int ofs)
{
    // A record that fails its check is refused like any other: the listen
    // ports keep their values and the read reports the failure.
    if (!go || !CheckVari(st, 0, 2, 12, false, ofs))
        return false;
    const int len = RecordDataLen(st, ofs);
    if (len < 1)
        return false;  // not even the first port's field
    const int end = ofs + len;
    QByteArray p1, p3;
    int next = 0, n = 0, next3 = 0, n3 = 0;
    if (!TakePort(st, ofs, end, p1, next, n))
        return false;
    // The second field begins after the first one's n characters and its 0. For "00080", 0,
    // "00443", 0 n is 5, so it starts at ofs + 6 and the record fills the 12 bytes allowed. If the
    // record ends after the first 0, the start equals end and the second port is empty.
    if (!TakePort(st, ofs + n + 1, end, p3, next3, n3))
        return false;
    // A port outside 0..65535 is dropped and programmed again.
    bool repair = false;
    for (QByteArray *p : {&p1, &p3}) {
        // An empty text counts as 0 and passes. "70000" fails: its text is cleared, the other port
        // is kept, and the whole record is marked to be sent again.
        const long long v = PortValue(*p);
        if (v < 0 || v >= 65536) {
            p->clear();
            repair = true;
        }
    }
    // Stored only after both fields have been parsed, so a bad second field cannot leave a new
    // first port beside an old second one.
    Set(st).Porta[1] = p1;
    Set(st).Porta[3] = p3;
    if (repair)
        MarkModified(st, ParIdx::GPpr);
    DonePending(st, ParIdx::GPpr);
    return true;
}

bool ReadGPcn(AppState &st, bool go, int ofs)
{
    if (!go)
        return false;
    return DecodeExact(st, ofs, ParIdx::GPcn, 1, [&] { Set(st).GPcn = RxByte(st, ofs); });
}

bool ReadIPlf(AppState &st, bool go, int ofs)
{
    if (!go)
        return false;
    return DecodeExact(st, ofs, ParIdx::IPlf, 1, [&] { Set(st).IPlf = RxByte(st, ofs); });
}

bool ReadTCPH(AppState &st, bool, int ofs) { return DecodeTexts(st, ofs, ParIdx::TCPH, 41, 40, {&Set(st).TCPH}); }
bool ReadTCPD(AppState &st, bool, int ofs) { return DecodeTexts(st, ofs, ParIdx::TCPD, 41, 40, {&Set(st).TCPD}); }
bool ReadTCPG(AppState &st, bool, int ofs) { return DecodeTexts(st, ofs, ParIdx::TCPG, 41, 40, {&Set(st).TCPG}); }
bool ReadTCPM(AppState &st, bool, int ofs) { return DecodeTexts(st, ofs, ParIdx::TCPM, 41, 40, {&Set(st).TCPM}); }
bool ReadMLip(AppState &st, bool, int ofs) { return DecodeTexts(st, ofs, ParIdx::MLip, 41, 40, {&Set(st).MLip}); }

bool ReadMLto(AppState &st, bool, int ofs)
{
    return DecodeTexts(st, ofs, ParIdx::MLto, 82, 40, {&Set(st).MLto[0], &Set(st).MLto[1]});
}

bool ReadMLfr(AppState &st, bool, int ofs) { return DecodeTexts(st, ofs, ParIdx::MLfr, 41, 40, {&Set(st).MLfr}); }

bool ReadMLmd(AppState &st, bool, int ofs)
{
    return DecodeExact(st, ofs, ParIdx::MLmd, 1, [&] {
        const uint8_t b = RxByte(st, ofs);
        // Values 0 to 2 are kept; a received 7 leaves this 0 in place and marks the entry, so that
        // EncMLmd sends it.
        Set(st).MLmd = 0;
        if (b <= 2)
            Set(st).MLmd = b;
        else
            MarkModified(st, ParIdx::MLmd);  // programmed back as 0
    });
}

bool ReadMLus(AppState &st, bool, int ofs) { return DecodeTexts(st, ofs, ParIdx::MLus, 41, 40, {&Set(st).MLus}); }
bool ReadMLpw(AppState &st, bool, int ofs) { return DecodeTexts(st, ofs, ParIdx::MLpw, 41, 40, {&Set(st).MLpw}); }

bool ReadWRKm(AppState &st, bool, int ofs)
{
    return DecodeExact(st, ofs, ParIdx::WRKm, 1, [&] {
        const uint8_t b = RxByte(st, ofs);
        Set(st).WRKmLan = (b & 0x01) != 0;
        Set(st).WRKmGsm = (b & 0x02) != 0;
        Set(st).WRKmRiavvio = (b & 0x04) != 0;
    });
}

bool ReadALsm(AppState &st, bool, int ofs)
{
    return DecodeExact(st, ofs, ParIdx::ALsm, 4, [&] {
        // Only the low four bits of the first byte are used; the other three bytes must be present
        // but are not looked at.
        const uint8_t b = RxByte(st, ofs);
        for (int k = 0; k < 4; ++k)
            Set(st).ALsm[k] = (b >> k) & 1;
    });
}

bool ReadTCbt(AppState &st, bool go, int ofs)
{
    if (!go)
        return false;
    return DecodeExact(st, ofs, ParIdx::TCbt, 2, [&] { Set(st).TCbt = RxU16(st, ofs); });
}

}  // namespace params

// ---- dispatch table ----------------------------------------------------------

namespace {
using namespace params;

// Position matters: the first row is table entry 55 and the last is 77. Encoders mark and test the
// index N they are handed, while decoders use the ParIdx constants, so a moved row would make the
// two sides disagree. The last three rows have a null decoder, which a caller must test for before
// calling.
const CodecEntry kLan[] = {
    {"GPfw", EncGPfw, Commit<&ParGPRS::GPfw>, ReadGPfw},
    {"GPfm", EncGPfm, Commit<&ParGPRS::GPfm>, ReadGPfm},
    {"GPdn", EncGPdn, Commit<&ParGPRS::GPdn>, ReadGPdn},
    {"LSpr", EncLSpr, Commit<&ParGPRS::LSpr>, ReadLSpr},
    {"GPpr", EncGPpr, CommitGPpr, ReadGPpr},
    {"GPcn", EncGPcn, Commit<&ParGPRS::GPcn>, ReadGPcn},
    {"IPlf", EncIPlf, Commit<&ParGPRS::IPlf>, ReadIPlf},
    {"TCPH", EncTCPH, Commit<&ParGPRS::TCPH>, ReadTCPH},
    {"TCPD", EncTCPD, Commit<&ParGPRS::TCPD>, ReadTCPD},
    {"TCPG", EncTCPG, Commit<&ParGPRS::TCPG>, ReadTCPG},
    {"TCPM", EncTCPM, Commit<&ParGPRS::TCPM>, ReadTCPM},
    {"MLip", EncMLip, Commit<&ParGPRS::MLip>, ReadMLip},
    {"MLto", EncMLto, Commit<&ParGPRS::MLto>, ReadMLto},
    {"MLfr", EncMLfr, Commit<&ParGPRS::MLfr>, ReadMLfr},
    {"MLmd", EncMLmd, Commit<&ParGPRS::MLmd>, ReadMLmd},
    {"MLus", EncMLus, Commit<&ParGPRS::MLus>, ReadMLus},
    {"MLpw", EncMLpw, Commit<&ParGPRS::MLpw>, ReadMLpw},
    {"WRKm", EncWRKm, CommitWRKm, ReadWRKm},
    {"ALsm", EncALsm, Commit<&ParGPRS::ALsm>, ReadALsm},
    {"TCbt", EncTCbt, Commit<&ParGPRS::TCbt>, ReadTCbt},
    {"INOP", EncINOP, CommitNothing, nullptr},
    {"SPsw", EncSPsw, CommitNothing, nullptr},
    {"CMRo", EncCMRo, CommitNothing, nullptr},
};
// Catches a missing or extra row at compile time, but not two rows in the wrong order.
static_assert(std::size(kLan) == 23);

}  // namespace

// The span points at the static table, so it stays valid for the whole run and copies nothing.
std::span<const CodecEntry> CodecsLan() { return kLan; }
