// Tab 3 of the parameter window: what its filler shows after a board read,
// what each list and option choice stores and marks, and PROGRAM refused
// for a bad server or LAN address typed into its boxes.
#include <gtest/gtest.h>

#include "Marks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <functional>

#include "BoardRig.h"
#include "editor/FormProgGPRS.h"
#include "editor/pages/AddressFields.h"
#include "editor/pages/ConnectionPage.h"
#include "editor/pages/GeneralPage.h"
#include "editor/pages/GsmPage.h"
#include "editor/rules/Connection.h"
#include "params/ExchangeStates.h"
#include "CaseNames.h"

using testsupport::BoardRig;

namespace {

ConnectionPage *PageOf(FormProgGPRS *w)
{
    return dynamic_cast<ConnectionPage *>(w->pages[2]);
}

// The address boxes and their checks are on tab 1.
AddressFields *AddressesOf(FormProgGPRS *w)
{
    return dynamic_cast<GeneralPage *>(w->pages[0])->addresses;
}

QString Num(int v) { return QString::number(v); }

class FillFromBoard : public ::testing::TestWithParam<const char *> {};

TEST_P(FillFromBoard, ShowsTheSetReadAndMarksTheLanTimes)
{
    const QString profile = QString::fromLatin1(GetParam());
    BoardRig rig;
    ASSERT_TRUE(rig.start({QStringLiteral("--profile"), profile}));
    auto *w = new FormProgGPRS(rig.st, &rig.pump);
    ConnectionPage *page = PageOf(w);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(rig.fullRead());
    ASSERT_TRUE(rig.st.ex.EsitoOk);
    AddressFields *addresses = AddressesOf(w);

    const auto &ps = rig.st.par.ParamSet;
    ASSERT_TRUE(ps.AbilitaFw310);
    EXPECT_FALSE(page->comboPing->isEnabled());
    EXPECT_EQ(page->txtVivo[0]->text(), Num(ps.SYNT[0]));
    EXPECT_EQ(page->txtVivo[1]->text(), Num(ps.SYNT[1]));
    EXPECT_EQ(page->txtVivo[2]->text(), Num(ps.SYNT[2] / 60));
    EXPECT_EQ(page->txtVivo[3]->text(), Num(ps.SYNT[3] / 60));
    EXPECT_EQ(page->labelTraffico1->text(), editor::TrafficText(editor::TrafficKBytesPerMonth(ps)));
    EXPECT_EQ(page->tbMAXCONN[1]->text(), Num(ps.DTTO[1]));
    EXPECT_EQ(page->tbCoda[1]->text(), Num(ps.CNTO[1]));
    EXPECT_EQ(page->tbWaitGprs->text(), Num(ps.DPdl / 10));
    EXPECT_EQ(page->tbNMax1->text(), Num(ps.GPcn));
    EXPECT_EQ(page->txtWaitRetry->text(), Num(ps.RPTO / 10));
    EXPECT_EQ(page->opbLAN[0]->isChecked(), ps.TCbt > 0);
    EXPECT_EQ(page->opbLISTEN[0]->isChecked(), ps.GPls);
    EXPECT_EQ(page->chkRiavvio->isChecked(), ps.WRKmRiavvio);
    EXPECT_EQ(addresses->tbDNS[0]->text(), QString::fromLatin1(ps.GPip[0]));
    // Filling tab 3 runs the LAN option's handler: DTTO and CNTO stay marked.
    EXPECT_TRUE(IsMarked(rig.st.par, ParIdx::DTTO));
    EXPECT_TRUE(IsMarked(rig.st.par, ParIdx::CNTO));

    if (profile == QLatin1String("LAN")) {
        EXPECT_TRUE(ps.PerifericaLAN);
        EXPECT_FALSE(page->frameScheda3->isHidden());
        EXPECT_FALSE(page->Frame8->isEnabledTo(page));
        EXPECT_TRUE(page->frameLAN->isEnabledTo(page));
    } else {
        EXPECT_TRUE(page->frameScheda3->isHidden());
        EXPECT_TRUE(page->Frame8->isEnabledTo(page));
        // The board's answer time-out of 30 s is above its GPRS wait of
        // 22 s: kept as read.
        EXPECT_EQ(ps.ASTO, 30);
        EXPECT_FALSE(IsMarked(rig.st.par, ParIdx::ASTO));
        EXPECT_EQ(addresses->labelFormato[0]->text(), QStringLiteral("Indirizzo IP"));
        EXPECT_EQ(addresses->labelFormato[1]->text(), QStringLiteral("Nome Host alfanumerico"));
        EXPECT_TRUE(addresses->chkDNS[1]->isChecked());
        EXPECT_FALSE(addresses->chkDNS[0]->isChecked());
    }
    w->close();
}

INSTANTIATE_TEST_SUITE_P(Profiles, FillFromBoard, ::testing::Values("GPRS 3.10", "LAN"),
                         testsupport::CaseName());

TEST(ConnectionPage, SingleValueBoardKeepsTheListAndCorrectsItsTimes)
{
    AppState st;
    editor::EventGate gate;
    ConnectionPage page(st, gate);
    auto &ps = st.par.ParamSet;
    ps.Protocollo = 1;  // ID2
    ps.SYNT[0] = 90;    // on no item of the list
    ps.CNTO = {10, 10, 10};
    ps.DPdl = 100;
    ps.ASTO = 30;
    ps.IPlf = 251;
    page.fill();
    EXPECT_TRUE(page.comboPing->isEnabled());
    // No entry stands for 90 minutes: none is selected and SYNT stays as read.
    EXPECT_EQ(page.comboPing->currentIndex(), -1);
    EXPECT_EQ(ps.SYNT[0], 90);
    EXPECT_EQ(page.txtVivo[1]->text(), QStringLiteral("-"));
    EXPECT_EQ(page.tbCoda[1]->text(), QStringLiteral("25"));
    EXPECT_EQ(page.tbCoda[0]->text(), QStringLiteral("25"));
    EXPECT_EQ(ps.CNTO, (std::array<int32_t, 3>{25, 25, 25}));  // the one value, as it travels
    EXPECT_EQ(page.tbWaitGprs->text(), QStringLiteral("22"));
    EXPECT_FALSE(page.opbLISTEN[0]->isEnabled());
    EXPECT_TRUE(page.opbLISTEN[1]->isChecked());
    for (int code : {ParIdx::CNTO, ParIdx::DPdl})
        EXPECT_TRUE(IsMarked(st.par, code)) << code;
    EXPECT_FALSE(IsMarked(st.par, ParIdx::SYNT));
}

// comboIP is the window's; tab 3's filler shows the period on it.
TEST(ConnectionPage, ARefreshPeriodOffTheListShowsTheFirstEntry)
{
    AppState st;
    FormProgGPRS w(st, nullptr);
    st.par.ParamSet.IPlf = 251;
    PageOf(&w)->fill();
    EXPECT_EQ(w.comboIP->currentIndex(), 0);
    EXPECT_EQ(st.par.ParamSet.IPlf, 251);
    EXPECT_EQ(w.findChildren<QComboBox *>(QStringLiteral("comboIP")).size(), 1);
}

// One editor per address field: the boxes are tab 1's, and tab 3 has none.
TEST(ConnectionPage, TheAddressBoxesAreTabOnesAlone)
{
    AppState st;
    FormProgGPRS w(st, nullptr);
    for (const char *name : {"tbDNS(0)", "tbDNS(4)", "tbIPFw(0)", "tbLAN(0)", "labelFormato(0)", "chkDNS(1)"}) {
        const auto found = w.findChildren<QWidget *>(QString::fromLatin1(name));
        ASSERT_EQ(found.size(), 1) << name;
        EXPECT_TRUE(w.pages[0]->isAncestorOf(found[0])) << name;
    }
}

TEST(ConnectionPage, AlwaysConnectShowsItsHours)
{
    AppState st;
    editor::EventGate gate;
    ConnectionPage page(st, gate);
    st.par.AbilitaFw428 = true;
    st.par.ParamSet.AbilitaFw310 = true;
    st.par.ParamSet.DTTO[1] = 32768 + 4 * 360;
    page.fill();
    EXPECT_TRUE(page.opbLISTEN[2]->isChecked());
    EXPECT_FALSE(page.frameAlwaysConnect->isHidden());
    EXPECT_EQ(page.txtORE->text(), QStringLiteral("4"));
    EXPECT_EQ(page.tbMAXCONN[1]->toolTip(), QStringLiteral("180..32767 secondi [tipico: 180]"));
    // The hours box governs both GPRS times, which hold hours meanwhile.
    EXPECT_FALSE(page.tbMAXCONN[1]->isEnabled());
    EXPECT_FALSE(page.tbCoda[1]->isEnabled());
    st.par.ParamSet.DTTO[1] = 600;
    page.fill();
    EXPECT_TRUE(page.tbMAXCONN[1]->isEnabled());
    EXPECT_TRUE(page.tbCoda[1]->isEnabled());
}

// An ID2 board with 3.10 firmware is governed by its GSM data-call times:
// tab 2 shows them when it is chosen on its own, before any other tab is
// filled, and its keep-alive list shows and sets that carrier's period.
TEST(ConnectionPage, Id2BoardWithThreeTimesShowsItsGsmDataCallElement)
{
    AppState st;
    FormProgGPRS w(st, nullptr);
    auto &ps = st.par.ParamSet;
    ps.Protocollo = 1;
    ps.AbilitaFw310 = true;
    ps.DTTO = {240, 200, 270};
    ps.CNTO = {20, 30, 45};
    ps.SYNT = {360, 180, 420, 1440};
    st.par.ParamSetRead = ps;
    w.selectTab(2);
    EXPECT_EQ(w.gsmPage()->tbMAXCONN2->text(), QStringLiteral("270"));
    EXPECT_EQ(w.gsmPage()->tbCoda2->text(), QStringLiteral("45"));
    EXPECT_TRUE(w.gsmPage()->tbCoda2->isEnabled());

    w.selectTab(3);
    ConnectionPage *page = PageOf(&w);
    ASSERT_TRUE(page->comboPing->isEnabled());
    EXPECT_EQ(page->comboPing->currentIndex(), 12);  // every 7 hours
    for (QLineEdit *t : page->txtVivo)
        EXPECT_FALSE(t->isEnabled());
    page->comboPing->setCurrentIndex(13);
    emit page->comboPing->activated(13);
    EXPECT_EQ(ps.SYNT, (std::array<int32_t, 4>{360, 180, 480, 1440}));
    EXPECT_TRUE(IsMarked(st.par, ParIdx::SYNT));
}

// With 3.10 firmware the GPRS keep-alive period is offered only while the
// board uses GPRS: otherwise programming sends the GSM data-call period in
// its place.
TEST(ConnectionPage, GprsKeepAliveOnlyWithGprs)
{
    AppState st;
    editor::EventGate gate;
    ConnectionPage page(st, gate);
    auto &ps = st.par.ParamSet;
    ps.AbilitaFw310 = true;
    ps.SYNT = {360, 180, 360, 1440};
    for (const bool gprs : {false, true}) {
        SCOPED_TRACE(gprs);
        ps.GPRS = gprs;
        page.fill();
        EXPECT_EQ(page.txtVivo[1]->isEnabled(), gprs);
        EXPECT_EQ(page.txtVivo[1]->text(), QStringLiteral("180"));
        EXPECT_TRUE(page.txtVivo[2]->isEnabled());
        EXPECT_TRUE(page.txtVivo[3]->isEnabled());
    }
}

// One row per choice of tab 3: what it stores, and that it marks exactly its parameters.
struct ChoiceCase {
    const char *name;
    std::function<void(ParGPRS &)> setup;
    bool answer;  // the answer to the connection-mode question
    std::function<void(ConnectionPage &)> act;
    std::function<void(const ParGPRS &, ConnectionPage &)> check;
    std::vector<int> marked;
};

class TabThreeChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(TabThreeChoice, StoresItsFieldAndMarksOnlyItsParameter)
{
    const ChoiceCase &c = GetParam();
    AppState st;
    editor::EventGate gate;
    ConnectionPage page(st, gate);
    int asked = 0;
    page.confirm = [&](const QString &text) {
        ++asked;
        EXPECT_EQ(text, editor::ConnectionModeQuestion());
        return c.answer;
    };
    st.par.AbilitaFw428 = true;
    auto &ps = st.par.ParamSet;
    ps.AbilitaFw310 = true;
    ps.WRKmLan = true;  // the LAN options are offered
    ps.CNTO = {25, 30, 30};
    ps.DTTO = {180, 180, 180};
    ps.DPdl = 300;
    ps.ASTO = 35;
    c.setup(ps);
    st.par.ParamSetRead = ps;
    page.fill();
    st.par.ParamSetRead = ps;  // the fill's own corrections are not the choice's
    for (auto &e : st.par.ParamTable)
        e.Modified = false;

    c.act(page);
    c.check(ps, page);
    EXPECT_EQ(Marked(st.par), c.marked);
    EXPECT_LE(asked, 1);
}

void ClickPing(ConnectionPage &p, int item)
{
    p.comboPing->setCurrentIndex(item);
    emit p.comboPing->activated(item);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TabThreeChoice,
    ::testing::Values(
        ChoiceCase{"PingOneValue", [](ParGPRS &p) { p.AbilitaFw310 = false; p.SYNT = {60, 60, 60, 60}; }, true,
                   [](ConnectionPage &p) { ClickPing(p, 7); },
                   [](const ParGPRS &p, ConnectionPage &pg) {
                       EXPECT_EQ(p.SYNT, (std::array<int32_t, 4>{120, 120, 120, 120}));
                       EXPECT_EQ(pg.labelTraffico1->text(), QStringLiteral("365 KBytes/Mese"));
                   },
                   {ParIdx::SYNT}},
        ChoiceCase{"Traditional", [](ParGPRS &p) { p.GPls = true; p.SYNT = {60, 10, 60, 60}; }, true,
                   [](ConnectionPage &p) { p.opbLISTEN[1]->click(); },
                   [](const ParGPRS &p, ConnectionPage &pg) {
                       EXPECT_FALSE(p.GPls);
                       EXPECT_EQ(pg.labelTraffico1->text(), QStringLiteral("4380 KBytes/Mese"));
                       EXPECT_FALSE(pg.labelTraffico1->isHidden());
                   },
                   {ParIdx::GPls}},
        ChoiceCase{"InAndOutConfirmed", [](ParGPRS &) {}, true,
                   [](ConnectionPage &p) { p.opbLISTEN[0]->click(); },
                   [](const ParGPRS &p, ConnectionPage &pg) {
                       EXPECT_TRUE(p.GPls);
                       EXPECT_TRUE(pg.labelTraffico1->isHidden());
                   },
                   {ParIdx::GPls}},
        ChoiceCase{"AlwaysConnectConfirmed", [](ParGPRS &p) { p.DTTO[1] = 32768 + 24 * 360; }, true,
                   [](ConnectionPage &p) { p.opbLISTEN[2]->click(); },
                   [](const ParGPRS &p, ConnectionPage &pg) {
                       EXPECT_FALSE(p.GPls);
                       EXPECT_EQ(pg.txtORE->text(), QStringLiteral("24"));
                       EXPECT_FALSE(pg.frameAlwaysConnect->isHidden());
                       // The data-less time takes the hours too: the mode is stored.
                       EXPECT_EQ(p.CNTO[1], 32768 + 24 * 360);
                   },
                   {ParIdx::CNTO, ParIdx::GPls}},
        // Back from always connect to a connection that ends: the seconds
        // read, or, when the board was read in hours, the usual times; the
        // boxes show them at once and are open again.
        ChoiceCase{"TraditionalFromHoursRead",
                   [](ParGPRS &p) { p.DTTO[1] = p.CNTO[1] = 32768 + 24 * 360; }, true,
                   [](ConnectionPage &p) { p.opbLISTEN[1]->click(); },
                   [](const ParGPRS &p, ConnectionPage &pg) {
                       EXPECT_EQ(p.DTTO[1], 180);
                       EXPECT_EQ(p.CNTO[1], 30);
                       EXPECT_EQ(pg.tbMAXCONN[1]->text(), QStringLiteral("180"));
                       EXPECT_EQ(pg.tbCoda[1]->text(), QStringLiteral("30"));
                       EXPECT_TRUE(pg.tbMAXCONN[1]->isEnabled());
                       EXPECT_TRUE(pg.tbCoda[1]->isEnabled());
                   },
                   {ParIdx::DTTO, ParIdx::CNTO, ParIdx::GPls}},
        ChoiceCase{"AlwaysConnectThenTraditional", [](ParGPRS &p) { p.DTTO[1] = 600; p.CNTO[1] = 90; }, true,
                   [](ConnectionPage &p) {
                       p.opbLISTEN[2]->click();
                       // Hours in both, shown at once, the boxes closed.
                       EXPECT_EQ(p.tbMAXCONN[1]->text(), QString::number(32768 + 360));
                       EXPECT_EQ(p.tbCoda[1]->text(), QString::number(32768 + 360));
                       EXPECT_FALSE(p.tbMAXCONN[1]->isEnabled());
                       EXPECT_FALSE(p.tbCoda[1]->isEnabled());
                       p.opbLISTEN[1]->click();
                   },
                   [](const ParGPRS &p, ConnectionPage &pg) {
                       EXPECT_EQ(p.DTTO[1], 600);
                       EXPECT_EQ(p.CNTO[1], 90);
                       EXPECT_EQ(pg.tbMAXCONN[1]->text(), QStringLiteral("600"));
                       EXPECT_EQ(pg.tbCoda[1]->text(), QStringLiteral("90"));
                   },
                   {ParIdx::DTTO, ParIdx::CNTO, ParIdx::GPls}},
        ChoiceCase{"InAndOutDeclined", [](ParGPRS &) {}, false,
                   [](ConnectionPage &p) { p.opbLISTEN[0]->click(); },
                   [](const ParGPRS &p, ConnectionPage &pg) {
                       EXPECT_FALSE(p.GPls);
                       EXPECT_TRUE(pg.opbLISTEN[1]->isChecked());
                   },
                   {}},
        // Declined while listening: the screen keeps showing the listening mode.
        ChoiceCase{"AlwaysConnectDeclined", [](ParGPRS &p) { p.GPls = true; }, false,
                   [](ConnectionPage &p) { p.opbLISTEN[2]->click(); },
                   [](const ParGPRS &p, ConnectionPage &pg) {
                       EXPECT_TRUE(p.GPls);
                       EXPECT_TRUE(pg.opbLISTEN[0]->isChecked());
                       EXPECT_TRUE(pg.frameAlwaysConnect->isHidden());
                   },
                   {}},
        ChoiceCase{"LanNotAlwaysOn", [](ParGPRS &p) { p.TCbt = 60; p.CNTO[0] = 0; p.DTTO[0] = 0; }, true,
                   [](ConnectionPage &p) { p.opbLAN[1]->click(); },
                   [](const ParGPRS &p, ConnectionPage &pg) {
                       EXPECT_EQ(p.TCbt, 0);
                       EXPECT_EQ(p.CNTO[0], 25);
                       EXPECT_EQ(p.DTTO[0], 180);
                       EXPECT_EQ(pg.tbCoda[0]->text(), QStringLiteral("25"));
                       EXPECT_EQ(pg.tbMAXCONN[0]->text(), QStringLiteral("180"));
                       EXPECT_EQ(pg.tbPingLan->text(), QStringLiteral("-"));
                       EXPECT_TRUE(pg.tbCoda[0]->isEnabled());
                       EXPECT_FALSE(pg.tbPingLan->isEnabled());
                   },
                   {ParIdx::DTTO, ParIdx::CNTO, ParIdx::TCbt}},
        ChoiceCase{"LanAlwaysOn", [](ParGPRS &p) { p.TCbt = 0; }, true,
                   [](ConnectionPage &p) { p.opbLAN[0]->click(); },
                   [](const ParGPRS &p, ConnectionPage &pg) {
                       EXPECT_EQ(p.TCbt, 30);
                       EXPECT_EQ(p.CNTO[0], 0);
                       EXPECT_EQ(p.DTTO[0], 0);
                       EXPECT_EQ(pg.tbPingLan->text(), QStringLiteral("30"));
                       EXPECT_EQ(pg.tbCoda[0]->text(), QStringLiteral("-"));
                       EXPECT_FALSE(pg.tbCoda[0]->isEnabled());
                   },
                   {ParIdx::DTTO, ParIdx::CNTO}}),
    [](const ::testing::TestParamInfo<ChoiceCase> &i) { return std::string(i.param.name); });

TEST(ConnectionPage, ChoicesAreSilentWhileAFillRuns)
{
    AppState st;
    editor::EventGate gate;
    ConnectionPage page(st, gate);
    page.confirm = [](const QString &) { return true; };
    page.fill();
    for (auto &e : st.par.ParamTable)
        e.Modified = false;
    editor::EventGate::Scope quiet(gate);
    page.opbLISTEN[0]->click();
    ClickPing(page, 1);
    EXPECT_FALSE(st.par.ParamSet.GPls);
    EXPECT_EQ(st.par.ParamSet.SYNT[0], 0);
    EXPECT_TRUE(Marked(st.par).empty());
}

// PROGRAM after a read, with an address typed into the server box, or one
// the set holds (as a board or an archived set gives it) in a LAN box shown
// with Ethernet on: a bad LAN text typed is refused when its box is left.
struct RefusalCase {
    const char *name;
    bool server;  // the server box (else the LAN address)
    const char *text;
    const char *refusal;  // first line; empty: programming starts
};

class ProgramAddresses : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ProgramAddresses, RefusedWithItsText)
{
    const RefusalCase &c = GetParam();
    BoardRig rig;
    ASSERT_TRUE(rig.start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10")}));
    auto *w = new FormProgGPRS(rig.st, &rig.pump);
    ASSERT_TRUE(rig.fullRead());
    AddressFields *a = AddressesOf(w);
    if (c.server) {
        // Typed into the box and judged as the field is left.
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        w->selectTab(1);
        a->tbDNS[0]->setFocus(Qt::MouseFocusReason);
        a->tbDNS[0]->selectAll();
        QTest::keyClick(a->tbDNS[0], Qt::Key_Delete);
        QTest::keyClicks(a->tbDNS[0], QString::fromLatin1(c.text));
        ASSERT_TRUE(w->commitFields());
        EXPECT_EQ(rig.st.par.ParamSet.GPip[0], QByteArray(c.text));
    } else {
        rig.st.par.ParamSet.WRKmLan = true;
        rig.st.par.ParamSet.TCPH = c.text;
        w->AggiornaGsm();
        ASSERT_EQ(a->tbLAN[0]->text(), QString::fromLatin1(c.text));
    }
    rig.labels.clear();
    w->cmdPROG_Click();
    const QString fix = QStringLiteral("\r\nCorreggere i valori prima della programmazione.");
    if (*c.refusal) {
        EXPECT_EQ(rig.labels.value(0), QString::fromUtf8(c.refusal) + fix);
        EXPECT_EQ(rig.st.ex.ExchangeState, params::ExState::Idle);
    } else {
        EXPECT_EQ(rig.st.ex.ExchangeState, params::ExState::WriteRequest);
        // The LAN address goes as the set holds it; the server's firewall follows it.
        EXPECT_EQ(rig.st.par.ParamSet.TCPH, QByteArray(c.text));
        EXPECT_EQ(rig.st.par.ParamSet.GPfw[0], rig.st.par.ParamSet.GPip[0]);
        EXPECT_TRUE(IsMarked(rig.st.par, ParIdx::TCPH));
    }
    w->close();
}

// A board with its Ethernet off shows the LAN and mail boxes empty; PROGRAM
// must not take those empty boxes for new addresses and wipe the board's.
TEST(ProgramAddressesLanOff, EmptyLanAndMailBoxesLeaveTheBoardsAddresses)
{
    BoardRig rig;
    ASSERT_TRUE(rig.start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10")}));
    auto *w = new FormProgGPRS(rig.st, &rig.pump);
    ASSERT_TRUE(rig.fullRead());
    auto &ps = rig.st.par.ParamSet;
    ps.WRKmLan = false;
    ps.MLip = "mail.example.it";
    ps.TCPH = "192.168.0.9";
    rig.st.par.ParamSetRead.MLip = ps.MLip;
    rig.st.par.ParamSetRead.TCPH = ps.TCPH;
    w->AggiornaGsm();
    AddressFields *a = AddressesOf(w);
    ASSERT_TRUE(a->tbDNS[2]->text().isEmpty());
    ASSERT_TRUE(a->tbLAN[0]->text().isEmpty());
    for (auto &e : rig.st.par.ParamTable)
        e.Modified = false;
    w->cmdPROG_Click();
    EXPECT_EQ(ps.MLip, QByteArray("mail.example.it"));
    EXPECT_EQ(ps.TCPH, QByteArray("192.168.0.9"));
    EXPECT_FALSE(IsMarked(rig.st.par, ParIdx::MLip));
    EXPECT_FALSE(IsMarked(rig.st.par, ParIdx::TCPH));
    // The run just started holds the close box: the window goes with the
    // board it runs against, its outcome timer with it.
    delete w;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProgramAddresses,
    ::testing::Values(
        RefusalCase{"ServerOver255", true, "192.168.1.300",
                    "ATTENZIONE: uno o più indirizzi IP di destinazione sono errati!"},
        RefusalCase{"ServerEmptyPart", true, "10..1.1",
                    "ATTENZIONE: uno o più indirizzi IP di destinazione sono errati!"},
        RefusalCase{"LanLetter", false, "1.1.1.a", "ATTENZIONE: uno o più indirizzi IP della LAN sono errati!"},
        RefusalCase{"LanEmptyPart", false, "10..1.1", "ATTENZIONE: uno o più indirizzi IP della LAN sono errati!"},
        RefusalCase{"LanGood", false, "192.168.0.9", ""}),
    [](const ::testing::TestParamInfo<RefusalCase> &i) { return std::string(i.param.name); });

}  // namespace
