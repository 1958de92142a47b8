/*
 * Translates table entries between the values in ParamSet and the byte records exchanged with a
 * board. A decoder checks a record in the receive buffer, fills ParamSet and clears the entry's
 * Pending flag. An encoder goes the other way: it returns false without building a record when its
 * entry needs no write, and several encoders first correct ParamSet to match what goes out. The
 * commit step copies ParamSet into ParamSetRead, so it belongs after the encoder of the same
 * entry. One table ties the three functions to their four-letter code.
 */
#include "params/CodecsNumbers.h"

#include <algorithm>

#include "link/Conversions.h"
#include "params/Codecs.h"
#include "params/ReadExchange.h"
#include "params/Records.h"
#include "AppState.h"

using params::CheckVari;

namespace {

ParamDescr &Entry(AppState &st, int N) { return st.par.ParamTable[size_t(N)]; }
bool Modified(AppState &st, int N) { return Entry(st, N).Modified; }
// Last step of a decoder, reached once its fields are stored; a refused record returns earlier and
// so leaves Pending set.
bool Done(AppState &st, int N)
{
    Entry(st, N).Pending = false;
    return true;
}

// The battery thresholds a board of the current class takes.
int BatteryLow(const AppState &st) { return st.link.LowBattClass ? 90 : 107; }
int BatteryFull(const AppState &st) { return st.link.LowBattClass ? 80 : 96; }

// --- encoder cases ------------------------------------------------------------

bool EncTELc(AppState &st, int N)
{
    if (!Modified(st, N))
        return false;
    const ParGPRS &ps = st.par.ParamSet;
    RecordWriter w(st, N, "TELc", 0, 7);
    for (int i = 0; i < 7; ++i) {
        // TELcLen, not the text itself, decides what is sent: a length of 0 or 1 goes out as a
        // lone 0 byte, a longer one is cut at 24, the limit ReadTELc also uses.
        const int len = ps.TELcLen[size_t(i)];
        if (len < 2)
            w.u8(0);  // number not sent
        else
            w.text(ps.TELc[size_t(i)], std::min(len, 24));
    }
    return w.send();
}

bool EncTELF(AppState &st, int N)
{
    if (!Modified(st, N))
        return false;
    const ParGPRS &ps = st.par.ParamSet;
    RecordWriter w(st, N, "TELF", 0, 7);
    // One byte per number with a bit for each service: data 1, SMS 2, voice 4, fax 8. Data and
    // voice together give 5.
    for (size_t i = 0; i < 5; ++i)
        w.u8((ps.TELFDati[i] ? 1 : 0) | (ps.TELFSms[i] ? 2 : 0) | (ps.TELFFonia[i] ? 4 : 0)
             | (ps.TELFFax[i] ? 8 : 0));
    // Numbers 6 and 7 are voice only; an empty one keeps the request's 0xFF.
    for (size_t i = 5; i < 7; ++i) {
        if (ps.TELc[i].isEmpty())
            w.skip(1);
        else
            w.u8(4);
    }
    return w.send();
}

bool EncPCD3(AppState &st, int N)
{
    if (!Modified(st, N))
        return false;
    // The header still carries the code as last read (raw bytes included);
    // the data carry the code the user entered.
    const uint32_t c = st.par.ParamSet.PeriphCode;
    RecordWriter w(st, N, "PCD3", 0, 1);
    // Lowest byte first, the order in which ReadPCD3 puts them together: 123456 is 0x0001E240 and
    // goes out as 0x40, 0xE2, 0x01, 0x00.
    w.u8(int(c & 0xFF));
    w.u8(int((c >> 8) & 0xFF));
    w.u8(int((c >> 16) & 0xFF));
    w.u8(int((c >> 24) & 0xFF));
    return w.send();
}

bool EncNETC(AppState &st, int N)
{
    if (!Modified(st, N))
        return false;
    RecordWriter w(st, N, "NETC", 0, 1);
    w.u16(st.par.ParamSet.CodiceNETC);
    return w.send();
}

bool EncCHAN(AppState &st, int N)
{
    ParGPRS &ps = st.par.ParamSet;
    // Must come before the Modified test, so that an address the user never touched is still
    // corrected and written.
    if (ps.Protocollo == 0 && st.ex.ModoID3 && ps.PeriphAddr > 0) {
        ps.PeriphAddr = 0;  // ID3 boards answer at address 0
        Entry(st, N).Modified = true;
    }
    if (!Modified(st, N))
        return false;
    RecordWriter w(st, N, "CHAN", 0, 1);
    w.u8(ps.PeriphAddr);
    return w.send();
}

bool EncTXNr(AppState &st, int N)
{
    // The test looks at the read copy, not at ParamSet: the record is built until ComTXNr has put
    // 3 there. Any other value in ParamSet is replaced by 3.
    if (st.par.ParamSetRead.TXNr == 3 && !Modified(st, N))
        return false;
    st.par.ParamSet.TXNr = 3;
    RecordWriter w(st, N, "TXNr", 0, 1);
    w.u8(3);
    return w.send();
}

// One byte field, built when Modified.
template <uint8_t ParGPRS::*F>
bool EncByte(AppState &st, int N, const char *code)
{
    if (!Modified(st, N))
        return false;
    RecordWriter w(st, N, code, 0, 1);
    w.u8(st.par.ParamSet.*F);
    return w.send();
}
// The field is a template argument, so each wrapper keeps the plain (state, index) signature that
// the codec table stores.
bool EncASTO(AppState &st, int N) { return EncByte<&ParGPRS::ASTO>(st, N, "ASTO"); }
bool EncCLTR(AppState &st, int N) { return EncByte<&ParGPRS::CLTR>(st, N, "CLTR"); }
bool EncCLDL(AppState &st, int N) { return EncByte<&ParGPRS::CLDL>(st, N, "CLDL"); }

bool EncRPTO(AppState &st, int N)
{
    ParGPRS &ps = st.par.ParamSet;
    // A value outside 50..100 becomes 60 and is marked for writing: 49 turns into 60, while 50 and
    // 100 stay as they are.
    if (ps.RPTO < 50 || ps.RPTO > 100) {
        ps.RPTO = 60;
        Entry(st, N).Modified = true;
    }
    // A difference from the read copy is enough to send, even with Modified clear; ComRPTO ends
    // that difference.
    if (ps.RPTO == st.par.ParamSetRead.RPTO && !Modified(st, N))
        return false;
    RecordWriter w(st, N, "RPTO", 0, 1);
    w.u16(ps.RPTO);
    return w.send();
}

bool EncDTTO(AppState &st, int N)
{
    if (!Modified(st, N))
        return false;
    ParGPRS &ps = st.par.ParamSet;
    // The count must match one of the two record shapes ReadDTTO accepts: three values or a single
    // one.
    const int n = ps.AbilitaFw310 ? 3 : 1;
    // An older board keeps one value for all: the set shows what it will hold.
    if (n == 1)
        ps.DTTO.fill(ps.DTTO[0]);
    RecordWriter w(st, N, "DTTO", 0, n);
    for (int i = 0; i < n; ++i)
        w.u16(ps.DTTO[size_t(i)]);
    return w.send();
}

bool EncSYNT(AppState &st, int N)
{
    ParGPRS &ps = st.par.ParamSet;
    // SYNT[2] is the source for the other two, so a 0 there leaves them alone. With SYNT[2] at 30,
    // GPRS off and WRKmLan on, SYNT[1] becomes 30 and SYNT[0] keeps its value.
    if (ps.AbilitaFw310 && ps.SYNT[2] > 0) {
        // The period of the carrier in use stands for the carriers not used.
        if (!ps.GPRS)
            ps.SYNT[1] = ps.SYNT[2];
        if (!ps.WRKmLan)
            ps.SYNT[0] = ps.SYNT[2];
        // Set whether or not a copy above changed anything, so on such a board the record is built
        // on each call while SYNT[2] is above 0.
        Entry(st, N).Modified = true;
    }
    if (!Modified(st, N))
        return false;
    const int n = ps.AbilitaFw310 ? 4 : 1;
    // An older board keeps one period for all carriers, as it reads back.
    if (n == 1)
        ps.SYNT = {ps.SYNT[0], ps.SYNT[0], ps.SYNT[0], 0};
    RecordWriter w(st, N, "SYNT", 0, n);
    for (int i = 0; i < n; ++i)
        w.u16(ps.SYNT[size_t(i)]);
    return w.send();
}

bool EncLFTO(AppState &st, int N)
{
    if (!Modified(st, N))
        return false;
    RecordWriter w(st, N, "LFTO", 0, 1);
    // The set holds sixtieths of the wire value: 2 is sent as 120, and ReadLFTO divides by 60
    // again.
    w.u16(st.par.ParamSet.LFTO * 60);
    return w.send();
}

// Wire byte for input i, counted from 0. Types 0, 1 and 2 become 5, 6 and 7. For types 4..7 the
// stored type does not pick the byte: the plant list is searched for input number i + 1. With
// INTPImpianto = {0, 3, 0, 0}, input 2 gives 2. An input that no plant names gives 0, the same as
// type 3.
int InputTypeByte(const ParGPRS &ps, int i)
{
    switch (ps.INTP[size_t(i)]) {
    case 0: return 5;
    case 1: return 6;
    case 2: return 7;
    case 3: return 0;
    case 4: case 5: case 6: case 7: {
        int w = 0;
        for (int k = 0; k < 4; ++k)
            if (ps.INTPImpianto[size_t(k)] == i + 1)
                w = k + 1;  // the highest plant naming it wins
        return w;
    }
    default: return 0;
    }
}

bool EncINTP(AppState &st, int N)
{
    if (!Modified(st, N))
        return false;
    const ParGPRS &ps = st.par.ParamSet;
    RecordWriter w(st, N, "INTP", 0, 12);
    for (int i = 0; i < 8; ++i)
        w.u8(InputTypeByte(ps, i));
    // The four analog inputs follow the eight above. Type 0 is sent as 8 and other types as 0;
    // with PerifericaLAN set all four are 0.
    for (size_t j = 0; j < 4; ++j)
        w.u8(ps.PerifericaLAN ? 0 : (ps.INTPAn[j] == 0 ? 8 : 0));
    return w.send();
}

bool EncThresholds(AppState &st, int N, const char *code, const std::array<uint8_t, 4> &v)
{
    if (!Modified(st, N))
        return false;
    // The record starts at element 8 because these four values belong to the analog inputs, which
    // come after inputs 0..7. ReadThresholds checks for the same start and count.
    RecordWriter w(st, N, code, 8, 4);
    for (uint8_t t : v)
        w.u8(PercentToWire(t));
    return w.send();
}
bool EncINLO(AppState &st, int N) { return EncThresholds(st, N, "INLO", st.par.ParamSet.INLO); }
bool EncINHI(AppState &st, int N) { return EncThresholds(st, N, "INHI", st.par.ParamSet.INHI); }

bool EncINHY(AppState &st, int N)
{
    if (!Modified(st, N))
        return false;
    RecordWriter w(st, N, "INHY", 0, 1);
    w.u8(PercentToWire(st.par.ParamSet.INHY));
    return w.send();
}

bool EncINFL(AppState &st, int N)
{
    if (!Modified(st, N))
        return false;
    RecordWriter w(st, N, "INFL", 0, 12);
    // The board counts in steps of 10 ms and always takes 200 ms for the
    // analog inputs: keep the set at what is sent, so that the commit step
    // copies what the board now holds.
    auto &v = st.par.ParamSet.INFL;
    for (size_t i = 0; i < 8; ++i) {
        // Rounding down comes first, then the limits: 257 is kept as 250 and sent as 25, a
        // negative value ends at 0, and 2550 is the most that fits one byte as 255.
        v[i] = std::clamp(v[i] - v[i] % 10, 0, 2550);
        w.u8(v[i] / 10);
    }
    for (size_t i = 8; i < 12; ++i) {
        v[i] = 200;
        w.u8(20);
    }
    return w.send();
}

template <size_t K>
bool EncU16s(AppState &st, int N, const char *code, const std::array<int32_t, K> &v)
{
    if (!Modified(st, N))
        return false;
    // The number of values comes from the array type, so resizing ISDL or INDL in the set changes
    // the record, while their decoders check for fixed counts of 4 and 12.
    RecordWriter w(st, N, code, 0, int(K));
    for (int32_t x : v)
        w.u16(x);
    return w.send();
}
bool EncISDL(AppState &st, int N) { return EncU16s(st, N, "ISDL", st.par.ParamSet.ISDL); }
bool EncINDL(AppState &st, int N) { return EncU16s(st, N, "INDL", st.par.ParamSet.INDL); }

bool EncACDL(AppState &st, int N)
{
    if (!Modified(st, N))
        return false;
    // The set holds sixtieths of the seconds sent. The 5 used for zero survives a read, since 5 /
    // 60 is 0 again in ReadACDL.
    const int secs = st.par.ParamSet.ACDL * 60;
    RecordWriter w(st, N, "ACDL", 0, 1);
    w.u16(secs == 0 ? 5 : secs);  // the board takes 5 s for "no filter"
    return w.send();
}

bool EncBattery(AppState &st, int N, const char *code, uint8_t &field, int target)
{
    // The stored field is compared with the value for the board's class, so a threshold that
    // differs is rewritten without any edit. With LowBattClass set, a BTLO of 107 is sent as 90.
    if (field == target && !Modified(st, N))
        return false;
    // The field is a reference into ParamSet; storing the target here is what lets the commit step
    // copy the value sent.
    field = uint8_t(target);
    RecordWriter w(st, N, code, 0, 1);
    w.u8(target);
    return w.send();
}
bool EncBTLO(AppState &st, int N) { return EncBattery(st, N, "BTLO", st.par.ParamSet.BTLO, BatteryLow(st)); }
bool EncBTFL(AppState &st, int N) { return EncBattery(st, N, "BTFL", st.par.ParamSet.BTFL, BatteryFull(st)); }

bool EncOUTM(AppState &st, int N)
{
    if (!Modified(st, N))
        return false;
    RecordWriter w(st, N, "OUTM", 0, 8);
    // Pulsed is 4 and not pulsed is 2. ReadOUTM tests only for 2, so the two must stay in step.
    for (bool pulsed : st.par.ParamSet.OUTM)
        w.u8(pulsed ? 4 : 2);
    return w.send();
}

bool EncOUTT(AppState &st, int N)
{
    if (!Modified(st, N))
        return false;
    RecordWriter w(st, N, "OUTT", 0, 8);
    // The board counts in steps of 100 ms, one byte: keep the set at what is sent.
    for (int32_t &ms : st.par.ParamSet.OUTT) {
        // 1250 is kept as 1200 and sent as 12; the upper limit 25500 gives 255, the largest byte.
        ms = std::clamp(ms - ms % 100, 0, 25500);
        w.u8(ms / 100);
    }
    return w.send();
}

bool EncOUSY(AppState &st, int N)
{
    ParGPRS &ps = st.par.ParamSet;
    if (ps.Protocollo == 1) {
        ps.OUSY.fill(0);  // no automatic outputs under ID2
        Entry(st, N).Modified = true;
    }
    if (!Modified(st, N))
        return false;
    // The record is the inverse of the set: OUSY[e] holds a position 1..8, and that position in
    // the record carries e + 1. OUSY[2] = 5 puts 3 into out[4]. Positions nobody names stay 0,
    // values outside 1..8 are passed over, and if two entries name one position the higher e is
    // sent.
    std::array<uint8_t, 8> out{};
    for (size_t e = 0; e < 8; ++e) {
        const int v = ps.OUSY[e];
        if (v >= 1 && v <= 8)
            out[size_t(v - 1)] = uint8_t(e + 1);
    }
    RecordWriter w(st, N, "OUSY", 0, 8);
    for (uint8_t b : out)
        w.u8(b);
    return w.send();
}

bool EncYRLP(AppState &st, int N)
{
    // The wanted flag is worked out from the link state on each call, so a change of year alone
    // can cause a write without an edit.
    const bool leap = IsLeapYear(st.link);
    if (st.par.ParamSet.YRLP == leap && !Modified(st, N))
        return false;
    st.par.ParamSet.YRLP = leap;
    RecordWriter w(st, N, "YRLP", 0, 1);
    w.u8(leap ? 255 : 0);
    return w.send();
}

// --- commit steps -----------------------------------------------------------------

#define COMMIT(name, ...)                                       \
    void Com##name(AppState &st, int)                           \
    {                                                           \
        ParGPRS &to = st.par.ParamSetRead;                      \
        const ParGPRS &from = st.par.ParamSet;                  \
        __VA_ARGS__;                                            \
    }

// Each step copies just the fields of its own entry, so edits still waiting in other entries go on
// differing from the read copy. EncRPTO and EncTXNr compare against that copy, so a missing commit
// would make them build the same record again.
COMMIT(TELc, to.TELc = from.TELc)
COMMIT(TELF, to.TELFDati = from.TELFDati; to.TELFSms = from.TELFSms; to.TELFFonia = from.TELFFonia;
       to.TELFFax = from.TELFFax)
COMMIT(NETC, to.CodiceNETC = from.CodiceNETC)
COMMIT(TXNr, to.TXNr = from.TXNr)
COMMIT(ASTO, to.ASTO = from.ASTO)
COMMIT(RPTO, to.RPTO = from.RPTO)
COMMIT(DTTO, to.DTTO = from.DTTO)
COMMIT(SYNT, to.SYNT = from.SYNT)
COMMIT(CLTR, to.CLTR = from.CLTR)
COMMIT(CLDL, to.CLDL = from.CLDL)
COMMIT(LFTO, to.LFTO = from.LFTO)
COMMIT(INTP, to.INTP = from.INTP; to.INTPAn = from.INTPAn; to.INTPImpianto = from.INTPImpianto)
COMMIT(INLO, to.INLO = from.INLO)
COMMIT(INHI, to.INHI = from.INHI)
COMMIT(INHY, to.INHY = from.INHY)
COMMIT(INFL, to.INFL = from.INFL)
COMMIT(ISDL, to.ISDL = from.ISDL)
COMMIT(INDL, to.INDL = from.INDL)
COMMIT(ACDL, to.ACDL = from.ACDL)
COMMIT(OUTM, to.OUTM = from.OUTM)
COMMIT(OUTT, to.OUTT = from.OUTT)
COMMIT(OUSY, to.OUSY = from.OUSY)
COMMIT(YRLP, to.YRLP = from.YRLP)
// The thresholds sent are the class values the encoder put into ParamSet;
// the read copy takes them so that it says what the board now holds.
COMMIT(BTLO, to.BTLO = from.BTLO)
COMMIT(BTFL, to.BTFL = from.BTFL)
#undef COMMIT

void ComPCD3(AppState &st, int)
{
    st.par.ParamSetRead.PeriphCode = st.par.ParamSet.PeriphCode;
    // The board now answers to the code just written, so the raw bytes it was
    // addressed with before no longer name it.
    st.link.CodeIsRaw = false;
}

void ComCHAN(AppState &st, int)
{
    st.par.ParamSetRead.PeriphAddr = st.par.ParamSet.PeriphAddr;
}

// --- codec table --------------------------------------------------------------------

const CodecEntry kNumbers[] = {
    {"TELc", &EncTELc, &ComTELc, &params::ReadTELc},
    {"TELF", &EncTELF, &ComTELF, &params::ReadTELF},
    {"PCD3", &EncPCD3, &ComPCD3, &params::ReadPCD3},
    {"NETC", &EncNETC, &ComNETC, &params::ReadNETC},
    {"CHAN", &EncCHAN, &ComCHAN, &params::ReadCHAN},
    {"TXNr", &EncTXNr, &ComTXNr, &params::ReadTXNr},
    {"ASTO", &EncASTO, &ComASTO, &params::ReadASTO},
    {"RPTO", &EncRPTO, &ComRPTO, &params::ReadRPTO},
    {"DTTO", &EncDTTO, &ComDTTO, &params::ReadDTTO},
    {"SYNT", &EncSYNT, &ComSYNT, &params::ReadSYNT},
    {"CLTR", &EncCLTR, &ComCLTR, &params::ReadCLTR},
    {"CLDL", &EncCLDL, &ComCLDL, &params::ReadCLDL},
    {"LFTO", &EncLFTO, &ComLFTO, &params::ReadLFTO},
    {"INTP", &EncINTP, &ComINTP, &params::ReadINTP},
    {"INLO", &EncINLO, &ComINLO, &params::ReadINLO},
    {"INHI", &EncINHI, &ComINHI, &params::ReadINHI},
    {"INHY", &EncINHY, &ComINHY, &params::ReadINHY},
    {"INFL", &EncINFL, &ComINFL, &params::ReadINFL},
    {"ISDL", &EncISDL, &ComISDL, &params::ReadISDL},
    {"INDL", &EncINDL, &ComINDL, &params::ReadINDL},
    {"ACDL", &EncACDL, &ComACDL, &params::ReadACDL},
    {"BTLO", &EncBTLO, &ComBTLO, &params::ReadBTLO},
    {"BTFL", &EncBTFL, &ComBTFL, &params::ReadBTFL},
    {"OUTM", &EncOUTM, &ComOUTM, &params::ReadOUTM},
    {"OUTT", &EncOUTT, &ComOUTT, &params::ReadOUTT},
    {"OUSY", &EncOUSY, &ComOUSY, &params::ReadOUSY},
    {"YRLP", &EncYRLP, &ComYRLP, &params::ReadYRLP},
};
// Guards the number of rows only. All rows have the same pointer types, so a decoder or commit
// step placed in the wrong row still compiles; the row's code, its three functions and the code
// the encoder writes have to be matched by hand.
static_assert(std::size(kNumbers) == 27);

}  // namespace

// The span points at a constant static table, so it stays valid for the whole run and the caller
// owns nothing.
std::span<const CodecEntry> CodecsNumbers()
{
    return kNumbers;
}

// Scales by 2.55 in whole numbers and rounds halves up. Input is limited first, so -5 gives 0 and
// 150 gives 255.
uint8_t PercentToWire(int percent)
{
    // The product is the wire value times 10000. For 50 it is 1275000: the quotient is 127 and the
    // remainder 5000, which rounds up to 128.
    const int q = std::clamp(percent, 0, 100) * 255 * 100;
    return uint8_t(q / 10000 + (q % 10000 >= 5000 ? 1 : 0));
}

// Inverse of PercentToWire, rounded to the nearest percent. Each whole percent from 0 to 100 comes
// back unchanged, but the reverse does not hold: 127 and 128 both read as 50, and 50 is sent as
// 128.
int WireToPercent(uint8_t wire)
{
    const int s = wire * 100;
    // t is in hundredths of a percent, and the added 100 is the rounding. Wire 127 gives s =
    // 12700, remainder 205, so 4980 + 100 = 5080 and the result is 50. Wire 128 leaves remainder
    // 50, so 5019 also gives 50.
    const int t = (s * 100) / 255 + (s % 255 >= 127 ? 100 : 0);
    return t / 100;
}

// --- decoders --------------------------------------------------------------------------

namespace params {

namespace {

// Header check for a one-value record of `len` data bytes at First 0.
bool Exact(const AppState &st, int len, int ofs) { return CheckVari(st, 0, 1, len, true, ofs); }

// Stores the byte as it came, with no range check, and leaves Modified alone. N has to be the
// index of the entry that owns field F, or the wrong Pending flag is cleared.
template <uint8_t ParGPRS::*F>
bool ReadByte(AppState &st, bool go, int ofs, int N)
{
    if (!go || !Exact(st, 1, ofs))
        return false;
    st.par.ParamSet.*F = RxByte(st, ofs);
    return Done(st, N);
}

}  // namespace

bool ReadTELc(AppState &st, bool go, int ofs)
{
    // 175 is seven times 25: up to 24 characters and the closing 0 for each number.
    if (!go || !CheckVari(st, 0, 7, 175, false, ofs))
        return false;
    const int end = ofs + RecordDataLen(st, ofs);
    // The numbers are gathered here first, and ParamSet is touched only when all seven have been
    // taken, so a record broken halfway leaves the old numbers whole. Each TakeText call moves pos
    // on to the start of the next number.
    std::array<QByteArray, 7> nums;
    int pos = ofs;
    for (auto &n : nums)
        if (!TakeText(st, pos, end, 24, n, pos))
            return false;  // a number without its closing 0
    ParGPRS &ps = st.par.ParamSet;
    for (size_t i = 0; i < 7; ++i) {
        ps.TELc[i] = nums[i];
        // Must be kept in step with the text, because EncTELc goes by this length.
        ps.TELcLen[i] = uint8_t(nums[i].size());
    }
    return Done(st, ParIdx::TELc);
}

bool ReadTELF(AppState &st, bool go, int ofs)
{
    if (!go || !CheckVari(st, 0, 7, 7, true, ofs))
        return false;
    ParGPRS &ps = st.par.ParamSet;
    // The record has seven bytes but only five are decoded: EncTELF builds the last two from
    // whether those numbers are empty.
    for (size_t i = 0; i < 5; ++i) {
        const uint8_t b = RxByte(st, ofs + int(i));
        ps.TELFDati[i] = (b & 1) != 0;
        ps.TELFSms[i] = (b & 2) != 0;
        ps.TELFFonia[i] = (b & 4) != 0;
        ps.TELFFax[i] = (b & 8) != 0;
    }
    return Done(st, ParIdx::TELF);
}

bool ReadPCD3(AppState &st, bool go, int ofs)
{
    // No header check of First and Len, but the four bytes must be there.
    if (!go || RecordDataLen(st, ofs) < 4)
        return false;
    const auto &rx = st.link.RxBuf;
    // Byte 5 is the last of the four frame bytes that the other branch keeps as the raw code. Its
    // value decides whether the code is read from the data as a number or the frame's own bytes
    // are kept.
    if (rx[5] < 13) {
        // The highest data byte is checked before anything is stored, so a refusal changes
        // nothing.
        if (rx[size_t(ofs + 3)] > 12)
            return false;
        const uint32_t c = uint32_t(rx[size_t(ofs)]) | uint32_t(rx[size_t(ofs + 1)]) << 8
                           | uint32_t(rx[size_t(ofs + 2)]) << 16 | uint32_t(rx[size_t(ofs + 3)]) << 24;
        st.par.ParamSet.PeriphCode = c;
        st.ex.tbMyCode = QString::number(c);
    } else {
        // PeriphCode keeps its earlier value here; the code box shows question marks instead. The
        // entry still counts as read, and ComPCD3 drops the flag after a new code is written.
        st.link.CodeIsRaw = true;
        std::copy(rx.begin() + 2, rx.begin() + 6, st.link.RawCodeBytes.begin());
        st.ex.tbMyCode = QStringLiteral("?????");
    }
    // Both branches have changed tbMyCode, so the window is told in either case.
    Ui(st).identityBoxesChanged();
    return Done(st, ParIdx::PCD3);
}

bool ReadNETC(AppState &st, bool go, int ofs)
{
    if (!go || !Exact(st, 2, ofs))
        return false;
    st.par.ParamSet.CodiceNETC = RxU16(st, ofs);
    return Done(st, ParIdx::NETC);
}

bool ReadCHAN(AppState &st, bool go, int ofs)
{
    if (!go || !Exact(st, 1, ofs))
        return false;
    const uint8_t b = RxByte(st, ofs);
    // 32 is still accepted and 33 is not. Modified is needed because EncCHAN corrects only
    // addresses above 0: once 0 is stored here, nothing else would make it send.
    if (b > 32) {
        st.par.ParamSet.PeriphAddr = 0;
        st.par.ParamTable[ParIdx::CHAN].Modified = true;  // the next run writes 0
    } else {
        st.par.ParamSet.PeriphAddr = b;
    }
    return Done(st, ParIdx::CHAN);
}

bool ReadTXNr(AppState &st, bool go, int ofs) { return ReadByte<&ParGPRS::TXNr>(st, go, ofs, ParIdx::TXNr); }
bool ReadASTO(AppState &st, bool go, int ofs) { return ReadByte<&ParGPRS::ASTO>(st, go, ofs, ParIdx::ASTO); }
bool ReadCLTR(AppState &st, bool go, int ofs) { return ReadByte<&ParGPRS::CLTR>(st, go, ofs, ParIdx::CLTR); }
bool ReadCLDL(AppState &st, bool go, int ofs) { return ReadByte<&ParGPRS::CLDL>(st, go, ofs, ParIdx::CLDL); }
// The thresholds are stored as the board holds them, not as its class wants them; EncBattery needs
// that difference to see that a write is due.
bool ReadBTLO(AppState &st, bool go, int ofs) { return ReadByte<&ParGPRS::BTLO>(st, go, ofs, ParIdx::BTLO); }
bool ReadBTFL(AppState &st, bool go, int ofs) { return ReadByte<&ParGPRS::BTFL>(st, go, ofs, ParIdx::BTFL); }

bool ReadRPTO(AppState &st, bool go, int ofs)
{
    if (!go || !Exact(st, 2, ofs))
        return false;
    // A value outside 50..100 is kept as read; EncRPTO replaces it when the entry is next encoded.
    st.par.ParamSet.RPTO = RxU16(st, ofs);
    return Done(st, ParIdx::RPTO);
}

bool ReadDTTO(AppState &st, bool go, int ofs)
{
    if (!go)
        return false;
    auto &v = st.par.ParamSet.DTTO;
    // The record's own header picks the form, not AbilitaFw310. A single value is spread over all
    // three places, and a record of neither form leaves the set unchanged.
    if (CheckVari(st, 0, 3, 6, true, ofs)) {
        for (int i = 0; i < 3; ++i)
            v[size_t(i)] = RxU16(st, ofs + 2 * i);
    } else if (CheckVari(st, 0, 1, 2, true, ofs)) {
        v.fill(RxU16(st, ofs));
    } else {
        return false;
    }
    return Done(st, ParIdx::DTTO);
}

bool ReadSYNT(AppState &st, bool go, int ofs)
{
    if (!go)
        return false;
    auto &v = st.par.ParamSet.SYNT;
    if (CheckVari(st, 0, 4, 8, true, ofs)) {
        for (int i = 0; i < 4; ++i)
            v[size_t(i)] = RxU16(st, ofs + 2 * i);
    } else if (CheckVari(st, 0, 1, 2, true, ofs)) {
        const int x = RxU16(st, ofs);
        // The same shape EncSYNT gives the set for a one-value board, with the fourth value at 0.
        v = {x, x, x, 0};
    } else {
        return false;
    }
    return Done(st, ParIdx::SYNT);
}

bool ReadLFTO(AppState &st, bool go, int ofs)
{
    if (!go || !Exact(st, 2, ofs))
        return false;
    // Whole division drops the rest: 150 on the wire reads as 2 and would be sent back as 120.
    st.par.ParamSet.LFTO = RxU16(st, ofs) / 60;
    return Done(st, ParIdx::LFTO);
}

bool ReadINTP(AppState &st, bool go, int ofs)
{
    if (!go || !CheckVari(st, 0, 12, 12, true, ofs))
        return false;
    ParGPRS &ps = st.par.ParamSet;
    // The loop below fills in only the plants that the record names, so without this a plant no
    // longer in use would keep its old input.
    ps.INTPImpianto.fill(0);
    for (int i = 0; i < 8; ++i) {
        const uint8_t w = RxByte(st, ofs + i);
        uint8_t &t = ps.INTP[size_t(i)];
        // A plant number sets two things: byte 2 for input 2 gives type 5 and INTPImpianto[1] = 3,
        // from which InputTypeByte gets 2 again. If two inputs carry the same plant, the later one
        // is kept.
        if (w >= 1 && w <= 4) {
            t = uint8_t(w + 3);
            ps.INTPImpianto[size_t(w - 1)] = uint8_t(i + 1);
        } else if (w >= 5 && w <= 7) {
            t = uint8_t(w - 5);
        } else {
            t = 3;
        }
    }
    // Only 8 gives type 0; other bytes become 3, which EncINTP sends as 0.
    for (int j = 0; j < 4; ++j)
        ps.INTPAn[size_t(j)] = RxByte(st, ofs + 8 + j) == 8 ? 0 : 3;
    return Done(st, ParIdx::INTP);
}

namespace {
bool ReadThresholds(AppState &st, bool go, int ofs, std::array<uint8_t, 4> &v, int N)
{
    if (!go || !CheckVari(st, 8, 4, 4, true, ofs))
        return false;
    for (int j = 0; j < 4; ++j)
        v[size_t(j)] = uint8_t(WireToPercent(RxByte(st, ofs + j)));
    return Done(st, N);
}
}  // namespace

bool ReadINLO(AppState &st, bool go, int ofs) { return ReadThresholds(st, go, ofs, st.par.ParamSet.INLO, ParIdx::INLO); }
bool ReadINHI(AppState &st, bool go, int ofs) { return ReadThresholds(st, go, ofs, st.par.ParamSet.INHI, ParIdx::INHI); }

bool ReadINHY(AppState &st, bool go, int ofs)
{
    if (!go || !Exact(st, 1, ofs))
        return false;
    st.par.ParamSet.INHY = uint8_t(WireToPercent(RxByte(st, ofs)));
    return Done(st, ParIdx::INHY);
}

bool ReadINFL(AppState &st, bool go, int ofs)
{
    if (!go || !CheckVari(st, 0, 12, 12, true, ofs))
        return false;
    // All twelve are stored as read, in milliseconds; the fixed 200 for the last four is applied
    // by EncINFL.
    for (int i = 0; i < 12; ++i)
        st.par.ParamSet.INFL[size_t(i)] = RxByte(st, ofs + i) * 10;
    return Done(st, ParIdx::INFL);
}

bool ReadISDL(AppState &st, bool go, int ofs)
{
    if (!go || !CheckVari(st, 0, 4, 8, true, ofs))
        return false;
    for (int i = 0; i < 4; ++i)
        st.par.ParamSet.ISDL[size_t(i)] = RxU16(st, ofs + 2 * i);
    return Done(st, ParIdx::ISDL);
}

bool ReadINDL(AppState &st, bool go, int ofs)
{
    if (!go || !CheckVari(st, 0, 12, 24, true, ofs))
        return false;
    for (int i = 0; i < 8; ++i)  // inputs 9..12 keep their values
        st.par.ParamSet.INDL[size_t(i)] = RxU16(st, ofs + 2 * i);
    return Done(st, ParIdx::INDL);
}

bool ReadACDL(AppState &st, bool go, int ofs)
{
    if (!go || !Exact(st, 2, ofs))
        return false;
    // Anything under 60, including the 5 that stands for no filter, becomes 0.
    st.par.ParamSet.ACDL = RxU16(st, ofs) / 60;
    return Done(st, ParIdx::ACDL);
}

bool ReadOUTM(AppState &st, bool go, int ofs)
{
    if (!go || !CheckVari(st, 0, 8, 8, true, ofs))
        return false;
    // Only 2 means not pulsed; a byte other than 2 or 4 also reads as pulsed.
    for (int i = 0; i < 8; ++i)
        st.par.ParamSet.OUTM[size_t(i)] = RxByte(st, ofs + i) != 2;
    return Done(st, ParIdx::OUTM);
}

bool ReadOUTT(AppState &st, bool go, int ofs)
{
    if (!go || !CheckVari(st, 0, 8, 8, true, ofs))
        return false;
    for (int i = 0; i < 8; ++i)
        st.par.ParamSet.OUTT[size_t(i)] = RxByte(st, ofs + i) * 100;
    return Done(st, ParIdx::OUTT);
}

bool ReadOUSY(AppState &st, bool go, int ofs)
{
    if (!go || !CheckVari(st, 0, 8, 8, true, ofs))
        return false;
    auto &v = st.par.ParamSet.OUSY;
    // Clears entries the record does not name. The loop then undoes EncOUSY: a 3 in byte 4 gives
    // OUSY[2] = 5. Bytes outside 1..8 are passed over, and of two bytes with the same number the
    // later one is kept.
    v.fill(0);
    for (int j = 0; j < 8; ++j) {
        const uint8_t w = RxByte(st, ofs + j);
        if (w >= 1 && w <= 8)
            v[size_t(w - 1)] = uint8_t(j + 1);
    }
    return Done(st, ParIdx::OUSY);
}

bool ReadYRLP(AppState &st, bool go, int ofs)
{
    if (!go || !Exact(st, 1, ofs))
        return false;
    // EncYRLP sends 255 for a leap year, but a nonzero byte of another value is read as true as
    // well.
    st.par.ParamSet.YRLP = RxByte(st, ofs) != 0;
    return Done(st, ParIdx::YRLP);
}

}  // namespace params
