// The main window's close box while PROGRAM writes the board, over the
// simulated board in process: the window stays and says why, the run goes on
// to its closing line, and the board holds the whole set; before the first
// write and once the closing line is out, the window closes as always.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <functional>

#include "BoardRig.h"
#include "MainBoardRig.h"
#include "params/ExchangeStates.h"
#include "shell/ui/FormContainer.h"

using testsupport::MainBoardRig;
namespace X = params::ExState;

namespace {

struct Moment {
    const char *name;
    // Ticks are run until this holds, then the close box is pressed.
    std::function<bool(const AppState &)> reached;
    // A moment that lasts less than a tick: the main window's timer alone
    // is stepped, since the window's own timer would end it in the same tick.
    bool mainTimerOnly = false;
};

class CloseDuringProgram : public ::testing::TestWithParam<Moment> {};

// The APN of tab 1 edited at its end: PROGRAM has a value to write.
void editApn(MainBoardRig &m, const QString &key)
{
    QTabBar *bar = m.w->tbsPROG->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    QCoreApplication::processEvents();
    auto *f = m.w->findChild<QLineEdit *>(QStringLiteral("tbAPN"));
    ASSERT_TRUE(f && f->isVisible() && f->isEnabled());
    MainBoardRig::click(f);
    QTest::keyClick(f, Qt::Key_End);
    QTest::keyClicks(f, key);
}

TEST_P(CloseDuringProgram, TheWindowStaysAndTheRunEndsWithTheWholeSet)
{
    const Moment &c = GetParam();
    MainBoardRig m;
    ASSERT_TRUE(m.open(QStringLiteral("GPRS 3.10")));
    ASSERT_TRUE(m.read());
    editApn(m, QStringLiteral("z"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const QString apn = m.w->findChild<QLineEdit *>(QStringLiteral("tbAPN"))->text();
    const int linesBefore = int(m.rig.boardTextLines().size());

    MainBoardRig::click(m.w->cmdPROG);
    ASSERT_EQ(m.rig.st.ex.ExchangeState, X::WriteRequest);
    if (c.mainTimerOnly) {
        for (int i = 0; i < 3000 && !c.reached(m.rig.st); ++i)
            m.rig.tickPump();
        ASSERT_TRUE(c.reached(m.rig.st)) << "the moment never came";
    } else {
        ASSERT_TRUE(m.rig.runUntil([&] { return c.reached(m.rig.st); }, 3000)) << "the moment never came";
    }

    EXPECT_FALSE(m.main->close()) << "closed in the middle of the run";
    EXPECT_TRUE(m.main->isVisible());
    EXPECT_TRUE(m.rig.port.isOpen());
    EXPECT_TRUE(m.label().endsWith(FormContainer::kCloseRefusedText)) << m.label().toStdString();
    EXPECT_TRUE(m.main->lablWarning()->text().contains(FormContainer::kCloseRefusedText));
    // A second press says it once.
    EXPECT_FALSE(m.main->close());
    EXPECT_EQ(m.label().count(FormContainer::kCloseRefusedText), 1);

    // The run ends as it would have.
    ASSERT_TRUE(m.rig.runUntil([&] { return m.rig.idle() && m.w->cmdREAD->isEnabled(); }, 6000));
    // Pressed after the outcome was shown, the refusal stays under it.
    EXPECT_TRUE(m.label().startsWith(QStringLiteral("PROGRAMMAZIONE ESEGUITA!"))) << m.label().toStdString();
    const QStringList lines = m.rig.boardTextLines().mid(linesBefore);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("OVER "))) << lines[0].toStdString();
    const QList<QByteArray> held = testsupport::TextsOf(m.rig.board.memory(), "GPap");
    ASSERT_FALSE(held.isEmpty());
    EXPECT_EQ(QString::fromLatin1(held[0]), apn);

    // Now the close box closes it.
    EXPECT_TRUE(m.main->close());
    EXPECT_FALSE(m.main->isVisible());
    EXPECT_FALSE(m.rig.port.isOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Moments, CloseDuringProgram,
    ::testing::Values(
        Moment{"FirstWriteRequest", [](const AppState &st) { return st.ex.ExchangeState == X::WriteRequest; }},
        Moment{"AnAcknowledgementAwaited",
               [](const AppState &st) { return st.ex.ExchangeState > X::WriteAck && X::IsWriteState(st.ex.ExchangeState); }},
        // The last acknowledgement taken, its outcome and closing line still to come.
        Moment{"LastAcknowledgementTaken",
               [](const AppState &st) { return st.ex.ExchangeState == X::Idle && st.ex.ProgDone; }, true},
        Moment{"ClosingLineToSend", [](const AppState &st) { return st.ex.ExchangeState == X::ClosingLineOk; }}),
    [](const ::testing::TestParamInfo<Moment> &i) { return std::string(i.param.name); });

// A read and the pause after the closing line are no write: the close box
// ends the program as always, the port closed.
TEST(CloseOutsideAWrite, ClosesAsAlways)
{
    struct Case {
        const char *name;
        bool duringRead;
    };
    for (const Case c : {Case{"DuringARead", true}, Case{"AfterTheClosingLine", false}}) {
        SCOPED_TRACE(c.name);
        MainBoardRig m;
        ASSERT_TRUE(m.open(QStringLiteral("GPRS 3.10")));
        if (c.duringRead) {
            MainBoardRig::click(m.w->cmdREAD);
            ASSERT_TRUE(m.rig.runUntil([&] { return X::IsReadState(m.rig.st.ex.ExchangeState) && m.rig.st.ex.ExchangeState != X::Idle && m.rig.st.ex.ExchangeState >= X::EntryRequest; }, 200));
        } else {
            ASSERT_TRUE(m.read());
            editApn(m, QStringLiteral("q"));
            MainBoardRig::click(m.w->cmdPROG);
            ASSERT_TRUE(m.rig.runUntil([&] { return m.rig.st.ex.ExchangeState == X::ClosingPause; }, 3000));
        }
        EXPECT_TRUE(m.main->close());
        EXPECT_FALSE(m.main->isVisible());
        EXPECT_FALSE(m.rig.port.isOpen());
        EXPECT_FALSE(m.label().contains(FormContainer::kCloseRefusedText));
    }
}

}  // namespace
