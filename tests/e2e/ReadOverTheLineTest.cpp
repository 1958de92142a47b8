// A read through the real serial port whose far end closes halfway: the
// process ends and its pseudo-terminal hangs up, which the in-process rig
// plays as a board gone deaf. Both must end the read the same way.
#include <gtest/gtest.h>

#include "params/ExchangeStates.h"
#include "OverTheLine.h"

namespace {

TEST(ReadOverTheLine, BoardGoneMidReadEndsWithItsTextAndTheCommandsBack)
{
    e2e::LineRig rig;
    ASSERT_TRUE(rig.start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10"), QStringLiteral("--fault"),
                           QStringLiteral("close-after=3")}));
    AppState &st = rig.st;
    const QStringList &labels = rig.labels;

    params::cmdread_Click(st);
    ASSERT_TRUE(rig.runUntil(
        [&] { return st.ex.ExchangeState == params::ExState::Idle && !st.ex.ReadDone && !st.ex.ProgDone && !st.ex.TimerOndaEnabled; },
        5000));
    EXPECT_FALSE(st.ex.EsitoOk);
    EXPECT_EQ(labels.last(), QStringLiteral("LETTURA FALLITA!"));
    EXPECT_TRUE(st.ex.Cmd.cmdREAD);
    EXPECT_FALSE(st.shell.AttesaInCorso);
    EXPECT_EQ(rig.beeper.count, 3);
    EXPECT_FALSE(st.shell.LinkUp);
    rig.port.close();
    EXPECT_TRUE(rig.sim.waitForExit(3000));
    EXPECT_EQ(rig.sim.exitCode(), 0);
}

}  // namespace
