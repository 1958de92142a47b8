#include "maintenance/TargetEngine.h"

#include <algorithm>

#include "AppState.h"
#include "link/Conversions.h"
#include "link/Frames.h"
#include "link/Port.h"
#include "link/Scrambler.h"
#include "link/Send.h"
#include "maintenance/LeftWaiting.h"
#include "maintenance/TargetModem.h"
#include "maintenance/TargetSteps.h"
#include "maintenance/TransparentBelief.h"
#include "params/CheckVariati.h"
#include "params/LinkOps.h"
#include "params/LinkOwner.h"

namespace maintenance {

namespace TS = TargetState;

namespace {

TargetUi &defaultUi()
{
    static TargetUi none;
    return none;
}

bool portOpen(const AppState &st)
{
    const ShellState &sh = st.shell;
    const int ix = sh.IndiceClient;
    return ix >= 0 && ix < int(sh.PortaAperta.size()) && sh.PortaAperta[ix];
}

// A step's text once the port has closed under it: "...X IN CORSO..."
// becomes "X INTERROTTA"; a text that does not say it runs stays.
QString EndedText(const QString &text)
{
    const QString running = QStringLiteral(" IN CORSO");
    if (!text.contains(running))
        return text;
    QString t = text;
    t.replace(running, QStringLiteral(" INTERROTTA"));
    t.remove(QStringLiteral("..."));
    return t.trimmed();
}

// The commands that speak frames to the board under test: they need the
// keys of a link made on this line.
bool speaksFrames(int index)
{
    switch (index) {
    case Cmd::Inputs:
    case Cmd::Analog:
    case Cmd::Outputs:
    case Cmd::Events:
    case Cmd::SwitchOutputs:
    case Cmd::Plants:
    case Cmd::SetClock:
    case Cmd::SetControl:
    case Cmd::ReadControl:
    case Cmd::General:
    case Cmd::Diagnostics:
    case Cmd::Restart: return true;
    default: return false;
    }
}

// The first state of a command that speaks frames.
void startFrameCommand(AppState &st, int index)
{
    MaintState &mt = st.maint;
    switch (index) {
    case Cmd::Inputs: mt.StatoTarget = TS::ReadINst; break;
    case Cmd::Analog: mt.StatoTarget = TS::ReadANlv; break;
    case Cmd::Outputs: mt.StatoTarget = TS::ReadOTst; break;
    case Cmd::Events:
        mt.BloccoEventi = 0;
        mt.StatoTarget = TS::ReadEVNT;
        break;
    case Cmd::SwitchOutputs: mt.StatoTarget = TS::WriteOTst; break;
    case Cmd::Plants: mt.StatoTarget = TS::ReadSYst; break;
    case Cmd::SetClock: mt.StatoTarget = TS::WriteTIME; break;
    case Cmd::SetControl: mt.StatoTarget = TS::WriteTOTc; break;
    case Cmd::ReadControl: mt.StatoTarget = TS::ReadTOTc; break;
    case Cmd::General: mt.StatoTarget = TS::ReadPlus; break;
    case Cmd::Diagnostics: mt.StatoTarget = TS::ReadALst; break;
    case Cmd::Restart: mt.StatoTarget = TS::BootSend; break;
    default: break;
    }
}

// After every step: the step's text, with the window's note under it, in
// the main status label; at idle the buttons come back.
void stepEnd(AppState &st)
{
    MaintState &mt = st.maint;
    TargetControls &c = mt.Target;
    if (mt.EcoModem) {
        // Nothing more goes to a modem that echoes: no chained read, no resend.
        mt.EcoModem = false;
        mt.StatoTarget = TS::Listening;
        mt.ContaAttesaTarget2 = 0;
        st.shell.AttesaInCorso = false;
        NotifyEventi(st, 3);
    }
    if (mt.StatoTarget == TS::Listening && !mt.ScritturaFallita.isEmpty()) {
        // The read-back after a failed write ended without a reply: the
        // failure still heads this command's text, and goes with it.
        mt.TestoStatoTarget = mt.ScritturaFallita + QStringLiteral("\r\n") + mt.TestoStatoTarget;
        mt.ScritturaFallita.clear();
    }
    QString text = mt.TestoStatoTarget;
    if (!c.LabelWarn.isEmpty()) {
        text += QStringLiteral("\r\n") + c.LabelWarn;
        c.LabelWarn.clear();
    }
    st.shell.setWarning(text);
    if (mt.StatoTarget == TS::Listening) {
        // A link made first that did not get as far as its command ends here.
        mt.ComandoDopoLink = -1;
        RestoreCmdIO(st);
        st.ex.ExpectedRxLen = 2000;
    }
    Ui(st).controlsChanged();
}

}  // namespace

namespace steps {

bool StartCommandAfterLink(AppState &st)
{
    MaintState &mt = st.maint;
    const int index = mt.ComandoDopoLink;
    mt.ComandoDopoLink = -1;
    if (!speaksFrames(index))
        return false;
    // The version just read says what this board offers.
    if ((index == Cmd::Restart && !st.par.AbilitaFw420) || (index == Cmd::Diagnostics && !mt.Target.cmdread15Visible))
        return false;
    st.shell.RetryCount = 3;
    st.shell.AttesaInCorso = true;
    startFrameCommand(st, index);
    // The pause between chained reads.
    mt.ContaAttesaTarget2 = 8;
    return true;
}

}  // namespace steps

TargetUi &Ui(AppState &st)
{
    return st.maint.ui ? *st.maint.ui : defaultUi();
}

bool PortOpen(const AppState &st)
{
    if (st.link.PortaSeriale)
        return st.link.PortaSeriale->isOpen();
    return portOpen(st);
}

void LoadTarget(AppState &st)
{
    MaintState &mt = st.maint;
    TargetControls &c = mt.Target;
    // The window's controls as a first opening shows them: nothing of an
    // earlier opening (warning, indicator, hidden buttons) survives.
    c = TargetControls{};
    st.shell.FormAperti.Target = true;
    st.par.AbilitaFw420 = false;
    mt.LinkPoiVersione = false;
    mt.UpLoadEseguito = false;
    SplitLong(lnk::RandomNonce(st.link), st.link.scr.PcNonce);
    IniReplyLengths(st.link);
    mt.ContaSpontanee = 0;
    mt.SpontaneeInAttesa.clear();
    mt.AckDopoLink = 0;
    mt.RxPrima = 0;
    mt.FineGraziaResto = -1;
    mt.ScritturaFallita.clear();
    c.lablCount = QStringLiteral("0");
    // Nothing of an earlier opening (possibly another board) shows before a read.
    st.events.EventCount = 0;
    mt.ScanLastTime = QStringLiteral("-");
    // A board left transparent by the scan window is no longer taken for
    // one: the window's unload ended that (UnloadTarget).
    c.lablTargetTime = QStringLiteral("?");
    st.shell.AttesaInCorso = false;
    mt.StatoImpianti.fill(0);
    mt.StatusRecords.clear();
    st.rec.ArchiveBlob.fill(0);
    st.rec.ParamText.clear();
    st.rec.ParamTextRx.clear();
    c.cmdread.fill(false);
    c.cmdread[Cmd::Link] = true;
    c.cmdread[Cmd::Scan] = true;
    c.cmdread[Cmd::UpLoad] = true;
    mt.CmdAbilitato.fill(false);
    st.shell.setWarning(QStringLiteral("CONNESSIONE PRELIMINARE PER IL TEST\r\nClick su <LINK>"));
    QString code = QString::number(st.par.CodiceCorrente);
    if (!PadCode6(code))
        code = QStringLiteral("000000");
    c.tbMyCode = code;
    st.ex.ModoID3 = true;
    st.par.ParamSet.PeriphAddr = 0;
    c.ComboIC = 0;
    c.tbOmissis = st.par.IdentText;
    SetTargetId(st, false);
    if (c.tbOmissis.isEmpty())
        c.tbOmissis = QStringLiteral("00000000");
    mt.StatoTarget = TS::Listening;
    params::ClearRx(st);
    c.chkUS.fill(true);
    Ui(st).controlsChanged();
}

void UnloadTarget(AppState &st)
{
    st.shell.FormAperti.Target = false;
    // What the link learned of the board is no word about the next one.
    params::ForgetVersionFlags(st.par);
    // A board left transparent stays so with the window closed: what the
    // next window sends would reach its modem (ModemTestHoldsBoard keeps
    // counting its 10 minutes).
}

bool SetTargetId(AppState &st, bool identOnly)
{
    const TargetControls &c = st.maint.Target;
    bool ok = true;
    if (!identOnly) {
        // The box's numeric value, as the nearest whole number.
        const qint64 code = qRound64(c.tbMyCode.trimmed().toDouble());
        if (code >= 0 && code <= 999999)
            st.par.ParamSet.PeriphCode = uint32_t(code);
        else
            ok = false;
        st.par.ParamSet.PeriphAddr = uint8_t(std::clamp(c.ComboIC, 0, 32));
    }
    params::HexToIdent(st, c.tbOmissis);
    return ok;
}

QString TextCodeRange()
{
    return QStringLiteral("Il codice dell'apparato deve essere compreso tra 1 e ") + QString::number(999999);
}

void EnableCmd(AppState &st)
{
    std::fill_n(st.maint.CmdAbilitato.begin(), 13, true);
    st.maint.CmdAbilitato[Cmd::Diagnostics] = true;
}

void RestoreCmdIO(AppState &st)
{
    MaintState &mt = st.maint;
    TargetControls &c = mt.Target;
    for (int i = 0; i <= 12; ++i)
        c.cmdread[i] = mt.CmdAbilitato[i];
    c.cmdread[Cmd::Diagnostics] = mt.CmdAbilitato[Cmd::Diagnostics];
    c.cmdread[Cmd::Restart] = mt.CmdAbilitato[Cmd::Restart] && st.par.AbilitaFw420;
    st.shell.AttesaInCorso = false;
    Ui(st).controlsChanged();
}

void DiscardRx(AppState &st)
{
    st.shell.BufferRx.clear();
    st.shell.NuoviDatiRx = false;
    st.maint.RxPrima = 0;
    st.maint.FineGraziaResto = -1;
    st.maint.LenVistoHand = 0;
}

namespace {

// A request has gone out: what came before it is dropped, unless it may be
// the head of a frame of the board's own (a status message it began before):
// then the wait sorts it out, and drops it once it turns out to be none. A
// resend drops it all: it follows a wait that ran out.
void keepPriorText(AppState &st)
{
    ShellState &sh = st.shell;
    const bool resend = sh.RetryCount < 3;
    const bool keep = !resend && !sh.BufferRx.isEmpty() && uint8_t(sh.BufferRx[0]) == kSync
                      && sh.BufferRx.size() <= LinkState::BufSize;
    const QByteArray prior = keep ? sh.BufferRx : QByteArray();
    DiscardRx(st);
    sh.BufferRx = prior;
    st.maint.RxPrima = int(prior.size());
}

}  // namespace

bool SendRequest(AppState &st, int kind, int len)
{
    MaintState &mt = st.maint;
    LinkState &lk = st.link;
    auto refuse = [&](const QString &why) {
        mt.Target.LabelWarn = why;
        mt.StatoTarget = TS::Listening;
        DiscardRx(st);
        return false;
    };
    if (kind < 0 || kind > 7)
        return refuse(QStringLiteral("Richesta sconosciuta -1"));
    if (!portOpen(st)) {
        // The link went with the port; the step's text says the exchange
        // ended, not that it is still under way.
        params::LinkGone(st);
        mt.TestoStatoTarget = EndedText(mt.TestoStatoTarget);
        // The scan window's handshakes stop with it as its modem steps do.
        if (st.shell.FormAperti.SCAN)
            Ui(st).scanPortClosed();
        refuse(QStringLiteral("PORTA SERIALE CHIUSA!"));
        // The event viewer gets its reads back.
        NotifyEventi(st, 3);
        return false;
    }
    if (kind == 0)
        params::SendReadRequest(st);
    const int n = (kind == 0 || kind == 7) ? lk.TxLen : len;
    const int bounded = std::clamp(n, 0, int(LinkState::BufSize));
    mt.UltimoInviato = QByteArray(reinterpret_cast<const char *>(lk.TxBuf.data()), bounded);
    params::SendDataClient(st, mt.UltimoInviato);
    mt.Target.LabelWarn.clear();
    keepPriorText(st);
    return true;
}

bool WaitReply(AppState &st, const QString &timeoutText)
{
    ShellState &sh = st.shell;
    MaintState &mt = st.maint;
    // A status message of the board's own beside the reply is answered and
    // set aside; the reply is judged alone. While a handshake is awaited the
    // keys change with the reply: what comes ahead of it is the earlier link's.
    const bool timeUp = mt.ContaAttesaTarget == 0;
    // The frame sent, come back byte for byte: the modem's echo (the board
    // still passes the line to it), not a reply. The command ends at this
    // step, its failure told with why and the way back.
    const QByteArray &sent = mt.UltimoInviato;
    if (sh.NuoviDatiRx && !sent.isEmpty() && !st.link.HandshakePending && sh.BufferRx.startsWith(sent)) {
        sh.BufferRx = sent;
        steps::EchoMet(st);
        mt.Target.LabelWarn = steps::TextModemEcho();
        mt.EcoModem = true;
        sh.RetryCount = 3;
        mt.ContaAttesaTarget = 0;
        return true;
    }
    bool messageComing = false;
    if (sh.NuoviDatiRx || mt.RxPrima > 0)
        messageComing = st.link.HandshakePending ? steps::SplitHandshakeReply(st, timeUp)
                                                 : steps::SetAsideStatusMessages(st, timeUp);
    if (!messageComing && sh.NuoviDatiRx && sh.BufferRx.size() >= st.ex.ExpectedRxLen) {
        sh.RetryCount = 3;
        mt.ContaAttesaTarget = 0;
        return true;
    }
    if (mt.ContaAttesaTarget > 0)
        return false;
    if (sh.RetryCount > 0) {
        --sh.RetryCount;
        if (mt.StatoTarget > TS::RequestFirst)
            mt.StatoTarget = TS::ResendOf(mt.StatoTarget);
        // A short reply is thrown away by the resend: the version read waits.
        if (sh.NuoviDatiRx)
            mt.LinkPoiVersione = false;
        return false;
    }
    mt.Target.lablTIMO = timeoutText;
    mt.StatoTarget = TS::Listening;
    mt.TestoStatoTarget += QStringLiteral(": Time Out!");
    // The board did not answer: whatever is on the line now is reached by a
    // new link, not by requests on the old one.
    params::LinkGone(st);
    if (sh.FormAperti.SCAN)
        Ui(st).EndWaitScan(3);
    NotifyEventi(st, 3);
    sh.AttesaInCorso = false;
    return false;
}

void TakeRxData(AppState &st)
{
    ShellState &sh = st.shell;
    LinkState &lk = st.link;
    if (sh.NuoviDatiRx) {
        // The wire length is kept whole, so an over-long reply still fails
        // its length test; the buffer takes what fits.
        st.maint.LenRicevuta = int(sh.BufferRx.size());
        lk.RxLen = std::min(int(sh.BufferRx.size()), int(LinkState::BufSize));
        std::copy_n(reinterpret_cast<const uint8_t *>(sh.BufferRx.constData()), lk.RxLen, lk.RxBuf.begin());
        sh.BufferRx.clear();
        sh.NuoviDatiRx = false;
        return;
    }
    st.maint.LenRicevuta = lk.RxLen;
}

void NotifyEventi(AppState &st, int code)
{
    if (st.shell.FormAperti.Eventi)
        Ui(st).WaitEndFunction(code);
}

void InputOutput(AppState &st)
{
    MaintState &mt = st.maint;
    mt.Occupato = true;
    if (mt.ContaAttesaTarget2 > 0) {
        mt.Occupato = false;
        return;
    }
    const int s = mt.StatoTarget;
    const int modem = steps::RunModemStep(st, s);
    if (modem == steps::kLeaveAtOnce) {
        mt.Occupato = false;
        return;
    }
    if (modem == steps::kNotModem && !steps::RunReadStep(st, s))
        steps::RunLinkStep(st, s);
    stepEnd(st);
    mt.Occupato = false;
}

void cmdread_Click(AppState &st, int index)
{
    MaintState &mt = st.maint;
    TargetControls &c = mt.Target;
    c.lablWarn.clear();
    if (!st.link.PortaSeriale || !st.link.PortaSeriale->isOpen()) {
        st.shell.setWarning(QStringLiteral("PORTA SERIALE CHIUSA!"));
        Ui(st).controlsChanged();
        return;
    }
    // The modem test holds the board: a frame now would reach its modem.
    if ((speaksFrames(index) || index == Cmd::Link) && ModemTestHoldsBoard(st)) {
        st.shell.setWarning(RefuseForModemTest(st));
        NotifyEventi(st, 3);
        Ui(st).controlsChanged();
        return;
    }
    // A board waiting in its upload mode answers no frame, nor its modem.
    if ((speaksFrames(index) || index == Cmd::Link || index == Cmd::ModemSurvey || index == Cmd::ModemTest)
        && RefusedForUpLoadMode(st)) {
        NotifyEventi(st, 3);
        Ui(st).controlsChanged();
        return;
    }
    // "Lettura diagnostica connessioni" (15) is saved and restored with
    // the others: offered after a link, off while a command runs.
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, int(Cmd::Diagnostics)}) {
        mt.CmdAbilitato[i] = c.cmdread[i];
        c.cmdread[i] = false;
    }
    mt.ScritturaFallita.clear();
    if (c.cmdread[Cmd::Restart] && st.par.AbilitaFw420)
        mt.CmdAbilitato[Cmd::Restart] = true;
    c.cmdread[Cmd::Restart] = false;
    st.shell.AttesaInCorso = true;
    if (index == Cmd::UpLoad) {
        // The buttons stay off until the upload window closes (RestoreCmdIO).
        Ui(st).controlsChanged();
        Ui(st).showUpLoad();
        return;
    }

    st.shell.RetryCount = 3;
    // The link's state is asked of its owner. A command that speaks frames
    // while the link is down (a loss, a failed link, a request the board
    // did not answer) links first, with the version read as "Link" does, and
    // then runs; the board on the line may be another one by now.
    if (speaksFrames(index) && !params::LinkKnownUp(st)) {
        mt.ComandoDopoLink = index;
        mt.LinkPoiVersione = true;
        st.link.HandshakeLetter = '@';
        mt.StatoTarget = TS::HandshakeSend;
        InputOutput(st);
        return;
    }
    mt.ComandoDopoLink = -1;
    // The modem checks look for a modem already transparent first; a link
    // known gone is made again before anything goes out (the handshake
    // with the scan window open switches the modem as well).
    const bool modem = index == Cmd::ModemSurvey || index == Cmd::ModemTest;
    // A board still transparent takes no handshake: its modem is checked
    // first, and the handshake follows only when the modem does not answer.
    if (modem && params::LinkKnownGone(st) && !ModemTestHoldsBoard(st)) {
        st.link.HandshakeLetter = '@';
        transparent::End(st);
        mt.StatoTarget = TS::HandshakeSend;
        InputOutput(st);
        return;
    }

    if (speaksFrames(index)) {
        startFrameCommand(st, index);
    } else {
        switch (index) {
        case Cmd::Link:
            // The board on the line now is judged on its own version reply;
            // until it comes, what is known of the last board stands.
            mt.LinkPoiVersione = true;
            // A link, not the modem test's switch a scan left the letter at.
            st.link.HandshakeLetter = '@';
            mt.StatoTarget = TS::HandshakeSend;
            break;
        case Cmd::Scan:
            if (!st.shell.FormAperti.SCAN) {
                mt.TestoStatoTarget = QStringLiteral(
                    "FUNZIONI DI SCANSIONE E TEST DELLA RETE GSM-GPRS. LA PERIFERICA NON DEVE ESSERE\r\n"
                    "IN TRASMISSIONE. DOPO IL RESET O UNA ACCENSIONE ASPETTARE ALMENO 30 SECONDI PRIMA\r\n"
                    "DI ATTIVARE LE PROCEDURE DISPONIBILI. ");
                Ui(st).showScan();
            }
            break;
        case Cmd::ModemSurvey: mt.StatoTarget = TS::ModemCheckSurvey; break;
        case Cmd::ModemTest: mt.StatoTarget = TS::ModemCheckTest; break;
        default: break;
        }
    }
    // A reply on a link known up is no handshake reply (one the pump set
    // when the device went stays for the link made first).
    if (params::LinkKnownUp(st))
        st.link.HandshakePending = false;
    InputOutput(st);
}

QString TargetTimeText(const uint8_t *t)
{
    const int hour = t[0], minute = t[1], second = t[2], weekday = t[3], day = t[4], month = t[5], year = t[6];
    QString s;
    QString name;
    if (weekday < 7 && DayName(weekday + 1, name))
        s += name;
    else
        s += QStringLiteral("??? ");
    s += day < 32 ? QString::number(day) : QStringLiteral("??");
    s += QLatin1Char('/');
    s += month < 13 ? QString::number(month) : QStringLiteral("??");
    s += QLatin1Char('/');
    if (year < 100)
        s += (year <= 9 ? QStringLiteral("200") : QStringLiteral("20")) + QString::number(year);
    else
        s += QStringLiteral("????");
    s += QLatin1Char(' ');
    s += hour < 24 ? QString::number(hour) + QLatin1Char('.') : QStringLiteral("?.");
    s += minute < 60 ? QString::number(minute) + QLatin1Char('.') : QStringLiteral("?.");
    s += second < 60 ? QString::number(second) + QLatin1Char(' ') : QStringLiteral("?");
    return s;
}

}  // namespace maintenance
