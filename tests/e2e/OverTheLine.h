#pragma once
// The tool's engines over the real serial port on periph-sim's
// pseudo-terminal. The test decides when the 50 ms tick happens; between two
// ticks the event loop only delivers what the board has sent (bounded
// waits, no sleeps).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <functional>

#include "AppState.h"
#include "params/ExchangeStates.h"
#include "params/WriteExchange.h"
#include "shell/core/Pump.h"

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

} // namespace e2e
