// The modem test in transparent mode: the board passes the line straight to
// its modem, so these steps send plain AT command lines and look for the
// modem's numeric result codes ("0" CR success, "4" CR error) as whole
// replies in the received text, and for its other answers anywhere in it,
// whatever the letter case.
#include "maintenance/TargetModem.h"

#include "AppState.h"
#include "link/Conversions.h"
#include "maintenance/LeftWaiting.h"
#include "maintenance/TargetEngine.h"
#include "maintenance/TargetSteps.h"
#include "maintenance/TransparentBelief.h"
#include "params/LinkOps.h"

namespace maintenance {

namespace TS = TargetState;

namespace {

constexpr int kCheckSurveyTicks = 50;
constexpr int kCheckTestTicks = 70;
constexpr int kModemReplyTicks = 350;
constexpr int kSurveyTicks = 4000;
constexpr int kResendPause = 40;
constexpr int kSurveyPause = 80;
constexpr int kCommandTicks = 30;
constexpr int kCsqTicks = 25;
constexpr int kCsqFirst = 40;
// Far more than the 601 cells the window keeps: the report is collected
// whole, not cut to the size of the receive text.
constexpr int kReportMax = 1 << 20;
const QByteArray kOk = QByteArrayLiteral("0\r");
const QByteArray kError = QByteArrayLiteral("4\r");
const QByteArray kStarted = QByteArrayLiteral("network survey started");
const QByteArray kEnded = QByteArrayLiteral("network survey ended");
const QString kTestInCorso = QStringLiteral("...TEST IN CORSO...");

int findIn(const QByteArray &text, const QByteArray &lowerKey, int from = 0)
{
    return int(text.toLower().indexOf(lowerKey, from));
}

bool found(const AppState &st, const QByteArray &lowerKey)
{
    return findIn(st.shell.BufferRx, lowerKey) >= 0;
}

// A result code is a reply of its own: at the start of the text or of a
// line, never the tail of one ("rxLev: -84" CR holds "4" CR but is no error).
bool resultCodeIn(const QByteArray &text, const QByteArray &code, int from = 0)
{
    for (int at = int(text.indexOf(code, from)); at >= 0; at = int(text.indexOf(code, at + 1)))
        if (at == 0 || text[at - 1] == '\r' || text[at - 1] == '\n')
            return true;
    return false;
}

bool resultCode(const AppState &st, const QByteArray &code)
{
    return resultCodeIn(st.shell.BufferRx, code);
}

void send(AppState &st, const QByteArray &bytes)
{
    // A failed write only leaves the wait to time out (a closed port never
    // gets here: modemPortClosed).
    params::SendDataClient(st, bytes);
}

void endWaitScan(AppState &st, int code)
{
    if (st.shell.FormAperti.SCAN)
        Ui(st).EndWaitScan(code);
}

void scanLog(AppState &st, const QByteArray &text)
{
    if (st.shell.FormAperti.SCAN)
        Ui(st).scanLog(text);
}

// A modem step's end: busy indicator off, the received text thrown away.
void clearAll(AppState &st)
{
    st.shell.AttesaInCorso = false;
    st.shell.BufferRx.clear();
    st.link.RxLen = 0;
    st.shell.NuoviDatiRx = false;
}

void modemCheck(AppState &st, int16_t next, int16_t ticks)
{
    st.maint.TestoStatoTarget = QStringLiteral("Check se modem attivo");
    send(st, QByteArrayLiteral("AT\r\n"));
    st.maint.StatoTarget = next;
    st.maint.ContaAttesaTarget = ticks;
    st.shell.BufferRx.clear();
}

// No answer to "AT": the modem is not transparent yet; the link handshake
// with the scan window loaded switches it ("@" then "#").
void fallBackToHandshake(AppState &st)
{
    st.link.HandshakeLetter = '@';
    transparent::End(st);
    st.maint.StatoTarget = TS::HandshakeSend;
}

int modemReplySurvey(AppState &st)
{
    if (resultCode(st, kOk)) {
        steps::MarkTransparent(st);
        st.maint.StatoTarget = TS::SurveyStart;
        return steps::kLeaveAtOnce;
    }
    if (st.maint.ContaAttesaTarget <= 0)
        fallBackToHandshake(st);
    return steps::kModemRan;
}

int modemReplyTest(AppState &st)
{
    MaintState &mt = st.maint;
    if (resultCode(st, kOk)) {
        steps::MarkTransparent(st);
        mt.StatoTarget = TS::Listening;
        if (st.shell.FormAperti.SCAN) {
            mt.ModemReady = true;
            mt.TestoStatoTarget = kTestInCorso;
            Ui(st).scanModemReady();
            st.shell.AttesaInCorso = false;
        }
        return steps::kLeaveAtOnce;
    }
    if (mt.ContaAttesaTarget <= 0)
        fallBackToHandshake(st);
    return steps::kModemRan;
}

void surveyFailed(AppState &st)
{
    clearAll(st);
    endWaitScan(st, 3);
    st.maint.StatoTarget = TS::Listening;
}

int surveyStart(AppState &st)
{
    ShellState &sh = st.shell;
    if (sh.RetryCount > 0) {
        --sh.RetryCount;
        if (sh.RetryCount == 0) {
            surveyFailed(st);
            return steps::kLeaveAtOnce;
        }
    }
    send(st, QByteArrayLiteral("AT#CSURV\r\n"));
    st.maint.StatoTarget = TS::SurveyStarted;
    st.maint.ContaAttesaTarget = kModemReplyTicks;
    sh.BufferRx.clear();
    return steps::kModemRan;
}

// The modem refused the survey: the command again after a pause.
void surveyRefused(AppState &st)
{
    st.maint.StatoTarget = TS::SurveyStart;
    st.maint.ContaAttesaTarget2 = kResendPause;
    st.shell.BufferRx.clear();
}

int surveyStarted(AppState &st)
{
    if (resultCode(st, kError)) {
        surveyRefused(st);
        return steps::kLeaveAtOnce;
    }
    if (found(st, kStarted)) {
        st.maint.StatoTarget = TS::SurveyRunning;
        st.maint.ContaAttesaTarget2 = kSurveyPause;
    } else if (st.maint.ContaAttesaTarget <= 0) {
        surveyFailed(st);
    }
    return steps::kModemRan;
}

int surveyRunning(AppState &st)
{
    MaintState &mt = st.maint;
    QByteArray &rx = st.shell.BufferRx;
    const int p = findIn(rx, kStarted);
    if (p < 0)
        return steps::kModemRan;
    // An error right after the start, in a text too short to hold a cell.
    if (rx.size() < 42 && resultCodeIn(rx, kError, p + 21)) {
        surveyRefused(st);
        return steps::kLeaveAtOnce;
    }
    // The report is collected here from now on, so that the receive text's
    // bound never cuts it.
    mt.SurveyReport = rx;
    rx.clear();
    mt.ScanText = mt.SurveyReport;
    mt.TestoStatoTarget = QStringLiteral("SCANSIONE CELLE IN CORSO\r\n...attendere...");
    endWaitScan(st, 1);
    mt.ContaAttesaTarget = kSurveyTicks;
    mt.StatoTarget = TS::SurveyEnded;
    return steps::kModemRan;
}

int surveyCollect(AppState &st)
{
    MaintState &mt = st.maint;
    ShellState &sh = st.shell;
    const bool fresh = !sh.BufferRx.isEmpty();
    const int from = std::max(0, int(mt.SurveyReport.size()) - int(kEnded.size()));
    if (mt.SurveyReport.size() + sh.BufferRx.size() <= kReportMax)
        mt.SurveyReport += sh.BufferRx;
    sh.BufferRx.clear();
    const bool ended = findIn(mt.SurveyReport, kEnded, from) >= 0;
    if (!ended && mt.ContaAttesaTarget <= 0) {
        // Cut off by the time-out: the text so far stays in the log, but a
        // partial list of cells is not passed off as the survey's result.
        mt.ScanText = mt.SurveyReport;
        mt.SurveyReport.clear();
        mt.TestoStatoTarget = QStringLiteral("SCANSIONE CELLE INTERROTTA: REPORT INCOMPLETO!");
        surveyFailed(st);
        return steps::kModemRan;
    }
    if (ended) {
        mt.ContaAttesaTarget = 0;
        sh.AttesaInCorso = false;
        mt.ScanText = mt.SurveyReport;
        mt.SurveyReport.clear();
        st.link.RxLen = 0;
        sh.NuoviDatiRx = false;
        mt.TestoStatoTarget = QStringLiteral("SCANSIONE CELLE COMPLETATA.\r\nPERIFERICA IN MODALITA' TRASPARENTE");
        // Its 10 minutes are counted from the survey's end.
        steps::MarkTransparent(st);
        endWaitScan(st, 0);
        sh.BufferRx.clear();
        mt.StatoTarget = TS::Listening;
    } else if (fresh) {
        mt.ScanText = mt.SurveyReport;
        endWaitScan(st, 2);
    }
    return steps::kModemRan;
}

int smsNumber(AppState &st)
{
    st.maint.TestoStatoTarget = QStringLiteral("Richiesta invio SMS");
    send(st, QByteArrayLiteral("AT+CMGS=") + st.maint.SmsNumber + QByteArrayLiteral("\r\n"));
    st.maint.StatoTarget = TS::SmsText;
    st.maint.ContaAttesaTarget = kModemReplyTicks;
    st.shell.BufferRx.clear();
    return steps::kModemRan;
}

void smsEnd(AppState &st, int code)
{
    clearAll(st);
    endWaitScan(st, code);
    st.maint.StatoTarget = TS::Listening;
}

int smsText(AppState &st)
{
    MaintState &mt = st.maint;
    mt.TestoStatoTarget = QStringLiteral("Inoltro SMS");
    if (found(st, QByteArrayLiteral(">"))) {
        send(st, mt.SmsText + char(26));
        mt.StatoTarget = TS::SmsResult;
        mt.ContaAttesaTarget = kModemReplyTicks;
    } else if (mt.ContaAttesaTarget <= 0) {
        smsEnd(st, 5);
    }
    return steps::kModemRan;
}

int smsResult(AppState &st)
{
    MaintState &mt = st.maint;
    if (resultCode(st, kOk) && found(st, QByteArrayLiteral("+cmgs:"))) {
        smsEnd(st, 4);
        mt.TestoStatoTarget.clear();
    } else if (mt.ContaAttesaTarget <= 0) {
        smsEnd(st, 5);
        mt.TestoStatoTarget.clear();
    }
    return steps::kModemRan;
}

// What arrived is shown in the log after the whole wait, never examined.
void showAnswer(AppState &st)
{
    st.maint.StatoTarget = TS::Listening;
    if (!st.shell.BufferRx.isEmpty()) {
        scanLog(st, st.shell.BufferRx);
        st.shell.BufferRx.clear();
    }
}

// A frame of the board's own among what the modem was to answer: the board
// was reset and speaks frames; the frame is left for the idle line.
bool boardSpeaksFrames(AppState &st)
{
    if (!steps::FrameFromBoard(st, true))
        return false;
    const QByteArray frame = st.shell.BufferRx;
    steps::EndTransparentOnFrame(st);
    st.maint.StatoTarget = TS::Listening;
    st.shell.BufferRx = frame;
    st.shell.NuoviDatiRx = true;
    return true;
}

int commandReply(AppState &st)
{
    MaintState &mt = st.maint;
    mt.TestoStatoTarget = kTestInCorso;
    if (boardSpeaksFrames(st))
        return steps::kModemRan;
    if (mt.ContaAttesaTarget > 0)
        return steps::kModemRan;
    // A modem that never answered is told as such, in the log and below.
    const bool silent = st.shell.BufferRx.isEmpty();
    showAnswer(st);
    if (silent)
        scanLog(st, QByteArrayLiteral("NESSUNA RISPOSTA DAL MODEM!\r\n"));
    if (st.shell.FormAperti.SCAN)
        Ui(st).scanCommandDone();
    mt.TestoStatoTarget = silent ? QStringLiteral("NESSUNA RISPOSTA DAL MODEM!") : QString();
    return steps::kModemRan;
}

bool testModeReady(const AppState &st)
{
    return st.maint.ModemTestMode && st.maint.ModemReady;
}

void notInTestMode(AppState &st)
{
    st.maint.StatoTarget = TS::Listening;
    st.shell.BufferRx.clear();
}

int csqPoll(AppState &st)
{
    MaintState &mt = st.maint;
    if (!testModeReady(st)) {
        notInTestMode(st);
        return steps::kModemRan;
    }
    const QByteArray line = QByteArrayLiteral("AT+CSQ\r\n");
    scanLog(st, line);
    mt.TestoStatoTarget = kTestInCorso;
    send(st, line);
    mt.ContaAttesaTarget = kCsqTicks;
    mt.StatoTarget = TS::CsqReply;
    return steps::kModemRan;
}

int csqReply(AppState &st)
{
    if (!testModeReady(st)) {
        notInTestMode(st);
        return steps::kModemRan;
    }
    if (boardSpeaksFrames(st))
        return steps::kModemRan;
    if (st.maint.ContaAttesaTarget <= 0)
        showAnswer(st);
    return steps::kModemRan;
}

const QString kPortClosed = QStringLiteral("PORTA SERIALE CHIUSA");

// The port closed under the modem test (its device went away, or the COM
// window closed it): whatever runs or repeats stops here, so that nothing
// more is written nor "...TEST IN CORSO..." put over why it stopped. The
// status keeps the closed-port text it has (the pump's, when the device
// went away) or gets one; the scan window says it too.
int modemPortClosed(AppState &st)
{
    MaintState &mt = st.maint;
    clearAll(st);
    mt.StatoTarget = TS::Listening;
    mt.CsqCountdown = 0;
    mt.ContaAttesaTarget = 0;
    mt.ContaAttesaTarget2 = 0;
    mt.TestoStatoTarget.clear();
    if (!st.shell.warning().contains(kPortClosed))
        st.shell.setWarning(kPortClosed + QLatin1Char('!'));
    if (st.shell.FormAperti.SCAN)
        Ui(st).scanPortClosed();
    return steps::kLeaveAtOnce;
}

int checkBeforeSurvey(AppState &st)
{
    modemCheck(st, TS::ModemReplySurvey, kCheckSurveyTicks);
    return steps::kModemRan;
}

int checkBeforeTest(AppState &st)
{
    modemCheck(st, TS::ModemReplyTest, kCheckTestTicks);
    return steps::kModemRan;
}

struct ModemStep {
    int16_t state;
    int (*run)(AppState &);
};
constexpr ModemStep kModemSteps[] = {
    {TS::ModemCheckSurvey, checkBeforeSurvey}, {TS::ModemReplySurvey, modemReplySurvey},
    {TS::ModemCheckTest, checkBeforeTest},     {TS::ModemReplyTest, modemReplyTest},
    {TS::SurveyStart, surveyStart},            {TS::SurveyStarted, surveyStarted},
    {TS::SurveyRunning, surveyRunning},        {TS::SurveyEnded, surveyCollect},
    {TS::SmsNumber, smsNumber},                {TS::SmsText, smsText},
    {TS::SmsResult, smsResult},                {TS::ModemCommandReply, commandReply},
    {TS::CsqPoll, csqPoll},                    {TS::CsqReply, csqReply},
};

}  // namespace

namespace steps {

void MarkTransparent(AppState &st)
{
    transparent::Begin(st);
}

bool StillTransparent(const AppState &st)
{
    return transparent::Held(st);
}

int RunModemStep(AppState &st, int state)
{
    for (const ModemStep &m : kModemSteps) {
        if (m.state != state)
            continue;
        if (!PortOpen(st))
            return modemPortClosed(st);
        // A modem check begins a test afresh; what follows it runs only
        // while the board can still be transparent.
        const bool check = state == TS::ModemCheckSurvey || state == TS::ModemReplySurvey
                           || state == TS::ModemCheckTest || state == TS::ModemReplyTest;
        if (check && transparent::RanOut(st))
            transparent::End(st);
        else if (!check && NoteTransparentEnd(st))
            return kModemRan;
        return m.run(st);
    }
    return kNotModem;
}

}  // namespace steps

bool BreaksModemLine(const QByteArray &bytes)
{
    return bytes.contains('\r') || bytes.contains('\n') || bytes.contains(char(26));
}

bool SendScanCommand(AppState &st, const QByteArray &line)
{
    if (!PortOpen(st))
        return false;
    st.maint.ContaAttesaTarget = kCommandTicks;
    send(st, line);
    st.maint.StatoTarget = TS::ModemCommandReply;
    return true;
}

void StartSms(AppState &st, const QByteArray &number, const QByteArray &text)
{
    st.maint.StatoTarget = TS::SmsNumber;
    st.maint.SmsText = text + QByteArrayLiteral("\r\n");
    st.maint.SmsNumber = number;
}

void StartCsqPoll(AppState &st)
{
    st.maint.CsqCountdown = kCsqFirst;
    st.maint.StatoTarget = TS::CsqPoll;
}

void StopCsqPoll(AppState &st)
{
    st.maint.StatoTarget = TS::Listening;
    st.maint.CsqCountdown = 0;
}

bool UpLoadHoldsLine(const AppState &st)
{
    return st.shell.FormAperti.UpLoad && UpLoadStep::IsRunning(st.maint.PassoUpLoad);
}

namespace {

// The modem test's own words end: nothing of it runs or repeats. True when
// something of it was under way.
bool endTestMode(AppState &st)
{
    MaintState &mt = st.maint;
    const bool modemStep = mt.StatoTarget >= TS::SurveyStart && mt.StatoTarget <= TS::CsqReply;
    const bool wasTesting = mt.ModemTestMode || mt.ModemReady || mt.CsqCountdown > 0 || modemStep;
    mt.ModemTestMode = false;
    mt.ModemReady = false;
    mt.CsqCountdown = 0;
    if (modemStep) {
        mt.StatoTarget = TS::Listening;
        mt.ContaAttesaTarget = 0;
        mt.ContaAttesaTarget2 = 0;
        st.shell.BufferRx.clear();
        st.shell.NuoviDatiRx = false;
    }
    return wasTesting;
}

// The board speaks frames again (restarted, or to be reset).
void endTransparent(AppState &st, const QString &banner)
{
    endTestMode(st);
    transparent::End(st);
    if (st.shell.FormAperti.SCAN)
        Ui(st).scanModemTestEnded(banner);
}

}  // namespace

namespace steps {

bool NoteTransparentEnd(AppState &st)
{
    if (!transparent::RanOut(st))
        return false;
    MaintState &mt = st.maint;
    const bool otherPort = transparent::PortOf(st.link) != mt.TransparentPort;
    endTransparent(st, otherPort ? QStringLiteral("TEST DEL MODEM TERMINATO: SCELTA UN'ALTRA PORTA SERIALE.")
                                 : QStringLiteral("TEST DEL MODEM TERMINATO: TRASCORSI I 10 MINUTI DI MODALITA' "
                                                  "<TRASPARENTE>,\nLA PERIFERICA E' TORNATA ALLE NORMALI FUNZIONI."));
    return true;
}

void EndTransparentOnFrame(AppState &st)
{
    endTransparent(st, QStringLiteral("TEST DEL MODEM TERMINATO: LA PERIFERICA E' TORNATA ALLE NORMALI FUNZIONI\n"
                                      "(HA INVIATO UN SUO MESSAGGIO)."));
}

void EchoMet(AppState &st)
{
    // The repeat, the board not reset, met the modem: the board is
    // transparent after all.
    transparent::Begin(st);
}

QString TextModemEcho()
{
    return QStringLiteral("LA PERIFERICA PASSA LA LINEA AL SUO MODEM (MODALITA' <TRASPARENTE> DEL TEST DEL MODEM):\r\n"
                          "PREMERE IL PULSANTE DI RESET DELLA PERIFERICA, POI RIPETERE.");
}

}  // namespace steps

void EndModemTestForUpLoad(AppState &st)
{
    if (endTestMode(st) && st.shell.FormAperti.SCAN)
        Ui(st).scanUpLoadStarted();
}

bool ModemTestHoldsBoard(const AppState &st)
{
    return steps::StillTransparent(st);
}

QString RefuseForModemTest(AppState &st)
{
    // The way back as this tool offers it (demo mode's board has no button);
    // the 10 minutes only when a survey counted them.
    const QString words = QStringLiteral("COMANDO NON ESEGUITO: LA PERIFERICA E' IN MODALITA' <TRASPARENTE> PER IL TEST "
                                         "DEL MODEM\r\nE PASSA OGNI CARATTERE AL MODEM. ")
                          + TextResetWay(st) + TextTenMinutes(st) + QStringLiteral(", POI RIPETERE IL COMANDO.");
    endTransparent(st, QStringLiteral("TEST DEL MODEM TERMINATO: ") + TextResetWay(st)
                           + QStringLiteral("\nPER TORNARE ALLE NORMALI FUNZIONI."));
    return words;
}

bool RefusedForModemTest(AppState &st)
{
    if (!PortOpen(st) || !ModemTestHoldsBoard(st))
        return false;
    st.shell.setWarning(RefuseForModemTest(st));
    return true;
}

void EndModemTestForRestart(AppState &st)
{
    endTransparent(st, QStringLiteral("RIAVVIO DELLA PERIFERICA IN CORSO: TEST DEL MODEM TERMINATO.\n"
                                      "ATTENDERE ALMENO 30 SECONDI PRIMA DI UN NUOVO TEST O DI UNA NUOVA SCANSIONE."));
}

}  // namespace maintenance
