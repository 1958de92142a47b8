#include "maintenance/LeftWaiting.h"

#include "AppState.h"
#include "link/Port.h"
#include "maintenance/TargetEngine.h"
#include "maintenance/TargetSteps.h"
#include "maintenance/TransparentBelief.h"
#include "maintenance/UpLoad.h"
#include "maintenance/UpLoadWindow.h"
#include "params/LinkOwner.h"

namespace maintenance {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString portPath(const AppState &st)
{
    return st.link.PortaSeriale ? st.link.PortaSeriale->path() : QString();
}

bool demo(const AppState &st)
{
    return st.shell.PerifericaSimulata;
}

QString resetWay(bool demoMode)
{
    // The simulated board has no button: the COM window's reopening of its
    // port restarts it (FormContainer), once the function windows are closed.
    if (demoMode)
        return QStringLiteral("RIAVVIARE LA PERIFERICA SIMULATA: CHIUDERE LE FINESTRE APERTE, POI <COM> E "
                              "<Apri porta> SULLA SUA PORTA");
    return QStringLiteral("PREMERE IL PULSANTE DI RESET DELLA PERIFERICA");
}

QString closeQuestion(bool demoMode, LeftIn left)
{
    const QString ask = kCrLf + kCrLf + QStringLiteral("Chiudere comunque il programma?");
    switch (left) {
    case LeftIn::Nothing:
        break;
    case LeftIn::UpLoadMode:
        return TextBoardWaitsInUpLoad(demoMode) + ask;
    case LeftIn::Transparent:
        return QStringLiteral("LA PERIFERICA RESTA <TRASPARENTE> PER IL TEST MODEM: PASSA AL MODEM I CARATTERI DELLA "
                              "LINEA SERIALE.")
               + kCrLf + QStringLiteral("PER TORNARE ALLE NORMALI FUNZIONI ") + resetWay(demoMode)
               + QStringLiteral(".") + ask;
    }
    return {};
}

}  // namespace

void BeginUpLoadMode(AppState &st)
{
    MaintState &mt = st.maint;
    mt.UpLoadMode = true;
    mt.UpLoadModeFrames = st.link.FramesPassed;
    mt.UpLoadModePort = portPath(st);
    mt.UpLoadModeTold = false;
    // The board has left the device protocol: the link's keys went with it,
    // and a board answering the upload's connection is not its modem's.
    params::LinkGone(st);
    transparent::End(st);
}

void EndUpLoadMode(AppState &st)
{
    MaintState &mt = st.maint;
    mt.UpLoadMode = false;
    mt.UpLoadModeTold = false;
    mt.UpLoadModePort.clear();
}

bool BoardInUpLoadMode(const AppState &st)
{
    const MaintState &mt = st.maint;
    // A frame of the board's own since, or another port: it does not hold.
    return mt.UpLoadMode && st.link.FramesPassed == mt.UpLoadModeFrames && portPath(st) == mt.UpLoadModePort;
}

QString TextRefusedForUpLoadMode(const AppState &st)
{
    const QString resetIt = TextResetIt(demo(st));
    return QStringLiteral("COMANDO NON ESEGUITO: LA PERIFERICA RESTA IN ATTESA DI UP LOAD E NON RISPONDE AI COMANDI.")
           + kCrLf + QStringLiteral("PER RIPORTARLA IN FUNZIONE ") + resetIt + QStringLiteral(", POI RIPETERE IL COMANDO;")
           + kCrLf + QStringLiteral("OPPURE COMPLETARE L'UP LOAD CON <Modo HW>.");
}

bool RefusedForUpLoadMode(AppState &st)
{
    MaintState &mt = st.maint;
    if (!PortOpen(st) || !BoardInUpLoadMode(st) || mt.UpLoadModeTold)
        return false;
    mt.UpLoadModeTold = true;
    st.shell.setWarning(TextRefusedForUpLoadMode(st));
    return true;
}

LeftIn BoardLeftIn(const AppState &st)
{
    // A transfer under way is no question: every close waits for its end.
    if (TransferUnderWay(st))
        return LeftIn::Nothing;
    if (BoardInUpLoadMode(st))
        return LeftIn::UpLoadMode;
    // The board stays transparent with the maintenance window closed.
    if (steps::StillTransparent(st))
        return LeftIn::Transparent;
    return LeftIn::Nothing;
}

QString TextResetWay(const AppState &st)
{
    return resetWay(demo(st));
}

QString TextResetIt(bool demoMode)
{
    if (demoMode)
        return QStringLiteral("RIAVVIARLA (CHIUDERE LE FINESTRE APERTE, POI <COM> E <Apri porta> SULLA SUA PORTA)");
    return QStringLiteral("RESETTARLA");
}

QString TextTenMinutes(const AppState &st)
{
    // The board counts its 10 minutes again at a survey's end; the time of
    // the last one is shown by the scan window.
    if (st.maint.ScanLastTime == QLatin1String("-"))
        return {};
    return kCrLf + QStringLiteral("(O ATTENDERE 10 MINUTI DALL'ULTIMA SCANSIONE)");
}

QString TextCloseQuestion(LeftIn left)
{
    return closeQuestion(false, left);
}

QString TextCloseQuestion(const AppState &st, LeftIn left)
{
    return closeQuestion(demo(st), left);
}

QString TextResetReminder(const QString &ended)
{
    return ended + QStringLiteral("  RICORDARSI DI PREMERE IL\r\nPULSANTE DI RESET DELLA PERIFERICA PER TORNARE ALLE "
                                  "NORMALI FUNZIONI.");
}

QString TextResetReminder(const AppState &st, const QString &ended)
{
    if (!demo(st))
        return TextResetReminder(ended);
    return ended + QStringLiteral("  PER TORNARE ALLE NORMALI FUNZIONI") + kCrLf + TextResetWay(st)
           + QStringLiteral(".");
}

QString TextTestEnded(const AppState &st)
{
    const QString ended = QStringLiteral("FUNZIONE DI TEST TERMINATA");
    // The upload window's words on the board were written as it closed.
    if (st.maint.UpLoadEseguito || st.maint.UpLoadInAttesa)
        return st.shell.warning() + kCrLf + ended;
    // Closed earlier, its words have given way to later ones: the board
    // still waits, and says so again.
    if (BoardInUpLoadMode(st))
        return TextBoardLeftWaiting(st) + kCrLf + ended;
    if (steps::StillTransparent(st)) {
        // The scan window's own reminder, when it closed first, is kept.
        const QString reminder = TextResetReminder(st, QString());
        const QString said = st.shell.warning();
        return (said.contains(reminder.trimmed()) ? said
                                                  : TextResetReminder(st, QStringLiteral("TEST MODEM TERMINATO.")))
               + kCrLf + ended;
    }
    return ended;
}

void SimulatedBoardReset(AppState &st)
{
    EndUpLoadMode(st);
    transparent::End(st);
}

}  // namespace maintenance
