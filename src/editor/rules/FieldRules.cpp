#include "editor/rules/FieldRules.h"

#include <algorithm>

#include "editor/rules/Addresses.h"
#include "editor/rules/Connection.h"
#include "editor/rules/Marking.h"
#include "editor/rules/Tab12Rules.h"
#include "link/Cp1252.h"
#include "link/KeyFilters.h"
#include "params/ReadExchange.h"

namespace editor {

namespace {

using Outcome = EntryOutcome;

// The number a field's text reads as; an empty text reads 0. A run of digits
// too long for any range saturates rather than wraps, and a text that is not
// a number at all (a "-" stand-in with digits typed after it) reads as that
// same huge value: both are refused like any value above the bound, never
// taken as 0.
int64_t ReadNumber(const QString &text)
{
    constexpr int64_t kHuge = int64_t(1) << 40;
    int64_t v = 0;
    for (QChar c : text) {
        if (c.unicode() < '0' || c.unicode() > '9')
            return kHuge;
        v = std::min(kHuge, v * 10 + (c.unicode() - '0'));
    }
    return v;
}

QString N(int64_t v) { return QString::number(v); }

QString TimeBetween(int64_t lo, int64_t hi, const char *unit)
{
    return QStringLiteral("Il tempo deve essere compreso tra ") + N(lo) + QStringLiteral(" e ") + N(hi)
           + QString::fromUtf8(unit);
}

Outcome Refused(const QString &message, RefusalBox box = RefusalBox::SelfClosing)
{
    Outcome o;
    o.accepted = false;
    o.message = message;
    o.box = box;
    return o;
}

QByteArray Bytes(const QString &text) { return Cp1252::fromText(text); }

// ---- fields that check a range and store one value -------------------------

struct RangeRule {
    const char *name;
    int64_t lo;
    int64_t hi;
    bool emptyShowsZero;  // an empty field is given "0" before it is read
    const char *message;
    // The target in the unit ParamSet keeps, and its store from the value as entered.
    int64_t (*get)(const ParGPRS &p, int i);
    void (*set)(ParGPRS &p, int i, int64_t v);
    int (*mark)(int i);
};

const RangeRule kRanges[] = {
    {"tbWRISP", 20, 45, false, "Il tempo deve essere compreso tra 20 e 45 secondi",
     [](const ParGPRS &p, int) { return int64_t(p.ASTO); }, [](ParGPRS &p, int, int64_t v) { p.ASTO = uint8_t(v); },
     [](int) { return int(ParIdx::ASTO); }},
    {"tbWAIT", 5, 60, false, "Il tempo deve essere compreso tra 5 e 60 secondi",
     [](const ParGPRS &p, int) { return int64_t(p.CLDL); }, [](ParGPRS &p, int, int64_t v) { p.CLDL = uint8_t(v); },
     [](int) { return int(ParIdx::CLDL); }},
    // tbNMax(0) is the data-call retry count of tab 2, tbNMax(1) the GPRS one of tab 3.
    {"tbNMax", 1, 10, true, "Il numero di retry è compreso tra 1 e 10",
     [](const ParGPRS &p, int i) { return i == 0 ? int64_t(p.CLTR) : int64_t(p.GPcn); },
     [](ParGPRS &p, int i, int64_t v) {
         if (i == 0)
             p.CLTR = uint8_t(v);
         else
             p.GPcn = int16_t(v);
     },
     [](int i) { return i == 0 ? int(ParIdx::CLTR) : int(ParIdx::GPcn); }},
    {"txtWaitRetry", 5, 10, false, "Il tempo deve essere compreso tra 5 e 10 secondi [tipico = 5]",
     [](const ParGPRS &p, int) { return int64_t(p.RPTO); }, [](ParGPRS &p, int, int64_t v) { p.RPTO = int32_t(v * 10); },
     [](int) { return int(ParIdx::RPTO); }},
    {"tbWaitGprs", 20, 40, false, "Il tempo deve essere compreso tra 20 e 40 secondi",
     [](const ParGPRS &p, int) { return int64_t(p.DPdl); }, [](ParGPRS &p, int, int64_t v) { p.DPdl = int32_t(v * 10); },
     [](int) { return int(ParIdx::DPdl); }},
    {"tbTimFILT", 100, 2500, false, "Il tempo di antirimbalzo è compreso tra 100 e 2500 ms",
     [](const ParGPRS &p, int i) { return int64_t(p.INFL[size_t(i)]); },
     [](ParGPRS &p, int i, int64_t v) { p.INFL[size_t(i)] = int32_t(v); }, [](int) { return int(ParIdx::INFL); }},
    {"tbRITARDO", 0, 65000, false, "Il tempo di ritardo supplementare è compreso tra 0 e 65000 secondi",
     [](const ParGPRS &p, int i) { return int64_t(p.INDL[size_t(i)]); },
     [](ParGPRS &p, int i, int64_t v) { p.INDL[size_t(i)] = int32_t(v); }, [](int) { return int(ParIdx::INDL); }},
    // Element 2k is the low threshold of analog input k + 1, 2k + 1 its high one.
    {"tbSOGLIA", 0, 100, true, "Il valore deve essere compreso tra 0 e 100.",
     [](const ParGPRS &p, int i) { return int64_t(i % 2 == 0 ? p.INLO[size_t(i / 2)] : p.INHI[size_t(i / 2)]); },
     [](ParGPRS &p, int i, int64_t v) { (i % 2 == 0 ? p.INLO : p.INHI)[size_t(i / 2)] = uint8_t(v); },
     [](int i) { return i % 2 == 0 ? int(ParIdx::INLO) : int(ParIdx::INHI); }},
    {"tbFILTROIMP", 2, 1200, false, "Il tempo deve essere compreso tra 2 e 1200 secondi",
     [](const ParGPRS &p, int i) { return int64_t(p.ISDL[size_t(i)]); },
     [](ParGPRS &p, int i, int64_t v) { p.ISDL[size_t(i)] = int32_t(v); }, [](int) { return int(ParIdx::ISDL); }},
    {"tbWindow", 0, 250, false, "Il tempo massimo è di 250 minuti",
     [](const ParGPRS &p, int) { return int64_t(p.SMSt); }, [](ParGPRS &p, int, int64_t v) { p.SMSt = uint8_t(v); },
     [](int) { return int(ParIdx::SMSt); }},
    {"tbNsms", 0, 250, false, "Il numero è compreso tra 0 e 250",
     [](const ParGPRS &p, int) { return int64_t(p.SMSn); }, [](ParGPRS &p, int, int64_t v) { p.SMSn = uint8_t(v); },
     [](int) { return int(ParIdx::SMSn); }},
    {"tbBatteria", 10, 240, false, "Il tempo è compreso tra 10 e 240 secondi",
     [](const ParGPRS &p, int) { return int64_t(p.BTdl); }, [](ParGPRS &p, int, int64_t v) { p.BTdl = int16_t(v); },
     [](int) { return int(ParIdx::BTdl); }},
    {"tbFILTRETE", 0, 60, true, "Il tempo deve essere compreso tra 0 e 60 minuti",
     [](const ParGPRS &p, int) { return int64_t(p.ACDL); }, [](ParGPRS &p, int, int64_t v) { p.ACDL = int32_t(v); },
     [](int) { return int(ParIdx::ACDL); }},
    {"tbMNPL", 0, 127, false, "Il livello massimo di rumore è 127",
     [](const ParGPRS &p, int) { return int64_t(p.MNPL); }, [](ParGPRS &p, int, int64_t v) { p.MNPL = int16_t(v); },
     [](int) { return int(ParIdx::MNPL); }},
    {"tbDCMN", 0, 254, false, "Il numero massimo di celle è 254",
     [](const ParGPRS &p, int) { return int64_t(p.DCMN); }, [](ParGPRS &p, int, int64_t v) { p.DCMN = int16_t(v); },
     [](int) { return int(ParIdx::DCMN); }},
};

const RangeRule *RangeOf(const char *name)
{
    for (const RangeRule &r : kRanges)
        if (qstrcmp(r.name, name) == 0)
            return &r;
    return nullptr;
}

Outcome CommitRange(ParamState &par, const EntryRule &rule, int index, const QString &text)
{
    const RangeRule *r = RangeOf(rule.name);
    if (!r)
        return {};
    Outcome o;
    if (r->emptyShowsZero && text.isEmpty()) {
        o.setsFieldText = true;
        o.fieldText = QStringLiteral("0");
    }
    const int64_t v = ReadNumber(text);
    if (v < r->lo || v > r->hi) {
        Outcome refused = Refused(QString::fromUtf8(r->message));
        refused.setsFieldText = o.setsFieldText;
        refused.fieldText = o.fieldText;
        o = refused;
    } else {
        r->set(par.ParamSet, index, v);
    }
    // Refused or not, a value that differs from the read one is marked.
    MarkIfChanged(par, r->mark(index), r->get(par.ParamSet, index) != r->get(par.ParamSetRead, index));
    return o;
}

// ---- fields with rules of their own ----------------------------------------

// The peripheral code: the ID3 code, or the ID2 one under ID2. An accepted
// code is always marked.
Outcome CommitMyCode(ParamState &par, const EntryRule &, int, const QString &text)
{
    auto &ps = par.ParamSet;
    const bool id3 = ps.Protocollo == 0;
    const int64_t hi = id3 ? 999999 : 4000;
    const int64_t v = ReadNumber(text);
    if (v < 1 || v > hi) {
        if (id3)
            MarkIfChanged(par, ParIdx::PCD3, ps.PeriphCode != par.ParamSetRead.PeriphCode);
        else
            MarkIfChanged(par, ParIdx::PERC, ps.PERC != par.ParamSetRead.PERC);
        return Refused(QStringLiteral("Il codice dell'apparato deve essere compreso tra 1 e ") + N(hi));
    }
    if (id3) {
        ps.PeriphCode = uint32_t(v);
        MarkIfChanged(par, ParIdx::PCD3, true);
    } else {
        ps.PERC = int32_t(v);
        MarkIfChanged(par, ParIdx::PERC, true);
    }
    return {};
}

Outcome CommitPin(ParamState &par, const EntryRule &, int, const QString &text)
{
    const bool ok = text.isEmpty() || (text.size() == 4 && ReadNumber(text) <= 9999);
    if (!ok) {
        MarkIfChanged(par, ParIdx::PINN, par.ParamSet.PINN != par.ParamSetRead.PINN);
        return Refused(QStringLiteral("Il pin deve essere di 4 cifre decimali!"));
    }
    StoreAndMark(par, ParIdx::PINN, &ParGPRS::PINN, Bytes(text));
    return {};
}

// Ports 0 and 2 are the remote ports of servers 1 and 2, 1 and 3 the local ones.
// A refused port shows the port the working set holds again: an accepted
// edit made before it stands (the port as last read would undo it).
Outcome CommitPort(ParamState &par, const EntryRule &, int index, const QString &text)
{
    auto &port = par.ParamSet.Porta[size_t(index)];
    const auto &read = par.ParamSetRead.Porta[size_t(index)];
    const int mark = index % 2 == 0 ? ParIdx::GPpt : ParIdx::GPpr;
    Outcome o;
    if (ReadNumber(text) > 65535) {
        o = Refused(QStringLiteral("L'indirizzo di porta deve essere al massimo 65535"));
        o.setsFieldText = true;
        o.fieldText = Cp1252::toText(port);
    } else {
        port = Bytes(text);
    }
    MarkIfChanged(par, mark, port != read);
    return o;
}

Outcome CommitCbst(ParamState &par, const EntryRule &, int, const QString &text)
{
    const int64_t v = ReadNumber(text);
    Outcome o;
    if (v == 0 || v == 7 || v == 14 || v == 71)
        par.ParamSet.CBST = int16_t(v);
    else
        o = Refused(QStringLiteral("Il parametro non è valido!"));
    MarkIfChanged(par, ParIdx::CBST, par.ParamSet.CBST != par.ParamSetRead.CBST);
    return o;
}

// The three boxes of a time that shows one value (the one time of a board
// before 3.10, or the governing time of an ID2 board) show the value entered.
void ShowInOtherElements(Outcome &o, const char *name, int index, int64_t v)
{
    for (int e : {0, 1, 2})
        if (e != index)
            o.changes.push_back({ControlChange::SetText, QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(e), N(v)});
}

// Which time the three boxes of a connection time stand for: before 3.10
// one value travels and every element takes it; an ID2 board with three
// elements is governed by its GSM data-call element alone (element 2, the
// only box open there), and the other two keep what was read.
bool ShowsOneTime(const ParGPRS &ps)
{
    return !ps.AbilitaFw310 || ps.Protocollo == 1;
}

// The data connection time of LAN (0), GPRS (1) and GSM data calls (2).
Outcome CommitMaxConn(ParamState &par, const EntryRule &, int index, const QString &text)
{
    auto &ps = par.ParamSet;
    const int64_t hi = index == 2 ? 300 : (par.AbilitaFw428 ? 32767 : 65000);
    const int64_t v = ReadNumber(text);
    Outcome o;
    if (v < 180 || v > hi) {
        o = Refused(TimeBetween(180, hi, " secondi"));
    } else {
        ps.DTTO[size_t(index)] = int32_t(v);
        if (!ps.AbilitaFw310)
            ps.DTTO.fill(int32_t(v));
        if (ShowsOneTime(ps))
            ShowInOtherElements(o, "tbMAXCONN", index, v);
    }
    MarkIfChanged(par, ParIdx::DTTO, ps.DTTO != par.ParamSetRead.DTTO);
    return o;
}

// The idle connection time of LAN (0), GPRS (1) and GSM data calls (2).
Outcome CommitCoda(ParamState &par, const EntryRule &, int index, const QString &text)
{
    auto &ps = par.ParamSet;
    const bool id2 = ps.Protocollo == 1;
    // The GPRS time is raised to 25 s by every fill: it accepts from there.
    int64_t lo = index == 1 ? kMinGprsIdleSeconds : 15;
    int64_t hi = par.AbilitaFw428 ? 32767 : 65000;
    if (index == 2 || id2) {
        lo = 7;
        hi = 60;
    }
    const int64_t v = ReadNumber(text);
    Outcome o;
    if (v < lo || v > hi) {
        o = Refused(TimeBetween(lo, hi, " secondi"));
    } else {
        ps.CNTO[size_t(index)] = int32_t(v);
        if (!ps.AbilitaFw310)
            ps.CNTO.fill(int32_t(v));
        if (ShowsOneTime(ps))
            ShowInOtherElements(o, "tbCoda", index, v);
    }
    // The traffic estimate follows the GPRS time, accepted or not.
    const QString traffic = QStringLiteral("labelTraffico(1)");
    if (ps.CNTO[1] > 120)
        o.changes.push_back({ControlChange::Hide, traffic, {}});
    else if (!ps.GPao && !ps.GPls && index != 2)
        o.changes.push_back({ControlChange::SetText, traffic, TrafficText(TrafficKBytesPerMonth(ps))});
    MarkIfChanged(par, ParIdx::CNTO, ps.CNTO != par.ParamSetRead.CNTO);
    return o;
}

// The hours of the always-connect GPRS mode, kept in element 1 of DTTO and
// CNTO as hours x 360 + 32768 (above 32767 means hours).
Outcome CommitAlwaysHours(ParamState &par, const EntryRule &, int, const QString &text)
{
    auto &ps = par.ParamSet;
    const auto &rd = par.ParamSetRead;
    const int64_t v = ReadNumber(text);
    Outcome o;
    if (v < 1 || v > 72) {
        o = Refused(QStringLiteral("Il tempo deve essere compreso tra 1 e 72 Ore [tipico = 24]"));
    } else {
        ps.DTTO[1] = ps.CNTO[1] = int32_t(v * 360 + 32768);
        for (const char *f : {"tbMAXCONN(1)", "tbCoda(1)"})
            o.changes.push_back({ControlChange::SetText, QString::fromLatin1(f), N(ps.DTTO[1])});
    }
    const bool differs = ps.DTTO[1] != rd.DTTO[1] || ps.CNTO[1] != rd.CNTO[1];
    MarkIfChanged(par, ParIdx::DTTO, differs);
    MarkIfChanged(par, ParIdx::CNTO, differs);
    return o;
}

// The keep-alive periods: LAN (0) and GPRS (1) in minutes, GSM data calls
// (2) and SMS (3) in hours, kept as minutes.
Outcome CommitKeepAlive(ParamState &par, const EntryRule &, int index, const QString &text)
{
    auto &ps = par.ParamSet;
    const bool hours = index >= 2;
    const int64_t max = hours ? 96 : 65000;
    const int64_t v = ReadNumber(text);
    Outcome o;
    if (v > max)
        o = Refused(QStringLiteral("Il tempo deve essere compreso tra 0 e") + N(max)
                    + (hours ? QStringLiteral(" ore.") : QStringLiteral(" minuti.")));
    else
        ps.SYNT[size_t(index)] = int32_t(hours ? v * 60 : v);
    if (index == 1) {
        o.changes.push_back(
            {ControlChange::SetText, QStringLiteral("labelTraffico(1)"), TrafficText(TrafficKBytesPerMonth(ps))});
        if (par.AbilitaFw428 && IsAlwaysConnect(ps.DTTO[1]) && v > 4)
            o.notice = QStringLiteral("Attenzione: in modalità <always connect> i tempi programmabili\r\n"
                                      "dovrebbero essere scelti tra  2, 3 o 4 minuti!");
    }
    MarkIfChanged(par, ParIdx::SYNT, ps.SYNT[size_t(index)] != par.ParamSetRead.SYNT[size_t(index)]);
    return o;
}

// The LAN connection check period: 0 (none) or 15..3600 s; an accepted
// value is always marked.
Outcome CommitPingLan(ParamState &par, const EntryRule &, int, const QString &text)
{
    const int64_t v = ReadNumber(text);
    if (v != 0 && (v < 15 || v > 3600)) {
        MarkIfChanged(par, ParIdx::TCbt, par.ParamSet.TCbt != par.ParamSetRead.TCbt);
        return Refused(QStringLiteral("Il tempo deve essere compreso tra 15 e 3600 secondi"));
    }
    par.ParamSet.TCbt = int32_t(v);
    MarkIfChanged(par, ParIdx::TCbt, true);
    return {};
}

// The pulse time of an output; an output that is not pulsed has none to check.
Outcome CommitPulse(ParamState &par, const EntryRule &, int index, const QString &text)
{
    auto &ps = par.ParamSet;
    if (!ps.OUTM[size_t(index)])
        return {};
    const int64_t v = ReadNumber(text);
    Outcome o;
    if (v < 200 || v > 25000)
        o = Refused(TimeBetween(200, 25000, ""), RefusalBox::OkCancel);
    else
        ps.OUTT[size_t(index)] = int32_t(v);
    MarkIfChanged(par, ParIdx::OUTT, ps.OUTT[size_t(index)] != par.ParamSetRead.OUTT[size_t(index)]);
    return o;
}

// The mail texts: at most 40 characters; a refused text shows the stored one again.
Outcome CommitMailText(ParamState &par, const EntryRule &, int index, const QString &text)
{
    const bool from = index < 0;
    QByteArray ParGPRS::*field = from ? &ParGPRS::MLfr : (index == 0 ? &ParGPRS::MLus : &ParGPRS::MLpw);
    const int mark = from ? ParIdx::MLfr : (index == 0 ? ParIdx::MLus : ParIdx::MLpw);
    if (text.size() > 40) {
        MarkIfChanged(par, mark, par.ParamSet.*field != par.ParamSetRead.*field);
        Outcome o = Refused(QStringLiteral("Al massimo 40 caratteri!"), RefusalBox::Stays);
        o.setsFieldText = true;
        o.fieldText = Cp1252::toText(par.ParamSet.*field);
        return o;
    }
    StoreAndMark(par, mark, field, Bytes(text));
    return {};
}

Outcome CommitFrom(ParamState &par, const EntryRule &rule, int, const QString &text)
{
    return CommitMailText(par, rule, -1, text);
}

// formProgGPRS.SalvaAPN: any text is taken; tab 1 is filled again after it.
Outcome CommitApn(ParamState &par, const EntryRule &, int, const QString &text)
{
    Outcome o;
    const QByteArray apn = Bytes(text);
    par.ParamSet.GPapLen = uint8_t(apn.size());
    par.ParamSet.GPap = apn;
    if (apn.isEmpty())
        o.changes.push_back({ControlChange::SelectQuietly, QStringLiteral("comboGestore"), {}, 0});
    MarkIfChanged(par, ParIdx::GPap, par.ParamSet.GPap != par.ParamSetRead.GPap);
    o.refillPage = true;
    return o;
}

// Telephone numbers 1..4: any text, without the backspaces it may hold.
Outcome CommitPhone(ParamState &par, const EntryRule &, int index, const QString &text)
{
    QString clean = text;
    StripBackspaces(clean);
    const QByteArray number = Bytes(clean);
    auto &ps = par.ParamSet;
    ps.TELcLen[size_t(index)] = uint8_t(number.size());
    ps.TELc[size_t(index)] = number;
    MarkIfChanged(par, ParIdx::TELc, ps.TELc[size_t(index)] != par.ParamSetRead.TELc[size_t(index)]);
    return {};
}

// The Ident the closing line and the archive copy carry: 8 hexadecimal
// digits or nothing; ParamSet keeps the board's own Ident, which the link uses.
Outcome CommitIdent(ParamState &, const EntryRule &, int, const QString &text)
{
    QString ident = text;
    if (!params::IdentText8(ident))
        return Refused(QStringLiteral("L'Ident deve essere di 8 cifre esadecimali!"));
    return {};
}

// ---- address fields ---------------------------------------------------------

// A refusal that only puts the stored text back, without a message.
Outcome PutBack(const QByteArray &stored)
{
    Outcome o;
    o.accepted = false;
    o.setsFieldText = true;
    o.fieldText = Cp1252::toText(stored);
    return o;
}

// tbDNS(0..4): servers 1 and 2, the SMTP server, the two e-mail recipients.
// The firewall copy and the verdicts follow on the page.
Outcome CommitDns(ParamState &par, const EntryRule &, int index, const QString &text)
{
    if (!StoreDnsBox(par, index, Bytes(text)))
        return PutBack(StoredDnsText(par.ParamSet, index));
    return {};
}

// tbIPFw(0..3): the firewall address (0, 2) and mask (1, 3) of each server.
Outcome CommitFirewall(ParamState &par, const EntryRule &, int index, const QString &text)
{
    auto &ps = par.ParamSet;
    const size_t k = size_t(index / 2);
    const QByteArray t = Bytes(text);
    if (index % 2 == 0) {
        if (t.size() > 40)
            return PutBack(ps.GPfw[k]);
        ps.GPfw[k] = t;
        MarkIfChanged(par, ParIdx::GPfw, ps.GPfw[k] != par.ParamSetRead.GPfw[k]);
    } else {
        if (!t.isEmpty() && (t.size() < 7 || t.size() > 15))
            return PutBack(ps.GPfm[k]);
        ps.GPfm[k] = t;
        MarkIfChanged(par, ParIdx::GPfm, ps.GPfm[k] != par.ParamSetRead.GPfm[k]);
    }
    return {};
}

// tbLAN(0..3): IP address, mask, gateway, DNS of the LAN interface; empty or
// a dotted address of four numbers below 256.
Outcome CommitLan(ParamState &par, const EntryRule &, int index, const QString &text)
{
    const QByteArray t = Bytes(text);
    if (!t.isEmpty() && !CheckIpLan(t))
        return Refused(QStringLiteral("Formato indirizzo IP non valido!"), RefusalBox::Stays);
    AddressBoxes b;
    b.tbLAN[size_t(index)] = t;
    SalvaIndirizzoLan(par, b, index);
    return {};
}

constexpr auto Num = EntryFilter::Number;

const std::vector<EntryRule> kRules = {
    // Tab 1 "Codice e percorsi di rete".
    {"tbMyCode", -1, -1, 1, Num, 9, false, "Codice compreso tra 1 e 4000", CommitMyCode},
    {"tbOmissis", -1, -1, 1, EntryFilter::Hex, 8, false, "", CommitIdent},
    {"tbPIN", -1, -1, 1, Num, 5, false, "Al massimo 4 cifre decimali", CommitPin},
    {"tbPorta", 0, 3, 1, Num, 6, false, "Codice tra 0...65535 ", CommitPort},
    {"tbAPN", -1, -1, 1, EntryFilter::Apn, 40, true, "APN del gestore di rete.  Max. 40 caratteri", CommitApn},
    {"tbFrom", -1, -1, 1, EntryFilter::MailText, 40, true, "Max. 40 caratteri", CommitFrom},
    {"tbDNS", 0, 1, 1, EntryFilter::MailText, 40, true, "Formato IP o Nome Host. max. 40 caratteri", CommitDns},
    {"tbDNS", 2, 4, 1, EntryFilter::MailText, 40, true, "Max. 40 caratteri", CommitDns},
    {"tbIPFw", 0, 0, 1, EntryFilter::Apn, 40, true, "Formato IP o Nome Host per Query DNS", CommitFirewall},
    {"tbIPFw", 1, 1, 1, EntryFilter::Apn, 40, true, "Formato IP: xxx.xxx.xxx.xxx", CommitFirewall},
    {"tbIPFw", 2, 2, 1, EntryFilter::Apn, 40, true, "Formato IP o Nome Host per Query DNS", CommitFirewall},
    {"tbIPFw", 3, 3, 1, EntryFilter::Apn, 40, true, "Formato IP: xxx.xxx.xxx.xxx", CommitFirewall},
    {"tbLAN", 0, 3, 1, EntryFilter::Apn, 16, true, "Formato IP: xxx.xxx.xxx.xxx", CommitLan},
    {"tbUserPwd", 0, 1, 1, EntryFilter::MailText, 40, true, "Max. 40 caratteri", CommitMailText},
    // Tab 2 "Rubrica numeri GSM".
    {"tbNumGsm", 0, 3, 2, EntryFilter::Digits, 14, false, "Al massimo 14 cifre", CommitPhone},
    {"tbMAXCONN", 2, 2, 2, Num, 6, false, "Valore tra 180 e 300 secondi [tipico 180 s]", CommitMaxConn},
    {"tbCoda", 2, 2, 2, Num, 5, false, "Valore tra  7 e 60  secondi [tipico 7]", CommitCoda},
    {"tbNMax", 0, 0, 2, Num, 2, false, "Valore tra  1 e 10", CommitRange},
    {"tbWAIT", -1, -1, 2, Num, 2, false, "Valore tra  5 e 60 secondi", CommitRange},
    {"tbWRISP", -1, -1, 2, Num, 3, false, "Valore tra 20 e 45 secondi [tipico 25 s]", CommitRange},
    {"tbCBST", -1, -1, 2, Num, 4, false, "Valore: 0,7, 14,71", CommitCbst},
    // Tab 3 "Modalità di connessione".
    {"txtVivo", 0, 0, 3, Num, 5, false, "Valore tra  0 e 65000 minuti", CommitKeepAlive},
    {"txtVivo", 1, 1, 3, Num, 5, true, "Valore tra  0 e 65000 minuti", CommitKeepAlive},
    {"txtVivo", 2, 2, 3, Num, 2, false, "Valore tra 0 e 96 ore", CommitKeepAlive},
    {"txtVivo", 3, 3, 3, Num, 5, false, "Valore tra  0 e 96 ore", CommitKeepAlive},
    {"txtORE", -1, -1, 3, Num, 3, false, "1..72 ore", CommitAlwaysHours},
    {"txtWaitRetry", -1, -1, 3, Num, 2, false, "Valore tra 5 e 10 secondi [tipico 5 secondi]", CommitRange},
    {"tbNMax", 1, 1, 3, Num, 2, false, "Valore tra  1 e 10", CommitRange},
    {"tbCoda", 0, 0, 3, Num, 5, false, "Tempo tra 15 e 65000  secondi", CommitCoda},
    {"tbCoda", 1, 1, 3, Num, 5, false, "Tempo Massimo: 32767 s.  [ved. versione]", CommitCoda},
    {"tbWaitGprs", -1, -1, 3, Num, 3, false, "Valore tra 20 e 40 secondi [tipico: 20 s]", CommitRange},
    {"tbMAXCONN", 0, 0, 3, Num, 6, false, "Tempo tra 180 e 65000 secondi [tipico 180 s]", CommitMaxConn},
    {"tbMAXCONN", 1, 1, 3, Num, 6, false, "Tempo Massimo: 32767 s.  [ved. versione]", CommitMaxConn},
    {"tbPingLan", -1, -1, 3, Num, 5, false, "Tempo tra 15 ... 3600  secondi", CommitPingLan},
    // Tab 4 "Ingressi".
    {"tbTimFILT", 0, 7, 4, Num, 6, false, "", CommitRange},
    {"tbRITARDO", 0, 7, 4, Num, 6, false, "", CommitRange},
    {"tbSOGLIA", 0, 7, 4, Num, 4, false, "Impostare un valore tra 0 e 100.", CommitRange},
    // Tab 5 "Uscite".
    {"tbTU", 0, 7, 5, Num, 5, false, "", CommitPulse},
    // Tab 6 "Impianti e fasce orarie".
    {"tbFILTROIMP", 0, 3, 6, Num, 3, false, "Valore compreso tra 2 e 1200 secondi", CommitRange},
    // Tab 7 "Diagnostica e servizi".
    {"tbFILTRETE", -1, -1, 7, Num, 0, false, "Valore tra 0 e 60 minuti", CommitRange},
    {"tbBatteria", -1, -1, 7, Num, 4, false, "Valore compreso tra 10 e 240 secondi", CommitRange},
    {"tbWindow", -1, -1, 7, Num, 4, false, "Valore tra 0 e 250 minuti", CommitRange},
    {"tbNsms", -1, -1, 7, Num, 4, false, "Valore compreso tra 0 e 250", CommitRange},
    {"tbMNPL", -1, -1, 7, Num, 3, false, "Max. livello rumore (0..127)", CommitRange},
    {"tbDCMN", -1, -1, 7, Num, 3, false, "N° min. canali (0...254)", CommitRange},
};

}  // namespace

const std::vector<EntryRule> &EntryRules()
{
    return kRules;
}

QString ControlName(const EntryRule &rule, int index)
{
    const QString name = QString::fromLatin1(rule.name);
    return rule.first < 0 ? name : QStringLiteral("%1(%2)").arg(name).arg(index);
}

const EntryRule *FindEntryRule(const QString &controlName, int &index)
{
    QString base = controlName;
    index = -1;
    const int open = controlName.indexOf(QLatin1Char('('));
    if (open > 0 && controlName.endsWith(QLatin1Char(')'))) {
        bool ok = false;
        index = controlName.mid(open + 1, controlName.size() - open - 2).toInt(&ok);
        if (!ok || index < 0)
            return nullptr;
        base = controlName.left(open);
    }
    for (const EntryRule &r : kRules) {
        if (base != QLatin1String(r.name))
            continue;
        if (r.first < 0 ? index < 0 : (index >= r.first && index <= r.last)) {
            if (index < 0)
                index = 0;
            return &r;
        }
    }
    return nullptr;
}

EntryOutcome CommitEntry(ParamState &par, const EntryRule &rule, int index, const QString &text)
{
    return rule.commit(par, rule, index, text);
}

EntryOutcome DropPulse(ParamState &par, int output)
{
    auto &m = par.ParamSet.OUTM;
    m[size_t(output)] = false;
    MarkIfChanged(par, ParIdx::OUTM, m[size_t(output)] != par.ParamSetRead.OUTM[size_t(output)]);
    EntryOutcome o;
    const QString field = QStringLiteral("tbTU(%1)").arg(output);
    // The box's own handler shows the output as not pulsed; the field follows
    // here too, so it is right whichever runs.
    o.changes.push_back({ControlChange::Uncheck, QStringLiteral("chkUImpU(%1)").arg(output), {}});
    o.changes.push_back({ControlChange::SetText, field, QStringLiteral("-----")});
    o.changes.push_back({ControlChange::Disable, field, {}});
    return o;
}

bool EntryKeyPasses(EntryFilter filter, QChar &c)
{
    bool lossless = true;
    const QByteArray b = Cp1252::fromText(QString(c), &lossless);
    // A character the code page cannot hold is beyond every filter's ranges.
    int key = lossless && b.size() == 1 ? int(uint8_t(b[0])) : 256;
    const int before = key;
    bool enter = false;
    switch (filter) {
    case EntryFilter::Number: NumKeyFilter(key, enter, false); break;
    case EntryFilter::Digits: DigitKeyFilter(key, enter); break;
    case EntryFilter::Apn: TextKeyFilter(key, enter, false, true); break;
    case EntryFilter::MailText: TextKeyFilter(key, enter, true, true); break;
    case EntryFilter::Hex:
        HexKeyFilter(key, enter);
        if (key >= 'a' && key <= 'f')
            key -= 'a' - 'A';
        break;
    }
    if (key == 0)
        return false;
    if (key != before)
        c = Cp1252::toText(QByteArray(1, char(key))).at(0);
    return true;
}

QString FilterEntryText(EntryFilter filter, const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // Backspace, line feed and the other control codes are editing keys,
        // never part of what a field holds.
        if (c.unicode() < 32 || c.unicode() == 127)
            continue;
        if (EntryKeyPasses(filter, c))
            out += c;
    }
    return out;
}

}  // namespace editor
