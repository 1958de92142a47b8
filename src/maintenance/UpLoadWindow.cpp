#include "maintenance/UpLoadWindow.h"

#include <array>
#include <utility>

#include "AppState.h"
#include "link/Port.h"
#include "maintenance/FirmwareFile.h"
#include "maintenance/LeftWaiting.h"
#include "maintenance/MaintStates.h"
#include "maintenance/TargetEngine.h"
#include "maintenance/TargetModem.h"
#include "maintenance/UpLoad.h"
#include "params/LinkOwner.h"

namespace maintenance {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The flags of each board option: AbilitaFw3, AbilitaFw310, PerifericaLAN.
struct OptionRow {
    const char *caption;
    bool fw3, fw310, lan;
};
constexpr std::array<OptionRow, kBoardOptions> kOptions{{
    {"GSM-GPRS", false, false, false},
    {"GPRS+LAN V1", true, false, false},
    {"GPRS+LAN V2", true, true, false},
    {"SOLO-LAN", true, true, true},
}};

void leftAligned(UpLoadState &u, const QString &text)
{
    u.lablUpLoad = text;
    u.lablUpLoadCentred = false;
}

void centred(UpLoadState &u, const QString &text)
{
    u.lablUpLoad = text;
    u.lablUpLoadCentred = true;
}

}  // namespace

QString BoardOptionCaption(int index)
{
    if (index < 0 || index >= kBoardOptions)
        return {};
    return QString::fromLatin1(kOptions[size_t(index)].caption);
}

void SetBoardOption(ParGPRS &set, int index)
{
    if (index < 0 || index >= kBoardOptions)
        return;
    const OptionRow &r = kOptions[size_t(index)];
    set.AbilitaFw3 = r.fw3;
    set.AbilitaFw310 = r.fw310;
    set.PerifericaLAN = r.lan;
}

int BoardOptionOf(const ParGPRS &set)
{
    if (set.PerifericaLAN)
        return 3;
    if (set.AbilitaFw3)
        return set.AbilitaFw310 ? 2 : 1;
    return set.AbilitaFw310 ? -1 : 0;
}

bool BlockLengthRule(const QString &text, int32_t &blockSize)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok || v < kBlockMin || v > kBlockMax)
        return false;
    blockSize = int32_t(v) & ~1;
    return true;
}

QString TextBlockLengthRange()
{
    return QStringLiteral("La dimensione del blocco è tra 232 e 1000 byte.");
}

QString TextSequence()
{
    return QStringLiteral("Sequenza:") + kCrLf + kCrLf
         + QStringLiteral(" 1- Selezionare il file da utilizzare per Up Load del FW") + kCrLf
         + QStringLiteral(" 2- Instaurare il collegamento con la periferica") + kCrLf
         + QStringLiteral(" 3- Attivare il trasferimento di Up Load") + kCrLf
         + QStringLiteral(" 4- Attendere il completamento e l'esito finale");
}

QString TextNoFile()
{
    return QStringLiteral(" ATTENZIONE:") + kCrLf + kCrLf
         + QStringLiteral("      PER POTER AVVIARE LA PROCEDURA DI UP LOAD") + kCrLf
         + QStringLiteral("      OCCORRE AVER PRIMA SELEZIONATO IL FILE CHE") + kCrLf
         + QStringLiteral("      DEVE ESSERE TRASFERITO ALLA PERIFERICA!");
}

void ReinitUpLoad(AppState &st)
{
    UpLoadState &u = st.upl;
    st.shell.AttesaInCorso = false;
    leftAligned(u, TextSequence());
    u.cmdUpLoad[UpLoadCmd::Select] = u.cmdUpLoad[UpLoadCmd::Connect] = true;
    u.cmdUpLoad[UpLoadCmd::Start] = false;
    u.Timer1Enabled = false;
    u.lablROM.clear();
    // The receive threshold, Timer3 and TimerAttese stay as they are.
    StopUpLoad(st);
    UpLoadUiOf(st).refresh();
}

void LoadUpLoad(AppState &st, const QString &dialogFolder)
{
    UpLoadState &u = st.upl;
    {
        // The window as a first opening shows it. What lives as long as the
        // maintenance window stays: the file, its image, the block length.
        UpLoadState fresh;
        fresh.fw = std::move(u.fw);
        fresh.UpLoadBlockSize = u.UpLoadBlockSize;
        fresh.ui = u.ui;
        u = std::move(fresh);
    }
    st.shell.FormAperti.UpLoad = true;
    st.maint.UpLoadEseguito = false;
    u.UpLoadCompletato = false;
    st.shell.AttesaInCorso = false;
    u.cmdUpLoad[UpLoadCmd::Reinit] = u.cmdUpLoad[UpLoadCmd::Close] = true;
    // A file accepted earlier in the same maintenance window stays selected.
    u.tbNameFile = u.fw.FwFileName;
    if (!u.fw.FwFileName.isEmpty())
        u.lablSIZE = QString::number(u.fw.FwFileSize);
    u.DialogFolder = dialogFolder;
    ReinitUpLoad(st);
    st.shell.setWarning(QStringLiteral("PROCEDURA DI AGGIORNAMENTO FW CON UP LOAD"));
}

bool VersionFirst(AppState &st, bool modoHw, int index, bool versionShown)
{
    // The read asked for is under way: no click starts another, nor acts
    // over its texts (the buttons are off meanwhile).
    if (st.upl.VersionWait && index != UpLoadCmd::Close)
        return true;
    // Never a frame into the board's upload mode: no version read once a
    // connection or a transfer runs.
    if (!modoHw && index != UpLoadCmd::Close && st.maint.StatoTarget == TargetState::Listening && !versionShown
        && !UpLoadStep::IsRunning(st.maint.PassoUpLoad)) {
        // A board waiting in its upload mode answers no version request:
        // said once, with the way on ("Modo HW").
        if (RefusedForUpLoadMode(st)) {
            leftAligned(st.upl, TextRefusedForUpLoadMode(st));
            UpLoadUiOf(st).refresh();
            return true;
        }
        // The request would go to the modem, and its wait run out for nothing.
        if (ModemTestHoldsBoard(st)) {
            leftAligned(st.upl, RefuseForModemTest(st));
            UpLoadUiOf(st).refresh();
            return true;
        }
        // A command of its own: its sends armed.
        st.shell.RetryCount = 3;
        // The buttons rest until the read is over (VersionWaitEnded).
        UpLoadState &u = st.upl;
        u.VersionWait = true;
        u.cmdBeforeVersion = u.cmdUpLoad;
        for (int i : {UpLoadCmd::Select, UpLoadCmd::Connect, UpLoadCmd::Start, UpLoadCmd::Reinit})
            u.cmdUpLoad[size_t(i)] = false;
        // The link's owner says whether a request may go out: never on a
        // link known gone, whichever window is open beside this one.
        u.VersionLinked = !params::LinkKnownUp(st);
        if (u.VersionLinked) {
            // A board in normal mode takes no request before its handshake,
            // so the Link comes first and the version is read over it
            // (LinkPoiVersione). The link is made for this read: with the
            // scan window open it does not go on to the modem test.
            leftAligned(st.upl, kCrLf + QStringLiteral("LINK CON LA PERIFERICA E LETTURA VERSIONE FW ATTUALE") + kCrLf
                                    + QStringLiteral("...attendere..."));
            st.maint.LinkPoiVersione = true;
            st.maint.ComandoDopoLink = Cmd::UpLoad;
            st.link.HandshakeLetter = '@';
            st.maint.StatoTarget = TargetState::HandshakeSend;
        } else {
            // No handshake awaited from an earlier link: this one stands.
            st.link.HandshakePending = false;
            leftAligned(st.upl, kCrLf + QStringLiteral("LETTURA VERSIONE FW ATTUALE") + kCrLf + QStringLiteral("...attendere..."));
            st.maint.StatoTarget = TargetState::ReadVERS;
        }
        UpLoadUiOf(st).refresh();
        return true;
    }
    st.maint.RipetiUpLoad = false;
    st.upl.fw.FwSelCancelled = false;
    return false;
}

bool VersionWaitOver(const AppState &st)
{
    return st.maint.StatoTarget == TargetState::Listening;
}

void VersionWaitEnded(AppState &st)
{
    UpLoadState &u = st.upl;
    if (!u.VersionWait)
        return;
    u.VersionWait = false;
    u.cmdUpLoad = u.cmdBeforeVersion;
    UpLoadUiOf(st).refresh();
}

QString TextLinkNoReply()
{
    // The advice for a board already in its upload mode, as after a version
    // read that got no reply.
    return QStringLiteral("Link con la periferica fallito: nessuna risposta!") + kCrLf
         + QStringLiteral("LA VERSIONE FW SI LEGGE DOPO IL LINK: VERIFICARE CAVO E ALIMENTAZIONE E RIPETERE IL CLICK.")
         + kCrLf + TextVersionNoReply().section(kCrLf, 1);
}

void VersionNotRead(AppState &st, bool linkedFirst)
{
    // A version request the board did not answer (or answered wrongly):
    // the link is not known to stand, and the next click links first, so a
    // board put on the line meanwhile is reached. The version read's own
    // failures are the engine's texts.
    const bool linkCameUp = params::LinkKnownUp(st);
    params::LinkGone(st);
    if (!linkedFirst || linkCameUp)
        return;
    // A Link that did not come up says so here.
    leftAligned(st.upl, PortOpen(st) ? TextLinkNoReply()
                                     : QStringLiteral("Link con la periferica fallito!") + kCrLf
                                           + QStringLiteral("PORTA SERIALE CHIUSA!"));
    UpLoadUiOf(st).refresh();
}

ConnectOutcome ConnectClick(AppState &st)
{
    UpLoadState &u = st.upl;
    u.cmdUpLoad[UpLoadCmd::Connect] = false;
    ConnectOutcome out = ConnectOutcome::Started;
    if (u.fw.FwFileName.isEmpty()) {
        leftAligned(u, TextNoFile());
        out = ConnectOutcome::NoFile;
    } else if (!UpLoadPortOpen(st)) {
        UpLoadUiOf(st).refresh();
        UpLoadUiOf(st).messageBox(QStringLiteral("Porta seriale chiusa!"), QStringLiteral("Attenzione"));
        out = ConnectOutcome::PortClosed;
    } else if (ModemTestHoldsBoard(st)) {
        // The "U" would go to the modem, and the wait run out for nothing.
        leftAligned(u, RefuseForModemTest(st));
        out = ConnectOutcome::ModemTest;
    }
    if (out != ConnectOutcome::Started) {
        u.cmdUpLoad[UpLoadCmd::Select] = u.cmdUpLoad[UpLoadCmd::Connect] = true;
        UpLoadUiOf(st).refresh();
        return out;
    }
    centred(u, QStringLiteral("PROCEDURA DI CONNESSIONE PER UP LOAD IN CORSO") + kCrLf + kCrLf
                   + QStringLiteral("...connessione entro 20 secondi..."));
    // No other file while the board is being connected or sent to.
    u.cmdUpLoad[UpLoadCmd::Select] = false;
    StartConnection(st);
    UpLoadUiOf(st).refresh();
    return out;
}

bool StartClick(AppState &st)
{
    UpLoadState &u = st.upl;
    // The port went with the connection: no transfer begins.
    if (!UpLoadPortOpen(st)) {
        if (!UpLoadPortGone(st)) {
            u.cmdUpLoad[UpLoadCmd::Start] = false;
            UpLoadUiOf(st).refresh();
        }
        return false;
    }
    if (u.fw.FwFileName.isEmpty() || u.Timer1Enabled) {
        leftAligned(u, TextNoFile());
        u.cmdUpLoad[UpLoadCmd::Start] = false;
        u.cmdUpLoad[UpLoadCmd::Select] = u.cmdUpLoad[UpLoadCmd::Connect] = true;
        UpLoadUiOf(st).refresh();
        return false;
    }
    centred(u, QStringLiteral("UP LOAD FW SU PERIFERICA IN CORSO") + kCrLf + kCrLf + QStringLiteral("...Attendere...")
                   + kCrLf + QStringLiteral("(Il trasferimento richiede al massimo 40 secondi)"));
    u.cmdUpLoad[UpLoadCmd::Select] = false;
    StartTransfer(st);
    UpLoadUiOf(st).refresh();
    return true;
}

QString TextBoardWaitsInUpLoad(bool demoMode)
{
    return QStringLiteral("LA PERIFERICA RESTA IN ATTESA DI UP LOAD.") + kCrLf
         + QStringLiteral("PER RIPORTARLA IN FUNZIONE ") + TextResetIt(demoMode)
         + QStringLiteral(", OPPURE COMPLETARE L'UP LOAD CON <Modo HW>.");
}

QString TextBoardLeftWaiting()
{
    return QStringLiteral("PROCEDURA DI AGGIORNAMENTO FW INTERROTTA: ") + TextBoardWaitsInUpLoad();
}

QString TextBoardLeftWaiting(const AppState &st)
{
    return QStringLiteral("PROCEDURA DI AGGIORNAMENTO FW INTERROTTA: ")
         + TextBoardWaitsInUpLoad(st.shell.PerifericaSimulata);
}

bool BoardWaitsInUpLoad(const AppState &st)
{
    return BoardInUpLoadMode(st);
}

bool UnloadUpLoad(AppState &st)
{
    UpLoadState &u = st.upl;
    // A transfer that did not end with its X accepted (cut by a loss, its
    // sends run out) is not told as ended: the board holds part of an image
    // and waits in its upload mode, as one that accepted the connection and
    // got no block does.
    st.maint.UpLoadInAttesa = BoardWaitsInUpLoad(st);
    StopUpLoad(st);
    u.Timer1Enabled = false;
    u.Timer3Enabled = false;
    if (st.link.PortaSeriale)
        st.link.PortaSeriale->setThreshold(kThresholdIdle);
    st.shell.FormAperti.UpLoad = false;
    if (st.shell.FormAperti.Target)
        RestoreCmdIO(st);
    st.shell.AttesaInCorso = false;
    if (st.maint.UpLoadInAttesa)
        st.shell.setWarning(TextBoardLeftWaiting(st));
    else if (st.maint.UpLoadEseguito && u.UpLoadCompletato)
        st.shell.setWarning(QStringLiteral("PROCEDURA DI AGGIORNAMENTO FW TERMINATA") + kCrLf
                            + QStringLiteral("ATTENDERE ALMENO 10 SECONDI PER LA RIPARTENZA DELLA PERIFERICA!"));
    else
        st.shell.setWarning(QStringLiteral("PROCEDURA DI AGGIORNAMENTO FW INTERROTTA"));
    // After a started transfer the board speaks no frames any more: the
    // maintenance window closes too, whatever the outcome.
    return st.maint.UpLoadEseguito;
}

}  // namespace maintenance
