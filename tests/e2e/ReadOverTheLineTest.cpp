// A read through the real serial port whose far end closes halfway: the
// process ends and its pseudo-terminal hangs up, which the in-process rig
// plays as a board gone deaf. Both must end the read the same way.
#include <gtest/gtest.h>

#include "BoardRig.h"
#include "params/ExchangeStates.h"
#include "Launcher.h"
#include "OverTheLine.h"
#include "shell/core/SerialPort.h"

namespace {

TEST(ReadOverTheLine, BoardGoneMidReadEndsWithItsTextAndTheCommandsBack)
{
    simlauncher::BoardProcess sim;
    ASSERT_TRUE(sim.start(QStringLiteral(PERIPH_SIM_PATH), {QStringLiteral("--profile"), QStringLiteral("GPRS 3.10"),
                                                            QStringLiteral("--fault"), QStringLiteral("close-after=3")}))
        << sim.errorOutput().toStdString();
    AppState st;
    SerialPort port;
    Pump pump{st};
    testsupport::CountingBeeper beeper;
    testsupport::RecordingUi ui;
    QStringList labels;
    port.setExplicitPath(sim.ptyPath());
    port.setSettings(QStringLiteral("19200,n,8,1"));
    ASSERT_TRUE(port.open()) << port.errorString().toStdString();
    port.onComm = [&pump](int code) { pump.onComm(code); };
    testsupport::plugParameterWindow(st, pump, port, beeper, ui, labels);

    params::cmdread_Click(st);
    ASSERT_TRUE(e2e::runUntil(
        st, pump, [&] { return st.ex.ExchangeState == params::ExState::Idle && !st.ex.ReadDone && !st.ex.ProgDone && !st.ex.TimerOndaEnabled; },
        5000));
    EXPECT_FALSE(st.ex.EsitoOk);
    EXPECT_EQ(labels.last(), QStringLiteral("LETTURA FALLITA!"));
    EXPECT_TRUE(st.ex.Cmd.cmdREAD);
    EXPECT_FALSE(st.shell.AttesaInCorso);
    EXPECT_EQ(beeper.count, 3);
    EXPECT_FALSE(st.shell.LinkUp);
    port.close();
    EXPECT_TRUE(sim.waitForExit(3000));
    EXPECT_EQ(sim.exitCode(), 0);
}

}  // namespace
