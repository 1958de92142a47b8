// Tabs 1 and 2 of the parameter window and the controls outside the tabs:
// filled from each board profile as read from the simulated board, the
// same after the defaults are loaded, the tab 1-2 choices (what each stores
// and marks), the ID2 and ID3 layouts of tab 1 and the LAN-only notes.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <functional>
#include <memory>

#include "BoardRig.h"
#include "controls/ColorTabBar.h"
#include "editor/FormProgGPRS.h"
#include "editor/pages/GeneralPage.h"
#include "editor/pages/GsmPage.h"
#include "editor/rules/Tab12Rules.h"
#include "link/Cp1252.h"
#include "params/ParamCommands.h"
#include "shell/ui/MsgBox.h"
#include "CaseNames.h"

using testsupport::BoardRig;

namespace {

// Checks the parameter window against the AppState it edits. BoardRig supplies that state, either
// through a full read of a simulated board or with fields set directly; AggiornaGsm then fills the
// pages, and ExpectTabsShowParamSet compares the controls with ParamSet. The choice tests go the
// other way: they move a control after the fill and look at the stored field, the Modified marks
// in ParamTable and the messages shown. A fill can itself correct values and set marks, so marks
// are cleared or copied after it where a test must tell the two apart.
const char *const kProfiles[] = {"GSM-ID2", "GSM 3.0x", "GPRS 3.10", "LAN"};

QString T(const QByteArray &b) { return Cp1252::toText(b); }

// Whether the control itself is enabled, whatever its containers (only the
// page of the current tab is enabled).
bool On(const QWidget *c) { return !c->testAttribute(Qt::WA_ForceDisabled); }

// Pads with zeros to six digits, so 42 gives 000042; a longer number is not cut.
QString six(qint64 v)
{
    return QStringLiteral("%1").arg(v, 6, 10, QLatin1Char('0'));
}

// Two upper-case digits per byte, first byte first: {0x0A, 0x1B, 0x2C, 0x3D} gives 0A1B2C3D.
QString hex8(const std::array<uint8_t, 4> &id)
{
    QString s;
    for (uint8_t b : id)
        s += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    return s;
}

// Every control of tabs 1 and 2 shows its ParamSet field.
void ExpectTabsShowParamSet(FormProgGPRS &w, const AppState &st)
{
    const auto &ps = st.par.ParamSet;
    const bool id2 = ps.Protocollo == 1;
    GeneralPage &g = *w.generalPage();
    GsmPage &m = *w.gsmPage();

    EXPECT_EQ(g.tbDATA->text(), editor::DataText(ps.DataDefault));
    // The code comes from a different field per protocol: PERC for ID2, PeriphCode for ID3. The
    // box of the same name on the window itself is another widget and follows st.ex, not ParamSet.
    EXPECT_EQ(g.tbMyCode->text(), six(id2 ? qint64(ps.PERC) : qint64(ps.PeriphCode)));
    EXPECT_EQ(w.tbMyCode->text(), st.ex.tbMyCode);
    EXPECT_EQ(g.tbOmissis->text(), hex8(ps.IdentBytes));
    EXPECT_EQ(w.tbOmissis->text(), st.ex.tbOmissis);
    EXPECT_EQ(g.lablCENTRO->text(), id2 ? QStringLiteral("Norv ORBA-ID2 (solo GSM)") : QStringLiteral("Norv - ID3"));
    EXPECT_EQ(g.comboPROT->currentIndex(), int(ps.Protocollo));
    // List index 0 is channel 0, used for ID3. An ID2 address counts from 0 while its channels
    // count from 1, so address 3 sits at index 4. This holds for addresses on the list; a larger
    // one shows no selection.
    EXPECT_EQ(g.ComboIC->currentIndex(), id2 ? int(ps.PeriphAddr) + 1 : 0);
    EXPECT_EQ(On(g.ComboIC), id2);
    EXPECT_EQ(g.tbPIN->text(), T(ps.PINN));
    EXPECT_EQ(g.tbPIN->echoMode(), QLineEdit::Password);
    EXPECT_EQ(g.tbDNS[0]->text(), T(ps.GPip[0]));
    EXPECT_EQ(g.tbDNS[1]->text(), T(ps.GPip[1]));
    // An ID2 board has no firewall and no ports: shown empty.
    auto id3Text = [id2](const QByteArray &v) { return id2 ? QString() : T(v); };
    // The four boxes alternate between two fields: 0 and 2 come from GPfw, 1 and 3 from GPfm.
    EXPECT_EQ(g.tbIPFw[0]->text(), id3Text(ps.GPfw[0]));
    EXPECT_EQ(g.tbIPFw[1]->text(), id3Text(ps.GPfm[0]));
    EXPECT_EQ(g.tbIPFw[2]->text(), id3Text(ps.GPfw[1]));
    EXPECT_EQ(g.tbIPFw[3]->text(), id3Text(ps.GPfm[1]));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(g.tbPorta[size_t(i)]->text(), id3Text(ps.Porta[size_t(i)])) << i;
    EXPECT_EQ(g.chkPriority->isChecked(), ps.LSpr);
    EXPECT_EQ(g.comboGestore->currentIndex(), editor::GestoreEntryForApn(ps.GPap));
    // The APN text is compared for ID3 only, since the ID2 layout disables that box.
    if (!id2) {
        EXPECT_EQ(g.tbAPN->text(), T(ps.GPap));
    }
    // The network and mail boxes depend on WRKmLan: with it clear they are expected empty even if
    // ParamSet holds texts for them.
    const bool lan = ps.WRKmLan;
    auto lanText = [lan](const QByteArray &v) { return lan ? T(v) : QString(); };
    EXPECT_EQ(g.tbLAN[0]->text(), lanText(ps.TCPH));
    EXPECT_EQ(g.tbLAN[1]->text(), lanText(ps.TCPM));
    EXPECT_EQ(g.tbLAN[2]->text(), lanText(ps.TCPG));
    EXPECT_EQ(g.tbLAN[3]->text(), lanText(ps.TCPD));
    EXPECT_EQ(g.tbDNS[2]->text(), lanText(ps.MLip));
    EXPECT_EQ(g.tbDNS[3]->text(), lanText(ps.MLto[0]));
    EXPECT_EQ(g.tbDNS[4]->text(), lanText(ps.MLto[1]));
    EXPECT_EQ(g.tbFrom->text(), lanText(ps.MLfr));
    EXPECT_EQ(g.tbUserPwd[0]->text(), lanText(ps.MLus));
    EXPECT_EQ(g.tbUserPwd[1]->text(), lanText(ps.MLpw));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(g.opbMAIL[size_t(i)]->isChecked(), int(ps.MLmd) == i) << i;
    // The top two bits of FWnt[2] choose the network, and only the pattern 01 means private: 0x40
    // matches, 0xC0 does not. Without LAN the first button is expected, whatever the bits say.
    const bool privata = lan && (ps.FWnt[2] & 192) == 64;
    EXPECT_EQ(g.opbRete[1]->isChecked(), privata);
    EXPECT_EQ(g.opbRete[0]->isChecked(), !privata);
    // For ID2 the two boxes are fixed, GSM ticked and GPRS not, regardless of the flags in
    // ParamSet.
    if (id2) {
        EXPECT_TRUE(g.chkInterfacce[0]->isChecked());
        EXPECT_FALSE(g.chkGSM->isChecked());
    } else {
        EXPECT_EQ(g.chkInterfacce[0]->isChecked(), ps.WRKmGsm);
        EXPECT_EQ(g.chkGSM->isChecked(), ps.GPRS && !ps.PerifericaLAN);
    }
    EXPECT_EQ(g.chkInterfacce[1]->isChecked(), ps.AbilitaFw3 && ps.WRKmLan);

    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(m.tbNumGsm[size_t(n)]->text(), T(ps.TELc[size_t(n)])) << n;
        // The three send flags count only when the number is there, so a flag left set beside an
        // empty number must show unticked. The boxes lie in threes: number n = 2 has boxes 6, 7
        // and 8.
        const bool has = !ps.TELc[size_t(n)].isEmpty();
        EXPECT_EQ(m.chkTx[size_t(3 * n)]->isChecked(), has && ps.TELFSms[size_t(n)]) << n;
        EXPECT_EQ(m.chkTx[size_t(3 * n + 1)]->isChecked(), has && ps.TELFDati[size_t(n)]) << n;
        EXPECT_EQ(m.chkTx[size_t(3 * n + 2)]->isChecked(), has && ps.TELFFonia[size_t(n)]) << n;
    }
    EXPECT_EQ(m.tbNumGsm[4]->text(), id2 ? QString() : T(ps.TELcCopia4));
    EXPECT_EQ(m.opbSop[0]->isChecked(), !id2 && ps.Numero5Fax);
    EXPECT_EQ(m.opbSop[1]->isChecked(), id2 || !ps.Numero5Fax);
    // DTTO and CNTO hold several elements, and this tab shows element 2 on an ID3 board with
    // AbilitaFw310 and element 0 on the others. Reading the wrong element would show the time of
    // another use.
    const size_t e = !id2 && ps.AbilitaFw310 ? 2 : 0;
    EXPECT_EQ(m.tbMAXCONN2->text(), QString::number(ps.DTTO[e]));
    const int32_t coda = ps.AbilitaFw310 ? ps.CNTO[e] : ps.CNTO[0];
    // A stored 0 is shown as 10, so the box and ParamSet differ in this one case.
    EXPECT_EQ(m.tbCoda2->text(), coda == 0 ? QStringLiteral("10") : QString::number(coda));
    EXPECT_EQ(m.comboCALL->currentIndex(), ps.LFTO <= 192 ? int(ps.LFTO) : 24);
    EXPECT_EQ(m.tbNMax0->text(), QString::number(ps.CLTR));
    EXPECT_EQ(m.tbWAIT->text(), QString::number(ps.CLDL));
    EXPECT_EQ(m.tbWRISP->text(), QString::number(ps.ASTO));
    // The range holds because the fill corrects ASTO in ParamSet too; the box text alone would not
    // prove it.
    EXPECT_GE(ps.ASTO, 20);
    EXPECT_LE(ps.ASTO, 45);
    EXPECT_EQ(m.tbCBST->text(), QString::number(ps.CBST));
    EXPECT_EQ(m.chkVeloce->isChecked(), ps.CBST == 71);

    // The enabling that follows the board.
    EXPECT_EQ(On(m.tbMAXCONN2), ps.AbilitaFw310);
    EXPECT_EQ(On(m.tbCoda2), ps.AbilitaFw310);
    EXPECT_EQ(m.lblScheda2->isHidden(), !ps.PerifericaLAN);
    EXPECT_EQ(On(m.body), !ps.PerifericaLAN);
    EXPECT_EQ(g.lblMyCod[2]->isHidden(), !ps.PerifericaLAN);
    EXPECT_EQ(On(g.tbPIN), !ps.PerifericaLAN);
    EXPECT_EQ(On(g.tbDNS[1]), ps.AbilitaID3);
    EXPECT_EQ(On(g.tbPorta[0]), !id2);
    EXPECT_EQ(On(g.tbIPFw[0]), !id2 && ps.AbilitaID3);
    EXPECT_EQ(On(g.chkGSM), !id2 && !ps.PerifericaLAN);
    EXPECT_EQ(On(g.tbAPN), !id2 && !ps.PerifericaLAN);
    EXPECT_EQ(On(g.chkInterfacce[0]), !id2 && !ps.PerifericaLAN && ps.AbilitaFw3);
    EXPECT_EQ(On(g.chkInterfacce[1]), !id2 && ps.AbilitaFw3);
}

// The window keeps using the AppState inside the rig. Members are destroyed in reverse order, so w
// goes first; declaring them the other way round would leave the window with a dead state.
struct ReadBoard {
    std::unique_ptr<BoardRig> rig;
    std::unique_ptr<FormProgGPRS> w;
};

// The window is built before the read, so it is already there while the board's values arrive.
// unique_ptr owns it, hence WA_DeleteOnClose is turned off: a close that deleted the window would
// lead to a second delete. The read is checked with EXPECT because ASSERT cannot be used in a
// function that returns a value.
ReadBoard ReadWithWindow(const char *profile)
{
    ReadBoard r;
    r.rig = std::make_unique<BoardRig>(QString::fromLatin1(profile));
    r.w = std::make_unique<FormProgGPRS>(r.rig->st, nullptr);
    r.w->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_TRUE(r.rig->fullRead()) << profile;
    return r;
}

// What a read of each profile leaves in ParamSet (for loading into another window).
ParGPRS ReadSet(const char *profile)
{
    // The set is returned as a copy, so it outlives the rig and window that are destroyed here.
    ReadBoard r = ReadWithWindow(profile);
    return r.rig->st.par.ParamSet;
}

class EachProfile : public ::testing::TestWithParam<const char *> {};

TEST_P(EachProfile, ReadThenRefreshShowsEveryFieldOfTabs1And2)
{
    ReadBoard r = ReadWithWindow(GetParam());
    AppState &st = r.rig->st;
    // An ID2 board is let through without EsitoOk; for the other profiles a failed read stops the
    // test before the fields are compared.
    ASSERT_TRUE(st.ex.EsitoOk || st.par.ParamSet.Protocollo == 1) << GetParam();
    r.w->AggiornaGsm();
    ExpectTabsShowParamSet(*r.w, st);
    // The boxes are what the closing line and the archive read.
    EXPECT_EQ(r.w->tbMyCode->text(), st.ex.tbMyCode);
    EXPECT_EQ(r.w->txtIDLista->text(), st.ex.txtIDLista);
    EXPECT_EQ(r.w->txtCodeLista->text(), st.ex.txtCodeLista);
}

TEST_P(EachProfile, DefaultsLoadedAfterTheReadShowEveryField)
{
    ReadBoard r = ReadWithWindow(GetParam());
    AppState &st = r.rig->st;
    // Only ParamSet is replaced. ParamSetRead still holds the board's values, so the fill runs
    // with the two sets differing.
    st.par.ParamSet = st.par.ParamSetDefault;
    r.w->AggiornaGsm();
    ExpectTabsShowParamSet(*r.w, st);
}

INSTANTIATE_TEST_SUITE_P(Boards, EachProfile, ::testing::ValuesIn(kProfiles),
                         [](const auto &tp) {
                             // Test names may hold only letters, digits and underscores, so "GPRS
                             // 3.10" becomes GPRS_3_10. Two profiles that differ only in other
                             // characters would collide.
                             QString n = QString::fromLatin1(tp.param);
                             n.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
                             return n.toStdString();
                         });

// A board before 3.10 keeps one data-less time: the corrected value is what
// tabs 2 and 3 show, what ParamSet holds and what the board receives.
TEST(Tabs12, ASingleValueBoardProgramsTheDataLessTimeItsTabsShow)
{
    BoardRig rig;
    // This test starts the rig itself and hands the window the rig's pump, because it goes on to
    // program the board and not just to read it.
    ASSERT_TRUE(rig.start({QStringLiteral("--profile"), QStringLiteral("GSM 3.0x")}));
    auto w = std::make_unique<FormProgGPRS>(rig.st, &rig.pump);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_TRUE(rig.fullRead());
    AppState &st = rig.st;
    ASSERT_FALSE(st.par.ParamSet.AbilitaFw310);
    // 14 is a value the fill corrects to 25. The three elements are corrected together, so tabs
    // that show different elements agree.
    st.par.ParamSet.CNTO = {14, 14, 14};
    w->AggiornaGsm();
    EXPECT_EQ(w->gsmPage()->tbCoda2->text(), QStringLiteral("25"));
    EXPECT_EQ(st.par.ParamSet.CNTO, (std::array<int32_t, 3>{25, 25, 25}));
    ASSERT_TRUE(st.par.ParamTable[ParIdx::CNTO].Modified);
    // Remembers the log length before programming, so that the frames looked at below come from
    // this write and not from the read.
    const int mark = rig.boardLog().size();
    ASSERT_TRUE(params::cmdPROG_Click(st));
    // The write travels over the simulated link, so the test has to run until the board has logged
    // CNTO. Without this wait the loop below could find no frame and check nothing.
    ASSERT_TRUE(rig.runUntil([&] { return rig.writesReceived(mark).contains(QStringLiteral("CNTO")); }, 3000));
    // One element (Count 1, Len 2): the 25 the tabs show.
    for (const QByteArray &f : rig.writeFrames(mark))
        if (f.mid(7, 4) == "CNTO") {
            EXPECT_EQ(uint8_t(f[12]), 1);
            // In the frame the name stands at offset 7 and the count at 12, followed by the length
            // and the value as two bytes each, low byte first: 25 arrives as 25, 0. The casts to
            // uint8_t keep a byte above 127 from turning negative.
            EXPECT_EQ(uint8_t(f[13]) | uint8_t(f[14]) << 8, 2);
            EXPECT_EQ(uint8_t(f[15]) | uint8_t(f[16]) << 8, 25);
        }
}

// Guards the tests that pick a profile by name: if a profile lost the flag it stands for, they
// would still pass without covering their case.
TEST(Tabs12, ProfilesAreTheBoardsTheTestsMeanToCover)
{
    EXPECT_EQ(ReadSet("GSM-ID2").Protocollo, 1);
    const ParGPRS lan = ReadSet("LAN");
    EXPECT_TRUE(lan.PerifericaLAN);
    const ParGPRS gprs = ReadSet("GPRS 3.10");
    EXPECT_TRUE(gprs.AbilitaFw310);
    EXPECT_TRUE(gprs.AbilitaID3);
    EXPECT_FALSE(gprs.PerifericaLAN);
    EXPECT_FALSE(ReadSet("GSM 3.0x").AbilitaFw310);
}

// A board that disables fields, then a more capable one in the same window:
// every field it can use is enabled again.
TEST(Tabs12, AMoreCapableBoardLoadedLaterGetsItsFieldsBack)
{
    // The order matters: the boards that disable the most come first and GPRS 3.10 comes last, so
    // a field left disabled by an earlier fill shows up at the end. One window takes them all in
    // turn.
    const ParGPRS sets[] = {ReadSet("LAN"), ReadSet("GSM-ID2"), ReadSet("GSM 3.0x"), ReadSet("GPRS 3.10")};
    BoardRig rig;
    FormProgGPRS w(rig.st, nullptr);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    for (const ParGPRS &s : sets) {
        rig.st.par.ParamSet = s;
        w.AggiornaGsm();
        ExpectTabsShowParamSet(w, rig.st);
    }
    // Ending on the GPRS 3.10 board: nothing of tabs 1-2 is left disabled
    // but the channel (ID3 shows channel 0, fixed).
    GeneralPage &g = *w.generalPage();
    GsmPage &m = *w.gsmPage();
    for (QWidget *c : std::initializer_list<QWidget *>{g.chkGSM, g.tbAPN, g.tbPIN, g.Frame10, g.tbDNS[1], g.chkPriority,
                                                       g.tbPorta[0], g.tbPorta[3], g.tbIPFw[2], g.chkInterfacce[0],
                                                       g.chkInterfacce[1], m.body, m.tbMAXCONN2, m.tbCoda2,
                                                       m.tbNumGsm[4], m.label2_5, m.label2_6, m.labl4})
        EXPECT_TRUE(On(c)) << c->objectName().toStdString();
    EXPECT_TRUE(m.lblScheda2->isHidden());
    EXPECT_TRUE(g.lblMyCod[2]->isHidden());
    EXPECT_FALSE(On(g.ComboIC));
}

// --- the choices of tabs 1 and 2 -------------------------------------------

struct Marks {
    std::array<bool, ParIdx::Count> m{};
    // Copies the Modified flags into a plain array, so the state before and after an action can be
    // compared.
    static Marks of(const AppState &st)
    {
        Marks r;
        for (int i = 0; i < ParIdx::Count; ++i)
            r.m[size_t(i)] = st.par.ParamTable[size_t(i)].Modified;
        return r;
    }
};

// One row per control: choose moves it as a user would, stored tests the resulting ParamSet, and
// marked names the one parameter that has to be marked.
struct Choice {
    const char *name;
    std::function<void(FormProgGPRS &)> prepare;  // before the fill
    std::function<void(FormProgGPRS &)> choose;
    std::function<bool(const ParGPRS &)> stored;
    int marked;  // -1: none
};

class ChoiceTable : public ::testing::TestWithParam<int> {};

const std::vector<Choice> &Choices()
{
    // Built on first use, because both the tests and the name generator call this function, the
    // latter while tests are being registered.
    static const std::vector<Choice> c = {
        {"ComboIC ID3 channel 5", nullptr, [](FormProgGPRS &w) { w.generalPage()->ComboIC->setCurrentIndex(5); },
         [](const ParGPRS &p) { return p.PeriphAddr == 5; }, ParIdx::CHAN},
        {"ComboIC ID2 channel 4", [](FormProgGPRS &w) { w.generalPage(); },
         [](FormProgGPRS &w) {
             // An ID2 set is in the window: channel 4 is address 3.
             w.generalPage()->ComboIC->setCurrentIndex(4);
         },
         [](const ParGPRS &p) { return p.PeriphAddr == 3; }, ParIdx::CHAN},
        {"opbMAIL Sempre", nullptr, [](FormProgGPRS &w) { w.generalPage()->opbMAIL[1]->setChecked(true); },
         [](const ParGPRS &p) { return p.MLmd == 1; }, ParIdx::MLmd},
        {"opbMAIL Solo se fallisce", nullptr, [](FormProgGPRS &w) { w.generalPage()->opbMAIL[2]->setChecked(true); },
         [](const ParGPRS &p) { return p.MLmd == 2; }, ParIdx::MLmd},
        {"opbRete privato", nullptr, [](FormProgGPRS &w) { w.generalPage()->opbRete[1]->setChecked(true); },
         [](const ParGPRS &p) { return (p.FWnt[2] & 0xC0) == 0x40; }, ParIdx::FWnt},
        {"comboGestore Wind", nullptr, [](FormProgGPRS &w) { w.generalPage()->comboGestore->setCurrentIndex(2); },
         [](const ParGPRS &p) { return p.GPap == editor::GestorePreset(2) && p.GPapLen == p.GPap.size(); }, ParIdx::GPap},
        {"comboCALL every 3 hours", nullptr, [](FormProgGPRS &w) { w.gsmPage()->comboCALL->setCurrentIndex(3); },
         [](const ParGPRS &p) { return p.LFTO == 3; }, ParIdx::LFTO},
        {"opbMostra LAN", nullptr, [](FormProgGPRS &w) { w.generalPage()->opbMostra[2]->setChecked(true); },
         [](const ParGPRS &) { return true; }, -1},
    };
    return c;
}

TEST_P(ChoiceTable, StoresItsFieldAndMarksOnlyItsParameter)
{
    const Choice &c = Choices()[size_t(GetParam())];
    SCOPED_TRACE(c.name);
    BoardRig rig;
    FormProgGPRS w(rig.st, nullptr);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    // A row with a prepare function runs with protocol 1 in both the current and the as-read set.
    // Protocol 1 is what makes index 4 mean address 3; with protocol 0, index 5 stores 5.
    if (c.prepare) {
        rig.st.par.ParamSet.Protocollo = 1;
        rig.st.par.ParamSetRead.Protocollo = 1;
    }
    w.AggiornaGsm();
    // Taken after the fill, since the fill may mark parameters it corrected. Those marks must stay
    // as they are and not be blamed on the choice.
    const Marks before = Marks::of(rig.st);
    c.choose(w);
    EXPECT_TRUE(c.stored(rig.st.par.ParamSet));
    const Marks after = Marks::of(rig.st);
    // Goes through the whole table, so a choice that marks a second parameter fails too. With
    // marked at -1 no index matches, and nothing may change.
    for (int i = 0; i < ParIdx::Count; ++i) {
        if (i == c.marked)
            EXPECT_TRUE(after.m[size_t(i)]) << "not marked: " << i;
        else
            EXPECT_EQ(after.m[size_t(i)], before.m[size_t(i)]) << "also marked: " << i;
    }
}

// The range has to match the number of rows in Choices(), eight now. A row added there does not
// run until the upper bound grows, and a removed one would make the last index run past the end.
INSTANTIATE_TEST_SUITE_P(Tab12, ChoiceTable, ::testing::Range(0, 8),
                         [](const ::testing::TestParamInfo<int> &i) {
                             return testsupport::CaseNameText(Choices()[size_t(i.param)].name, i.index);
                         });

TEST(Tabs12, ChoicesMadeByTheFillersRunNoHandler)
{
    BoardRig rig;
    FormProgGPRS w(rig.st, nullptr);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    // Only ParamSet is set here, and the fill moves the controls to match. If their handlers ran
    // during the fill, MLmd and LFTO would be marked, as they are when the same controls are moved
    // by hand in ChoiceTable.
    rig.st.par.ParamSet.MLmd = 2;
    rig.st.par.ParamSet.LFTO = 7;
    w.AggiornaGsm();
    EXPECT_FALSE(rig.st.par.ParamTable[ParIdx::MLmd].Modified);
    EXPECT_FALSE(rig.st.par.ParamTable[ParIdx::LFTO].Modified);
    EXPECT_TRUE(w.generalPage()->opbMAIL[2]->isChecked());
    EXPECT_EQ(w.gsmPage()->comboCALL->currentIndex(), 7);
}

TEST(Tabs12, ValuesNotOnAListShowNoOtherItem)
{
    BoardRig rig;
    FormProgGPRS w(rig.st, nullptr);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    auto &ps = rig.st.par.ParamSet;
    // Each value lies outside its list: three mail buttons against 5, intervals up to 192 against
    // 200, channels up to 32 against address 40. An unknown APN falls back to the caption entry 0,
    // the two other lists to -1, and the fill must not overwrite the stored value.
    ps.MLmd = 5;
    ps.LFTO = 200;
    ps.GPap = "mio.apn";
    ps.Protocollo = 1;
    ps.PeriphAddr = 40;
    w.AggiornaGsm();
    for (auto *o : w.generalPage()->opbMAIL)
        EXPECT_FALSE(o->isChecked());
    EXPECT_EQ(w.gsmPage()->comboCALL->currentIndex(), -1);  // no entry stands for it; the value stays
    EXPECT_EQ(ps.LFTO, 200);
    EXPECT_EQ(w.generalPage()->comboGestore->currentIndex(), 0);
    EXPECT_EQ(ps.GPap, "mio.apn");
    EXPECT_EQ(w.generalPage()->ComboIC->currentIndex(), -1);
    EXPECT_EQ(ps.PeriphAddr, 40);
}

TEST(Tabs12, RefusedId2ChannelStoresAddressZeroAndShowsChannelOne)
{
    BoardRig rig;
    FormProgGPRS w(rig.st, nullptr);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    rig.st.par.ParamSet.Protocollo = 1;
    rig.st.par.ParamSet.PeriphAddr = 2;
    // The as-read address is 2, so the 0 stored on refusal is a change and CHAN has to be marked.
    rig.st.par.ParamSetRead.PeriphAddr = 2;
    w.AggiornaGsm();
    QStringList shown;
    // The observer holds a reference to the local list, so it must be removed before the test
    // returns. It stands in for reading the message box on screen.
    MsgBox::setObserverForTests([&](const MsgBox::Shown &s) { shown << s.text; });
    // Index 9 is channel 9, address 8, which is refused. The handler stores 0 and moves the list
    // to index 1; exactly one message shows that this move does not raise a second refusal.
    w.generalPage()->ComboIC->setCurrentIndex(9);
    MsgBox::setObserverForTests(nullptr);
    EXPECT_EQ(rig.st.par.ParamSet.PeriphAddr, 0);
    EXPECT_EQ(w.generalPage()->ComboIC->currentIndex(), 1);
    EXPECT_TRUE(rig.st.par.ParamTable[ParIdx::CHAN].Modified);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], editor::ChannelRefusalText());
}

TEST(Tabs12, VoiceLifeCallWithoutAVoiceNumberWarnsAndKeepsTheChoice)
{
    BoardRig rig;
    FormProgGPRS w(rig.st, nullptr);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    // No number has the voice flag, so the first choice of an interval warns. Flag 2 is then set
    // and the second choice has to stay silent, which leaves one message in total and LFTO at 2.
    rig.st.par.ParamSet.TELFFonia = {};
    w.AggiornaGsm();
    QStringList shown;
    MsgBox::setObserverForTests([&](const MsgBox::Shown &s) { shown << s.text; });
    w.gsmPage()->comboCALL->setCurrentIndex(1);
    rig.st.par.ParamSet.TELFFonia[2] = true;
    w.gsmPage()->comboCALL->setCurrentIndex(2);
    MsgBox::setObserverForTests(nullptr);
    EXPECT_EQ(rig.st.par.ParamSet.LFTO, 2);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], editor::CallWarningText());
}

TEST(Tabs12, ApnListComparesWithTheReadThatJustEnded)
{
    // First read: the board's APN; the window then holds another APN as its
    // as-read copy (as after an earlier read of another board).
    BoardRig rig;
    FormProgGPRS w(rig.st, nullptr);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    // Plants an outdated as-read APN. The full read has to replace it before the APN list is
    // compared, or the list would see a difference and mark GPap although nobody chose anything.
    rig.st.par.ParamSetRead.GPap = "earlier.apn";
    ASSERT_TRUE(rig.fullRead());
    const QByteArray apn = rig.st.par.ParamSet.GPap;
    // Entry 0 means the APN is no preset; the case under test needs the fill to select a real
    // entry, so the test is skipped.
    if (editor::GestoreEntryForApn(apn) == 0)
        GTEST_SKIP() << "the profile's APN is no preset";
    EXPECT_EQ(rig.st.par.ParamSetRead.GPap, apn);
    EXPECT_FALSE(rig.st.par.ParamTable[ParIdx::GPap].Modified);
}

// --- protocol adaptation of tab 1 -----------------------------------------

TEST(Tabs12, Id3LayoutEnablesGprsFieldsAndCorrectsRemotePorts)
{
    BoardRig rig;
    FormProgGPRS w(rig.st, nullptr);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    auto &ps = rig.st.par.ParamSet;
    GeneralPage &g = *w.generalPage();
    ps.Protocollo = 0;
    // Elements 0 and 2 are the remote ports and both are invalid here: one is empty, the other is
    // 65536, one above the largest port. Both become 0 in ParamSet and in the box.
    ps.Porta = {QByteArray(), "1001", "65536", "1003"};
    ps.GPRS = true;
    ps.GPap = "ibox.tim.it";
    // Building the window may already have set marks, so they are cleared to leave only those of
    // IniChangeProto.
    for (auto &e : rig.st.par.ParamTable)
        e.Modified = false;
    g.tbPorta[1]->setText(QStringLiteral("keep1"));
    g.tbPorta[3]->setText(QStringLiteral("keep3"));
    g.IniChangeProto();
    EXPECT_EQ(ps.Porta[0], "0");
    EXPECT_EQ(ps.Porta[2], "0");
    EXPECT_EQ(g.tbPorta[0]->text(), QStringLiteral("0"));
    EXPECT_EQ(g.tbPorta[2]->text(), QStringLiteral("0"));
    EXPECT_EQ(g.tbPorta[1]->text(), QStringLiteral("keep1"));  // local ports as the caller wrote them
    EXPECT_EQ(g.tbPorta[3]->text(), QStringLiteral("keep3"));
    EXPECT_TRUE(rig.st.par.ParamTable[ParIdx::GPpt].Modified);
    EXPECT_TRUE(rig.st.par.ParamTable[ParIdx::PCD3].Modified);
    EXPECT_TRUE(rig.st.par.ParamTable[ParIdx::VERS].Modified);
    EXPECT_FALSE(rig.st.par.ParamTable[ParIdx::PERC].Modified);
    EXPECT_TRUE(g.chkGSM->isChecked());
    EXPECT_EQ(g.tbAPN->text(), QStringLiteral("ibox.tim.it"));
    for (QWidget *c : std::initializer_list<QWidget *>{g.chkGSM, g.tbAPN, g.tbIPFw[0], g.tbIPFw[3], g.tbPorta[0],
                                                       g.lblMyCod[5], g.lblMyCod[6], g.lablmodel7})
        EXPECT_TRUE(On(c)) << c->objectName().toStdString();

    // 65535 is the largest valid port and has to pass unchanged; together with 65536 above it
    // fixes the limit from both sides.
    ps.Porta[0] = "65535";
    rig.st.par.ParamTable[ParIdx::GPpt].Modified = false;
    g.IniChangeProto();
    EXPECT_EQ(g.tbPorta[0]->text(), QStringLiteral("65535"));
    EXPECT_EQ(ps.Porta[0], "65535");
}

TEST(Tabs12, Id2LayoutEmptiesAndDisablesGprsFields)
{
    BoardRig rig;
    FormProgGPRS w(rig.st, nullptr);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    auto &par = rig.st.par;
    GeneralPage &g = *w.generalPage();
    par.ParamSet.Porta = {"1", "2", "3", "4"};
    // The boxes are filled under ID3 first, so that finding them empty later shows the ID2 layout
    // cleared them.
    w.AggiornaGsm();
    for (auto &e : par.ParamTable)
        e.Modified = false;

    par.ParamSet.Protocollo = 1;
    par.ParamSet.PERC = 42;
    par.ParamSet.GPRS = true;
    // ParamSet has GPRS set but the board was read with it clear. Switching to ID2 clears it,
    // which brings it back to the read value, so no mark is due.
    par.ParamSetRead.GPRS = false;
    g.IniChangeProto();
    EXPECT_EQ(g.tbMyCode->text(), QStringLiteral("000042"));
    EXPECT_EQ(rig.st.ex.tbMyCode, QStringLiteral("000042"));
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(g.tbPorta[size_t(i)]->text().isEmpty());
        EXPECT_FALSE(On(g.tbPorta[size_t(i)]));
        EXPECT_TRUE(g.tbIPFw[size_t(i)]->text().isEmpty());
        EXPECT_FALSE(On(g.tbIPFw[size_t(i)]));
    }
    // Only the boxes are emptied. The ports stay in ParamSet, and a return to ID3 depends on that.
    EXPECT_EQ(par.ParamSet.Porta[0], "1");  // ParamSet keeps its texts
    EXPECT_FALSE(On(g.chkGSM));
    EXPECT_FALSE(g.chkGSM->isChecked());
    EXPECT_FALSE(On(g.tbAPN));
    EXPECT_FALSE(par.ParamSet.GPRS);
    EXPECT_FALSE(par.ParamTable[ParIdx::GPRS].Modified);  // the value read was clear
    EXPECT_TRUE(par.ParamTable[ParIdx::PCD3].Modified);
    EXPECT_TRUE(par.ParamTable[ParIdx::PERC].Modified);
    EXPECT_FALSE(par.ParamTable[ParIdx::VERS].Modified);

    // Now the read value is set while ParamSet is already clear, so the same call has to mark
    // GPRS: the mark compares with the board, not with the previous state.
    par.ParamSetRead.GPRS = true;
    g.IniChangeProto();
    EXPECT_TRUE(par.ParamTable[ParIdx::GPRS].Modified);

    // Back to ID3: enabled again; the texts come back with the next fill.
    par.ParamSet.Protocollo = 0;
    // IniChangeProto alone enables the boxes but does not refill them. Port 1 stays empty until
    // AggiornaGsm takes the 2 from ParamSet.
    g.IniChangeProto();
    EXPECT_TRUE(On(g.tbPorta[3]));
    EXPECT_TRUE(On(g.tbIPFw[1]));
    EXPECT_TRUE(On(g.chkGSM));
    EXPECT_TRUE(g.tbPorta[1]->text().isEmpty());
    w.AggiornaGsm();
    EXPECT_EQ(g.tbPorta[1]->text(), QStringLiteral("2"));
}

TEST(Tabs12, Id2FillShowsTheId2CodeChannelAndCaption)
{
    BoardRig rig;
    FormProgGPRS w(rig.st, nullptr);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    auto &ps = rig.st.par.ParamSet;
    ps.Protocollo = 1;
    ps.PERC = 3999;
    // Address 0 is a valid ID2 address and shows as channel 1. It needs no correction, so CHAN
    // stays unmarked, unlike the ID3 case below.
    ps.PeriphAddr = 0;
    w.AggiornaGsm();
    GeneralPage &g = *w.generalPage();
    EXPECT_EQ(g.lablCENTRO->text(), QStringLiteral("Norv ORBA-ID2 (solo GSM)"));
    EXPECT_EQ(g.tbMyCode->text(), QStringLiteral("003999"));
    EXPECT_EQ(g.tbMyCode->toolTip(), QStringLiteral("Codice compreso tra 1 e 4000"));
    EXPECT_EQ(g.ComboIC->currentText(), QStringLiteral(" 1"));
    EXPECT_TRUE(On(g.ComboIC));
    EXPECT_FALSE(rig.st.par.ParamTable[ParIdx::CHAN].Modified);
    GsmPage &m = *w.gsmPage();
    EXPECT_TRUE(m.tbNumGsm[4]->isHidden());
    EXPECT_FALSE(On(m.opbSop[0]));
    EXPECT_TRUE(m.opbSop[1]->isChecked());
}

TEST(Tabs12, Id3BoardWithAnAddressShowsChannelZeroAndMarksChan)
{
    BoardRig rig;
    FormProgGPRS w(rig.st, nullptr);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    // ID3 works on channel 0, so an address of 5 left in the set is not shown. The mark on CHAN
    // means the channel will be programmed.
    rig.st.par.ParamSet.PeriphAddr = 5;
    w.AggiornaGsm();
    EXPECT_EQ(w.generalPage()->ComboIC->currentText(), QStringLiteral(" 0"));
    EXPECT_FALSE(On(w.generalPage()->ComboIC));
    EXPECT_TRUE(rig.st.par.ParamTable[ParIdx::CHAN].Modified);
}

TEST(Tabs12, LanOnlyBoardNotesAndDisabling)
{
    // The LAN set is read in its own rig and then loaded into a fresh window, which shows that the
    // notes follow ParamSet alone and need no link to a board.
    const ParGPRS lan = ReadSet("LAN");
    BoardRig rig;
    FormProgGPRS w(rig.st, nullptr);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    rig.st.par.ParamSet = lan;
    w.AggiornaGsm();
    GeneralPage &g = *w.generalPage();
    GsmPage &m = *w.gsmPage();
    EXPECT_FALSE(g.lblMyCod[2]->isHidden());
    EXPECT_EQ(g.lblMyCod[2]->text(), QStringLiteral("SCHEDA SOLO LAN"));
    EXPECT_FALSE(g.chkInterfacce[0]->isChecked());
    EXPECT_FALSE(On(g.chkInterfacce[0]));
    EXPECT_TRUE(g.chkInterfacce[1]->isChecked());
    EXPECT_TRUE(On(g.chkInterfacce[1]));
    // Checks the stored flags as well as the boxes, because a fill that ticked LAN without WRKmLan
    // would show an interface the set does not hold.
    EXPECT_TRUE(rig.st.par.ParamSet.WRKmLan);
    EXPECT_FALSE(rig.st.par.ParamSet.WRKmGsm);
    for (QWidget *c : std::initializer_list<QWidget *>{g.chkGSM, g.tbPIN, g.tbAPN, g.Check1, g.lbltf[0], g.lbltf[4],
                                                       g.lblMyCod[6], g.Frame10})
        EXPECT_FALSE(On(c)) << c->objectName().toStdString();
    EXPECT_FALSE(m.lblScheda2->isHidden());
    EXPECT_EQ(m.lblScheda2->text(),
              QStringLiteral("\r\nSCHEDA SOLO LAN\r\n\r\nI parametri gsm-gprs non sono applicabili!"));
    EXPECT_FALSE(On(m.body));
    EXPECT_FALSE(On(m.labl5));
    EXPECT_FALSE(On(m.labl6));
}

TEST(Tabs12, AnswerTimeoutCorrections)
{
    ParamState par;
    // Two outcomes that depend on DPdl: with 300 an ASTO of 30 is raised to 32, with 450 an ASTO
    // of 44 drops to 25. Both results lie in the range from 20 to 45.
    par.ParamSet.ASTO = 30;
    par.ParamSet.DPdl = 300;
    editor::CorrectAsto(par);
    EXPECT_EQ(par.ParamSet.ASTO, 32);
    EXPECT_TRUE(par.ParamTable[ParIdx::ASTO].Modified);
    par.ParamSet.ASTO = 44;
    par.ParamSet.DPdl = 450;
    editor::CorrectAsto(par);
    EXPECT_EQ(par.ParamSet.ASTO, 25);
}

TEST(Tabs12, DateAndCodeTexts)
{
    // The fields are day, month and two-digit year; the year gets 2000 added, so 7 reads 2007.
    EXPECT_EQ(editor::DataText({3, 9, 7}), QStringLiteral("03/09/2007"));
    EXPECT_EQ(editor::DataText({31, 12, 26}), QStringLiteral("31/12/2026"));
}

// --- the window outside the tabs -------------------------------------------

TEST(Tabs12, SevenTabCaptionsReadInFullWithoutScrollArrows)
{
    BoardRig rig;
    FormProgGPRS w(rig.st, nullptr);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    // The minimum size is the tightest case. The window must also be shown and its events
    // processed, since tab rectangles are only settled once the layout has run.
    w.resize(w.minimumSize());
    w.show();
    QCoreApplication::processEvents();
    ColorTabBar *bar = w.tbsPROG->colorTabBar();
    EXPECT_FALSE(bar->usesScrollButtons());
    EXPECT_EQ(bar->elideMode(), Qt::ElideNone);
    for (int i = 0; i < 7; ++i) {
        const QRect r = bar->tabRect(i);
        EXPECT_TRUE(bar->rect().contains(r)) << i;
        EXPECT_GE(r.width(), bar->fontMetrics().horizontalAdvance(bar->tabText(i))) << i;
    }
    w.close();
}

TEST(Tabs12, LoadStepWritesTheIdentityBoxesAndHiddenControls)
{
    BoardRig rig;
    // Set before the window is built, because its constructor copies the identity into the boxes;
    // a later assignment would need identityBoxesChanged.
    rig.st.par.CodiceCorrente = 4711;
    rig.st.par.IdentText = QStringLiteral("0A1B2C3D");
    FormProgGPRS w(rig.st, nullptr);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(w.txtCodeLista->text(), rig.st.ex.txtCodeLista);
    EXPECT_EQ(w.txtIDLista->text(), QStringLiteral("0A1B2C3D"));
    EXPECT_EQ(w.tbOmissis->text(), QStringLiteral("0A1B2C3D"));
    EXPECT_EQ(w.Label10->text(), QStringLiteral("Rete GPRS"));
    EXPECT_TRUE(w.FrameProduzione->isHidden());
    EXPECT_TRUE(w.comboIP->isHidden());
    EXPECT_TRUE(w.labelCALEND->isHidden());
    // Entry 0 plus 250 intervals. The first interval is worded in minutes and the later one in
    // hours, so both ends are checked.
    ASSERT_EQ(w.comboIP->count(), 251);
    EXPECT_EQ(w.comboIP->itemText(1), QStringLiteral(" Ogni 60 minuti"));
    EXPECT_EQ(w.comboIP->itemText(250), QStringLiteral(" Ogni 250 ore"));
    EXPECT_EQ(w.generalPage()->comboGestore->itemText(0), QStringLiteral("---Access Point Name---"));
    EXPECT_EQ(w.generalPage()->comboGestore->count(), 4);
    // Channels 0 to 32: index 0 serves ID3, and 1 to 32 stand for ID2 addresses 0 to 31.
    EXPECT_EQ(w.generalPage()->ComboIC->count(), 33);
    EXPECT_EQ(w.generalPage()->ComboIC->itemText(32), QStringLiteral(" 32"));
    EXPECT_EQ(w.gsmPage()->comboCALL->count(), 193);
    EXPECT_EQ(w.gsmPage()->comboCALL->itemText(0), QStringLiteral(" Non previsto"));
    EXPECT_EQ(w.gsmPage()->comboCALL->itemText(1), QStringLiteral(" Ogni ora"));
    EXPECT_EQ(w.gsmPage()->comboCALL->itemText(192), QStringLiteral(" Ogni 192 ore"));
    EXPECT_TRUE(w.generalPage()->opbMostra[0]->isChecked());
    EXPECT_TRUE(w.generalPage()->framInternet[1]->isHidden());
    EXPECT_TRUE(w.generalPage()->framInternet[2]->isHidden());

    // Typed into the box: the field the engines read follows.
    w.tbMyCode->setText(QStringLiteral("123456"));
    EXPECT_EQ(rig.st.ex.tbMyCode, QStringLiteral("123456"));
    // Written by an engine: the box follows.
    rig.st.ex.tbOmissis = QStringLiteral("FFEEDDCC");
    // The two directions differ: typing reaches st.ex by itself, but a value written to st.ex
    // shows only after this call.
    w.identityBoxesChanged();
    EXPECT_EQ(w.tbOmissis->text(), QStringLiteral("FFEEDDCC"));
}

// A refresh asked for while the gate is closed (a fill, a help box) changes
// no page then, and runs once the gate opens: no page keeps an old set.
TEST(Tabs12, AggiornaGsmInAFillWaitsForTheFillToEnd)
{
    BoardRig rig;
    FormProgGPRS w(rig.st, nullptr);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    rig.st.par.ParamSet.CLTR = 9;
    {
        // The braces limit how long the gate stays closed. The waiting refresh runs when quiet is
        // destroyed, so the final check has to stand after the closing brace.
        editor::EventGate::Scope quiet(w.eventGate());
        w.AggiornaGsm();
        w.MostraGsm();
        EXPECT_NE(w.gsmPage()->tbNMax0->text(), QStringLiteral("9"));
    }
    EXPECT_EQ(w.gsmPage()->tbNMax0->text(), QStringLiteral("9"));
}

TEST(Tabs12, AbilitaCartelleEnablesEveryPageAndTheStrip)
{
    BoardRig rig;
    FormProgGPRS w(rig.st, nullptr);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    // Disabling the strip disables the pages in it too, so the call has to bring back both the
    // strip and the pages, including those that are not current.
    w.tbsPROG->setEnabled(false);
    w.AbilitaCartelle();
    EXPECT_TRUE(w.tbsPROG->isEnabled());
    for (auto *p : w.framePara)
        EXPECT_TRUE(p->isEnabled());
}

TEST(Tabs12, ClearGsmChoiceEmptiesTheProtocolCaptionAndUnticksGprs)
{
    BoardRig rig;
    FormProgGPRS w(rig.st, nullptr);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    rig.st.par.ParamSet.GPRS = true;
    w.AggiornaGsm();
    ASSERT_TRUE(w.generalPage()->chkGSM->isChecked());
    // Taken after the fill and before the call, so the comparison at the end sees only marks that
    // clearGsmChoice would cause.
    const Marks before = Marks::of(rig.st);
    w.clearGsmChoice();
    EXPECT_TRUE(w.generalPage()->lablCENTRO->text().isEmpty());
    EXPECT_FALSE(w.generalPage()->chkGSM->isChecked());
    EXPECT_TRUE(rig.st.par.ParamSet.GPRS);  // no click handler ran
    EXPECT_EQ(Marks::of(rig.st).m, before.m);
}

}  // namespace
