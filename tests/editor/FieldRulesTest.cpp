// The entry-field rules on their own: the fields whose check depends on the
// board (protocol, firmware), the fields that write more than their own
// value, the key filters, and the lookup of a rule by its control's name.
#include <gtest/gtest.h>

#include <algorithm>

#include "AppState.h"
#include "Marks.h"
#include "editor/rules/FieldRules.h"

using namespace editor;

namespace {

EntryOutcome Commit(ParamState &par, const char *control, const QString &text)
{
    int index = 0;
    const EntryRule *r = FindEntryRule(QString::fromLatin1(control), index);
    EXPECT_NE(r, nullptr) << control;
    return r ? CommitEntry(par, *r, index, text) : EntryOutcome{};
}

// What the control shows once the changes are applied in order.
QString TextOf(const EntryOutcome &o, const QString &control)
{
    QString shown = QStringLiteral("<none>");
    for (const ControlChange &c : o.changes)
        if (c.kind == ControlChange::SetText && c.control == control)
            shown = c.text;
    return shown;
}

bool Hides(const EntryOutcome &o, const QString &control)
{
    return std::any_of(o.changes.begin(), o.changes.end(),
                       [&](const ControlChange &c) { return c.kind == ControlChange::Hide && c.control == control; });
}

// A board of 3.10 on ID3, the read copy equal to the working one.
ParamState Board(bool fw310 = true, uint8_t protocol = 0, bool fw428 = false)
{
    ParamState par;
    par.ParamSet.AbilitaFw310 = fw310;
    par.ParamSet.Protocollo = protocol;
    par.ParamSet.DTTO = {180, 180, 180};
    par.ParamSet.CNTO = {30, 30, 30};
    par.ParamSet.SYNT = {60, 60, 60, 60};
    par.ParamSet.OUTM.fill(true);
    par.ParamSet.OUTT.fill(500);
    par.AbilitaFw428 = fw428;
    par.ParamSetRead = par.ParamSet;
    return par;
}

// Bounds that follow the board: the values at and past each end.
struct BoundCase {
    const char *control;
    bool fw310;
    uint8_t protocol;
    bool fw428;
    int lo, hi;
    const char *message;
};

TEST(FieldRules, BoundsFollowTheBoard)
{
    const BoundCase cases[] = {
        {"tbMyCode", true, 0, false, 1, 999999, "Il codice dell'apparato deve essere compreso tra 1 e 999999"},
        {"tbMyCode", true, 1, false, 1, 4000, "Il codice dell'apparato deve essere compreso tra 1 e 4000"},
        {"tbMAXCONN(1)", true, 0, false, 180, 65000, "Il tempo deve essere compreso tra 180 e 65000 secondi"},
        {"tbMAXCONN(1)", true, 0, true, 180, 32767, "Il tempo deve essere compreso tra 180 e 32767 secondi"},
        {"tbMAXCONN(0)", true, 0, true, 180, 32767, "Il tempo deve essere compreso tra 180 e 32767 secondi"},
        {"tbMAXCONN(2)", true, 0, true, 180, 300, "Il tempo deve essere compreso tra 180 e 300 secondi"},
        // The GPRS idle time starts at 25 s, where every fill raises it.
        {"tbCoda(1)", true, 0, false, 25, 65000, "Il tempo deve essere compreso tra 25 e 65000 secondi"},
        {"tbCoda(1)", true, 0, true, 25, 32767, "Il tempo deve essere compreso tra 25 e 32767 secondi"},
        {"tbCoda(0)", true, 0, true, 15, 32767, "Il tempo deve essere compreso tra 15 e 32767 secondi"},
        {"tbCoda(1)", true, 1, false, 7, 60, "Il tempo deve essere compreso tra 7 e 60 secondi"},
        {"tbCoda(2)", true, 0, true, 7, 60, "Il tempo deve essere compreso tra 7 e 60 secondi"},
        // Typing stops at 999; the rule itself holds the bound.
        {"tbFILTROIMP(1)", true, 0, false, 2, 1200, "Il tempo deve essere compreso tra 2 e 1200 secondi"},
    };
    for (const BoundCase &c : cases) {
        for (const auto &[v, ok] : std::vector<std::pair<int, bool>>{
                 {c.lo - 1, false}, {c.lo, true}, {c.hi, true}, {c.hi + 1, false}}) {
            SCOPED_TRACE(std::string(c.control) + " protocol " + std::to_string(c.protocol) + " fw428 "
                         + std::to_string(c.fw428) + " = " + std::to_string(v));
            ParamState par = Board(c.fw310, c.protocol, c.fw428);
            const ParGPRS before = par.ParamSet;
            const EntryOutcome o = Commit(par, c.control, QString::number(v));
            EXPECT_EQ(o.accepted, ok);
            if (ok) {
                EXPECT_TRUE(o.message.isEmpty());
            } else {
                EXPECT_EQ(o.message, QString::fromUtf8(c.message));
                EXPECT_EQ(o.box, RefusalBox::SelfClosing);
                EXPECT_TRUE(par.ParamSet == before);
            }
        }
    }
}

TEST(FieldRules, ThePeripheralCodeIsAlwaysMarkedWhenAccepted)
{
    ParamState par = Board();
    par.ParamSet.PeriphCode = par.ParamSetRead.PeriphCode = 42;
    Commit(par, "tbMyCode", QStringLiteral("000042"));
    EXPECT_EQ(Marked(par), std::vector<int>{ParIdx::PCD3});

    // Under ID2 the field edits the ID2 code.
    ParamState id2 = Board(true, 1);
    id2.ParamSet.PERC = id2.ParamSetRead.PERC = 7;
    Commit(id2, "tbMyCode", QStringLiteral("7"));
    EXPECT_EQ(Marked(id2), std::vector<int>{ParIdx::PERC});
    Commit(id2, "tbMyCode", QStringLiteral("4000"));
    EXPECT_EQ(id2.ParamSet.PERC, 4000);
    EXPECT_EQ(id2.ParamSet.PeriphCode, id2.ParamSetRead.PeriphCode);
}

TEST(FieldRules, ARefusalStillMarksAValueAlreadyChanged)
{
    ParamState par = Board();
    par.ParamSet.CLDL = 10;
    par.ParamSetRead.CLDL = 5;
    const EntryOutcome o = Commit(par, "tbWAIT", QStringLiteral("99"));
    EXPECT_FALSE(o.accepted);
    EXPECT_EQ(par.ParamSet.CLDL, 10);
    EXPECT_TRUE(IsMarked(par, ParIdx::CLDL));
    // Back to the read value: the mark stays.
    Commit(par, "tbWAIT", QStringLiteral("5"));
    EXPECT_EQ(par.ParamSet.CLDL, 5);
    EXPECT_TRUE(IsMarked(par, ParIdx::CLDL));
}

TEST(FieldRules, OneTimeForEveryCarrierBefore310)
{
    // The data connection time: all three elements, shown in the other two boxes.
    ParamState par = Board(false);
    EntryOutcome o = Commit(par, "tbMAXCONN(1)", QStringLiteral("200"));
    EXPECT_TRUE(o.accepted);
    EXPECT_EQ(par.ParamSet.DTTO, (std::array<int32_t, 3>{200, 200, 200}));
    EXPECT_EQ(TextOf(o, QStringLiteral("tbMAXCONN(0)")), QStringLiteral("200"));
    EXPECT_EQ(TextOf(o, QStringLiteral("tbMAXCONN(2)")), QStringLiteral("200"));
    EXPECT_TRUE(IsMarked(par, ParIdx::DTTO));

    // An accepted idle time stands, in every element and every box (the
    // one time travels).
    par = Board(false);
    o = Commit(par, "tbCoda(2)", QStringLiteral("20"));
    EXPECT_TRUE(o.accepted);
    EXPECT_EQ(par.ParamSet.CNTO, (std::array<int32_t, 3>{20, 20, 20}));
    EXPECT_EQ(TextOf(o, QStringLiteral("tbCoda(0)")), QStringLiteral("20"));
    EXPECT_EQ(TextOf(o, QStringLiteral("tbCoda(1)")), QStringLiteral("20"));
    EXPECT_TRUE(IsMarked(par, ParIdx::CNTO));

    par = Board(false);
    o = Commit(par, "tbCoda(1)", QStringLiteral("45"));
    EXPECT_EQ(par.ParamSet.CNTO, (std::array<int32_t, 3>{45, 45, 45}));
    EXPECT_TRUE(IsMarked(par, ParIdx::CNTO));

    // From 3.10 on each carrier has its own.
    par = Board(true);
    o = Commit(par, "tbCoda(2)", QStringLiteral("20"));
    EXPECT_EQ(par.ParamSet.CNTO, (std::array<int32_t, 3>{30, 30, 20}));
    EXPECT_EQ(TextOf(o, QStringLiteral("tbCoda(0)")), QStringLiteral("<none>"));

    // An ID2 board with three: the GSM data-call element governs it; the
    // edit stands there alone and shows in the three boxes.
    par = Board(true, 1);
    par.ParamSet.DTTO = par.ParamSetRead.DTTO = {240, 200, 270};
    o = Commit(par, "tbCoda(2)", QStringLiteral("20"));
    EXPECT_TRUE(o.accepted);
    EXPECT_EQ(par.ParamSet.CNTO, (std::array<int32_t, 3>{30, 30, 20}));
    EXPECT_EQ(TextOf(o, QStringLiteral("tbCoda(0)")), QStringLiteral("20"));
    EXPECT_EQ(TextOf(o, QStringLiteral("tbCoda(1)")), QStringLiteral("20"));
    o = Commit(par, "tbMAXCONN(2)", QStringLiteral("290"));
    EXPECT_EQ(par.ParamSet.DTTO, (std::array<int32_t, 3>{240, 200, 290}));
    EXPECT_EQ(TextOf(o, QStringLiteral("tbMAXCONN(1)")), QStringLiteral("290"));
}

TEST(FieldRules, TheTrafficEstimateFollowsTheGprsTimes)
{
    const QString traffic = QStringLiteral("labelTraffico(1)");
    // A GPRS idle time above 120 s hides it, accepted or not.
    ParamState par = Board();
    par.ParamSet.CNTO[1] = 200;
    EXPECT_TRUE(Hides(Commit(par, "tbCoda(1)", QStringLiteral("5")), traffic));
    // Otherwise it is recomputed, unless a permanent mode is on or the GSM time was edited.
    par = Board();
    par.ParamSet.SYNT[1] = 10;
    EXPECT_EQ(TextOf(Commit(par, "tbCoda(1)", QStringLiteral("60")), traffic), QStringLiteral("4380 KBytes/Mese"));
    EXPECT_EQ(TextOf(Commit(par, "tbCoda(2)", QStringLiteral("20")), traffic), QStringLiteral("<none>"));
    par.ParamSet.GPls = true;
    EXPECT_EQ(TextOf(Commit(par, "tbCoda(1)", QStringLiteral("60")), traffic), QStringLiteral("<none>"));
    // The GPRS keep-alive recomputes it with the new period.
    par = Board();
    EXPECT_EQ(TextOf(Commit(par, "txtVivo(1)", QStringLiteral("30")), traffic), QStringLiteral("1460 KBytes/Mese"));
}

TEST(FieldRules, AlwaysConnectHours)
{
    for (const auto &[hours, stored] : std::vector<std::pair<int, int>>{{1, 33128}, {24, 41408}, {72, 58688}}) {
        ParamState par = Board();
        const EntryOutcome o = Commit(par, "txtORE", QString::number(hours));
        EXPECT_TRUE(o.accepted);
        EXPECT_EQ(par.ParamSet.DTTO[1], stored);
        EXPECT_EQ(par.ParamSet.CNTO[1], stored);
        EXPECT_EQ(MarkedSet(par), (std::set<int>{ParIdx::DTTO, ParIdx::CNTO}));
        EXPECT_EQ(TextOf(o, QStringLiteral("tbMAXCONN(1)")), QString::number(stored));
    }
    // The message says 1..72: 0 and 73 are refused with it.
    for (const char *refused : {"0", "73"}) {
        ParamState par = Board();
        const EntryOutcome o = Commit(par, "txtORE", QString::fromLatin1(refused));
        EXPECT_FALSE(o.accepted) << refused;
        EXPECT_EQ(o.message, QStringLiteral("Il tempo deve essere compreso tra 1 e 72 Ore [tipico = 24]"));
        EXPECT_EQ(par.ParamSet.DTTO[1], 180);
    }
}

TEST(FieldRules, KeepAliveNoticeInTheAlwaysConnectMode)
{
    struct Case {
        bool fw428;
        int32_t dtto1;
        const char *typed;
        bool notice;
    } const cases[] = {
        {true, 41408, "5", true},   {true, 41408, "4", false}, {false, 41408, "5", false},
        {true, 180, "5", false},    {true, 41408, "70000", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        ParamState par = Board(true, 0, c.fw428);
        par.ParamSet.DTTO[1] = c.dtto1;
        const EntryOutcome o = Commit(par, "txtVivo(1)", QString::fromLatin1(c.typed));
        EXPECT_EQ(!o.notice.isEmpty(), c.notice);
    }
    // Only the GPRS period has it; the hours of GSM and SMS are kept as minutes.
    ParamState par = Board(true, 0, true);
    par.ParamSet.DTTO[1] = 41408;
    EXPECT_TRUE(Commit(par, "txtVivo(0)", QStringLiteral("30")).notice.isEmpty());
    Commit(par, "txtVivo(3)", QStringLiteral("24"));
    EXPECT_EQ(par.ParamSet.SYNT[3], 1440);
}

TEST(FieldRules, TheLanCheckPeriodIsMarkedOnEveryAcceptance)
{
    for (const auto &[text, ok] : std::vector<std::pair<const char *, bool>>{
             {"0", true}, {"1", false}, {"14", false}, {"15", true}, {"3600", true}, {"3601", false}}) {
        SCOPED_TRACE(text);
        ParamState par = Board();
        par.ParamSet.TCbt = par.ParamSetRead.TCbt = int32_t(QByteArray(text).toInt());
        EXPECT_EQ(Commit(par, "tbPingLan", QString::fromLatin1(text)).accepted, ok);
        EXPECT_EQ(IsMarked(par, ParIdx::TCbt), ok);
    }
}

TEST(FieldRules, PulseTimes)
{
    // A pulse time out of range asks OK or Cancel.
    ParamState par = Board();
    EntryOutcome o = Commit(par, "tbTU(2)", QStringLiteral("199"));
    EXPECT_FALSE(o.accepted);
    EXPECT_EQ(o.box, RefusalBox::OkCancel);
    EXPECT_EQ(o.message, QStringLiteral("Il tempo deve essere compreso tra 200 e 25000"));
    // Cancel: the output is no longer pulsed, its box unticked, its field locked.
    o = DropPulse(par, 2);
    EXPECT_FALSE(par.ParamSet.OUTM[2]);
    EXPECT_EQ(par.ParamSet.OUTT[2], 500);
    EXPECT_EQ(Marked(par), std::vector<int>{ParIdx::OUTM});
    ASSERT_EQ(o.changes.size(), 3u);
    EXPECT_EQ(o.changes[0].kind, ControlChange::Uncheck);
    EXPECT_EQ(o.changes[0].control, QStringLiteral("chkUImpU(2)"));
    EXPECT_EQ(o.changes[2].kind, ControlChange::Disable);
    EXPECT_EQ(o.changes[2].control, QStringLiteral("tbTU(2)"));
    // An output that is not pulsed never complains.
    o = Commit(par, "tbTU(2)", QStringLiteral("5"));
    EXPECT_TRUE(o.accepted);
    EXPECT_EQ(par.ParamSet.OUTT[2], 500);
}

TEST(FieldRules, Texts)
{
    ParamState par = Board();
    par.ParamSet.MLfr = "vecchio@esempio.it";
    // 41 characters (more than the field holds) are refused with a box that
    // stays, and the field shows the stored text again.
    EntryOutcome o = Commit(par, "tbFrom", QString(41, QLatin1Char('x')));
    EXPECT_FALSE(o.accepted);
    EXPECT_EQ(o.message, QStringLiteral("Al massimo 40 caratteri!"));
    EXPECT_EQ(o.box, RefusalBox::Stays);
    EXPECT_TRUE(o.setsFieldText);
    EXPECT_EQ(o.fieldText, QStringLiteral("vecchio@esempio.it"));
    EXPECT_EQ(par.ParamSet.MLfr, QByteArray("vecchio@esempio.it"));
    o = Commit(par, "tbUserPwd(1)", QStringLiteral("pàss"));
    EXPECT_TRUE(o.accepted);
    EXPECT_EQ(par.ParamSet.MLpw, QByteArray("p\xe0ss"));  // kept as Windows-1252 bytes

    // A number holding backspaces keeps what they leave.
    o = Commit(par, "tbNumGsm(3)", QStringLiteral("12\b3\n4"));
    EXPECT_EQ(par.ParamSet.TELc[3], QByteArray("134"));
    EXPECT_EQ(par.ParamSet.TELcLen[3], 3);

    // An empty access point name brings the operator list back to its first entry.
    o = Commit(par, "tbAPN", QString());
    EXPECT_TRUE(o.refillPage);
    ASSERT_EQ(o.changes.size(), 1u);
    EXPECT_EQ(o.changes[0].kind, ControlChange::SelectQuietly);
    EXPECT_EQ(o.changes[0].control, QStringLiteral("comboGestore"));
    EXPECT_EQ(o.changes[0].entry, 0);
}

TEST(FieldRules, KeyFilters)
{
    struct Case {
        EntryFilter filter;
        QChar c;
        bool passes;
    };
    const Case cases[] = {
        {EntryFilter::Number, QLatin1Char('7'), true},   {EntryFilter::Number, QLatin1Char('.'), false},
        {EntryFilter::Number, QLatin1Char(','), false},  {EntryFilter::Number, QLatin1Char('-'), false},
        {EntryFilter::Digits, QLatin1Char('0'), true},   {EntryFilter::Digits, QLatin1Char('+'), false},
        {EntryFilter::Apn, QLatin1Char('.'), true},      {EntryFilter::Apn, QLatin1Char('_'), true},
        {EntryFilter::Apn, QLatin1Char(' '), false},     {EntryFilter::Apn, QLatin1Char('@'), false},
        {EntryFilter::MailText, QLatin1Char('@'), true}, {EntryFilter::MailText, QLatin1Char(' '), true},
        {EntryFilter::MailText, QChar(0xE9), true},      // é, 233 in the code page
        {EntryFilter::MailText, QChar(0x20AC), true},    // €, 128 in the code page
        {EntryFilter::MailText, QChar(0xFF), false},     // ÿ, 255
        {EntryFilter::MailText, QChar(0x4E2D), false},   // not in the code page
    };
    for (const Case &c : cases) {
        QChar ch = c.c;
        EXPECT_EQ(EntryKeyPasses(c.filter, ch), c.passes) << int(c.filter) << " " << int(c.c.unicode());
        EXPECT_EQ(ch, c.c);
    }
    EXPECT_EQ(FilterEntryText(EntryFilter::Number, QStringLiteral("1\b2\n3a4")), QStringLiteral("1234"));
}

// The Ident box: hexadecimal digits only, letters made upper case; on
// leaving, exactly 8 of them or the refusal. The working set keeps the
// board's Ident either way (the link's keys come from it).
TEST(FieldRules, TheIdentTakesEightHexDigits)
{
    EXPECT_EQ(FilterEntryText(EntryFilter::Hex, QStringLiteral("0a1B-2c3G\n4 f")), QStringLiteral("0A1B2C34F"));
    const struct {
        const char *text;
        bool accepted;
    } cases[] = {{"", false},          {"0A1B2C3", false},  {"0A1B2C3D", true},  {"0a1b2c3d", true},
                 {"0A1B2C3D9", false}, {"0A1B2C3G", false}, {"0A1B 2C3", false}, {"0A1B2C3\n", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        ParamState par = Board();
        const ParamState before = par;
        const EntryOutcome o = Commit(par, "tbOmissis", QString::fromLatin1(c.text));
        EXPECT_EQ(o.accepted, c.accepted);
        EXPECT_EQ(o.message, c.accepted ? QString() : QStringLiteral("L'Ident deve essere di 8 cifre esadecimali!"));
        EXPECT_EQ(o.box, RefusalBox::SelfClosing);
        EXPECT_TRUE(par.ParamSet == before.ParamSet);
        EXPECT_EQ(Marked(par), Marked(before));
    }
}

// A text that is not a number (a "-" stand-in, digits typed after it) is
// never read as 0: it is refused, and the stored value stays.
TEST(FieldRules, ATextThatIsNotANumberIsRefused)
{
    for (const char *text : {"-", "-5", "5-"}) {
        SCOPED_TRACE(text);
        ParamState par = Board();
        par.ParamSet.SYNT[0] = par.ParamSetRead.SYNT[0] = 60;
        EXPECT_FALSE(Commit(par, "txtVivo(0)", QString::fromLatin1(text)).accepted);
        EXPECT_EQ(par.ParamSet.SYNT[0], 60);
        EXPECT_FALSE(IsMarked(par, ParIdx::SYNT));
        EXPECT_FALSE(Commit(par, "tbPingLan", QString::fromLatin1(text)).accepted);
    }
}

TEST(FieldRules, RulesAreFoundByTheirControlsNames)
{
    struct Case {
        const char *name;
        int tab;  // 0: no rule
        int index;
    } const cases[] = {
        {"tbPIN", 1, 0},      {"tbCoda(2)", 2, 2},   {"tbCoda(1)", 3, 1}, {"tbNMax(0)", 2, 0},
        {"tbNMax(1)", 3, 1},  {"tbTU(7)", 5, 7},     {"tbTU(8)", 0, 0},   {"tbNumGsm(4)", 0, 0},
        {"tbPIN(0)", 0, 0},   {"tbDNS(0)", 1, 0},    {"tbCoda", 0, 0},    {"tbCoda(x)", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int index = -1;
        const EntryRule *r = FindEntryRule(QString::fromLatin1(c.name), index);
        ASSERT_EQ(r != nullptr, c.tab != 0);
        if (r) {
            EXPECT_EQ(r->tab, c.tab);
            EXPECT_EQ(index, c.index);
            EXPECT_EQ(ControlName(*r, index), QString::fromLatin1(c.name));
        }
    }
}

}  // namespace
