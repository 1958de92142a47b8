// Against a board held to its line's speed, with the main window's tick and
// the parameter window's own outcome timer firing apart, as their timers
// do: from the click until a read has shown its outcome, or a programming
// run has sent its closing line and archived the programmed set, "Fine" is
// disabled, the title bar's close box refused and the pages take no edit;
// then all three work again.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimerEvent>

#include "MainBoardRig.h"
#include "editor/pages/GeneralPage.h"
#include "params/ExchangeStates.h"

using testsupport::MainBoardRig;

namespace {

bool closeAsked(QWidget *w)
{
    QCloseEvent e;
    QCoreApplication::sendEvent(w, &e);
    return e.isAccepted();
}

// The window's TimerOnda as its timer fires it.
void fireOutcomeTimer(FormProgGPRS *w)
{
    if (!w->TimerOnda->isActive())
        return;
    QTimerEvent e(w->TimerOnda->timerId());
    QCoreApplication::sendEvent(w->TimerOnda, &e);
}

enum class RunKind { Read, Program };
const char *runName(RunKind r)
{
    return r == RunKind::Read ? "PacedRead" : "PacedProgram";
}
void PrintTo(RunKind r, std::ostream *os)
{
    *os << runName(r);
}

class RunHeldToItsEnd : public ::testing::TestWithParam<RunKind> {};

TEST_P(RunHeldToItsEnd, FineAndTheCloseBoxWaitForTheEnd)
{
    const RunKind run = GetParam();
    MainBoardRig m;
    ASSERT_TRUE(m.start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10"), QStringLiteral("--pace"),
                         QStringLiteral("19200")}));
    ASSERT_TRUE(m.openProgrammazione());
    const testsupport::QuietMessageBoxes quiet;
    QPointer<FormProgGPRS> w = m.w;
    if (run == RunKind::Program) {
        ASSERT_TRUE(m.read()) << m.label().toStdString();
        MainBoardRig::click(w->cmdResponse[2]);  // "No": the set read is not archived
        ASSERT_EQ(m.rowCount(), 0);
    }
    QLineEdit *apn = w->generalPage()->tbAPN;
    const int lines = int(m.rig.boardTextLines().size());

    MainBoardRig::click(run == RunKind::Read ? w->cmdREAD : w->cmdPROG);
    ASSERT_TRUE(params::ExState::IsRunState(m.rig.st.ex.ExchangeState)) << m.label().toStdString();
    // Over once the outcome is shown and, after programming, the closing
    // line has gone and the set is archived.
    auto over = [&] {
        if (run == RunKind::Read)
            return m.label().startsWith(QStringLiteral("LETTURA ESEGUITA"));
        return int(m.rig.boardTextLines().size()) > lines && m.rowCount() == 1;
    };
    int steps = 0;
    auto expectHeld = [&](const char *after) {
        SCOPED_TRACE(std::string(after) + ", step " + std::to_string(steps) + ", state "
                     + std::to_string(m.rig.st.ex.ExchangeState) + ", " + m.label().toStdString());
        ASSERT_FALSE(w->qxButtons_close->isEnabled());
        ASSERT_FALSE(apn->isEnabled());
        ASSERT_FALSE(closeAsked(w));
        ASSERT_TRUE(w);
    };
    for (; steps < 6000 && !over(); ++steps) {
        m.rig.tickPump();
        if (!over()) {
            ASSERT_NO_FATAL_FAILURE(expectHeld("the tick"));
        }
        fireOutcomeTimer(w);
        if (!over()) {
            ASSERT_NO_FATAL_FAILURE(expectHeld("the outcome timer"));
        }
    }
    ASSERT_TRUE(over()) << m.label().toStdString();
    if (run == RunKind::Program) {
        EXPECT_EQ(m.label(), QStringLiteral("PROGRAMMAZIONE ESEGUITA!"));
    }
    // The rest of the run's end, as the two timers go on.
    for (int i = 0; i < 20 && !m.rig.idle(); ++i) {
        m.rig.tickPump();
        fireOutcomeTimer(w);
    }
    ASSERT_TRUE(m.rig.idle());
    if (run == RunKind::Read)
        MainBoardRig::click(w->cmdResponse[2]);  // the archive question: "No"
    EXPECT_TRUE(w->qxButtons_close->isEnabled());
    EXPECT_TRUE(apn->isEnabled());
    EXPECT_TRUE(closeAsked(w));
    EXPECT_FALSE(m.rig.st.shell.FormAperti.ProgGPRS);
}

INSTANTIATE_TEST_SUITE_P(Runs, RunHeldToItsEnd, ::testing::Values(RunKind::Read, RunKind::Program),
                         [](const ::testing::TestParamInfo<RunKind> &i) {
                             return std::string(runName(i.param));
                         });

}  // namespace
