/*
 * Finds which parameters have to be programmed and what the firmware version allows.
 * ControllaVariati compares the working ParamSet with ParamSetRead index by index through
 * entryDiffers and turns the differences into Modified flags, which the encoders later test.
 * DecodificaVersione cuts VersioneFw into numbers and letters and sets capability flags, partly in
 * ParamSet and partly in ParamState. Encoders and decoders choose record forms by flags such as
 * AbilitaID3, so the version has to be decoded before they run.
 */
#include "params/CheckVariati.h"

#include <cmath>

#include "params/ParamState.h"

namespace {

template <typename T, std::size_t N>
bool differFirst(const std::array<T, N> &a, const std::array<T, N> &b, std::size_t n)
{
    // The second bound keeps an n larger than the array from reading past its end; elements from n
    // on may differ without being reported.
    for (std::size_t i = 0; i < n && i < N; ++i)
        if (a[i] != b[i])
            return true;
    return false;
}

// Whether the fields of table entry N differ between the two sets. Only the
// fields that travel are compared; entries that are never compared give false.
bool entryDiffers(int N, const ParGPRS &s, const ParGPRS &r)
{
    switch (N) {
    case ParIdx::TELc: return s.TELc != r.TELc;
    case ParIdx::TELF:
        return differFirst(s.TELFDati, r.TELFDati, 5) || differFirst(s.TELFSms, r.TELFSms, 5)
            || differFirst(s.TELFFonia, r.TELFFonia, 5) || differFirst(s.TELFFax, r.TELFFax, 5);
    case ParIdx::PCD3: return s.PeriphCode != r.PeriphCode;
    case ParIdx::CHAN: return s.PeriphAddr != r.PeriphAddr;
    case ParIdx::TXNr: return s.TXNr != r.TXNr;
    case ParIdx::ASTO: return s.ASTO != r.ASTO;
    case ParIdx::RPTO: return s.RPTO != r.RPTO;
    case ParIdx::DTTO: return s.DTTO != r.DTTO;
    case ParIdx::SYNT: return s.SYNT != r.SYNT;
    case ParIdx::CLTR: return s.CLTR != r.CLTR;
    case ParIdx::CLDL: return s.CLDL != r.CLDL;
    case ParIdx::LFTO: return s.LFTO != r.LFTO;
    case ParIdx::INTP: return s.INTP != r.INTP || s.INTPAn != r.INTPAn;
    case ParIdx::INLO: return s.INLO != r.INLO;
    case ParIdx::INHI: return s.INHI != r.INHI;
    case ParIdx::INHY: return s.INHY != r.INHY;
    case ParIdx::INFL: return differFirst(s.INFL, r.INFL, 8);
    case ParIdx::ISDL: return s.ISDL != r.ISDL;
    case ParIdx::INDL: return differFirst(s.INDL, r.INDL, 8);
    case ParIdx::ACDL: return s.ACDL != r.ACDL;
    case ParIdx::BTLO: return s.BTLO != r.BTLO;
    case ParIdx::BTFL: return s.BTFL != r.BTFL;
    case ParIdx::OUTM: return s.OUTM != r.OUTM;
    case ParIdx::OUTT: return s.OUTT != r.OUTT;
    case ParIdx::OUSY: return s.OUSY != r.OUSY;
    case ParIdx::CALD:
        // The calendars of all four plants are compared together, so a change in one plant marks
        // the whole entry.
        return s.RipetiFerie != r.RipetiFerie || s.Fasce != r.Fasce || s.Ferie != r.Ferie
            || s.Festivi != r.Festivi;
    case ParIdx::PINN: return s.PINN != r.PINN;
    case ParIdx::IDNR: return s.Protocollo != r.Protocollo;
    case ParIdx::GPap: return s.GPap != r.GPap;
    case ParIdx::GPip: return s.GPip != r.GPip;
    // Porta is shared by two records: elements 0 and 2 belong to GPpt, 1 and 3 to GPpr below.
    // Comparing the whole array here would mark a record whose own ports did not change.
    case ParIdx::GPpt: return s.Porta[0] != r.Porta[0] || s.Porta[2] != r.Porta[2];
    case ParIdx::GPRS: return s.GPRS != r.GPRS;
    case ParIdx::SMSn: return s.SMSn != r.SMSn;
    case ParIdx::SMSt: return s.SMSt != r.SMSt;
    case ParIdx::TCON: return s.ControlloTotale != r.ControlloTotale;
    case ParIdx::CNTO: return s.CNTO != r.CNTO;
    case ParIdx::INPL: return s.INPL != r.INPL;
    case ParIdx::ISSW:
        // These four fields travel packed in one byte per plant, so a change in one of them
        // resends the record for all plants.
        return s.ISSWBit0 != r.ISSWBit0 || s.ISSWBit1 != r.ISSWBit1
            || s.TxFineMancato != r.TxFineMancato || s.Rifasamento != r.Rifasamento;
    case ParIdx::PERC: return s.PERC != r.PERC;
    case ParIdx::TPsm: return s.TPsm != r.TPsm;
    case ParIdx::BTsm: return s.BTsm != r.BTsm;
    case ParIdx::ACsm: return s.ACsm != r.ACsm;
    case ParIdx::BTdl: return s.BTdl != r.BTdl;
    case ParIdx::FWnt: return s.FWnt != r.FWnt;
    case ParIdx::DPdl: return s.DPdl != r.DPdl;
    case ParIdx::GPls: return s.GPls != r.GPls;
    case ParIdx::GPao: return s.GPao != r.GPao;
    case ParIdx::JAMM: return s.JAMM != r.JAMM;
    case ParIdx::MNPL: return s.MNPL != r.MNPL;
    case ParIdx::DCMN: return s.DCMN != r.DCMN;
    case ParIdx::CBST: return s.CBST != r.CBST;
    case ParIdx::GPfw: return s.GPfw != r.GPfw;
    case ParIdx::GPfm: return s.GPfm != r.GPfm;
    case ParIdx::GPdn: return s.GPdn != r.GPdn;
    case ParIdx::LSpr: return s.LSpr != r.LSpr;
    case ParIdx::GPpr: return s.Porta[1] != r.Porta[1] || s.Porta[3] != r.Porta[3];
    case ParIdx::GPcn: return s.GPcn != r.GPcn;
    case ParIdx::IPlf: return s.IPlf != r.IPlf;
    case ParIdx::TCPH: return s.TCPH != r.TCPH;
    case ParIdx::TCPD: return s.TCPD != r.TCPD;
    case ParIdx::TCPG: return s.TCPG != r.TCPG;
    case ParIdx::TCPM: return s.TCPM != r.TCPM;
    case ParIdx::MLip: return s.MLip != r.MLip;
    case ParIdx::MLto: return s.MLto != r.MLto;
    case ParIdx::MLfr: return s.MLfr != r.MLfr;
    case ParIdx::MLmd: return s.MLmd != r.MLmd;
    case ParIdx::MLus: return s.MLus != r.MLus;
    case ParIdx::MLpw: return s.MLpw != r.MLpw;
    case ParIdx::WRKm:
        return s.WRKmLan != r.WRKmLan || s.WRKmGsm != r.WRKmGsm || s.WRKmRiavvio != r.WRKmRiavvio;
    case ParIdx::ALsm: return s.ALsm != r.ALsm;
    case ParIdx::TCbt: return s.TCbt != r.TCbt;
    default: return false;  // NETC, YRLP, TIME, VERS, INOP, SPsw, CMRo
    }
}

// The value of the decimal number that begins the text (leading blanks
// skipped, optional sign, digits, optional point and digits), 0 when there is
// none, rounded to the nearest integer with halves to the even neighbour.
int16_t leadingNumber(const QByteArray &text)
{
    int i = 0;
    const int n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool neg = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        neg = text[i] == '-';
        ++i;
    }
    double v = 0.0;
    // Digits accumulate from the left: "28" gives 2, then 2 * 10 + 8 = 28. The first other
    // character ends the number, so "1a" gives 1.
    while (i < n && text[i] >= '0' && text[i] <= '9')
        v = v * 10.0 + (text[i++] - '0');
    // The fraction counts towards the rounding: "2.5" becomes 2 and "3.5" becomes 4, both going to
    // the even neighbour.
    if (i < n && text[i] == '.') {
        ++i;
        double scale = 0.1;
        while (i < n && text[i] >= '0' && text[i] <= '9') {
            v += (text[i++] - '0') * scale;
            scale /= 10.0;
        }
    }
    if (neg)
        v = -v;
    // std::nearbyint rounds halves to even under the default rounding mode.
    return int16_t(std::nearbyint(v));
}

// Character k (numbered from 1) of the text, or 0 when the text is shorter.
char charAt(const QByteArray &v, int k)
{
    // Positions outside the text give 0, so callers can test a letter without checking the length
    // first.
    return k >= 1 && k <= v.size() ? v[k - 1] : '\0';
}

}  // namespace

namespace params {

int ControllaVariati(ParamState &par, bool ClearFirst)
{
    // The comparison below sets flags but never clears one. With ClearFirst false, marks made
    // earlier therefore survive even where the two sets now agree.
    if (ClearFirst) {
        for (int i = 0; i < par.ParamTableLen; ++i)
            par.ParamTable[i].Modified = false;
    }
    // The bound is the index TCbt, not ParamTableLen, so the table needs storage up to that index
    // whatever its current length.
    for (int i = 0; i <= ParIdx::TCbt; ++i) {
        if (entryDiffers(i, par.ParamSet, par.ParamSetRead))
            par.ParamTable[i].Modified = true;
    }
    // The leap-year flag is programmed every time.
    par.ParamTable[ParIdx::YRLP].Modified = true;

    // WriteParam skips pending entries outside archive mode; a Pending flag left from an earlier
    // run would keep a modified entry from being sent.
    for (int i = 0; i < par.ParamTableLen; ++i)
        par.ParamTable[i].Pending = false;

    // Counted after YRLP was marked, so that entry is included when its index lies below
    // ParamTableLen: two equal sets with ClearFirst true then give 1, not 0.
    int count = 0;
    for (int i = 0; i < par.ParamTableLen; ++i)
        if (par.ParamTable[i].Modified)
            ++count;
    par.labelNTarget = QString::number(count) + QStringLiteral(" )");
    return count;
}

void ForgetVersionFlags(ParamState &par)
{
    // These three flags live in ParamState. The version fields and flags inside ParamSet, such as
    // AbilitaID3, keep their values until DecodificaVersione runs again.
    par.PerifericaID2 = false;
    par.AbilitaFw420 = false;
    par.AbilitaFw428 = false;
}

void DecodificaVersione(ParamState &par)
{
    ParGPRS &p = par.ParamSet;
    const QByteArray &v = p.VersioneFw;

    par.AbilitaFw420 = false;
    par.AbilitaFw428 = false;

    // The major number is the first character and the minor the third and fourth, whatever stands
    // between them: "4.28" gives 4 and 28. A text too short for a part gives 0 for it.
    p.VersioneMaggiore = leadingNumber(v.mid(0, 1));
    p.VersioneMinore = leadingNumber(v.mid(2, 2));
    const int maj = p.VersioneMaggiore;
    const int min = p.VersioneMinore;

    p.AbilitaID3 = false;
    p.AbilitaFw3 = false;
    p.AbilitaFw310 = false;
    par.PerifericaID2 = true;

    // Below major 3 the fourth character decides: "2.1b" has 'b' there, so AbilitaID3 goes off and
    // PerifericaID2 on. Any other character, or a shorter text, leaves AbilitaID3 on.
    if (maj < 3) {
        p.AbilitaID3 = true;
        par.PerifericaID2 = false;
        const char c4 = charAt(v, 4);
        if (c4 >= 'a' && c4 <= 'd') {
            p.AbilitaID3 = false;
            par.PerifericaID2 = true;
        }
    } else {
        p.AbilitaFw3 = true;
        p.AbilitaID3 = true;
        par.PerifericaID2 = false;
        // For example, 3.20 sets AbilitaFw310 but not AbilitaFw420, because the latter also needs
        // major 4; 4.20 sets both.
        if (min >= 10)
            p.AbilitaFw310 = true;
        if (maj >= 4 && min >= 20)
            par.AbilitaFw420 = true;
    }
    if (maj >= 4 && min >= 28)
        par.AbilitaFw428 = true;

    // This step must stay last because it overrides what the numbers gave. An 'l' or 'L' in second
    // place marks a LAN board: "4L30" reads as 4 and 30 and has just set AbilitaFw428, which is
    // taken back here, while "1L05" gains the flags its low major number denied it.
    p.PerifericaLAN = false;
    const char c2 = charAt(v, 2);
    if (c2 == 'l' || c2 == 'L') {
        par.PerifericaID2 = false;
        p.AbilitaFw3 = true;
        p.AbilitaID3 = true;
        p.AbilitaFw310 = true;
        p.PerifericaLAN = true;
        par.AbilitaFw420 = true;
        par.AbilitaFw428 = false;
    }
}

}  // namespace params
