#include "shell/core/Pump.h"
#include "maintenance/MaintStates.h"
#include "maintenance/TransparentBelief.h"
#include "params/ExchangeStates.h"

#include "link/Port.h"
#include "AppState.h"
#include "params/LinkOwner.h"
#include "params/PutOffRead.h"

namespace {

// Decrements a countdown that is above zero; true on the tick that takes it to zero.
template <typename T>
bool countDown(T &c)
{
    if (c <= 0) {
        c = 0;
        return false;
    }
    --c;
    return c == 0;
}

} // namespace

void Pump::tick()
{
    ShellState &sh = st_.shell;
    MaintState &mt = st_.maint;

    // 1. Block-read delay of the read exchange.
    if (countDown(sh.BlockDelayTicks))
        sh.BlockDelayElapsed = true;

    // 2. The read that the read command put off, only while its window is still there.
    if (countDown(sh.ContaRilettura) && sh.FormAperti.ProgGPRS)
        call(hooks.cmdread_Click);

    // 3. Delayed return of the main buttons: what arrived meanwhile is thrown away.
    if (countDown(sh.ContaRientro)) {
        sh.BufferRx.clear();
        call(hooks.reenableButtons);
    }

    // A port opened again has nothing old to tell.
    if (deviceGone_ && sh.PortaAperta[sh.IndiceClient])
        deviceGone_ = false;
    // The outcome of an exchange the port's loss cut is shown by now (the
    // parameter window's TimerOnda wrote it after the last tick).
    if (deviceGone_ && !exchangeUnderWay())
        tellDeviceGone();

    // A window that follows the port hears of it once a tick at most.
    const int open = st_.link.PortaSeriale ? int(st_.link.PortaSeriale->isOpen()) : int(sh.PortaAperta[sh.IndiceClient]);
    if (portWasOpen_ >= 0 && open != portWasOpen_ && hooks.portChanged)
        hooks.portChanged(open != 0);
    portWasOpen_ = open;

    // 4. Busy indicator.
    busyIndicatorStep();

    // 5. Parameter exchange countdowns; the watchdog's expiry zeroes the other two.
    if (sh.FormAperti.ProgGPRS) {
        if (countDown(sh.WatchdogTicks)) {
            sh.SyncDelayTicks = 0;
            sh.WaitTicks = 0;
        } else {
            countDown(sh.SyncDelayTicks);
            countDown(sh.WaitTicks);
        }
    }

    // 6. Maintenance and upload countdowns.
    if (sh.FormAperti.Target) {
        countDown(mt.ContaAttesaTarget);
        countDown(mt.ContaAttesaTarget2);
        if (sh.FormAperti.UpLoad)
            countDown(mt.ContaAttesaUpLoad);
    }

    // 7. Firmware upload.
    if (maintenance::UpLoadStep::IsRunning(mt.PassoUpLoad) && sh.FormAperti.UpLoad)
        callUpLoad();

    // 8. Maintenance engine; spontaneous messages are looked for only here.
    // No request while an upload runs: the line is the board's upload mode's then.
    const bool uploading = sh.FormAperti.UpLoad && maintenance::UpLoadStep::IsRunning(mt.PassoUpLoad);
    if (sh.FormAperti.Target && mt.StatoTarget != maintenance::TargetState::None) {
        const int s = mt.StatoTarget;
        if (maintenance::TargetState::IsRequest(s)) {
            if (!uploading)
                call(hooks.InputOutput);
        } else if (s == maintenance::TargetState::Listening) {
            call(hooks.Spontanea);
        }
    }

    // 9. Parameter exchange: at most one of the two steps.
    if (sh.FormAperti.ProgGPRS) {
        const int s = st_.ex.ExchangeState;
        if (params::ExState::IsReadState(s))
            call(hooks.ReadParamID3);
        else if (params::ExState::IsWriteState(s) && !sh.WriteBusy)
            call(hooks.WriteParamID3);
    }

    // The port's device went away: said under the outcome of the exchange
    // it cut, once that exchange has taken its closed-port path.
    if (deviceGone_ && !exchangeUnderWay())
        tellDeviceGone();

    // 10. Field-strength poll of the modem test.
    if (sh.FormAperti.SCAN && mt.ModemTestMode) {
        if (countDown(mt.CsqCountdown)) {
            mt.CsqCountdown = 30;
            if (mt.StatoTarget == maintenance::TargetState::Listening)
                mt.StatoTarget = maintenance::TargetState::CsqPoll;
        }
    }
}

QString Pump::deviceGoneText()
{
    return QStringLiteral("PORTA SERIALE CHIUSA: DISPOSITIVO SCOLLEGATO!\r\n"
                          "Ricollegarlo e riaprire la porta dalla finestra <COM>.");
}

bool Pump::exchangeUnderWay() const
{
    const ShellState &sh = st_.shell;
    const MaintState &mt = st_.maint;
    // Each engine says it from its own state words; a window that closed runs nothing.
    const bool params = sh.FormAperti.ProgGPRS && st_.ex.UnderWay();
    const bool target = sh.FormAperti.Target && maintenance::TargetState::IsRequest(mt.StatoTarget);
    const bool upload = sh.FormAperti.UpLoad && maintenance::UpLoadStep::IsRunning(mt.PassoUpLoad);
    return params || target || upload;
}

// The port is closed already. Every exchange reaches the closed port the way
// the engines already know: what was waiting for the board stops waiting,
// the next step sends again, the send finds the port closed and the engine
// ends with its own closed-port text.
void Pump::deviceGone()
{
    ShellState &sh = st_.shell;
    MaintState &mt = st_.maint;
    sh.PortaAperta[sh.IndiceClient] = false;
    // The link's keys went with the device: the next exchange begins with a handshake.
    params::LinkGone(st_);
    // A read put off for a busy board is not tried on a port gone: the
    // loss's text, with its way back, stays until the person acts.
    params::DropPutOffRead(st_);
    sh.BufferRx.clear();
    sh.NuoviDatiRx = false;
    sh.WatchdogTicks = 0;
    sh.SyncDelayTicks = 0;
    sh.WaitTicks = 0;
    if (sh.BlockDelayTicks > 0) {
        sh.BlockDelayTicks = 0;
        sh.BlockDelayElapsed = true;
    }
    // A last try left would end as "no reply"; one more send ends as "port closed".
    if (sh.RetryCount < 1)
        sh.RetryCount = 1;
    mt.ContaAttesaTarget = 0;
    mt.ContaAttesaTarget2 = 0;
    mt.ContaAttesaUpLoad = 0;
    // With the maintenance window closed, a board left transparent is known
    // no more: the line that comes back may hold another one, or one reset
    // (a repeat that meets its modem's echo finds it transparent again).
    // With it open, its modem commands look for the modem first and end the
    // belief when no modem answers.
    if (!sh.FormAperti.Target)
        maintenance::transparent::End(st_);
    // So is a board waiting in its upload mode, unless the upload window
    // that began it is open: it says the port closed, and a new connection
    // is the way on.
    if (!sh.FormAperti.UpLoad)
        mt.UpLoadMode = false;
    deviceGone_ = true;
    exchangeWasCut_ = exchangeUnderWay();
    warningAtLoss_ = sh.warning();
    call(hooks.portClosed);
    if (!exchangeUnderWay())
        tellDeviceGone();
}

void Pump::tellDeviceGone()
{
    deviceGone_ = false;
    ShellState &sh = st_.shell;
    QString t = sh.warning();
    // A status the cut exchange did not write its outcome into gets the whole text.
    if (!exchangeWasCut_ || t.isEmpty() || (t == warningAtLoss_ && !t.contains(QStringLiteral("PORTA SERIALE CHIUSA!")))) {
        sh.setWarning(deviceGoneText());
        return;
    }
    // Under the cut exchange's own outcome, one line that says why.
    const QString line = deviceGoneText().section(QStringLiteral("\r\n"), 0, 0);
    const QString closed = QStringLiteral("PORTA SERIALE CHIUSA!");
    if (t.contains(closed))
        t.replace(closed, line);
    else
        t += QStringLiteral("\r\n") + line;
    sh.setWarning(t);
}

void Pump::busyIndicatorStep()
{
    ShellState &sh = st_.shell;
    const auto visibleBefore = sh.ShapeWaitVisible;
    const int orangeBefore = sh.ShapeWaitOrange;
    if (sh.AttesaInCorso) {
        if (sh.PassoAttesa >= 6 || sh.PassoAttesa < 0)
            sh.PassoAttesa = 0;
        sh.ShapeWaitOrange = sh.PassoAttesa;
        sh.ShapeWaitVisible[sh.PassoAttesa] = true;
        ++sh.PassoAttesa;
    } else {
        sh.ShapeWaitVisible.fill(false);
        sh.ShapeWaitOrange = -1;
    }
    // Idle ticks leave the dots as they are: no repaint for them.
    if (sh.ShapeWaitVisible != visibleBefore || sh.ShapeWaitOrange != orangeBefore)
        call(hooks.busyStep);
}

void Pump::callUpLoad()
{
    call(hooks.UpLoad);
    if (st_.maint.RipetiUpLoad) {
        call(hooks.UpLoad);
        st_.maint.RipetiUpLoad = false;
    }
}

void Pump::onComm(int eventCode)
{
    ShellState &sh = st_.shell;
    MaintState &mt = st_.maint;

    if (eventCode == EventDeviceGone) {
        deviceGone();
        return;
    }

    sh.DatiRicevuti.clear();
    sh.LenDatiRicevuti = 0;

    if (eventCode == EventReceive && st_.link.PortaSeriale)
        sh.DatiRicevuti = st_.link.PortaSeriale->readAll();
    sh.LenDatiRicevuti = static_cast<int16_t>(qMin<qsizetype>(sh.DatiRicevuti.size(), 32767));
    if (sh.LenDatiRicevuti == 0)
        return;

    // Appends to the receive text, keeping only the newest bytes when a flood
    // nobody consumes would grow it past the receive buffer.
    auto append = [&sh](const QByteArray &data) {
        sh.BufferRx.append(data);
        if (sh.BufferRx.size() > ShellState::BufferRxMax)
            sh.BufferRx.remove(0, sh.BufferRx.size() - ShellState::BufferRxMax);
        sh.NuoviDatiRx = true;
    };

    switch (sh.TipoFunzione) {
    case 1:
        if (sh.FormAperti.ProgGPRS) {
            append(sh.DatiRicevuti);
            const int s = st_.ex.ExchangeState;
            if (params::ExState::IsReadState(s) && !sh.ReadBusy)
                call(hooks.ReadParamID3);
            else if (params::ExState::IsWriteState(s) && !sh.WriteBusy)
                call(hooks.WriteParamID3);
        }
        break;
    case 2:
        if (sh.FormAperti.Eventi && sh.FormAperti.Target) {
            append(sh.DatiRicevuti);
            if (maintenance::TargetState::IsRequest(mt.StatoTarget))
                call(hooks.InputOutput);
        }
        break;
    case 3:
        if (sh.FormAperti.Target) {
            append(sh.DatiRicevuti);
            sh.DatiRicevuti.clear();
            if (!sh.FormAperti.UpLoad) {
                if (maintenance::TargetState::IsRequest(mt.StatoTarget))
                    call(hooks.InputOutput);
            } else if (maintenance::UpLoadStep::IsRunning(mt.PassoUpLoad)) {
                callUpLoad();
            }
        }
        break;
    default:
        break;  // no function: the characters are dropped
    }

    // Six single "K" events in a row ask the read command to wait. An event
    // with any other byte ends the row: a line that hands bytes over one at
    // a time brings the "K" bytes of a frame as single events too.
    if (sh.DatiRicevuti == QByteArrayLiteral("K")) {
        sh.SequenzaK.append('K');
        if (sh.SequenzaK.size() > 10)
            sh.SequenzaK.clear();
    } else if (!sh.DatiRicevuti.isEmpty() && sh.DatiRicevuti.count('K') != sh.DatiRicevuti.size()) {
        sh.SequenzaK.clear();
    }
}
