/*
 * Checks how a firmware version text is turned into numbers, feature flags and an entry count, and
 * how ControllaVariati marks the table entries whose fields differ between ParamSet and
 * ParamSetRead. The version cases run DecodificaVersione and then IniSubject on a state whose
 * flags were set wrong beforehand. The comparison cases start from a fixture in which both sets
 * equal the defaults, so whatever a test changes in ParamSet is the sole difference. YRLP is
 * marked in each comparison run even without a change, which is why the expected lists contain it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include <QDate>

#include "params/CheckVariati.h"
#include "params/ExchangeVars.h"
#include "AppState.h"
#include "CaseNames.h"

namespace {

// One text and everything it must decode to. The rows of kVersions are filled by position, so
// adding or moving a field here shifts the meaning of seven neighbouring bools without a compile
// error; keep both in step.
struct VersionCase {
    const char *text;
    int maj, min;
    bool id3, id2, fw3, fw310, fw420, fw428, lan;
    int numParam;
};
// GoogleTest finds this overload through the argument's namespace, so it must stay next to
// VersionCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const VersionCase &c, std::ostream *os) { *os << "Version " << c.text; }

class DecodificaVersioneTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(DecodificaVersioneTest, FlagsAndNumParam)
{
    const VersionCase &c = GetParam();
    ParamState par;
    ExchangeVars ex;
    // Start from the opposite of every expected flag, so that each must be written.
    par.ParamSet.AbilitaID3 = !c.id3;
    par.PerifericaID2 = !c.id2;
    par.ParamSet.AbilitaFw3 = !c.fw3;
    par.ParamSet.AbilitaFw310 = !c.fw310;
    par.AbilitaFw420 = !c.fw420;
    par.AbilitaFw428 = !c.fw428;
    par.ParamSet.PerifericaLAN = !c.lan;
    // The text has to be in the set before the decoding below, since it is the input from which
    // the flags are derived.
    par.ParamSet.VersioneFw = QByteArray(c.text);

    // The version is decoded before IniSubject runs; ComparesWhateverNumParamIs keeps the same
    // order before it looks at NumParam.
    params::DecodificaVersione(par);
    IniSubject(par, ex, false);

    EXPECT_EQ(par.ParamSet.VersioneMaggiore, c.maj);
    EXPECT_EQ(par.ParamSet.VersioneMinore, c.min);
    EXPECT_EQ(par.ParamSet.AbilitaID3, c.id3);
    EXPECT_EQ(par.PerifericaID2, c.id2);
    EXPECT_EQ(par.ParamSet.AbilitaFw3, c.fw3);
    EXPECT_EQ(par.ParamSet.AbilitaFw310, c.fw310);
    EXPECT_EQ(par.AbilitaFw420, c.fw420);
    EXPECT_EQ(par.AbilitaFw428, c.fw428);
    EXPECT_EQ(par.ParamSet.PerifericaLAN, c.lan);
    // In the table the count follows the flags: 55 with id2, 62 with id3 alone, 73 once fw3 is
    // added, 75 with fw310 and 78 for a LAN board. So "4I05" gives 73 although its major number is
    // 4, and "3L05" gives 78 although "3.05" gives 73.
    EXPECT_EQ(par.NumParam, c.numParam);
    EXPECT_EQ(par.ParamSet.VersioneFw, QByteArray(c.text));  // the text itself is kept
}

//                         text   maj min  id3    id2    fw3    fw310  fw420  fw428  lan    N
const VersionCase kVersions[] = {
    {"2.1a", 2, 1, false, true, false, false, false, false, false, 55},   // GSM-ID2
    {"2.1d", 2, 1, false, true, false, false, false, false, false, 55},
    {"2.1A", 2, 1, true, false, false, false, false, false, false, 62},   // 2.x, upper case is not ID2
    {"2.1e", 2, 1, true, false, false, false, false, false, false, 62},
    {"3.05", 3, 5, true, false, true, false, false, false, false, 73},    // 3.0x
    {"3.10", 3, 10, true, false, true, true, false, false, false, 75},    // 3.10
    {"4I22", 4, 22, true, false, true, true, true, false, false, 75},
    {"4.28", 4, 28, true, false, true, true, true, true, false, 75},
    {"4I05", 4, 5, true, false, true, false, false, false, false, 73},    // numbers tested one by one
    {"3L05", 3, 5, true, false, true, true, true, false, true, 78},       // LAN board
    {"3l10", 3, 10, true, false, true, true, true, false, true, 78},
    {"4L30", 4, 30, true, false, true, true, true, false, true, 78},      // LAN never has Fw428
    {"", 0, 0, true, false, false, false, false, false, false, 62},
    {"4", 4, 0, true, false, true, false, false, false, false, 73},       // short text
    {"X.1a", 0, 1, false, true, false, false, false, false, false, 55},   // no leading digit: major 0
    {"5. 7", 5, 7, true, false, true, false, false, false, false, 73},    // leading blank skipped
    {"3..5", 3, 0, true, false, true, false, false, false, false, 73},    // ".5" rounds to even 0
};

// GoogleTest accepts only letters, digits and underscores in a case name, and each name must be
// unique. The texts hold dots and blanks and one is empty, so the name goes through CaseNameText
// together with the index.
INSTANTIATE_TEST_SUITE_P(Versions, DecodificaVersioneTest, ::testing::ValuesIn(kVersions),
                         [](const ::testing::TestParamInfo<VersionCase> &i) {
                             return "Version" + testsupport::CaseNameText(i.param.text, i.index);
                         });

// A loaded parameter window: defaults in both sets, table built, replies awaited.
class ControllaVariatiTest : public ::testing::Test {
protected:
    // Besides running before each test, it is called by hand inside loops, so it must bring back
    // the complete starting state and not rely on a fresh object.
    void SetUp() override
    {
        // Assigning to st keeps the object in place, so the references par and ex below stay valid
        // after a reset.
        st = AppState{};
        // A fixed date keeps the defaults independent of the day on which the tests run.
        params::InitDefaults(st, QDate(2026, 12, 16));
        par.ParamSet = par.ParamSetDefault;
        par.ParamSetRead = par.ParamSetDefault;
        IniSubject(par, ex, true);
        IniPending(par);
    }
    // Collects indices in ascending order, so a list compared with it must be ascending too.
    std::vector<int> marked() const
    {
        std::vector<int> v;
        for (int i = 0; i < 81; ++i)
            if (par.ParamTable[i].Modified)
                v.push_back(i);
        return v;
    }
    // Must stay declared before par and ex, because members are initialised in declaration order
    // and both refer into it.
    AppState st;
    ParamState &par = st.par;
    ExchangeVars &ex = st.ex;
};

TEST_F(ControllaVariatiTest, UnchangedSetMarksOnlyYrlpAndEndsAwaiting)
{
    // The second pass runs on what the first one left: YRLP is already marked and must still be
    // counted once, not twice.
    for (bool clear : {true, false}) {
        const int n = params::ControllaVariati(par, clear);
        EXPECT_EQ(n, 1);
        EXPECT_EQ(marked(), std::vector<int>{ParIdx::YRLP});
        EXPECT_EQ(par.labelNTarget, QStringLiteral("1 )"));
        for (int i = 0; i < 78; ++i)
            EXPECT_FALSE(par.ParamTable[i].Pending) << "entry " << i;
    }
}

TEST_F(ControllaVariatiTest, OneChangedFieldMarksExactlyItsEntry)
{
    struct Case { const char *what; std::function<void(ParGPRS &)> change; int entry; };
    // A case works only if its value differs from the default. Many pick the last element that is
    // compared, such as INFL[7] or Fasce[3][6][3][3], to show that the comparison reaches the end
    // of the array. Fields and entries do not match one to one: Porta[2] belongs to GPpt, but
    // Porta[1] and Porta[3] to GPpr.
    const Case cases[] = {
        {"TELc[6]", [](ParGPRS &p) { p.TELc[6] = "3331234567"; }, ParIdx::TELc},
        {"MLus", [](ParGPRS &p) { p.MLus = "abc"; }, ParIdx::MLus},
        {"TELFFax[4]", [](ParGPRS &p) { p.TELFFax[4] = true; }, ParIdx::TELF},
        {"PeriphCode", [](ParGPRS &p) { p.PeriphCode = 1234; }, ParIdx::PCD3},
        {"PeriphAddr", [](ParGPRS &p) { p.PeriphAddr = 5; }, ParIdx::CHAN},
        {"DTTO[2]", [](ParGPRS &p) { p.DTTO[2] = 300; }, ParIdx::DTTO},
        {"SYNT[3]", [](ParGPRS &p) { p.SYNT[3] = 60; }, ParIdx::SYNT},
        {"INTPAn[1]", [](ParGPRS &p) { p.INTPAn[1] = 0; }, ParIdx::INTP},
        {"INFL[7]", [](ParGPRS &p) { p.INFL[7] = 300; }, ParIdx::INFL},
        {"INDL[0]", [](ParGPRS &p) { p.INDL[0] = 1; }, ParIdx::INDL},
        {"OUSY[7]", [](ParGPRS &p) { p.OUSY[7] = 1; }, ParIdx::OUSY},
        {"Fasce", [](ParGPRS &p) { p.Fasce[3][6][3][3] = 30; }, ParIdx::CALD},
        {"Festivi", [](ParGPRS &p) { p.Festivi[2][9][1] = 12; }, ParIdx::CALD},
        {"RipetiFerie", [](ParGPRS &p) { p.RipetiFerie[0] = true; }, ParIdx::CALD},
        {"Protocollo", [](ParGPRS &p) { p.Protocollo = 1; }, ParIdx::IDNR},
        {"GPip[1]", [](ParGPRS &p) { p.GPip[1] = "10.0.0.1"; }, ParIdx::GPip},
        {"Porta[2]", [](ParGPRS &p) { p.Porta[2] = "5000"; }, ParIdx::GPpt},
        {"Porta[1]", [](ParGPRS &p) { p.Porta[1] = "5001"; }, ParIdx::GPpr},
        {"Porta[3]", [](ParGPRS &p) { p.Porta[3] = "5002"; }, ParIdx::GPpr},
        {"ControlloTotale", [](ParGPRS &p) { p.ControlloTotale[3] = true; }, ParIdx::TCON},
        {"Rifasamento", [](ParGPRS &p) { p.Rifasamento[1] = false; }, ParIdx::ISSW},
        {"FWnt[3]", [](ParGPRS &p) { p.FWnt[3] = 1; }, ParIdx::FWnt},
        {"CBST", [](ParGPRS &p) { p.CBST = 0; }, ParIdx::CBST},
        {"GPfm[1]", [](ParGPRS &p) { p.GPfm[1] = "255.255.255.0"; }, ParIdx::GPfm},
        {"IPlf", [](ParGPRS &p) { p.IPlf = 2; }, ParIdx::IPlf},
        {"TCPM", [](ParGPRS &p) { p.TCPM = "255.255.0.0"; }, ParIdx::TCPM},
        {"MLto[1]", [](ParGPRS &p) { p.MLto[1] = "a@b.it"; }, ParIdx::MLto},
        {"WRKmRiavvio", [](ParGPRS &p) { p.WRKmRiavvio = true; }, ParIdx::WRKm},
        {"ALsm[3]", [](ParGPRS &p) { p.ALsm[3] = true; }, ParIdx::ALsm},
        {"TCbt", [](ParGPRS &p) { p.TCbt = 15; }, ParIdx::TCbt},
    };
    for (const Case &c : cases) {
        // Drops the change and the marks of the previous case; otherwise the differences would add
        // up.
        SetUp();
        c.change(par.ParamSet);
        const int n = params::ControllaVariati(par, true);
        std::vector<int> want{c.entry, ParIdx::YRLP};
        // YRLP may stand before or after the changed entry in the table, while marked() lists by
        // index.
        std::sort(want.begin(), want.end());
        EXPECT_EQ(marked(), want) << c.what;
        EXPECT_EQ(n, 2) << c.what;
        EXPECT_EQ(par.labelNTarget, QStringLiteral("2 )")) << c.what;
    }
}

TEST_F(ControllaVariatiTest, FieldsThatDoNotTravelAreNotCompared)
{
    // The counterpart of the previous test, with neighbours that show the limits: INFL[7] is
    // compared but INFL[9] is not, TELFFax[4] is but TELFDati[5] is not.
    const std::function<void(ParGPRS &)> changes[] = {
        [](ParGPRS &p) { p.TELcLen[0] = 9; },
        [](ParGPRS &p) { p.TELFDati[5] = true; },      // numbers 6 and 7 carry no options
        [](ParGPRS &p) { p.INTPImpianto[0] = 1; },
        [](ParGPRS &p) { p.INFL[9] = 2500; },          // inputs 9..12 carry no debounce
        [](ParGPRS &p) { p.INDL[11] = 5; },
        [](ParGPRS &p) { p.GPapLen = 7; },
        [](ParGPRS &p) { p.GPipNome[0] = false; },
        [](ParGPRS &p) { p.CodiceNETC = 77; },         // NETC
        [](ParGPRS &p) { p.VersioneFw = "3.10"; },    // VERS
        [](ParGPRS &p) { p.IdentBytes[0] = 1; },
        [](ParGPRS &p) { p.Numero5Fax = true; },
        [](ParGPRS &p) { p.TELcCopia5 = "123"; },
        [](ParGPRS &p) { p.Isteresi = 9; },
        [](ParGPRS &p) { p.DataDefault[0] = 1; },
    };
    int k = 0;
    for (const auto &change : changes) {
        SetUp();
        change(par.ParamSet);
        params::ControllaVariati(par, true);
        EXPECT_EQ(marked(), std::vector<int>{ParIdx::YRLP}) << "change " << k++;
    }
}

TEST_F(ControllaVariatiTest, ArgumentDecidesWhetherEarlierMarksStay)
{
    // The editor marked ASTO and then the user typed the old value back.
    par.ParamTable[ParIdx::ASTO].Modified = true;
    par.ParamTable[ParIdx::CMRo].Modified = true;   // write-only entry, never compared
    par.ParamTable[ParIdx::TIME].Modified = true;
    // With false the three marks set above survive although no value differs, and YRLP joins them:
    // 3 + 1 gives the "4 )" of the label.
    params::ControllaVariati(par, false);
    EXPECT_EQ(marked(), (std::vector<int>{ParIdx::ASTO, ParIdx::YRLP, ParIdx::TIME, ParIdx::CMRo}));
    EXPECT_EQ(par.labelNTarget, QStringLiteral("4 )"));

    // Runs on the same state, so the marks for ASTO, TIME and CMRo are really there to be cleared.
    params::ControllaVariati(par, true);
    EXPECT_EQ(marked(), std::vector<int>{ParIdx::YRLP});
}

TEST_F(ControllaVariatiTest, ComparesWhateverNumParamIs)
{
    // A GSM-ID2 table applies 55 entries; a LAN field still gets compared.
    par.ParamSet.VersioneFw = "2.1a";
    params::DecodificaVersione(par);
    IniSubject(par, ex, true);
    // Stops the test if the table was not reduced to 55 entries, as the marks checked below would
    // then prove nothing about NumParam.
    ASSERT_EQ(par.NumParam, 55);
    par.ParamSet.TCPH = "192.168.1.10";
    params::ControllaVariati(par, true);
    EXPECT_EQ(marked(), (std::vector<int>{ParIdx::YRLP, ParIdx::TCPH}));
}

}  // namespace
