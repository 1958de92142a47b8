// The check boxes of the parameter window over a board read from the
// simulated board: a click stores its flag and marks its parameter, nothing
// else; the boxes a tick changes besides its own; the fillers set the boxes
// without running their handlers; and the four help texts, each in a box
// that closes by itself after 15 s.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>
#include <memory>

#include "BoardRig.h"
#include "Marks.h"
#include "editor/FormProgGPRS.h"
#include "editor/pages/AddressFields.h"
#include "editor/pages/ConnectionPage.h"
#include "editor/pages/DiagnosticsPage.h"
#include "editor/pages/GeneralPage.h"
#include "editor/pages/GsmPage.h"
#include "editor/pages/OutputsPage.h"
#include "editor/rules/HelpTexts.h"
#include "shell/ui/MsgBox.h"

using testsupport::BoardRig;

namespace {

// The window over a "GPRS 3.10" board just read: GSM and GPRS in use, no
// Ethernet, server 1 an IP address and server 2 a host name, number 3 empty.
struct ReadWindow {
    BoardRig rig;
    std::unique_ptr<FormProgGPRS> w;

    ReadWindow()
    {
        EXPECT_TRUE(rig.start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10")}));
        w = std::make_unique<FormProgGPRS>(rig.st, &rig.pump);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_TRUE(rig.fullRead());
    }
    ParamState &par() { return rig.st.par; }
    GeneralPage &general() { return *w->generalPage(); }
    GsmPage &gsm() { return *w->gsmPage(); }
    ConnectionPage &connection() { return *static_cast<ConnectionPage *>(w->pages[2]); }
    OutputsPage &outputs() { return *static_cast<OutputsPage *>(w->pages[4]); }
    DiagnosticsPage &diagnostics() { return *static_cast<DiagnosticsPage *>(w->pages[6]); }

    // From here on the set on screen is the set read, nothing marked.
    void settle()
    {
        par().ParamSetRead = par().ParamSet;
        for (auto &e : par().ParamTable)
            e.Modified = false;
    }
};

struct BoxCase {
    const char *name;
    int tab;
    std::function<QCheckBox *(ReadWindow &)> box;
    std::function<void(ParGPRS &)> setup;  // applied to both copies, then the tabs refreshed
    std::function<void(ReadWindow &, bool before)> check;
    std::set<int> marks;
};

class CheckBoxClick : public ::testing::TestWithParam<BoxCase> {};

TEST_P(CheckBoxClick, StoresItsFlagAndMarksOnlyItsParameter)
{
    const BoxCase c = GetParam();
    ReadWindow r;
    if (c.setup) {
        c.setup(r.par().ParamSet);
        r.settle();
        r.w->AggiornaGsm();
    }
    r.w->show();
    r.w->selectTab(c.tab);
    r.settle();  // what showing the tab marks by itself is not the box's
    QCheckBox *box = c.box(r);
    ASSERT_TRUE(box->isEnabled()) << box->objectName().toStdString();
    const bool before = box->isChecked();
    box->click();
    c.check(r, before);
    EXPECT_EQ(MarkedSet(r.par()), c.marks);
}

using R = ReadWindow &;
const ParGPRS &Set(R r) { return r.par().ParamSet; }

INSTANTIATE_TEST_SUITE_P(
    Boxes, CheckBoxClick,
    ::testing::Values(
        BoxCase{"ResolveServer1", 1, [](R r) { return r.general().addresses->chkDNS[0]; }, nullptr,
                [](R r, bool) { EXPECT_EQ(Set(r).GPdn, (std::array<bool, 2>{true, true})); }, {ParIdx::GPdn}},
        BoxCase{"Priority", 1, [](R r) { return r.general().chkPriority; }, nullptr,
                [](R r, bool) { EXPECT_TRUE(Set(r).LSpr); }, {ParIdx::LSpr}},
        BoxCase{"GprsOff", 1, [](R r) { return r.general().chkGSM; }, nullptr,
                [](R r, bool before) {
                    ASSERT_TRUE(before);
                    EXPECT_FALSE(Set(r).GPRS);
                    EXPECT_TRUE(Set(r).ModoGsm);
                },
                {ParIdx::GPRS}},
        BoxCase{"GsmModemOffTakesGprsWithIt", 1, [](R r) { return r.general().chkInterfacce[0]; }, nullptr,
                [](R r, bool before) {
                    ASSERT_TRUE(before);
                    EXPECT_FALSE(Set(r).WRKmGsm);
                    EXPECT_FALSE(Set(r).GPRS);
                    EXPECT_FALSE(Set(r).ModoGsm);
                    EXPECT_FALSE(r.general().chkGSM->isChecked());
                },
                {ParIdx::GPRS, ParIdx::WRKm}},
        BoxCase{"Ethernet", 1, [](R r) { return r.general().chkInterfacce[1]; }, nullptr,
                [](R r, bool) { EXPECT_TRUE(Set(r).WRKmLan); }, {ParIdx::WRKm}},
        BoxCase{"FastDataCall", 2, [](R r) { return r.gsm().chkVeloce; }, nullptr,
                [](R r, bool) { EXPECT_EQ(Set(r).CBST, 71); }, {ParIdx::CBST}},
        BoxCase{"VoiceOfNumber4", 2, [](R r) { return r.gsm().chkTx[11]; }, nullptr,
                [](R r, bool before) { EXPECT_EQ(Set(r).TELFFonia[3], !before); }, {ParIdx::TELF}},
        BoxCase{"DataOfTheEmptyNumber3Undone", 2, [](R r) { return r.gsm().chkTx[7]; }, nullptr,
                [](R r, bool before) {
                    ASSERT_FALSE(before);
                    EXPECT_FALSE(r.gsm().chkTx[7]->isChecked());
                    EXPECT_FALSE(Set(r).TELFDati[2]);
                },
                {}},
        BoxCase{"SafetyRestart", 3, [](R r) { return r.connection().chkRiavvio; }, nullptr,
                [](R r, bool) { EXPECT_TRUE(Set(r).WRKmRiavvio); }, {ParIdx::WRKm}},
        BoxCase{"Output3Pulsed", 5, [](R r) { return r.outputs().chkUImpU[2]; }, nullptr,
                [](R r, bool before) {
                    ASSERT_FALSE(before);
                    EXPECT_TRUE(Set(r).OUTM[2]);
                    QLineEdit *tu = r.outputs().tbTU[2];
                    EXPECT_TRUE(tu->isEnabled());
                    EXPECT_EQ(tu->text(), QString::number(Set(r).OUTT[2]));
                    EXPECT_EQ(r.w->focusWidget(), tu);
                },
                {ParIdx::OUTM}},
        BoxCase{"Output1Steady", 5, [](R r) { return r.outputs().chkUImpU[0]; }, nullptr,
                [](R r, bool before) {
                    ASSERT_TRUE(before);
                    EXPECT_FALSE(Set(r).OUTM[0]);
                    EXPECT_FALSE(r.outputs().tbTU[0]->isEnabled());
                    EXPECT_EQ(r.outputs().tbTU[0]->text(), QStringLiteral("-----"));
                },
                {ParIdx::OUTM}},
        BoxCase{"LowBattery", 7, [](R r) { return r.diagnostics().chkTxDia[1]; }, nullptr,
                [](R r, bool) { EXPECT_TRUE(Set(r).BTsm); }, {ParIdx::BTsm}},
        BoxCase{"ModemDeregistered", 7, [](R r) { return r.diagnostics().chkNewDiag[1]; }, nullptr,
                [](R r, bool) { EXPECT_TRUE(Set(r).ALsm[1]); }, {ParIdx::ALsm}},
        BoxCase{"JammerTransmissionSwitchesDetectionOn", 7, [](R r) { return r.diagnostics().chkNewDiag[2]; },
                [](ParGPRS &p) { p.JAMM = false; },
                [](R r, bool) {
                    EXPECT_TRUE(Set(r).ALsm[2]);
                    EXPECT_TRUE(Set(r).JAMM);
                    EXPECT_TRUE(r.diagnostics().opbJ[0]->isChecked());
                    EXPECT_FALSE(r.diagnostics().opbJ[1]->isChecked());
                },
                {ParIdx::ALsm, ParIdx::JAMM, ParIdx::MNPL, ParIdx::DCMN}}),
    [](const auto &i) { return std::string(i.param.name); });

// The fillers set every box from ParamSet with NoEventi held: a box that
// changes on screen stores and marks nothing.
TEST(CheckBoxes, FillersSetTheBoxesWithoutTheirHandlers)
{
    ReadWindow r;
    r.settle();
    ParGPRS &p = r.par().ParamSet;
    p.LSpr = !p.LSpr;
    p.CBST = p.CBST == 71 ? 7 : 71;
    p.WRKmRiavvio = !p.WRKmRiavvio;
    p.OUTM[2] = !p.OUTM[2];
    p.BTsm = !p.BTsm;
    p.TELFSms[0] = !p.TELFSms[0];
    const ParGPRS shown = p;
    r.w->AggiornaGsm();

    EXPECT_EQ(r.general().chkPriority->isChecked(), shown.LSpr);
    EXPECT_EQ(r.gsm().chkVeloce->isChecked(), shown.CBST == 71);
    EXPECT_EQ(r.connection().chkRiavvio->isChecked(), shown.WRKmRiavvio);
    EXPECT_EQ(r.outputs().chkUImpU[2]->isChecked(), shown.OUTM[2]);
    EXPECT_EQ(r.diagnostics().chkTxDia[1]->isChecked(), shown.BTsm);
    EXPECT_EQ(r.gsm().chkTx[0]->isChecked(), shown.TELFSms[0]);
    // These differ from the read copy, yet only the change check before
    // programming marks them: no handler ran.
    for (int i : {ParIdx::LSpr, ParIdx::CBST, ParIdx::WRKm, ParIdx::OUTM, ParIdx::BTsm, ParIdx::TELF})
        EXPECT_FALSE(IsMarked(r.par(), i)) << i;
}

// Before any read GPdn awaits its record: the box changes, the flag does not.
TEST(CheckBoxes, ResolveDnsBeforeAnyReadChangesOnlyTheBox)
{
    AppState st;
    FormProgGPRS w(st, nullptr);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    QCheckBox *box = w.generalPage()->addresses->chkDNS[1];
    const std::array<bool, 2> gpdn = st.par.ParamSet.GPdn;
    box->click();
    EXPECT_EQ(box->isChecked(), true);
    EXPECT_EQ(st.par.ParamSet.GPdn, gpdn);
    EXPECT_FALSE(IsMarked(st.par, ParIdx::GPdn));
}

// What the help box showed while it was open.
struct Seen {
    bool shown = false;
    QString title;
    QString text;
    int interval = -1;
    bool onlyOk = false;
    bool gateHeld = false;
    bool boxTicked = true;
    bool closedByItsTimer = false;
};

struct HelpCase {
    const char *name;
    int tab;
    std::function<QAbstractButton *(ReadWindow &)> control;
    QString text;
};

class HelpText : public ::testing::TestWithParam<HelpCase> {};

TEST_P(HelpText, ShowsItsTextAndClosesAfter15Seconds)
{
    const HelpCase c = GetParam();
    ReadWindow r;
    r.w->selectTab(c.tab);
    QAbstractButton *control = c.control(r);
    ASSERT_TRUE(control->isEnabled());
    r.settle();

    Seen seen;
    const int before = MsgBox::delayOverrideForTests();
    MsgBox::setDelayOverrideForTests(-1);  // the box's own delay; its timer is fired here
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<SelfClosingBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen.shown = box->isVisible();
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.interval = box->closeTimer().isActive() ? box->closeTimer().interval() : -1;
        seen.onlyOk = box->standardButtons() == QMessageBox::Ok;
        seen.gateHeld = r.w->NoEventi();
        seen.boxTicked = control->isChecked();
        QMetaObject::invokeMethod(&box->closeTimer(), "timeout");
        seen.closedByItsTimer = box->expired() && !box->isVisible();
    });
    control->click();
    MsgBox::setDelayOverrideForTests(before);

    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, QStringLiteral(" Attenzione"));
    EXPECT_EQ(seen.text, c.text);
    EXPECT_EQ(seen.interval, 15000);
    EXPECT_TRUE(seen.onlyOk);
    EXPECT_TRUE(seen.closedByItsTimer);
    EXPECT_FALSE(seen.boxTicked);
    EXPECT_FALSE(control->isChecked());
    // The check boxes that act as buttons hold NoEventi while their box is
    // open, and give it back once it is gone.
    EXPECT_EQ(seen.gateHeld, control->isCheckable());
    EXPECT_FALSE(r.w->NoEventi());
    EXPECT_TRUE(Marked(r.par()).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Controls, HelpText,
    ::testing::Values(
        HelpCase{"RetryWait", 3, [](R r) { return r.connection().btnInfo; }, editor::RetryWaitHelpText()},
        HelpCase{"ConnectionModes", 3, [](R r) { return r.connection().cmdHpCon; }, editor::ConnectionModeHelpText()},
        HelpCase{"SimAndApn", 1, [](R r) { return r.general().Check1; }, editor::SimApnHelpText()},
        HelpCase{"PeripheralCode", 1, [](R r) { return r.general().Check2; }, editor::PeripheralCodeHelpText()}),
    [](const auto &i) { return std::string(i.param.name); });

}  // namespace
