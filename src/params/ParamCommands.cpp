#include "params/ParamCommands.h"
#include "params/ExchangeStates.h"

#include "link/Conversions.h"
#include "link/Frames.h"
#include "link/Port.h"
#include "link/Send.h"
#include "params/ParGPRS.h"
#include "params/CheckVariati.h"
#include "params/ParamTable.h"
#include "params/ReadExchange.h"
#include "params/WriteExchange.h"
#include "params/LinkOps.h"
#include "params/LinkOwner.h"
#include "params/PutOffRead.h"
#include "AppState.h"

namespace params {

namespace {
const QString CRLF = QStringLiteral("\r\n");
}

void LoadExchangeState(AppState &st)
{
    auto &sh = st.shell;
    auto &ex = st.ex;
    sh.FormAperti.ProgGPRS = true;
    st.par.AbilitaFw428 = false;
    st.par.AbilitaFw420 = false;
    sh.BlockDelayElapsed = false;
    ClearBuffer(st);
    ClearRx(st);
    st.link.LowBattClass = false;

    st.rec.ArchiveMode = false;
    sh.WriteBusy = false;
    ex.RxGracePending = false;
    sh.ReadBusy = false;
    ex.ReadDone = false;
    ex.ProgDone = false;
    ex.ReadAllPending = true;
    ex.ModoID3 = true;
    ex.ArchiveView = true;
    ex.ReadIncomplete = false;
    ex.MissingIndex = -1;
    st.arc.Panel = {};   // a question left open by the last opening is forgotten
    st.arc.QuestionBeforeRun = {};
    DropPutOffRead(st);  // a read put off in an earlier opening is not this one's

    params::InitDefaults(st);
    // A code without a six-digit form is shown in full, never as zeros.
    ex.tbMyCode = QString::number(st.par.CodiceCorrente);
    CodeText6(ex.tbMyCode);
    ex.txtCodeLista = ex.tbMyCode;
    ex.tbOmissis = st.par.IdentText;
    ex.txtIDLista = st.par.IdentText;

    st.par.ParamSet = st.par.ParamSetDefault;
    st.par.ParamSetRead = st.par.ParamSetDefault;
    st.par.ParamSetIncomplete = false;
    st.rec.ArchiveBlob.fill(0);
    st.rec.ParamText.clear();
    st.rec.ParamTextRx.clear();

    IniReplyLengths(st.link);
    IniSubject(st.par, st.ex, true);
    IniPending(st.par);

    if (ex.ProgTabIndex == 0 || ex.ProgTabIndex > 7)
        ex.ProgTabIndex = 1;

    sh.RetryCount = 3;
    ex.ExchangeState = ExState::Idle;
    ex.Cmd = ExchangeCommands{};
    ex.Cmd.cmdREAD = true;
    ex.Cmd.cmdPROG = false;
    ex.Cmd.cmdBOOT = false;
    ex.KeepTimerOnda = false;
    ex.TimerOndaEnabled = false;
    Ui(st).commandsChanged();
    EnableTimerOnda(st, true);
}

bool CheckLink(AppState &st)
{
    if (st.shell.PortaAperta[st.shell.IndiceClient])
        return true;
    SetWarning(st, QStringLiteral("MANCA LA CONNESSIONE CON IL SERVER DI RETE!"));
    return false;
}

void cmdread_Click(AppState &st)
{
    // A run holds the commands: no READ cuts into it.
    if (!st.ex.Cmd.cmdREAD)
        return;
    // A busy board puts the read off; a read that starts drops one put off before.
    if (AskReadRule(st, ReadAsk::Person) == ReadVerdict::Start)
        StartRead(st);
}

void StartRead(AppState &st)
{
    auto &sh = st.shell;
    auto &ex = st.ex;
    ex.RxGracePending = false;
    if (!CheckLink(st)) {
        SetWarning(st, QStringLiteral("PORTA SERIALE CHIUSA!"));
        return;
    }
    // The board's kind is not forgotten here: the cable may have moved, but
    // only the version reply tells, and a read that fails before it leaves
    // the window with the set on screen and the rules of its board. A
    // GSM-ID2 board is read all the same: its version reply says what it is.
    st.rec.ArchiveMode = false;
    ex.Relink.Pending = false;
    Ui(st).closePanel();   // this read replaces the set the panel speaks of
    ex.ProgTabIndex = int16_t(Ui(st).currentTab());
    DisabilitaComandi(st);
    ex.EsitoOk = false;
    ex.KeepTimerOnda = true;
    ex.ReadDone = false;
    ex.ReadIncomplete = false;
    ex.CodeNot6 = false;
    ex.MissingIndex = -1;
    EnableTimerOnda(st, true);
    sh.WaitTicks = 20;
    sh.SyncDelayTicks = 0;
    sh.AttesaInCorso = true;
    ex.ReadAllPending = true;
    st.link.LowBattClass = false;
    ex.ExchangeState = ExState::HandshakeSend;
    KeepIdentity(st);
    sh.LinkUp = false;
    SetWarning(st, QStringLiteral("SINCRONISMO INIZIALE IN CORSO") + CRLF + QStringLiteral("...attendere..."));
    sh.RetryCount = 10;
}

void AllineaDiagnostica(AppState &st)
{
    auto &p = st.par.ParamSet;
    auto &t = st.par.ParamTable;
    if (!p.WRKmGsm || (!p.GPRS && !p.WRKmLan)) {
        if (p.JAMM || p.ALsm[1] || p.ALsm[2] || p.ALsm[3]) {
            p.JAMM = false;
            p.ALsm[1] = p.ALsm[2] = p.ALsm[3] = false;
            t[ParIdx::ALsm].Modified = true;
            t[ParIdx::JAMM].Modified = true;
        }
    }
    if (!p.WRKmLan) {
        if (p.ALsm[0] || p.ALsm[2] || p.JAMM) {
            t[ParIdx::ALsm].Modified = true;
            t[ParIdx::JAMM].Modified = true;
            p.ALsm[0] = p.ALsm[2] = false;
        }
    } else if (!p.WRKmGsm) {
        if (p.ALsm[0] || p.ALsm[3]) {
            p.ALsm[0] = p.ALsm[3] = false;
            t[ParIdx::ALsm].Modified = true;
        }
    }
}

bool cmdPROG_Click(AppState &st)
{
    auto &sh = st.shell;
    auto &ex = st.ex;
    const auto &p = st.par.ParamSet;
    auto refuse = [&](const QString &a, const QString &b) {
        SetWarning(st, b.isEmpty() ? a : a + CRLF + b);
        return false;
    };
    if (!CheckLink(st))
        return refuse(QStringLiteral("PORTA SERIALE CHIUSA!"), {});
    if (ex.ArchiveView)
        return refuse(QStringLiteral("PER POTER INVIARE NUOVI PARAMETRI OCCORRE PRIMA COLLEGARSI"),
                      QStringLiteral("CON LA PERIFERICA ED ESEGUIRE UNA LETTURA COMPLETA. "));
    // The keys of the link come from the handshake: without one the board
    // could not read a single write request. A link that went down with the
    // port's device is made again first (below); one the board ended itself
    // (a restart) wants a new read.
    if (!sh.LinkUp && !st.link.HandshakePending)
        return refuse(QStringLiteral("NESSUN COLLEGAMENTO ATTIVO CON LA PERIFERICA!"),
                      QStringLiteral("Eseguire una nuova lettura completa prima della programmazione."));
    // A board found to run GSM-ID2 is programmed with the other tool only.
    if (st.par.PerifericaID2)
        return refuse(QStringLiteral("PERIFERICA DI TIPO GSM-ID2 PROGRAMMABILE SOLO CON <NORVGSM.EXE>."),
                      QStringLiteral("PER TRASFORMARLA IN PERIFERICA <GSM-GPRS ID3> OCCORRE PRIMA") + CRLF
                          + QStringLiteral("AGGIORNARE IL FIRMWARE CON LA FUNZIONE DI <TEST E UP LOAD FW>."));
    if (!Ui(st).CheckQuery())
        return refuse(QStringLiteral("ATTENZIONE: uno o più indirizzi IP di destinazione sono errati!"),
                      QStringLiteral("Correggere i valori prima della programmazione."));
    if (!Ui(st).CheckIpLan())
        return refuse(QStringLiteral("ATTENZIONE: uno o più indirizzi IP della LAN sono errati!"),
                      QStringLiteral("Correggere i valori prima della programmazione."));
    // With neither vector in use, that is the reason; the fields of a vector
    // are judged only while it is in use (a LAN-only board keeps GPRS set
    // with the modem off and its APN field disabled).
    if (!p.WRKmGsm && !p.WRKmLan)
        return refuse(QStringLiteral("ATTENZIONE: MODEM GSM-GPRS E LAN SONO DISABILITATI!"),
                      QStringLiteral("Occorre impostare almeno un vettore valido."));
    if (p.GPRS && p.WRKmGsm && !p.WRKmLan && p.GPap.isEmpty())
        return refuse(QStringLiteral("ATTENZIONE: PARAMETRI GPRS INCONGRUENTI!"),
                      QStringLiteral("Controllare il campo APN. "));
    if (p.GPRS || p.WRKmLan) {
        // tbDNS(0) and tbDNS(1) show the server addresses of ParamSet.
        const bool route1 = !p.GPip[0].isEmpty() && !p.Porta[0].isEmpty() && !p.Porta[1].isEmpty();
        const bool route2 = !p.GPip[1].isEmpty() && !p.Porta[2].isEmpty() && !p.Porta[3].isEmpty();
        if (!route1 && !route2)
            return refuse(QStringLiteral("ATTENZIONE: PERCORSI DI RETE INCONGRUENTI O INCOMPLETI!"),
                          QStringLiteral("Controllare IP, Porta remota e Porta locale."));
    }
    if (!p.GPRS && p.WRKmGsm && p.ModoGsm && p.TELc[0].isEmpty() && p.TELc[1].isEmpty()
        && p.TELc[2].isEmpty() && p.TELc[3].isEmpty())
        return refuse(QStringLiteral("ATTENZIONE: PARAMETRI GSM INCONGRUENTI!"),
                      QStringLiteral("Controllare Rubrica numeri GSM. "));

    AllineaDiagnostica(st);
    DropPutOffRead(st);  // the person chose to program the set on screen
    st.rec.ArchiveMode = false;
    // The board's set changes now and is archived at the end of the run (the
    // window refused PROGRAM while a question was open): notices close, the
    // duplicate-Ident mode ends.
    Ui(st).closePanel();
    st.arc.Panel.IdentDuplicato = false;
    sh.AttesaInCorso = true;
    st.link.HandshakePending = false;
    ex.ProgTabIndex = int16_t(Ui(st).currentTab());
    DisabilitaComandi(st);
    SetWarning(st, QStringLiteral("PROGRAMMAZIONE APPARATO IN CORSO") + CRLF + QStringLiteral("...attendere..."));
    ex.KeepTimerOnda = true;
    ex.ProgDone = false;
    ex.ReadDone = false;
    EnableTimerOnda(st, true);
    sh.WaitTicks = 20;
    sh.RetryCount = 3;
    st.rec.CalendarNo = 0;
    ex.SecondAckWait = false;
    Ui(st).SalvaIndirizzi();
    st.link.LastReqCode = {0, 0, 0, 0};
    ex.ExchangeState = ExState::WriteRequest;
    ex.Relink.Pending = !LinkKnownUp(st);
    if (ex.Relink.Pending) {
        // The handshake first; the run starts when the board read answers it.
        KeepIdentity(st);
        sh.SyncDelayTicks = 0;
        sh.RetryCount = 10;
        ex.ExchangeState = ExState::HandshakeSend;
    }
    params::ControllaVariati(st.par, false);
    return true;
}

void cmdBOOT_Click(AppState &st)
{
    auto &sh = st.shell;
    const bool open = st.link.PortaSeriale ? st.link.PortaSeriale->isOpen() : sh.PortaAperta[sh.IndiceClient];
    if (!open) {
        SetWarning(st, QStringLiteral("PORTA SERIALE CHIUSA!"));
        return;
    }
    if (!sh.LinkUp) {
        SetWarning(st, QStringLiteral("PRIMA DEL RESET EFFETTUARE UNA TELETTURA DI SINCRONISMO"));
        return;
    }
    sh.RetryCount = 3;
    DropPutOffRead(st);
    DisabilitaComandi(st);
    // A read's end still unreported (a failed closing line sets it with the
    // timer off) must not be shown, nor bring the commands back, mid-restart.
    st.ex.ReadDone = false;
    EnableTimerOnda(st, true);
    sh.WaitTicks = 20;
    sh.SyncDelayTicks = 0;
    sh.AttesaInCorso = true;
    st.ex.ExchangeState = ExState::RestartSend;
    SetWarning(st, QStringLiteral("INVIO COMANDO DI RESET") + CRLF + QStringLiteral("...attendere..."));
}

}  // namespace params
