// What each check box of the editor stores and marks, without widgets: the
// field it writes, the entries it marks and nothing else, the refusals, and
// the boxes whose tick changes more than their own field.
#include <gtest/gtest.h>

#include <functional>

#include "Marks.h"
#include "editor/rules/CheckBoxes.h"
#include "editor/rules/HelpTexts.h"
#include "params/ParamCommands.h"
#include "AppState.h"

namespace {

using namespace editor;

// One row of the table. The test runs act once on a prepared ParamState, then compares three
// things: the value returned, the stored fields and the marked entries.
struct RuleCase {
    // Also becomes the test's name suffix through the generator at the end of the suite, so it
    // must be unique and hold only letters, digits and underscores.
    const char *name;
    // Both copies start alike; setup may make them differ (unmarked).
    std::function<void(ParGPRS &set, ParGPRS &read)> setup;
    std::function<bool(ParamState &)> act;  // the result the rule gives back
    // Rows built with Done expect true here, because that wrapper returns true whatever the rule
    // did; only rows that call a bool rule directly test its answer.
    bool result;
    // Sees only ParamSet. Side effects on the entry table are covered by marks instead.
    std::function<void(const ParGPRS &)> check;
    // Compared as a whole set, so an extra mark fails the row just as a missing one does; {} means
    // that nothing may be marked.
    std::set<int> marks;
};

class CheckBoxRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(CheckBoxRule, StoresItsFieldAndMarksOnlyItsEntries)
{
    const RuleCase c = GetParam();
    AppState st;
    // Runs before the fields are assigned, so the values set below win over whatever it loads.
    params::LoadExchangeState(st);
    ParamState &par = st.par;
    // StoreDnsResolution refuses to store while the GPdn entry is Pending, so the flag is cleared
    // for every row and the one row about that refusal raises it again.
    for (auto &e : par.ParamTable)
        e.Pending = false;  // as after a read
    // Every box unticked to begin with.
    ParGPRS &ps = par.ParamSet;
    ps.GPdn = {};
    ps.LSpr = ps.GPRS = ps.ModoGsm = ps.WRKmGsm = ps.WRKmLan = ps.WRKmRiavvio = false;
    ps.ACsm = ps.BTsm = ps.TPsm = ps.JAMM = false;
    ps.ALsm = {};
    ps.OUTM = {};
    ps.TELFSms = ps.TELFDati = ps.TELFFonia = {};
    // Gives the second number some content. The rows refused by StoreCallKind pass true as its
    // last argument while this text is still in the set, so it is that argument and not TELc that
    // makes the difference.
    ps.TELc[1] = "3351234567";
    // The value StoreFastCall writes when unticked; ticking writes 71. Starting from 7 lets
    // FastCallOffAsRead store it again without differing from the read copy, so no mark appears.
    ps.CBST = 7;
    // Must come after the baseline and before setup. The rules mark an entry by comparing the two
    // copies, and rows such as RefusedTickStillCompares change only one of them to create a
    // difference; copying later would wipe it out.
    par.ParamSetRead = par.ParamSet;
    // A row's nullptr becomes an empty std::function, which tests false here; calling it would
    // throw std::bad_function_call.
    if (c.setup)
        c.setup(par.ParamSet, par.ParamSetRead);

    EXPECT_EQ(c.act(par), c.result);
    c.check(par.ParamSet);
    EXPECT_EQ(MarkedSet(par), c.marks);
}

using P = const ParGPRS &;
// Adapts a rule that returns nothing to the bool signature of act. The rule is captured by value,
// so the returned lambda stays valid after Done has returned.
auto Done = [](std::function<void(ParamState &)> f) {
    return [f](ParamState &p) {
        f(p);
        return true;
    };
};

// StoreCallKind takes one flat index, 3 * number + kind, with kinds in the order Sms, Dati, Fonia.
// So 3, 4 and 5 are the three kinds of the second number: 5 = 3 * 1 + 2 reaches TELFFonia[1]. The
// other indexed rules count from 0 as well, so output 3 is index 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckBoxRule,
    ::testing::Values(
        RuleCase{"DnsOfServer2", nullptr, [](ParamState &p) { return StoreDnsResolution(p, 1, true); }, true,
                 [](P s) { EXPECT_EQ(s.GPdn, (std::array<bool, 2>{false, true})); }, {ParIdx::GPdn}},
        RuleCase{"DnsBeforeGPdnWasRead", nullptr,
                 [](ParamState &p) {
                     // Set inside act because setup receives only the two parameter copies and
                     // cannot reach ParamTable.
                     p.ParamTable[ParIdx::GPdn].Pending = true;
                     return StoreDnsResolution(p, 0, true);
                 },
                 false, [](P s) { EXPECT_FALSE(s.GPdn[0]); }, {}},
        RuleCase{"Priority", nullptr, Done([](ParamState &p) { StorePriority(p, true); }), true,
                 [](P s) { EXPECT_TRUE(s.LSpr); }, {ParIdx::LSpr}},
        RuleCase{"GprsOn", nullptr, Done([](ParamState &p) { StoreGprsEnabled(p, true); }), true,
                 [](P s) {
                     EXPECT_TRUE(s.GPRS);
                     // ModoGsm was already false, so this shows only that switching GPRS on does
                     // not raise it.
                     EXPECT_FALSE(s.ModoGsm);
                 },
                 {ParIdx::GPRS}},
        RuleCase{"GprsOffTakesTheGsmDataMode",
                 [](ParGPRS &s, ParGPRS &r) { s.GPRS = r.GPRS = true; },
                 Done([](ParamState &p) { StoreGprsEnabled(p, false); }), true,
                 [](P s) {
                     EXPECT_FALSE(s.GPRS);
                     // Switching GPRS off raises ModoGsm, yet only the GPRS entry is marked.
                     EXPECT_TRUE(s.ModoGsm);
                 },
                 {ParIdx::GPRS}},
        RuleCase{"GsmInterfaceOffClearsGprsAndTheDataMode",
                 [](ParGPRS &s, ParGPRS &r) { s.GPRS = r.GPRS = s.ModoGsm = r.ModoGsm = s.WRKmGsm = r.WRKmGsm = true; },
                 [](ParamState &p) { return StoreGsmInterface(p, false); }, true,
                 [](P s) {
                     EXPECT_FALSE(s.WRKmGsm);
                     EXPECT_FALSE(s.GPRS);
                     // Unlike StoreGprsEnabled(false), which leaves ModoGsm true, dropping the
                     // interface must leave both GPRS and the data mode off. GPRS is marked here
                     // because it was read as on; the next row starts with it off and marks WRKm
                     // alone.
                     EXPECT_FALSE(s.ModoGsm);
                 },
                 {ParIdx::GPRS, ParIdx::WRKm}},
        RuleCase{"GsmInterfaceOffWithGprsAlreadyOffMarksOnlyWRKm",
                 [](ParGPRS &s, ParGPRS &r) { s.WRKmGsm = r.WRKmGsm = true; },
                 [](ParamState &p) { return StoreGsmInterface(p, false); }, true,
                 [](P s) { EXPECT_FALSE(s.WRKmGsm); }, {ParIdx::WRKm}},
        RuleCase{"GsmInterfaceBackOnAsRead", [](ParGPRS &, ParGPRS &r) { r.WRKmGsm = true; },
                 [](ParamState &p) { return StoreGsmInterface(p, true); }, false,
                 [](P s) { EXPECT_TRUE(s.WRKmGsm); }, {}},
        RuleCase{"Ethernet", nullptr, Done([](ParamState &p) { StoreEthernetInterface(p, true); }), true,
                 [](P s) { EXPECT_TRUE(s.WRKmLan); }, {ParIdx::WRKm}},
        RuleCase{"SafetyRestart", nullptr, Done([](ParamState &p) { StoreSafetyRestart(p, true); }), true,
                 [](P s) { EXPECT_TRUE(s.WRKmRiavvio); }, {ParIdx::WRKm}},
        RuleCase{"FastCallOn", nullptr, Done([](ParamState &p) { StoreFastCall(p, true); }), true,
                 [](P s) { EXPECT_EQ(s.CBST, 71); }, {ParIdx::CBST}},
        RuleCase{"FastCallOffAsRead", nullptr, Done([](ParamState &p) { StoreFastCall(p, false); }), true,
                 [](P s) { EXPECT_EQ(s.CBST, 7); }, {}},
        RuleCase{"FastCallOffOverAnotherBearer", [](ParGPRS &s, ParGPRS &r) { s.CBST = r.CBST = 14; },
                 Done([](ParamState &p) { StoreFastCall(p, false); }), true,
                 [](P s) { EXPECT_EQ(s.CBST, 7); }, {ParIdx::CBST}},
        RuleCase{"VoiceOfNumber2", nullptr, [](ParamState &p) { return StoreCallKind(p, 5, true, false); }, true,
                 [](P s) { EXPECT_TRUE(s.TELFFonia[1]); }, {ParIdx::TELF}},
        RuleCase{"SmsOfNumber2Off", [](ParGPRS &s, ParGPRS &r) { s.TELFSms[1] = r.TELFSms[1] = true; },
                 [](ParamState &p) { return StoreCallKind(p, 3, false, false); }, true,
                 [](P s) { EXPECT_FALSE(s.TELFSms[1]); }, {ParIdx::TELF}},
        RuleCase{"DataOfAnEmptyNumberRefused", nullptr,
                 [](ParamState &p) { return StoreCallKind(p, 4, true, true); }, false,
                 [](P s) { EXPECT_FALSE(s.TELFDati[1]); }, {}},
        // The comparison runs even when the tick is refused.
        RuleCase{"RefusedTickStillCompares", [](ParGPRS &s, ParGPRS &) { s.TELFSms[1] = true; },
                 [](ParamState &p) { return StoreCallKind(p, 4, true, true); }, false,
                 [](P s) { EXPECT_FALSE(s.TELFDati[1]); }, {ParIdx::TELF}},
        RuleCase{"OtherNumbersDoNotCount", [](ParGPRS &s, ParGPRS &) { s.TELFSms[3] = true; },
                 [](ParamState &p) { return StoreCallKind(p, 4, false, false); }, true, [](P) {}, {}},
        RuleCase{"PulsedOutput3", [](ParGPRS &s, ParGPRS &r) { s.OUTT[2] = r.OUTT[2] = 1500; },
                 Done([](ParamState &p) { StorePulsedOutput(p, 2, true); }), true,
                 [](P s) {
                     EXPECT_TRUE(s.OUTM[2]);
                     // The time shows only while the output is pulsed; the steady row below gets
                     // dashes. Setup puts 1500 in both copies, so OUTT does not differ and only
                     // OUTM is marked.
                     EXPECT_EQ(PulseTimeText(s, 2), QStringLiteral("1500"));
                 },
                 {ParIdx::OUTM}},
        RuleCase{"SteadyOutput3", [](ParGPRS &s, ParGPRS &r) { s.OUTM[2] = r.OUTM[2] = true; },
                 Done([](ParamState &p) { StorePulsedOutput(p, 2, false); }), true,
                 [](P s) {
                     EXPECT_FALSE(s.OUTM[2]);
                     EXPECT_EQ(PulseTimeText(s, 2), QStringLiteral("-----"));
                 },
                 {ParIdx::OUTM}},
        RuleCase{"MainsFailure", nullptr, Done([](ParamState &p) { StoreDiagnosticTransmission(p, 0, true); }), true,
                 [](P s) { EXPECT_TRUE(s.ACsm); }, {ParIdx::ACsm}},
        RuleCase{"LowBattery", nullptr, Done([](ParamState &p) { StoreDiagnosticTransmission(p, 1, true); }), true,
                 [](P s) { EXPECT_TRUE(s.BTsm); }, {ParIdx::BTsm}},
        RuleCase{"Tamper", nullptr, Done([](ParamState &p) { StoreDiagnosticTransmission(p, 2, true); }), true,
                 [](P s) { EXPECT_TRUE(s.TPsm); }, {ParIdx::TPsm}},
        RuleCase{"LanLinkState", nullptr, [](ParamState &p) { return StoreNewDiagnostic(p, 0, true); }, false,
                 [](P s) { EXPECT_EQ(s.ALsm, (std::array<bool, 4>{true, false, false, false})); }, {ParIdx::ALsm}},
        RuleCase{"JammerTransmissionSwitchesDetectionOn", nullptr,
                 [](ParamState &p) { return StoreNewDiagnostic(p, 2, true); }, true,
                 [](P s) {
                     EXPECT_TRUE(s.ALsm[2]);
                     // Detection was read as off, so raising it marks JAMM together with MNPL and
                     // DCMN. When it was already read as on, the next row expects ALsm alone,
                     // though the rule still returns true.
                     EXPECT_TRUE(s.JAMM);
                 },
                 {ParIdx::ALsm, ParIdx::JAMM, ParIdx::MNPL, ParIdx::DCMN}},
        RuleCase{"JammerTransmissionWithDetectionReadOn", [](ParGPRS &s, ParGPRS &r) { s.JAMM = r.JAMM = true; },
                 [](ParamState &p) { return StoreNewDiagnostic(p, 2, true); }, true,
                 [](P s) { EXPECT_TRUE(s.JAMM); }, {ParIdx::ALsm}},
        RuleCase{"JammerTransmissionOffKeepsDetection",
                 [](ParGPRS &s, ParGPRS &r) { s.JAMM = r.JAMM = s.ALsm[2] = r.ALsm[2] = true; },
                 [](ParamState &p) { return StoreNewDiagnostic(p, 2, false); }, false,
                 [](P s) {
                     EXPECT_FALSE(s.ALsm[2]);
                     // The link works one way: unticking the transmission leaves detection on, and
                     // the rule returns false.
                     EXPECT_TRUE(s.JAMM);
                 },
                 {ParIdx::ALsm}},
        // Back to the read value: the mark stays.
        RuleCase{"NoMarkIsEverCleared", nullptr,
                 Done([](ParamState &p) {
                     // The first store differs from the read copy and marks LSpr; the second
                     // brings the value back to false, equal to what was read. The comparison can
                     // add a mark but does not take one away.
                     StorePriority(p, true);
                     StorePriority(p, false);
                 }),
                 true, [](P s) { EXPECT_FALSE(s.LSpr); }, {ParIdx::LSpr}}),
    [](const auto &i) { return std::string(i.param.name); });

// The help texts as the window shows them: lines joined by CR LF, the
// blanks that indent the code example kept.
TEST(HelpTexts, LinesAndIndentsAsWritten)
{
    // split keeps empty parts by default, so blank lines count and the fixed indices below stay
    // aligned with the text.
    const QStringList code = PeripheralCodeHelpText().split(QStringLiteral("\r\n"));
    // ASSERT rather than EXPECT: a shorter text must end the test here, before code[16] is read
    // past the end of the list.
    ASSERT_EQ(code.size(), 17);
    EXPECT_EQ(code[4], QStringLiteral("    Codice: xxYYYY  [6 cifre]"));
    // The indent is built from a count, so the expected 20 blanks can be read off instead of
    // counted in a literal.
    EXPECT_EQ(code[7], QString(20, QLatin1Char(' ')) + QStringLiteral("01...04 per serie ORBA MAXI"));
    EXPECT_EQ(code[10], QString(16, QLatin1Char(' ')) + QStringLiteral("<YYYY> è un codice compreso tra"));
    EXPECT_EQ(code[16], QStringLiteral("Il campo <Canale> va sempre impostato a 0"));
    for (int empty : {3, 5, 9, 13, 15})
        EXPECT_TRUE(code[empty].isEmpty()) << empty;

    const QStringList modes = ConnectionModeHelpText().split(QStringLiteral("\r\n"));
    ASSERT_EQ(modes.size(), 16);
    EXPECT_EQ(modes[0], QStringLiteral("CONNESSIONE TRADIZIONALE."));
    EXPECT_TRUE(modes[4].isEmpty());
    EXPECT_EQ(modes[11], QStringLiteral("ALWAYS CONNECT."));

    // Seven lines means six CR LF separators; a trailing one would add an empty eighth part and
    // fail.
    EXPECT_EQ(RetryWaitHelpText().split(QStringLiteral("\r\n")).size(), 7);
    EXPECT_TRUE(RetryWaitHelpText().contains(QStringLiteral("In alcune condizioni posono essere necessari tempi")));
    const QStringList sim = SimApnHelpText().split(QStringLiteral("\r\n"));
    ASSERT_EQ(sim.size(), 9);
    EXPECT_EQ(sim[0], QStringLiteral("Si consiglia l'utilizzo di SIM M2M a cui è stato annullato il codice PIN."));
    EXPECT_TRUE(sim[1].isEmpty());
}

}  // namespace
