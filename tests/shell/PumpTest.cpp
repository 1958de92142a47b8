// The 50 ms tick and the receive event, driven by hand.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "maintenance/MaintStates.h"
#include "params/ExchangeStates.h"
#include "link/Send.h"
#include "params/LinkOps.h"
#include "AppState.h"
#include "shell/core/Pump.h"

namespace ExState = params::ExState;

// Outside both engines' ranges: the tick steps neither.
constexpr int16_t kNoExchangeStep = 0;

namespace {

struct PumpFixture : ::testing::Test {
    std::unique_ptr<AppState> st = std::make_unique<AppState>();
    FakePort port;
    Pump pump{*st};
    int reads = 0, writes = 0, reread = 0, io = 0, spont = 0, upload = 0, reenable = 0;

    void SetUp() override
    {
        st->link.PortaSeriale = &port;
        port.opened = true;
        port.onComm = [this](int c) { pump.onComm(c); };
        pump.hooks.ReadParamID3 = [this] { ++reads; };
        pump.hooks.WriteParamID3 = [this] { ++writes; };
        pump.hooks.cmdread_Click = [this] { ++reread; };
        pump.hooks.InputOutput = [this] { ++io; };
        pump.hooks.Spontanea = [this] { ++spont; };
        pump.hooks.UpLoad = [this] { ++upload; };
        pump.hooks.reenableButtons = [this] { ++reenable; };
    }
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            pump.tick();
    }
};

// A countdown armed with n expires on the n-th tick and then stays at 0.
TEST_F(PumpFixture, CountdownArmedWithNExpiresOnNthTickAndStopsAtZero)
{
    ShellState &sh = st->shell;
    sh.FormAperti.ProgGPRS = true;
    st->ex.ExchangeState = kNoExchangeStep;
    sh.BlockDelayTicks = 3;
    sh.WaitTicks = 3;
    ticks(2);
    EXPECT_EQ(sh.BlockDelayTicks, 1);
    EXPECT_FALSE(sh.BlockDelayElapsed);
    ticks(1);
    EXPECT_EQ(sh.BlockDelayTicks, 0);
    EXPECT_TRUE(sh.BlockDelayElapsed);
    EXPECT_EQ(sh.WaitTicks, 0);
    ticks(5);
    EXPECT_EQ(sh.BlockDelayTicks, 0);
    EXPECT_EQ(sh.WaitTicks, 0);
}

TEST_F(PumpFixture, ContaRientroReenablesOnSecondTickAndEmptiesBufferRx)
{
    st->shell.ContaRientro = 2;
    st->shell.BufferRx = QByteArray("late reply", 10);
    pump.tick();
    EXPECT_EQ(reenable, 0);
    EXPECT_FALSE(st->shell.BufferRx.isEmpty());
    pump.tick();
    EXPECT_EQ(reenable, 1);
    EXPECT_TRUE(st->shell.BufferRx.isEmpty());
    ticks(3);
    EXPECT_EQ(reenable, 1);
}

TEST_F(PumpFixture, PutOffReadStartsOnHundredthTickOnlyWithParameterWindowLoaded)
{
    st->ex.ExchangeState = kNoExchangeStep;
    st->shell.FormAperti.ProgGPRS = true;
    st->shell.ContaRilettura = 100;
    ticks(99);
    EXPECT_EQ(reread, 0);
    pump.tick();
    EXPECT_EQ(reread, 1);

    st->shell.ContaRilettura = 100;
    st->shell.FormAperti.ProgGPRS = false;  // window closed meanwhile
    ticks(120);
    EXPECT_EQ(reread, 1);
    EXPECT_EQ(st->shell.ContaRilettura, 0);
}

TEST_F(PumpFixture, WatchdogExpiryZeroesSyncAndWaitOnThatTick)
{
    ShellState &sh = st->shell;
    sh.FormAperti.ProgGPRS = true;
    st->ex.ExchangeState = kNoExchangeStep;
    sh.WatchdogTicks = 1;
    sh.WaitTicks = 40;
    sh.SyncDelayTicks = 7;
    pump.tick();
    EXPECT_EQ(sh.WaitTicks, 0);
    EXPECT_EQ(sh.SyncDelayTicks, 0);

    sh.WaitTicks = 40;  // watchdog idle: plain countdown
    pump.tick();
    EXPECT_EQ(sh.WaitTicks, 39);
}

TEST_F(PumpFixture, ExchangeStepsByStateWordAndBusyFlags)
{
    ShellState &sh = st->shell;
    struct Case { int state; bool writeBusy; int reads, writes; } cases[] = {
        {ExState::Idle, false, 1, 0}, {ExState::ReadLast, false, 1, 0}, {ExState::ReadLast + 1, false, 0, 0},
        {ExState::WriteRequest, false, 0, 1}, {ExState::WriteLast, true, 0, 0}, {ExState::WriteLast + 1, false, 0, 0},
    };
    for (const auto &c : cases) {
        reads = writes = 0;
        sh.FormAperti.ProgGPRS = true;
        sh.WriteBusy = c.writeBusy;
        sh.ReadBusy = true;  // the tick does not look at it
        st->ex.ExchangeState = int16_t(c.state);
        pump.tick();
        EXPECT_EQ(reads, c.reads) << c.state;
        EXPECT_EQ(writes, c.writes) << c.state;
    }
    reads = 0;
    sh.FormAperti.ProgGPRS = false;
    st->ex.ExchangeState = ExState::HandshakeSend;
    pump.tick();
    EXPECT_EQ(reads, 0);
}

TEST_F(PumpFixture, MaintenanceUploadAndFieldStrengthPoll)
{
    ShellState &sh = st->shell;
    MaintState &mt = st->maint;
    sh.FormAperti.Target = true;
    mt.StatoTarget = maintenance::TargetState::Listening;
    pump.tick();
    EXPECT_EQ(spont, 1);
    EXPECT_EQ(io, 0);
    mt.StatoTarget = maintenance::TargetState::RequestLast;
    pump.tick();
    EXPECT_EQ(io, 1);

    // The upload asks once for a second call in the same tick.
    sh.FormAperti.UpLoad = true;
    mt.PassoUpLoad = maintenance::UpLoadStep::First;
    pump.hooks.UpLoad = [this] {
        ++upload;
        if (upload == 1)
            st->maint.RipetiUpLoad = true;
    };
    pump.tick();
    EXPECT_EQ(upload, 2);
    EXPECT_FALSE(mt.RipetiUpLoad);

    // Scan window with the modem in test mode: 1500 -> 1235 on expiry, re-armed with 30.
    mt.PassoUpLoad = maintenance::UpLoadStep::Idle;
    sh.FormAperti.SCAN = true;
    mt.ModemTestMode = true;
    mt.StatoTarget = maintenance::TargetState::Listening;
    mt.CsqCountdown = 2;
    pump.tick();
    EXPECT_EQ(mt.StatoTarget, maintenance::TargetState::Listening);
    pump.tick();
    EXPECT_EQ(mt.StatoTarget, maintenance::TargetState::CsqPoll);
    EXPECT_EQ(mt.CsqCountdown, 30);
}

TEST_F(PumpFixture, BusyIndicatorFillsRingThenRunsClockwise)
{
    ShellState &sh = st->shell;
    sh.AttesaInCorso = true;
    sh.PassoAttesa = 4;
    pump.tick();
    EXPECT_EQ(sh.ShapeWaitOrange, 4);
    ticks(2);  // 5, then wrap to 0
    EXPECT_EQ(sh.ShapeWaitOrange, 0);
    EXPECT_EQ(sh.PassoAttesa, 1);
    EXPECT_TRUE(sh.ShapeWaitVisible[4] && sh.ShapeWaitVisible[5] && sh.ShapeWaitVisible[0]);
    EXPECT_FALSE(sh.ShapeWaitVisible[1]);
    sh.AttesaInCorso = false;
    pump.tick();
    for (bool v : sh.ShapeWaitVisible)
        EXPECT_FALSE(v);
    EXPECT_EQ(sh.PassoAttesa, 1);  // the next wait starts where this one stopped
}

// The main window repaints the indicator only when a tick changed its dots:
// idle ticks cost no repaint, every step of a wait does, and so does its end.
TEST_F(PumpFixture, BusyIndicatorIsRepaintedOnlyOnTicksThatChangeIt)
{
    ShellState &sh = st->shell;
    int repaints = 0;
    pump.hooks.busyStep = [&] { ++repaints; };
    ticks(20);
    EXPECT_EQ(repaints, 0);
    sh.AttesaInCorso = true;
    ticks(8);  // six dots appear, then the orange one moves on twice
    EXPECT_EQ(repaints, 8);
    sh.AttesaInCorso = false;
    ticks(5);  // cleared once, then idle again
    EXPECT_EQ(repaints, 9);
}

// The steps of one tick in the order they run. Hooks name themselves; the
// countdown steps, which call nothing, are named by the first hook (or the
// tick's end) that finds their countdown moved. A step that moves within the
// tick changes the list; only the exchange and maintenance countdowns, which
// share no word and have no hook between them, may trade places unseen.
TEST_F(PumpFixture, TickRunsItsStepsInItsOrder)
{
    ShellState &sh = st->shell;
    MaintState &mt = st->maint;
    sh.FormAperti.ProgGPRS = sh.FormAperti.Target = sh.FormAperti.UpLoad = sh.FormAperti.SCAN = true;
    mt.ModemTestMode = true;
    sh.AttesaInCorso = true;   // the indicator's hook runs on ticks that change its dots
    sh.BlockDelayTicks = 1;
    sh.ContaRilettura = 1;
    sh.ContaRientro = 1;
    sh.WaitTicks = 2;
    mt.ContaAttesaTarget = 2;
    mt.ContaAttesaUpLoad = 2;
    mt.PassoUpLoad = maintenance::UpLoadStep::First;
    mt.StatoTarget = maintenance::TargetState::Listening;
    mt.CsqCountdown = 1;
    st->ex.ExchangeState = ExState::HandshakeSend;

    std::vector<std::string> order;
    auto countdownSteps = [&, blockDone = false, wait = sh.WaitTicks, target = mt.ContaAttesaTarget,
                           upload = mt.ContaAttesaUpLoad, csq = mt.CsqCountdown]() mutable {
        if (!blockDone && sh.BlockDelayElapsed) {
            blockDone = true;
            order.push_back("block delay");
        }
        if (sh.WaitTicks != wait)
            order.push_back("exchange countdowns");
        if (mt.ContaAttesaTarget != target || mt.ContaAttesaUpLoad != upload)
            order.push_back("maintenance countdowns");
        if (mt.CsqCountdown != csq)
            order.push_back("field-strength poll");
        wait = sh.WaitTicks;
        target = mt.ContaAttesaTarget;
        upload = mt.ContaAttesaUpLoad;
        csq = mt.CsqCountdown;
    };
    auto step = [&](const char *name) {
        return [&, name] {
            countdownSteps();
            order.push_back(name);
        };
    };
    pump.hooks.cmdread_Click = step("put-off read");
    pump.hooks.reenableButtons = step("re-enable");
    pump.hooks.busyStep = step("busy indicator");
    pump.hooks.UpLoad = step("upload");
    pump.hooks.Spontanea = step("maintenance engine");
    pump.hooks.InputOutput = step("maintenance engine");
    pump.hooks.ReadParamID3 = step("exchange");
    pump.hooks.WriteParamID3 = step("exchange");

    pump.tick();
    countdownSteps();
    const std::vector<std::string> want = {
        "block delay",        "put-off read",       "re-enable", "busy indicator", "exchange countdowns",
        "maintenance countdowns", "upload", "maintenance engine", "exchange", "field-strength poll",
    };
    EXPECT_EQ(order, want);
    // The poll came after the engine had looked at 1500: the request waits for the next tick.
    EXPECT_EQ(mt.StatoTarget, maintenance::TargetState::CsqPoll);
}

// The maintenance and upload countdowns run only while their windows are open;
// the upload's needs the maintenance window as well.
TEST_F(PumpFixture, MaintenanceCountdownsCountOnlyWithTheirWindowsOpen)
{
    struct Case {
        bool target, upload;
        int16_t target1, target2, uploadLeft;  // after one tick, each armed with 5
    } cases[] = {
        {false, false, 5, 5, 5},
        {false, true, 5, 5, 5},
        {true, false, 4, 4, 5},
        {true, true, 4, 4, 4},
    };
    ShellState &sh = st->shell;
    MaintState &mt = st->maint;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "Target " << c.target << " UpLoad " << c.upload);
        sh.FormAperti.Target = c.target;
        sh.FormAperti.UpLoad = c.upload;
        mt.StatoTarget = maintenance::TargetState::None;
        mt.PassoUpLoad = maintenance::UpLoadStep::Idle;
        mt.ContaAttesaTarget = mt.ContaAttesaTarget2 = mt.ContaAttesaUpLoad = 5;
        pump.tick();
        EXPECT_EQ(mt.ContaAttesaTarget, c.target1);
        EXPECT_EQ(mt.ContaAttesaTarget2, c.target2);
        EXPECT_EQ(mt.ContaAttesaUpLoad, c.uploadLeft);
    }
    // Open windows never take them below zero.
    sh.FormAperti.Target = sh.FormAperti.UpLoad = true;
    mt.ContaAttesaTarget = 1;
    mt.ContaAttesaTarget2 = 0;
    mt.ContaAttesaUpLoad = 0;
    ticks(3);
    EXPECT_EQ(mt.ContaAttesaTarget, 0);
    EXPECT_EQ(mt.ContaAttesaTarget2, 0);
    EXPECT_EQ(mt.ContaAttesaUpLoad, 0);
}

// Every byte value arrives as it was sent.
QByteArray allBytes()
{
    QByteArray b;
    for (int i = 0; i < 256; ++i)
        b.append(char(i));
    return b;
}

TEST_F(PumpFixture, ReceiveRoutedOnlyToTheLoadedWindowOfTheFunction)
{
    ShellState &sh = st->shell;
    struct Case {
        int tipo; bool prog, eventi, target, upload; int exchange, passo; bool writeBusy;
        bool appended; int reads, writes, io, uploads;
    } cases[] = {
        {0, true, true, true, false, ExState::Idle, 0, false, false, 0, 0, 0, 0},
        {1, false, false, false, false, ExState::Idle, 0, false, false, 0, 0, 0, 0},
        {1, true, false, false, false, ExState::Idle, 0, false, true, 1, 0, 0, 0},    // idle still looks
        {1, true, false, false, false, ExState::WriteRequestOf(50), 0, false, true, 0, 1, 0, 0},
        {1, true, false, false, false, ExState::WriteRequestOf(50), 0, true, true, 0, 0, 0, 0},
        {1, true, false, false, false, ExState::ReadLast + 1, 0, false, true, 0, 0, 0, 0},  // between the engines
        {2, false, true, false, false, ExState::Idle, 0, false, false, 0, 0, 0, 0},
        {2, false, true, true, false, ExState::Idle, 0, false, true, 0, 0, 1, 0},
        {3, false, false, false, false, ExState::Idle, 0, false, false, 0, 0, 0, 0},
        {3, false, false, true, false, ExState::Idle, 0, false, true, 0, 0, 1, 0},
        {3, false, false, true, true, ExState::Idle, 0, false, true, 0, 0, 0, 0},     // upload idle
        {3, false, false, true, true, ExState::Idle, maintenance::UpLoadStep::First, false, true, 0, 0, 0, 1},
    };
    for (const auto &c : cases) {
        reads = writes = io = upload = 0;
        sh.BufferRx.clear();
        sh.NuoviDatiRx = false;
        sh.TipoFunzione = int16_t(c.tipo);
        sh.FormAperti.ProgGPRS = c.prog;
        sh.FormAperti.Eventi = c.eventi;
        sh.FormAperti.Target = c.target;
        sh.FormAperti.UpLoad = c.upload;
        sh.ReadBusy = false;
        sh.WriteBusy = c.writeBusy;
        st->ex.ExchangeState = int16_t(c.exchange);
        st->maint.StatoTarget = maintenance::TargetState::RequestFirst;
        st->maint.PassoUpLoad = int16_t(c.passo);
        port.receive(allBytes());
        SCOPED_TRACE(testing::Message() << "tipo " << c.tipo << " state " << c.exchange << " passo " << c.passo);
        EXPECT_EQ(sh.BufferRx, c.appended ? allBytes() : QByteArray());
        EXPECT_EQ(sh.NuoviDatiRx, c.appended);
        EXPECT_EQ(reads, c.reads);
        EXPECT_EQ(writes, c.writes);
        EXPECT_EQ(io, c.io);
        EXPECT_EQ(upload, c.uploads);
    }
}

TEST_F(PumpFixture, ReceiveRespectsReadBusyAndIgnoresOtherPortEvents)
{
    ShellState &sh = st->shell;
    sh.TipoFunzione = 1;
    sh.FormAperti.ProgGPRS = true;
    st->ex.ExchangeState = ExState::HandshakeSend;
    sh.ReadBusy = true;
    port.receive(QByteArray("\x16\x00", 2));
    EXPECT_EQ(sh.BufferRx, QByteArray("\x16\x00", 2));
    EXPECT_TRUE(sh.NuoviDatiRx);
    EXPECT_EQ(reads, 0);

    port.pending = "zz";
    pump.onComm(3);  // a modem-line change: nothing is read
    EXPECT_EQ(sh.BufferRx.size(), 2);
    EXPECT_EQ(sh.LenDatiRicevuti, 0);
}

TEST_F(PumpFixture, SequenzaKCollectsSingleKEventsOnly)
{
    ShellState &sh = st->shell;
    sh.TipoFunzione = 0;
    for (int i = 0; i < 6; ++i)
        port.receive("K");
    EXPECT_EQ(sh.SequenzaK, QByteArray("KKKKKK"));
    port.receive("KK");
    EXPECT_EQ(sh.SequenzaK, QByteArray("KKKKKK"));
    for (int i = 0; i < 5; ++i)
        port.receive("K");
    EXPECT_TRUE(sh.SequenzaK.isEmpty());  // the eleventh empties it

    // With the parameter window loaded a single "K" is collected as well.
    sh.TipoFunzione = 1;
    sh.FormAperti.ProgGPRS = true;
    port.receive("K");
    EXPECT_EQ(sh.SequenzaK, QByteArray("K"));
    // In function 3 the maintenance window takes the characters first.
    sh.TipoFunzione = 3;
    sh.FormAperti.Target = true;
    port.receive("K");
    EXPECT_EQ(sh.SequenzaK, QByteArray("K"));
    EXPECT_TRUE(sh.BufferRx.endsWith('K'));
}

TEST_F(PumpFixture, BufferRxIsBoundedKeepingTheNewestBytes)
{
    ShellState &sh = st->shell;
    sh.TipoFunzione = 1;
    sh.FormAperti.ProgGPRS = true;
    st->ex.ExchangeState = kNoExchangeStep;  // nobody consumes
    for (int i = 0; i < 20; ++i)
        port.receive(QByteArray(1000, char('a' + i)));
    EXPECT_EQ(sh.BufferRx.size(), ShellState::BufferRxMax);
    EXPECT_EQ(sh.BufferRx.back(), 't');
    EXPECT_EQ(sh.BufferRx.front(), 'q');
}

// The send path the state machines use, through the port of the pump.
TEST_F(PumpFixture, SendDataClientWritesShortTextsOnceAndLongOnesByteByByte)
{
    ASSERT_TRUE(params::SendDataClient(*st, QByteArray(109, '\x80')));
    ASSERT_EQ(port.writes.size(), 1u);
    EXPECT_EQ(port.writes[0], QByteArray(109, '\x80'));
    port.writes.clear();
    params::SendDataClient(*st, QByteArray(110, '\0'));
    ASSERT_EQ(port.writes.size(), 110u);
    for (const QByteArray &w : port.writes)
        EXPECT_EQ(w, QByteArray(1, '\0'));
}

TEST_F(PumpFixture, SendFrameWithPortClosedWritesNothingAndFails)
{
    st->link.TxLen = 11;
    st->shell.RetryCount = 3;
    st->shell.PortaAperta[0] = false;
    EXPECT_FALSE(params::SendFrame(*st));
    EXPECT_TRUE(port.writes.empty());
    EXPECT_EQ(st->shell.RetryCount, 0);

    st->shell.PortaAperta[0] = true;
    EXPECT_TRUE(params::SendFrame(*st));
    ASSERT_EQ(port.writes.size(), 1u);
    EXPECT_EQ(port.writes[0].size(), 11);
}

} // namespace

namespace {

// The port's device went away: every wait ends at once so the engine's next
// step sends into the closed port; the status says so at once when idle,
// under the exchange's own outcome once it ended. A line error is not that.
TEST_F(PumpFixture, DeviceGoneEndsTheWaitsAndIsToldOnce)
{
    ShellState &sh = st->shell;
    int closedHooks = 0;
    pump.hooks.portClosed = [&] { ++closedHooks; };
    sh.setWarning(QStringLiteral("Pronto"));
    pump.onComm(1004);  // a framing error: ignored
    EXPECT_EQ(sh.warning(), QStringLiteral("Pronto"));
    EXPECT_EQ(closedHooks, 0);

    sh.PortaAperta[0] = true;
    port.opened = false;
    pump.onComm(Pump::EventDeviceGone);
    EXPECT_FALSE(sh.PortaAperta[0]);
    EXPECT_EQ(closedHooks, 1);
    EXPECT_EQ(sh.warning(), Pump::deviceGoneText());

    // Under way: a read waiting for its reply with its last try.
    sh.TipoFunzione = 1;
    sh.FormAperti.ProgGPRS = true;
    sh.FormAperti.Target = true;
    st->ex.ExchangeState = ExState::BlockReply1;
    sh.PortaAperta[0] = true;
    sh.WaitTicks = 100;
    sh.WatchdogTicks = 300;
    sh.SyncDelayTicks = 20;
    sh.BlockDelayTicks = 180;
    sh.RetryCount = 0;
    sh.BufferRx = "half a reply";
    st->maint.ContaAttesaTarget = 80;
    st->maint.ContaAttesaUpLoad = 20;
    sh.setWarning(QStringLiteral("LETTURA IN CORSO"));
    pump.onComm(Pump::EventDeviceGone);
    EXPECT_EQ(sh.WaitTicks, 0);
    EXPECT_EQ(sh.WatchdogTicks, 0);
    EXPECT_EQ(sh.SyncDelayTicks, 0);
    EXPECT_EQ(sh.BlockDelayTicks, 0);
    EXPECT_TRUE(sh.BlockDelayElapsed);
    EXPECT_GE(sh.RetryCount, 1);
    EXPECT_TRUE(sh.BufferRx.isEmpty());
    EXPECT_EQ(st->maint.ContaAttesaTarget, 0);
    EXPECT_EQ(st->maint.ContaAttesaUpLoad, 0);
    EXPECT_EQ(sh.warning(), QStringLiteral("LETTURA IN CORSO")) << "not before the read's own outcome";
    pump.hooks.ReadParamID3 = [&] {
        if (st->ex.ExchangeState == ExState::Idle)
            return;
        st->ex.ExchangeState = ExState::Idle;
        sh.setWarning(QStringLiteral("LETTURA FALLITA!"));
    };
    ticks(1);
    ticks(1);
    EXPECT_EQ(sh.warning(), QStringLiteral("LETTURA FALLITA!\r\nPORTA SERIALE CHIUSA: DISPOSITIVO SCOLLEGATO!"));
    ticks(5);
    EXPECT_EQ(sh.warning(), QStringLiteral("LETTURA FALLITA!\r\nPORTA SERIALE CHIUSA: DISPOSITIVO SCOLLEGATO!"));
}

} // namespace
