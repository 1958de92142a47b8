// What the tabs keep when the user does not edit: the address boxes judged
// as every other entry field, a fast-call tick that the bearer box shows, a
// read that ends under a help box, and values that no list entry stands for.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <memory>

#include "BoardRig.h"
#include "EntryRoutes.h"
#include "Marks.h"
#include "controls/ColorTabBar.h"
#include "controls/QxButton.h"
#include "editor/FormProgGPRS.h"
#include "editor/pages/GeneralPage.h"
#include "editor/pages/GsmPage.h"
#include "editor/pages/EntryBinder.h"
#include "editor/rules/HelpTexts.h"
#include "params/ExchangeStates.h"
#include "shell/ui/MsgBox.h"

using testsupport::BoardRig;

namespace {

// A board read into the shown, active window.
class ReadBoard : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rig.start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10")}));
        w = std::make_unique<FormProgGPRS>(rig.st, &rig.pump);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        activate();
        MsgBox::setObserverForTests([this](const MsgBox::Shown &s) {
            boxes << s.text;
            if (duringBox)
                duringBox(s);
        });
    }
    void TearDown() override { MsgBox::setObserverForTests(nullptr); }

    void activate()
    {
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }
    void read() { ASSERT_TRUE(rig.fullRead() && rig.st.ex.EsitoOk); }

    // The user clicks into the field, replaces its text and stays in it.
    void type(QLineEdit *f, const QString &text)
    {
        activate();
        f->setFocus(Qt::MouseFocusReason);
        f->selectAll();
        QTest::keyClick(f, Qt::Key_Delete);
        QTest::keyClicks(f, text);
    }

    BoardRig rig;
    std::unique_ptr<FormProgGPRS> w;
    QStringList boxes;
    std::function<void(const MsgBox::Shown &)> duringBox;
};

// tbDNS, tbIPFw and tbLAN take their widths and checks from the entry-field
// rules; a refused LAN address holds back the tab strip and PROGRAM, also
// when it is left a second time without a change.
TEST_F(ReadBoard, AddressBoxesAreJudgedAsEveryEntryField)
{
    read();
    w->selectTab(1);
    GeneralPage *g = w->generalPage();
    auto *binder = g->findChild<EntryBinder *>(QStringLiteral("EntryBinder"), Qt::FindDirectChildrenOnly);
    ASSERT_NE(binder, nullptr);
    for (QLineEdit *f : g->tbDNS) {
        EXPECT_NE(binder->ruleOf(f), nullptr) << f->objectName().toStdString();
        EXPECT_EQ(testsupport::WidthTaken(f), 40);
    }
    for (QLineEdit *f : g->tbIPFw) {
        EXPECT_NE(binder->ruleOf(f), nullptr) << f->objectName().toStdString();
        EXPECT_EQ(testsupport::WidthTaken(f), 40);
    }
    for (QLineEdit *f : g->tbLAN) {
        EXPECT_NE(binder->ruleOf(f), nullptr) << f->objectName().toStdString();
        EXPECT_EQ(testsupport::WidthTaken(f), 16);
    }

    // The LAN frame shown; an address part of 256 is refused.
    g->opbMostra[2]->click();
    QLineEdit *lan = g->tbLAN[2];
    ASSERT_TRUE(lan->isVisible() && lan->isEnabled());
    type(lan, QStringLiteral("10.0.0.256"));
    QTabBar *bar = w->tbsPROG->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(3).center());
    EXPECT_EQ(w->tbsPROG->currentIndex(), 0);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Formato indirizzo IP non valido!")});
    // Left a second time unchanged: refused again, and PROGRAM does not start.
    activate();
    QTest::mouseClick(w->cmdPROG, Qt::LeftButton);
    EXPECT_EQ(rig.st.ex.ExchangeState, params::ExState::Idle);
    EXPECT_EQ(boxes.size(), 2) << boxes.join(" | ").toStdString() << " focus "
                               << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none")
                               << " labels " << rig.labels.join(" | ").toStdString();
    EXPECT_NE(rig.st.par.ParamSet.TCPG, QByteArray("10.0.0.256"));
    // 255 is a part.
    type(lan, QStringLiteral("10.0.0.255"));
    activate();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(3).center());
    EXPECT_EQ(w->tbsPROG->currentIndex(), 3);
    EXPECT_EQ(rig.st.par.ParamSet.TCPG, QByteArray("10.0.0.255"));
    EXPECT_TRUE(IsMarked(rig.st.par, ParIdx::TCPG));

    // A server address typed and left: stored, its firewall follows, its
    // verdict shows; the 41st character cannot be typed.
    w->selectTab(1);
    g->opbMostra[0]->click();
    type(g->tbDNS[0], QStringLiteral("10.1.2.3"));
    ASSERT_TRUE(w->commitFields());
    EXPECT_EQ(rig.st.par.ParamSet.GPip[0], QByteArray("10.1.2.3"));
    EXPECT_EQ(rig.st.par.ParamSet.GPfw[0], QByteArray("10.1.2.3"));
    EXPECT_EQ(g->tbIPFw[0]->text(), QStringLiteral("10.1.2.3"));
    EXPECT_TRUE(IsMarked(rig.st.par, ParIdx::GPip));
    type(g->tbDNS[0], QString(41, QLatin1Char('a')));
    EXPECT_EQ(g->tbDNS[0]->text().size(), 40);
    ASSERT_TRUE(w->commitFields());
    EXPECT_EQ(rig.st.par.ParamSet.GPip[0], QByteArray(40, 'a'));
}

// "Modalità di chiamata GSM veloce": the bearer box shows what the tick
// stored, and leaving the box unedited keeps it.
TEST_F(ReadBoard, FastCallTickShowsInTheBearerBox)
{
    read();
    w->selectTab(2);
    GsmPage *g = w->gsmPage();
    ASSERT_EQ(rig.st.par.ParamSet.CBST, 7);
    g->chkVeloce->click();
    EXPECT_EQ(rig.st.par.ParamSet.CBST, 71);
    EXPECT_EQ(g->tbCBST->text(), QStringLiteral("71"));
    activate();
    g->tbCBST->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(w->commitFields());
    w->selectTab(3);
    EXPECT_EQ(rig.st.par.ParamSet.CBST, 71);
}

// A read that ends while the SIM help box holds the pages: once the box is
// gone the tabs show the board's values, and leaving a field stores nothing
// stale over them.
TEST_F(ReadBoard, ReadEndingUnderAHelpBoxRefreshesThePages)
{
    w->selectTab(2);
    GsmPage *gsm = w->gsmPage();
    const QString shownBefore = gsm->tbWAIT->text();
    w->selectTab(1);
    bool readEnded = false;
    duringBox = [&](const MsgBox::Shown &s) {
        if (s.text == editor::SimApnHelpText())
            readEnded = rig.fullRead() && rig.st.ex.EsitoOk;
    };
    w->generalPage()->Check1->click();
    duringBox = nullptr;
    ASSERT_TRUE(readEnded);
    ASSERT_EQ(rig.st.par.ParamSet.CLDL, 10);
    ASSERT_NE(shownBefore, QStringLiteral("10"));
    EXPECT_EQ(gsm->tbWAIT->text(), QStringLiteral("10"));
    EXPECT_FALSE(w->generalPage()->Check1->isChecked());

    w->selectTab(2);
    activate();
    gsm->tbWAIT->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(w->commitFields());
    EXPECT_EQ(rig.st.par.ParamSet.CLDL, 10);
    EXPECT_FALSE(IsMarked(rig.st.par, ParIdx::CLDL));
}

// A survival-call period that no entry of comboCALL stands for selects none
// and is programmed unchanged.
TEST(UneditedLists, CallPeriodOffTheListSelectsNoEntryAndStays)
{
    AppState st;
    FormProgGPRS w(st, nullptr);
    st.par.ParamSet.LFTO = st.par.ParamSetRead.LFTO = 200;
    w.selectTab(2);
    EXPECT_EQ(w.gsmPage()->comboCALL->currentIndex(), -1);
    EXPECT_EQ(st.par.ParamSet.LFTO, 200);
    EXPECT_FALSE(IsMarked(st.par, ParIdx::LFTO));
}

}  // namespace

namespace {

// A field the user visits and leaves without typing stores nothing, even
// when what it shows is not what the working set holds (a page not yet
// refilled after the set changed).
TEST_F(ReadBoard, AFieldLeftUneditedStoresNothing)
{
    read();
    w->selectTab(2);
    GsmPage *g = w->gsmPage();
    ASSERT_EQ(g->tbWAIT->text(), QStringLiteral("10"));
    rig.st.par.ParamSet.CLDL = 20;  // changed elsewhere, the page not refilled
    activate();
    g->tbWAIT->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(g->tbWAIT, Qt::Key_End);  // moving in it is no edit
    ASSERT_TRUE(w->commitFields());
    g->tbCBST->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.st.par.ParamSet.CLDL, 20);
    EXPECT_FALSE(IsMarked(rig.st.par, ParIdx::CLDL));
    // Typed, the same text is stored.
    type(g->tbWAIT, QStringLiteral("10"));
    ASSERT_TRUE(w->commitFields());
    EXPECT_EQ(rig.st.par.ParamSet.CLDL, 10);
}

}  // namespace

namespace {

// A read that ends under a help box, of a board whose hysteresis and pulse
// time lie above what the tabs offer: the tabs, filled once the box is gone,
// show them within range without marking them, and PROGRAM with nothing
// edited leaves both as the board holds them.
TEST(ReadUnderHelpBox, NoSilentCorrectionIsProgrammed)
{
    simboard::Memory mem = simboard::profileMemory(simboard::Profile::Gprs310);
    mem.find("INHY")->data = QByteArray(1, char(0x40));  // 25 %
    mem.find("OUTT")->data[0] = char(255);                // 25.5 s
    BoardRig rig;
    ASSERT_TRUE(rig.startWithMemory(QStringLiteral("GPRS 3.10"), mem));
    auto w = std::make_unique<FormProgGPRS>(rig.st, &rig.pump);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    bool readEnded = false;
    MsgBox::setObserverForTests([&](const MsgBox::Shown &s) {
        if (s.text == editor::SimApnHelpText())
            readEnded = rig.fullRead() && rig.st.ex.EsitoOk;
    });
    w->generalPage()->Check1->click();
    MsgBox::setObserverForTests(nullptr);
    ASSERT_TRUE(readEnded);
    // The pages were filled after the box: the fillers' corrections are in
    // the working set, and the as-read copy is that set.
    ASSERT_EQ(rig.st.par.ParamSet.INHY, 20);
    ASSERT_EQ(rig.st.par.ParamSet.OUTT[0], 25000);
    EXPECT_EQ(rig.st.par.ParamSetRead.INHY, rig.st.par.ParamSet.INHY);
    EXPECT_EQ(rig.st.par.ParamSetRead.OUTT, rig.st.par.ParamSet.OUTT);

    const int mark = rig.boardLog().size();
    w->cmdPROG_Click();
    ASSERT_TRUE(rig.runUntil(
        [&] { return rig.st.ex.ExchangeState == params::ExState::Idle && rig.st.ex.Cmd.cmdREAD && !rig.st.ex.TimerOndaEnabled; },
        6000));
    const QStringList written = rig.writesReceived(mark);
    EXPECT_FALSE(written.contains(QStringLiteral("INHY"))) << written.join(' ').toStdString();
    EXPECT_FALSE(written.contains(QStringLiteral("OUTT"))) << written.join(' ').toStdString();
    EXPECT_EQ(rig.board.memory().find("INHY")->data, QByteArray(1, char(0x40)));
    EXPECT_EQ(uint8_t(rig.board.memory().find("OUTT")->data[0]), 255);
}

}  // namespace
