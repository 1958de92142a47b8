// The waits of the exchanges, each counted in ticks from the send to the
// change of state that resends or gives up (or from the last byte, for the
// grace): one row per wait.
#include <gtest/gtest.h>

#include <functional>

#include "BoardRig.h"
#include "Board.h"
#include "Memory.h"
#include "params/ExchangeStates.h"
#include "params/ParamTable.h"

using testsupport::BoardRig;
namespace ExState = params::ExState;

namespace {

QStringList boardArgs(const QString &fault = {})
{
    QStringList a{QStringLiteral("--profile"), QStringLiteral("GPRS 3.10")};
    if (!fault.isEmpty())
        a << QStringLiteral("--fault") << fault;
    return a;
}

// Ticks until cond(); the tick count then, or -1.
long tickUntil(BoardRig &rig, const std::function<bool()> &cond, int maxTicks = 1000)
{
    return rig.runUntil(cond, maxTicks) ? rig.ticks : -1;
}

bool fullRead(BoardRig &rig)
{
    params::cmdread_Click(rig.st);
    return rig.runUntil([&] { return rig.idle(); }, 400) && rig.st.ex.EsitoOk;
}

struct WaitCase {
    const char *name;
    std::function<long(BoardRig &)> measure;  // ticks counted
    long expected;
};

class ExchangeWait : public ::testing::TestWithParam<WaitCase> {};

TEST_P(ExchangeWait, LastsItsTicks)
{
    BoardRig rig;
    EXPECT_EQ(GetParam().measure(rig), GetParam().expected);
}

// From the handshake sent to the state that sends it again.
long handshakeWait(BoardRig &rig)
{
    if (!rig.start(boardArgs(QStringLiteral("silence"))))
        return -1;
    params::cmdread_Click(rig.st);
    const long sent = tickUntil(rig, [&] { return rig.countHandshakesSent() == 1; });
    const long back = tickUntil(rig, [&] { return rig.st.ex.ExchangeState == ExState::HandshakeSend; });
    return back - sent;
}

// From the handshake reply with Ident 00000000 taken to the next handshake.
long zeroIdentPause(BoardRig &rig)
{
    if (!rig.start(boardArgs(QStringLiteral("zero-ident=1"))))
        return -1;
    params::cmdread_Click(rig.st);
    // The reply is taken as it arrives, ahead of that tick's countdown.
    const long taken = tickUntil(rig, [&] { return rig.st.shell.SyncDelayTicks > 0; }) - 1;
    const long again = tickUntil(rig, [&] { return rig.countHandshakesSent() == 2; });
    return again - taken;
}

// From the block 1 request to the state that sends it again.
long replyWait(BoardRig &rig)
{
    if (!rig.start(boardArgs(QStringLiteral("missing-block=1"))))
        return -1;
    params::cmdread_Click(rig.st);
    // The request goes out as the version reply arrives, ahead of that
    // tick's countdown: the wait counts from the tick before.
    const long sent = tickUntil(rig, [&] { return rig.received('R', "TELc") == 1; }) - 1;
    const long back = tickUntil(rig, [&] { return rig.st.ex.ExchangeState == ExState::BlockRequest1; });
    return back - sent;
}

// From the last byte of a reply that fails its check to the resend state.
long graceFromLastByte(BoardRig &rig)
{
    params::cmdread_Click(rig.st);
    if (tickUntil(rig, [&] { return rig.st.ex.ExchangeState == ExState::BlockReply1; }, 400) < 0)
        return -1;
    QByteArray reply = rig.board.takeAll();
    reply[reply.size() - 1] = char(reply[reply.size() - 1] ^ 0x5A);  // a damaged reply
    for (int i = 0; i < 10; ++i)
        rig.tick();
    rig.feed(reply.left(reply.size() - 20));
    rig.tick();
    rig.tick();
    rig.feed(reply.right(20));  // the last byte
    const long last = rig.ticks;
    const long back = tickUntil(rig, [&] { return rig.st.ex.ExchangeState == ExState::BlockRequest1; }, 50);
    return back - last;
}

// From a write sent to the state that sends it again, its answer lost.
long acknowledgementWait(BoardRig &rig)
{
    if (!fullRead(rig) || !params::cmdPROG_Click(rig.st))
        return -1;
    for (int i = 0; i < 50 && rig.received('W') == 0; ++i)
        rig.tick();
    const long sent = rig.ticks;
    const int s = rig.st.ex.ExchangeState;
    rig.board.takeAll();
    long n = 0;
    while (rig.st.ex.ExchangeState == s && n < 500) {
        rig.tick();
        ++n;
    }
    return rig.st.ex.ExchangeState == ExState::ResendOf(s) ? rig.ticks - sent : -1;
}

// From the idle acknowledgement sent to the idle state again.
long idleAck(BoardRig &rig, const std::function<QByteArray(const BoardRig &)> &frame)
{
    if (!fullRead(rig))
        return -1;
    const int acks = rig.received('+');
    rig.feed(frame(rig));  // scrambled with the keys of the read's handshake
    if (rig.received('+') != acks + 1 || rig.st.ex.ExchangeState != ExState::AfterAck) {
        ADD_FAILURE() << "no acknowledgement";
        return -1;
    }
    const long sent = rig.ticks;
    return tickUntil(rig, [&] { return rig.st.ex.ExchangeState == ExState::Idle; }, 200) - sent;
}

// The board's own status message after the read: from its acknowledgement
// to the idle state again.
long idleAckStatusMessage(BoardRig &rig)
{
    if (!rig.start(boardArgs(QStringLiteral("unsolicited=100"))))
        return -1;
    params::cmdread_Click(rig.st);
    // Acknowledged as it arrives, ahead of that tick's countdown.
    const long sent = tickUntil(rig, [&] { return rig.received('+') == 1; }) - 1;
    if (rig.st.ex.ExchangeState != ExState::AfterAck)
        return -1;
    return tickUntil(rig, [&] { return rig.st.ex.ExchangeState == ExState::Idle; }, 200) - sent;
}

// From the restart command sent, its answer lost, to the idle state.
long restartWait(BoardRig &rig)
{
    if (!fullRead(rig))
        return -1;
    params::cmdBOOT_Click(rig.st);
    const long sent = tickUntil(rig, [&] { return rig.received('X') == 1; }, 50);
    rig.board.takeAll();
    long n = 0;
    while (rig.st.ex.ExchangeState != ExState::Idle && n < 500) {
        rig.tick();
        rig.board.takeAll();
        ++n;
    }
    return rig.labels.last() == QStringLiteral("TIME OUT O RISPOSTA ERRATA!") ? rig.ticks - sent : -1;
}

// The 4.10 pause: from the version reply to the block 1 request, which goes
// out once.
long pause410(BoardRig &rig)
{
    simboard::Memory mem = simboard::profileMemory(simboard::Profile::Gprs310);
    mem.find("VERS")->data = QByteArray("4.10", 5);
    if (!rig.startWithMemory(QStringLiteral("GPRS 3.10"), mem))
        return -1;
    params::cmdread_Click(rig.st);
    const long paused = tickUntil(rig, [&] { return rig.st.shell.BlockDelayTicks > 0; });
    const long sent = tickUntil(rig, [&] { return rig.received('R', "TELc") == 1; });
    if (!rig.runUntil([&] { return rig.idle(); }, 1000) || !rig.st.ex.EsitoOk || rig.received('R', "TELc") != 1)
        return -1;
    return sent - paused;
}

INSTANTIATE_TEST_SUITE_P(
    Waits, ExchangeWait,
    ::testing::Values(
        WaitCase{"Handshake", handshakeWait, 60}, WaitCase{"ZeroIdentPause", zeroIdentPause, 20},
        WaitCase{"Reply", replyWait, 100}, WaitCase{"GraceFromLastByte", graceFromLastByte, 4},
        WaitCase{"Acknowledgement", acknowledgementWait, 100},
        WaitCase{"IdleAckLongText",
                 [](BoardRig &r) {
                     return idleAck(r, [](const BoardRig &b) {
                         // More than the 79 characters of the longest message of the board's own.
                         return b.boardFrame('-', simboard::Board::spontaneousRecords(true)) + QByteArray(8, '\x55');
                     });
                 },
                 30},
        WaitCase{"IdleAckStatusMessage", idleAckStatusMessage, 80},
        WaitCase{"Restart", restartWait, 100}, WaitCase{"Pause410", pause410, 180}),
    [](const ::testing::TestParamInfo<WaitCase> &i) { return std::string(i.param.name); });

}  // namespace
