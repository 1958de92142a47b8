#include "params/WriteExchange.h"

#include <algorithm>
#include <utility>

#include "link/Frames.h"
#include "link/Send.h"
#include "params/ReadExchange.h"
#include "params/ExchangeStates.h"
#include "params/Records.h"
#include "params/LinkOps.h"
#include "params/LinkOwner.h"
#include "AppState.h"

namespace params {

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The acknowledgement behind a status message of the board's own: waited for
// this many ticks from the message's end, and again from each byte of it
// that comes, so the line's pace decides and not a guess at it; a message
// that came in place of the acknowledgement is told soon.
constexpr int16_t kStatusAckGrace = 4;

// A whole wait for an acknowledgement, in ticks.
constexpr int16_t kAckWaitTicks = 100;

void stopRun(AppState &st, const QString &text)
{
    SetWarning(st, text);
    Beeps(st.link, 3);
    st.ex.ExchangeState = ExState::Idle;
    st.ex.KeepTimerOnda = false;
    st.ex.ProgDone = false;
    st.ex.SecondAckWait = false;
    AbilitaComandi(st);
    ClearRx(st);
}

void runOverIfLast(AppState &st)
{
    if (st.ex.ExchangeState == ExState::WriteRequestOf(st.par.NumParam)) {
        st.ex.ExchangeState = ExState::Idle;
        st.ex.ProgDone = true;
    }
}

int dropWaitingAcknowledgements(AppState &st);

void writeRequest(AppState &st, int s)
{
    // What waits in the receive text came before this write: an
    // acknowledgement there answers an earlier send (the late answer to a
    // send made again), never the write about to go out.
    const int dropped = dropWaitingAcknowledgements(st);
    if (st.ex.SecondAckWait) {
        // The entry before was sent more than once and one acknowledgement
        // came: the board may still answer its other sends. Their
        // acknowledgements are taken for that entry here (dropped), and this
        // frame goes out only once each has come or that entry's whole reply
        // wait has run out: no acknowledgement of the entry before can then
        // pass for this write's. With the port gone nothing more can come.
        st.ex.AcksOwed = std::max(0, st.ex.AcksOwed - dropped);
        const bool portOpen = st.shell.PortaAperta[st.shell.IndiceClient];
        if (st.ex.AcksOwed > 0 && st.shell.WaitTicks > 0 && portOpen)
            return;
        st.ex.SecondAckWait = false;
        st.ex.AcksOwed = 0;
    }
    // An entry with nothing to send costs no step of its own: the walk goes
    // on to the next entry at once, until one is sent or the run is over.
    for (;;) {
        st.shell.RxWork.clear();
        if (st.shell.RetryCount <= 0) {
            // The entry went out three times without a good acknowledgement
            // (or the port closed under the last send).
            st.shell.AttesaInCorso = false;
            // The board did not answer: the next run links first, so a board
            // put on the line meanwhile is told apart before it gets a write.
            LinkGone(st);
            stopRun(st, QStringLiteral("PROGRAMMAZIONE FALLITA!"));
            return;
        }
        st.shell.WaitTicks = kAckWaitTicks;
        st.ex.StatusInAckWait = false;
        bool sent = false;
        params::WriteParam(st, s, sent);
        if (sent) {
            st.ex.ExchangeState = ExState::ReplyOf(s);
            return;
        }
        st.ex.ExchangeState = int16_t(++s);
        runOverIfLast(st);
        if (st.ex.ExchangeState != s)
            return;
    }
}

void resendEntry(AppState &st, int s, int N)
{
    // Building the request cleared the mark: set it again for the resend.
    st.par.ParamTable[N].Modified = true;
    --st.shell.RetryCount;
    st.ex.ExchangeState = ExState::ResendOf(s);
    ClearRx(st);
}

// The frame in RxBuf acknowledges the write: its letter is one of the two
// acknowledgements and it comes from the code the write went to.
bool isAcknowledgement(const AppState &st)
{
    const uint8_t letter = st.link.RxBuf[6];
    if (letter != '+' && letter != 'O')
        return false;
    const auto rc = lnk::ParseRxCode(st.link);
    if (!rc)
        return false;
    if (st.link.CodeIsRaw)
        return rc->Raw && rc->RawBytes == st.link.RawCodeBytes;
    return !rc->Raw && rc->Code == st.par.ParamSetRead.PeriphCode;
}

bool isGoodAcknowledgement(AppState &st)
{
    return isAcknowledgement(st) && CheckRisposta(st);
}

bool isAcknowledgementFrame(AppState &st)
{
    return isAcknowledgement(st);
}

// The acknowledgements at the head of the receive text are dropped; a status
// message of the board's own among them is acknowledged, and what is not
// whole yet stays for the wait. The count of acknowledgements dropped.
int dropWaitingAcknowledgements(AppState &st)
{
    auto &sh = st.shell;
    if (sh.NuoviDatiRx)
        sh.RxWork = sh.BufferRx;
    if (sh.RxWork.isEmpty())
        return 0;
    DropBeforeSync(st);
    AckLeadingStatus(st);
    int dropped = 0;
    while (sh.RxWork.size() >= st.link.LenRxAck) {
        QString err;
        if (CopiaRicevuti(st) && CheckRxFrame(st, err, false, true)) {
            if (isAcknowledgement(st)) {
                ClearRx(st);
                ++dropped;
            }
            return dropped;
        }
        if (!ReplyAtHead(st, isAcknowledgementFrame))
            return dropped;
        ++dropped;
        const QByteArray rest = st.ex.RxFollowing;
        st.ex.RxFollowing.clear();
        sh.BufferRx = rest;
        sh.RxWork = rest;
        sh.NuoviDatiRx = !rest.isEmpty();
        AckLeadingStatus(st);
    }
    return dropped;
}

void acknowledgement(AppState &st, int s)
{
    const int N = s - ExState::WriteAck;
    auto &sh = st.shell;
    if (!sh.PortaAperta[sh.IndiceClient]) {
        stopRun(st, QStringLiteral("PROGRAMMAZIONE INTERROTTA PER MANCANZA CONNESSIONE!"));
        return;
    }
    if (sh.NuoviDatiRx)
        sh.RxWork = sh.BufferRx;
    // The acknowledgement is told from what surrounds it as a read reply is.
    DropBeforeSync(st);
    // A message of the board's own ahead of the acknowledgement, whole
    // however the chunks cut it: acknowledged. The acknowledgement behind it
    // has its grace counted from the message's end, and from each byte of it
    // that comes until it is whole.
    if (AckLeadingStatus(st)) {
        st.ex.StatusInAckWait = true;
        sh.WaitTicks = kStatusAckGrace;
        st.ex.StatusGraceLen = int(sh.RxWork.size());
    } else if (st.ex.StatusInAckWait && sh.RxWork.size() > st.ex.StatusGraceLen
               && sh.RxWork.size() < st.link.LenRxAck) {
        sh.WaitTicks = std::max(sh.WaitTicks, kStatusAckGrace);
        st.ex.StatusGraceLen = int(sh.RxWork.size());
    }
    if (sh.RxWork.isEmpty() && sh.WaitTicks == 0) {
        if (st.ex.StatusInAckWait) {
            // The message came in place of the acknowledgement: the run stops
            // here with a visible text and the commands back; the entry stays
            // marked for the next run.
            ClearRx(st);
            st.par.ParamTable[N].Modified = true;
            stopRun(st, QStringLiteral("PROGRAMMAZIONE INTERROTTA: MESSAGGIO SPONTANEO DALLA PERIFERICA!") + CRLF
                            + QStringLiteral("Ripetere la programmazione."));
            sh.WaitTicks = 80;
            st.ex.ExchangeState = ExState::AfterAck;
            return;
        }
        resendEntry(st, s, N);
        return;
    }
    bool good = false;
    bool behind = false;
    if (sh.RxWork.size() >= st.link.LenRxAck) {
        QString err;
        if (CopiaRicevuti(st) && CheckRxFrame(st, err, false, true)) {
            // Only an acknowledgement stores the entry: a board that restarted
            // and opens its own handshake, an echo of our frame or another
            // board's answer has not stored it.
            good = isGoodAcknowledgement(st);
            ClearRx(st);
        } else if (ReplyAtHead(st, isGoodAcknowledgement)) {
            // The acknowledgement with what came right behind it (a status
            // message, another acknowledgement), dealt with below.
            good = true;
            ClearRx(st);
            behind = true;
        }
    }
    if (!good) {
        if (sh.WaitTicks == 0)
            resendEntry(st, s, N);
        return;
    }
    bool sent = false;
    params::WriteParam(st, s, sent);  // commit into ParamSetRead
    if (s == ExState::WriteAckCald) {
        // CALD: the four plants' calendars, one frame each.
        ++st.rec.CalendarNo;
        if (st.rec.CalendarNo < 4) {
            st.ex.ExchangeState = ExState::WriteRequestCald;
        } else {
            st.rec.CalendarNo = 0;
            st.ex.ExchangeState = ExState::WriteRequestCald + 1;
        }
    } else {
        st.ex.ExchangeState = ExState::NextAfter(s);
    }
    runOverIfLast(st);
    // Sent more than once: the board may still acknowledge the other sends
    // (this acknowledgement may answer any of them). The next write waits
    // for those, or for the rest of this entry's reply wait; a wait that a
    // status message cut short is given whole again.
    const bool owed = sh.RetryCount < 3 && ExState::IsWriteState(st.ex.ExchangeState);
    if (owed) {
        st.ex.SecondAckWait = true;
        st.ex.AcksOwed = 3 - sh.RetryCount;
        if (st.ex.StatusInAckWait)
            sh.WaitTicks = kAckWaitTicks;
    }
    if (behind) {
        if (owed) {
            // Counted by the next write's step, with what may come after.
            sh.BufferRx = std::exchange(st.ex.RxFollowing, {});
            sh.RxWork = sh.BufferRx;
            sh.NuoviDatiRx = !sh.BufferRx.isEmpty();
        } else {
            AcknowledgeFollowing(st);
        }
    }
    sh.RetryCount = 3;
}

}  // namespace

void WriteParamID3(AppState &st)
{
    if (st.shell.WriteBusy)
        return;
    st.shell.WriteBusy = true;
    auto isRequest = [&st](int v) { return v >= ExState::WriteRequest && v < ExState::WriteRequestOf(st.par.NumParam); };
    const int s = st.ex.ExchangeState;
    if (isRequest(s)) {
        writeRequest(st, s);
    } else if (s >= ExState::WriteAck && s <= ExState::WriteAckOf(st.par.ParamTableLen)
               && s - ExState::WriteAck < int(st.par.ParamTable.size())) {
        acknowledgement(st, s);
    }
    st.shell.WriteBusy = false;
}

void EnableTimerOnda(AppState &st, bool on)
{
    if (st.ex.TimerOndaEnabled == on)
        return;
    st.ex.TimerOndaEnabled = on;
    Ui(st).timerOndaChanged(on);
}

void TimerOnda_Timer(AppState &st)
{
    auto &ex = st.ex;
    if (ex.ReadDone) {
        st.shell.AttesaInCorso = false;
        ex.ReadDone = false;
        ex.KeepTimerOnda = false;
        if (ex.ReadIncomplete) {
            // Some entry never arrived: not a success, and not a set to program from.
            SetWarning(st, QStringLiteral("LETTURA INCOMPLETA!") + CRLF
                               + QStringLiteral("ATTENZIONE: PROBLEMI IN RISPOSTA DAL TARGET CON INDICE N. ")
                               + QString::number(ex.MissingIndex) + QStringLiteral(" !"));
            Beeps(st.link, 3);
            // The pages show what did arrive, as after any read the board answered.
            Ui(st).AggiornaGsm();
        } else if (ex.EsitoOk) {
            ex.ArchiveView = false;
            Beeps(st.link, 3);
            Ui(st).AggiornaGsm();
            if (st.par.ParamSet.Protocollo == 1)
                SetWarning(st, QStringLiteral("LETTURA ESEGUITA.  ATTENZIONE: l'apparato è impostato con il protocollo GSM-ID2.")
                                   + CRLF + QStringLiteral("Per programmarlo con questo protocollo utilizzare <NORVGSM.EXE>"));
            else if (st.par.ParamSet.PerifericaLAN)
                SetWarning(st, QStringLiteral("LETTURA ESEGUITA.  APPARATO IMPOSTATO PER COLLEGARSI VIA LAN Tcp/Ip IN MODALITA' ID3."));
            else
                SetWarning(st, QStringLiteral("LETTURA ESEGUITA. APPARATO IMPOSTATO PER COLLEGARSI IN RETE (GPRS-LAN) CON PROTOCOLLO ID3."));
            if (ex.CodeNot6)
                SetWarning(st, st.shell.warning() + CRLF + CodeNot6Text(ex.tbMyCode));
        } else {
            SetWarning(st, QStringLiteral("LETTURA FALLITA!"));
            Beeps(st.link, 3);
            st.shell.LinkUp = false;
            st.link.HandshakePending = true;
            ex.ReadAllPending = true;
        }
        ex.Cmd.cmdREAD = true;
        ex.Cmd.cmdPROG = true;
        Ui(st).commandsChanged();
    }
    if (ex.ProgDone) {
        st.shell.AttesaInCorso = false;
        ex.KeepTimerOnda = false;
        ex.ProgDone = false;
        if (ex.EsitoOk) {
            ex.ExchangeState = ExState::ClosingLineOk;
            SetWarning(st, QStringLiteral("PROGRAMMAZIONE ESEGUITA!"));
            Ui(st).programmedOk();
        } else {
            ex.ExchangeState = ExState::ClosingLineFailed;
            SetWarning(st, QStringLiteral("PROGRAMMAZIONE FALLITA! CONTROLLARE LA CONNESSIONE!"));
        }
        Beeps(st.link, 3);
        // The commands come back when the closing line (and the archive copy)
        // is done: a click before that would skip them.
    }
    if (!ex.KeepTimerOnda)
        EnableTimerOnda(st, false);
}

}  // namespace params
