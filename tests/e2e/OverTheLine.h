#pragma once
// The tool's engines over the real serial port on periph-sim's
// pseudo-terminal. The test decides when the 50 ms tick happens; between two
// ticks the event loop only delivers what the board has sent (bounded
// waits, no sleeps).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "AppState.h"
#include "BoardRig.h"
#include "Launcher.h"
#include "TestPty.h"
#include "params/ExchangeStates.h"
#include "params/WriteExchange.h"
#include "shell/core/Pump.h"
#include "shell/core/SerialPort.h"

namespace e2e {

// Lets the board's bytes arrive for a bounded time.
inline void deliver(int ms)
{
    QElapsedTimer t;
    t.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                        std::max(1, ms - int(t.elapsed())));
    } while (t.elapsed() < ms);
}

// One tick of the main window's timer, then one of the window's TimerOnda.
inline void tick(AppState &st, Pump &pump)
{
    // Before the tick that would end a reply's wait, give a busy machine's
    // board ample real time, so only a board that is really silent times out.
    const int s = st.ex.ExchangeState;
    namespace X = params::ExState;
    const bool awaiting = (s >= X::EntryReply && s <= X::ReplyLast) || s == X::HandshakeReply || s == X::AfterAck
                          || s == X::RestartReply || (s >= X::WriteAck && s <= X::WriteLast);
    deliver(awaiting && st.shell.WaitTicks == 1 ? 500 : 2);
    pump.tick();
    if (st.ex.TimerOndaEnabled)
        params::TimerOnda_Timer(st);
}

// Ticks until done() or maxTicks; true when done() held.
inline bool runUntil(AppState &st, Pump &pump, const std::function<bool()> &done, int maxTicks)
{
    for (int i = 0; i < maxTicks && !done(); ++i)
        tick(st, pump);
    return done();
}

// periph-sim started with the given arguments, the tool's real serial port
// open on its pseudo-terminal and the parameter window's state plugged in.
struct LineRig {
    simlauncher::BoardProcess sim;
    testsupport::OwnPath boardPath;  // the board's device, by a path of this test's own
    AppState st;
    SerialPort port;
    Pump pump{st};
    testsupport::CountingBeeper beeper;
    testsupport::RecordingUi ui;
    QStringList labels;

    // False, with a test failure saying why, when the board or the port did not come up.
    bool start(const QStringList &args)
    {
        if (!sim.start(QStringLiteral(PERIPH_SIM_PATH), args)) {
            ADD_FAILURE() << sim.errorOutput().toStdString();
            return false;
        }
        port.setExplicitPath(boardPath.pointAt(sim.ptyPath()));
        port.setSettings(QStringLiteral("19200,n,8,1"));
        if (!port.open()) {
            ADD_FAILURE() << port.errorString().toStdString();
            return false;
        }
        port.onComm = [this](int code) { pump.onComm(code); };
        testsupport::plugParameterWindow(st, pump, port, beeper, ui, labels);
        return true;
    }
    bool runUntil(const std::function<bool()> &done, int maxTicks) { return e2e::runUntil(st, pump, done, maxTicks); }
};

} // namespace e2e
