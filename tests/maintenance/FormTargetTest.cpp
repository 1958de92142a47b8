// The maintenance window offscreen against the simulated board: its buttons
// start the engine's commands and its labels show what the board answered.
#include <memory>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include "BoardRig.h"
#include "controls/ColorTabBar.h"
#include "controls/QxButton.h"
#include "controls/VbColor.h"
#include "maintenance/ui/FormScan.h"
#include "maintenance/ui/FormTarget.h"
#include "maintenance/UpLoadWindow.h"
#include "maintenance/ui/FormUpLoad.h"
#include "shell/ui/MsgBox.h"

namespace {

using namespace maintenance;
using maintenance::ui::FormTarget;

// Every test opens its window through this rig. It owns the window through w, so a test that makes
// the window close and delete itself must set w to nullptr afterwards, or the destructor would
// delete it a second time.
struct WindowRig : testsupport::BoardRig {
    FormTarget *w = nullptr;
    WindowRig()
    {
        // The shell's state is filled in before the window is built, because the constructor below
        // already receives st.
        st.shell.TipoFunzione = 3;
        st.shell.FormAperti.ProgGPRS = false;
        w = new FormTarget(st, &pump);
        w->show();
    }
    // This runs before the BoardRig part is destroyed, so the window goes while the st and pump it
    // was given still exist. With w null the delete does nothing.
    ~WindowRig() { delete w; }
    // Gives false at once for a missing or disabled button, so ASSERT_TRUE(click(...)) also proves
    // the button was offered. True means only that the engine is back in Listening, which it also
    // reaches after a time-out; the tests therefore check labels or the board as well.
    bool click(int index)
    {
        qxButtons_H *b = w->cmdread(index);
        if (!b || !b->isEnabled())
            return false;
        QTest::mouseClick(b, Qt::LeftButton);
        return runUntil([this] { return st.maint.StatoTarget == TargetState::Listening; }, 2000);
    }
};

TEST(FormTargetWindow, OpensWithOnlyLinkScanAndUpLoadOffered)
{
    WindowRig rig;
    for (int i : {0, 1, 2, 3, 4, 6, 7, 8, 9, 11, 22})
        EXPECT_FALSE(rig.w->cmdread(i)->isEnabled()) << i;
    for (int i : {5, 10, 12})
        EXPECT_TRUE(rig.w->cmdread(i)->isEnabled()) << i;
    EXPECT_EQ(rig.w->tbMyCode->text(), QStringLiteral("000000"));
    // Button 15 is judged by visibility instead of by its enabled state: it is hidden until a
    // link, and the next test expects it shown after one.
    EXPECT_FALSE(rig.w->cmdread(15)->isVisibleTo(rig.w));
    EXPECT_TRUE(rig.st.shell.FormAperti.Target);
}

TEST(FormTargetWindow, LinkThenGeneralStatusFillsTheLabels)
{
    WindowRig rig;
    ASSERT_TRUE(rig.click(Cmd::Link));
    EXPECT_EQ(rig.w->tbMyCode->text(), QStringLiteral("123456"));
    EXPECT_EQ(rig.w->tbOmissis->text(), QStringLiteral("4C3B2A19"));
    EXPECT_TRUE(rig.w->cmdread(Cmd::General)->isEnabled());
    EXPECT_TRUE(rig.w->cmdread(15)->isVisibleTo(rig.w));
    ASSERT_TRUE(rig.click(Cmd::General));
    // The second argument counts from 0, so index 1 is the second input and, below, index 4 is the
    // fifth entry.
    EXPECT_EQ(rig.w->statusLabel(StatusLabel::lblINP, 1)->text(), QStringLiteral("Chiuso"));
    EXPECT_EQ(rig.w->statusLabel(StatusLabel::lblOUT, 1)->text(), QStringLiteral("Chiusa"));
    EXPECT_EQ(rig.w->statusLabel(StatusLabel::lblIMP, 0)->text(), QStringLiteral("Inserito regolare"));
    EXPECT_EQ(rig.w->statusLabel(StatusLabel::lablCONTROL, 0)->text(), QStringLiteral("Totale"));
    EXPECT_EQ(rig.w->statusLabel(StatusLabel::lblDia, 4)->text(), QStringLiteral("Presenza rete"));
}

TEST(FormTargetWindow, OutputChoicesReachTheBoard)
{
    WindowRig rig;
    ASSERT_TRUE(rig.click(Cmd::Link));
    auto *page = rig.w->framOutput;
    rig.w->tbsCAMPO->setCurrentWidget(page);  // the button is on the outputs page
    // Leaves index 4 as the one checked output, so the command has a single output to change.
    for (int k = 0; k < 8; ++k)
        page->chkUS[k]->setChecked(k == 4);
    page->opbSTATO[4][1]->setChecked(true);  // output 5 "Chiudi"
    ASSERT_TRUE(rig.click(Cmd::SwitchOutputs));
    // One byte for each of the eight outputs, counted from 0. Byte 4 is output 5, now ff as
    // chosen; byte 1 is the output the general status test reads as "Chiusa", and it must keep its
    // ff although it was not checked here.
    EXPECT_EQ(rig.board.status().find("OTst")->data, QByteArray::fromHex("00ff0000ff000000"));
    // No separate read of the outputs is clicked, so the new text has to come from the switching
    // command itself.
    EXPECT_EQ(rig.w->statusLabel(StatusLabel::lblOUT, 4)->text(), QStringLiteral("Chiusa"));
}

TEST(FormTargetWindow, EventReadShowsOnTheEventsPage)
{
    WindowRig rig;
    ASSERT_TRUE(rig.click(Cmd::Link));
    ASSERT_TRUE(rig.click(Cmd::Events));
    rig.w->tbsCAMPO->setCurrentIndex(5);
    EXPECT_EQ(rig.w->framEvents->lablNEv->text(), QStringLiteral("6"));
    EXPECT_FALSE(rig.w->framEvents->lablDataEv->text().isEmpty());
}

TEST(FormTargetWindow, StatusMessageBlinksUntilClicked)
{
    WindowRig rig;
    ASSERT_TRUE(rig.click(Cmd::Link));
    // The board speaks unasked here. No click is waiting for an answer, so the test itself hands
    // the bytes over with deliver() and then lets the engine take them with tick().
    rig.board.sendStatusMessage(false);
    rig.deliver();
    rig.tick();
    QLabel *ev = rig.w->framInput->lablEVENTI;
    EXPECT_EQ(ev->text(), QStringLiteral("SPONTANEA IMPIANTI!"));
    EXPECT_EQ(rig.w->framInput->lablCount->text(), QStringLiteral("1"));
    EXPECT_TRUE(rig.w->TimerEventi->isActive());
    EXPECT_EQ(rig.w->TimerEventi->interval(), 350);
    // Each tick of the timer turns dark blue into orange-red and back.
    auto foreOf = [ev] { return vbValue(ev->palette().color(QPalette::WindowText)); };
    // Raises the timer's signal by name instead of waiting 350 ms. The direct connection runs the
    // slots before the call returns, so the colour can be read on the next line.
    QMetaObject::invokeMethod(rig.w->TimerEventi, "timeout", Qt::DirectConnection);
    const quint32 first = foreOf();
    QMetaObject::invokeMethod(rig.w->TimerEventi, "timeout", Qt::DirectConnection);
    const quint32 second = foreOf();
    // Either order passes, since only the alternation matters; the same colour twice fails. The
    // values hold blue, green and red from high byte to low: 0x45FF is red 255 and green 69,
    // 0x800000 is blue 128.
    EXPECT_TRUE((first == 0x45FF && second == 0x800000) || (first == 0x800000 && second == 0x45FF))
        << first << " " << second;
    QTest::mouseClick(ev, Qt::LeftButton);
    // The click has to end the blinking in both places, the window's timer and the flag kept in
    // the shared state.
    EXPECT_FALSE(rig.w->TimerEventi->isActive());
    EXPECT_FALSE(rig.st.maint.Target.TimerEventi);
}

TEST(FormTargetWindow, ClosingGivesTheMainButtonsBackLater)
{
    WindowRig rig;
    int returns = 0;
    // Installed before the close, which is what calls it. The exact count of 1 expected below
    // catches a missed call as well as a repeated one.
    rig.st.shell.AbilitaAlRientro = [&] { ++returns; };
    ASSERT_TRUE(rig.click(Cmd::Link));
    QTest::mouseClick(rig.w->qxButtons_close, Qt::LeftButton);
    EXPECT_EQ(rig.st.shell.ContaRientro, 2);
    EXPECT_FALSE(rig.st.shell.FormAperti.Target);
    EXPECT_EQ(returns, 1);
    // The pump belongs to the rig and outlives the window, so the hook has to be empty once the
    // window has closed.
    EXPECT_FALSE(rig.pump.hooks.InputOutput);
    rig.w = nullptr;  // deleted on close
}

TEST(FormTargetWindow, ButtonsAreOffWhileARequestWaitsAndBackAfter)
{
    WindowRig rig;
    ASSERT_TRUE(rig.click(Cmd::Link));
    const int top[] = {Cmd::Link, Cmd::General, Cmd::Events, Cmd::Scan, Cmd::UpLoad, Cmd::SetClock};
    // A bare mouse click, not rig.click(), which would run on until Listening and pass over the
    // waiting state this test looks at.
    QTest::mouseClick(rig.w->cmdread(Cmd::General), Qt::LeftButton);
    ASSERT_EQ(rig.st.maint.StatoTarget, TargetState::ReplyPlus);  // the board's answer not handed over yet
    for (int i : top)
        EXPECT_FALSE(rig.w->cmdread(i)->isEnabled()) << i;
    // A click meanwhile starts nothing.
    QTest::mouseClick(rig.w->cmdread(Cmd::Events), Qt::LeftButton);
    EXPECT_EQ(rig.st.maint.StatoTarget, TargetState::ReplyPlus);
    ASSERT_TRUE(rig.runUntil([&] { return rig.st.maint.StatoTarget == TargetState::Listening; }, 200));
    EXPECT_EQ(rig.st.maint.TestoStatoTarget, QStringLiteral("LETTURA STATO GENERALE COMPLETATA"));
    for (int i : top)
        EXPECT_TRUE(rig.w->cmdread(i)->isEnabled()) << i;
    // Checked after the engine is idle again: the click made meanwhile was dropped, not kept and
    // sent later.
    EXPECT_EQ(rig.received('R', "EVNT"), 0);
}

TEST(FormTargetWindow, CodeAboveTheRangeIsRefusedAndTheCodeStays)
{
    WindowRig rig;
    ASSERT_TRUE(rig.click(Cmd::Link));
    const uint32_t linked = rig.st.par.ParamSet.PeriphCode;
    ASSERT_EQ(linked, 123456u);
    QStringList shown;
    // The observer holds a reference to the local list, so it is taken away again below before the
    // list goes out of scope.
    MsgBox::setObserverForTests([&shown](const MsgBox::Shown &s) { shown << s.text; });
    // A read-only field would ignore the typed keys, so it is opened for typing here.
    rig.w->tbMyCode->setReadOnly(false);
    rig.w->tbMyCode->setFocus();
    rig.w->tbMyCode->clear();
    // Only digits pass the field's key filter; Enter confirms.
    QTest::keyClicks(rig.w->tbMyCode, QStringLiteral("1x2.3-4a567"));
    // The x, the dots and the letters are dropped and seven digits remain. The field takes all
    // seven, so it is the range check on Enter that refuses 1234567, being above 999999.
    EXPECT_EQ(rig.w->tbMyCode->text(), QStringLiteral("1234567"));
    QTest::keyClick(rig.w->tbMyCode, Qt::Key_Return);
    // The whole list is compared, so a box shown twice for one Enter would fail too.
    EXPECT_EQ(shown, QStringList{QStringLiteral("Il codice dell'apparato deve essere compreso tra 1 e 999999")});
    EXPECT_EQ(rig.st.par.ParamSet.PeriphCode, linked);
    // A code within the range is taken without a word.
    shown.clear();
    // Removing the last digit turns 1234567 into 123456, which is within the range.
    QTest::keyClick(rig.w->tbMyCode, Qt::Key_Backspace);
    QTest::keyClick(rig.w->tbMyCode, Qt::Key_Return);
    MsgBox::setObserverForTests(nullptr);
    EXPECT_TRUE(shown.isEmpty());
    // This equals the linked code, so it cannot show by itself that a confirmed code is stored;
    // the different code 654321 below does.
    EXPECT_EQ(rig.st.par.ParamSet.PeriphCode, 123456u);
    rig.w->tbMyCode->setText(QStringLiteral("654321"));
    QTest::keyClick(rig.w->tbMyCode, Qt::Key_Return);
    EXPECT_EQ(rig.st.par.ParamSet.PeriphCode, 654321u);
}

TEST(FormTargetWindow, UpLoadOpensItsWindowAndAStartedTransferClosesThisOne)
{
    auto rig = std::make_unique<WindowRig>();
    // A QPointer turns null when its object is destroyed, so the deletion can be checked later
    // without touching a dangling pointer.
    QPointer<FormTarget> target = rig->w;
    QTest::mouseClick(rig->w->cmdread(Cmd::UpLoad), Qt::LeftButton);
    EXPECT_TRUE(rig->st.shell.FormAperti.UpLoad);
    QPointer<FormUpLoad> upLoad;
    // The click hands back no pointer to the window it opened, so it is looked up by type among
    // the top-level widgets; with none found, upLoad stays null and the assertion below stops the
    // test.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *u = qobject_cast<FormUpLoad *>(top))
            upLoad = u;
    ASSERT_TRUE(upLoad);
    // The buttons stay off while the upload window is open.
    EXPECT_FALSE(rig->w->cmdread(Cmd::Link)->isEnabled());
    EXPECT_FALSE(rig->w->TimerFine->isActive());
    // The test raises the upload window's signal itself, so no transfer has to run. The check just
    // before shows the timer was idle, hence it is this signal that starts it, with the interval
    // it carries.
    emit upLoad->TimerFine(maintenance::kTimerFineMs);
    EXPECT_TRUE(rig->w->TimerFine->isActive());
    EXPECT_EQ(rig->w->TimerFine->interval(), maintenance::kTimerFineMs);
    // The timer's tick, fired here rather than waited for.
    rig->w->TimerFine->stop();
    QMetaObject::invokeMethod(rig->w->TimerFine, "timeout", Qt::DirectConnection);
    // Objects released with deleteLater() normally wait for the event loop, which does not run
    // here, so their deletion is forced.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(target.isNull());
    EXPECT_FALSE(rig->st.shell.FormAperti.Target);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(upLoad.isNull());
    rig->w = nullptr;  // deleted on close
}

// Every command a linked 3.10 board offers is reachable by a click, and
// each click puts its own request on the line.
TEST(FormTargetWindow, LinkedTo310EveryVisibleCommandIsEnabledAndSendsItsRequest)
{
    WindowRig rig;
    QTest::mouseClick(rig.w->cmdread(Cmd::Link), Qt::LeftButton);
    ASSERT_TRUE(rig.runUntil([&] { return rig.st.maint.StatoTarget == TargetState::Listening; }, 2000));
    ASSERT_EQ(rig.w->tbMyCode->text(), QStringLiteral("123456"));
    // The letter and code pick out which received frames to count for the button at that index.
    struct Case {
        int index;
        char letter;
        const char *code;
    };
    const Case cases[] = {
        {Cmd::Inputs, 'R', "INst"},     {Cmd::Analog, 'R', "ANlv"},     {Cmd::Outputs, 'R', "OTst"},
        {Cmd::Events, 'R', "EVNT"},     {Cmd::SwitchOutputs, 'W', "OTst"}, {Cmd::Link, '@', ""},
        {Cmd::Plants, 'R', "SYst"},     {Cmd::SetClock, 'W', "TIME"},   {Cmd::SetControl, 'W', "TOTc"},
        {Cmd::ReadControl, 'R', "TOTc"}, {Cmd::General, 'R', "INst"},   {Cmd::Diagnostics, 'R', "ALst"},
    };
    for (const Case &c : cases) {
        // Adds the button's index to any failure message inside the loop.
        SCOPED_TRACE(c.index);
        qxButtons_H *b = rig.w->cmdread(c.index);
        ASSERT_NE(b, nullptr);
        // The page that holds the button in front, as the user would bring it.
        for (QWidget *p = b; p; p = p->parentWidget())
            if (const int page = rig.w->tbsCAMPO->indexOf(p); page >= 0) {
                // Reached when the walk up from the button meets a widget that is itself a tab
                // page. For a button outside the tabs indexOf() gives -1 at each step, and the
                // current page stays.
                rig.w->tbsCAMPO->setCurrentIndex(page);
                break;
            }
        QCoreApplication::processEvents();  // the page laid out, as it is once shown
        EXPECT_TRUE(b->isVisibleTo(rig.w));
        ASSERT_TRUE(b->isEnabled());
        // Counted before each click because cases share requests: Inputs and General both expect R
        // INst, so a count that is merely above zero would prove nothing for the second one.
        const int before = rig.received(c.letter, QByteArray(c.code));
        QTest::mouseClick(b, Qt::LeftButton);
        ASSERT_TRUE(rig.runUntil([&] { return rig.st.maint.StatoTarget == TargetState::Listening; }, 2000));
        EXPECT_GT(rig.received(c.letter, QByteArray(c.code)), before);
    }
    // The other two visible commands open their windows; "Riavvia Periferica"
    // is offered from firmware 4.20 only.
    for (int i : {Cmd::Scan, Cmd::UpLoad})
        EXPECT_TRUE(rig.w->cmdread(i)->isEnabled()) << i;
    EXPECT_FALSE(rig.w->cmdread(Cmd::Restart)->isEnabled());
}

// Nothing of an opening shows in the next one before a read.
TEST(FormTargetWindow, ReopenedItStartsCleanWithoutTheEarlierBoard)
{
    WindowRig rig;
    ASSERT_TRUE(rig.click(Cmd::Link));
    ASSERT_TRUE(rig.click(Cmd::Events));
    ASSERT_TRUE(rig.click(Cmd::SetClock));
    // Without a real clock reading here, finding "?" after reopening would prove nothing; the
    // count of 6 events below serves the same purpose.
    ASSERT_NE(rig.w->lablTargetTime->text(), QStringLiteral("?"));
    rig.w->tbsCAMPO->setCurrentIndex(5);
    ASSERT_EQ(rig.w->framEvents->lablNEv->text(), QStringLiteral("6"));
    // Planted by hand, with no survey run; the reopened window must put "-" in its place.
    rig.st.maint.ScanLastTime = QStringLiteral("10:20:30");  // a survey of this opening
    QTest::mouseClick(rig.w->qxButtons_close, Qt::LeftButton);
    rig.w = nullptr;  // deleted on close
    // The first window is really destroyed before the second is built on the same st and pump, so
    // anything old that still showed would come from that shared state.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Stored in w again, so the rig's destructor deletes this second window.
    rig.w = new FormTarget(rig.st, &rig.pump);
    rig.w->show();
    EXPECT_EQ(rig.w->lablTargetTime->text(), QStringLiteral("?"));
    EXPECT_EQ(rig.st.maint.ScanLastTime, QStringLiteral("-"));
    rig.w->tbsCAMPO->setCurrentIndex(5);
    EXPECT_EQ(rig.w->framEvents->lablNEv->text(), QStringLiteral("0"));
    EXPECT_TRUE(rig.w->framEvents->lablDataEv->text().isEmpty());
    EXPECT_TRUE(rig.w->framEvents->lablRESET->text().isEmpty());
    // A step of the engine does not bring the old clock back.
    rig.tick();
    EXPECT_EQ(rig.w->lablTargetTime->text(), QStringLiteral("?"));
    QTest::mouseClick(rig.w->cmdread(Cmd::Scan), Qt::LeftButton);
    maintenance::ui::FormScan *scan = nullptr;
    // The visibility test leaves out a scan window that is closed but not yet deleted.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<maintenance::ui::FormScan *>(top); f && f->isVisible())
            scan = f;
    ASSERT_NE(scan, nullptr);
    EXPECT_EQ(scan->labelTime->text(), QStringLiteral("Ora ultimo LOG effettuato: -"));
}

// A clock read that fails after a good one leaves the reset's "?".
TEST(FormTargetWindow, AFailedClockReadShowsTheQuestionMark)
{
    WindowRig rig;
    ASSERT_TRUE(rig.click(Cmd::Link));
    ASSERT_TRUE(rig.click(Cmd::SetClock));
    ASSERT_TRUE(rig.w->lablTargetTime->text().contains(QLatin1Char('/'))) << rig.w->lablTargetTime->text().toStdString();
    // The board acknowledges the write and then answers the read-back no more.
    QTest::mouseClick(rig.w->cmdread(Cmd::SetClock), Qt::LeftButton);
    // The port is cut only once the engine is waiting for the read-back. Cut any earlier, the
    // write itself would go unanswered and a different failure would be tested.
    ASSERT_TRUE(rig.runUntil([&] { return rig.st.maint.StatoTarget == TargetState::ReadTIME; }, 200));
    // Written bytes now reach nobody, so no answer comes and the wait has to end by time-out.
    rig.port.onWrite = nullptr;
    ASSERT_TRUE(rig.runUntil([&] { return rig.st.maint.StatoTarget == TargetState::Listening; }, 2000));
    EXPECT_TRUE(rig.st.maint.TestoStatoTarget.endsWith(QStringLiteral(": Time Out!")));
    EXPECT_EQ(rig.w->lablTargetTime->text(), QStringLiteral("?"));
    // The state's copy must hold "?" as well as the label, so the earlier reading is gone from
    // both.
    EXPECT_EQ(rig.st.maint.Target.lablTargetTime, QStringLiteral("?"));
}

}  // namespace
