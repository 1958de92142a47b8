#include "params/WriteExchange.h"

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

// How long the other acknowledgement of an entry sent twice is waited for
// before the next entry goes out: an acknowledgement's own time on the line
// and at the board, with room to spare.
constexpr int kSecondAckTicks = 6;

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

bool dropWaitingAcknowledgements(AppState &st);

void writeRequest(AppState &st, int s)
{
    // What waits in the receive text came before this write: an
    // acknowledgement there answers an earlier send (the late answer to a
    // send made again), never the write about to go out.
    const bool dropped = dropWaitingAcknowledgements(st);
    if (st.ex.SecondAckWait) {
        // The entry before was sent twice and one acknowledgement came: the
        // other may be on its way. It is taken for that entry here (dropped)
        // before this frame goes out, so that it can never pass for this
        // write's acknowledgement.
        if (!dropped && st.shell.WaitTicks > 0)
            return;
        st.ex.SecondAckWait = false;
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
        st.shell.WaitTicks = 100;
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
// whole yet stays for the wait. True when an acknowledgement was dropped.
bool dropWaitingAcknowledgements(AppState &st)
{
    auto &sh = st.shell;
    if (sh.NuoviDatiRx)
        sh.RxWork = sh.BufferRx;
    if (sh.RxWork.isEmpty())
        return false;
    DropBeforeSync(st);
    AckLeadingStatus(st);
    bool dropped = false;
    while (sh.RxWork.size() >= st.link.LenRxAck) {
        QString err;
        if (CopiaRicevuti(st) && CheckRxFrame(st, err, false, true)) {
            if (isAcknowledgement(st)) {
                ClearRx(st);
                dropped = true;
            }
            return dropped;
        }
        if (!ReplyAtHead(st, isAcknowledgementFrame))
            return dropped;
        dropped = true;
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
    // however the chunks cut it: acknowledged. The acknowledgement right
    // behind it is waited for two ticks at the most.
    if (AckLeadingStatus(st)) {
        st.ex.StatusInAckWait = true;
        if (sh.WaitTicks > 2)
            sh.WaitTicks = 2;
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
    if (sh.RxWork.size() >= st.link.LenRxAck) {
        QString err;
        if (CopiaRicevuti(st) && CheckRxFrame(st, err, false, true)) {
            // Only an acknowledgement stores the entry: a board that restarted
            // and opens its own handshake, an echo of our frame or another
            // board's answer has not stored it.
            good = isGoodAcknowledgement(st);
            ClearRx(st);
        } else if (ReplyAtHead(st, isGoodAcknowledgement)) {
            // The acknowledgement with a status message right behind it.
            good = true;
            ClearRx(st);
            AcknowledgeFollowing(st);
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
    // Sent more than once: the other send's acknowledgement may follow.
    if (sh.RetryCount < 3 && ExState::IsWriteState(st.ex.ExchangeState)) {
        st.ex.SecondAckWait = true;
        sh.WaitTicks = kSecondAckTicks;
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
