// The main window and the serial port: the COM window, demo mode's board
// and the refusal to change the port while a function holds it.
#include "shell/ui/FormContainer.h"

#include <memory>
#include <utility>

#include "AppState.h"
#include "archive/ArchiveSchema.h"
#include "controls/QxButton.h"
#include "maintenance/LeftWaiting.h"
#include "maintenance/MaintStates.h"
#include "shell/core/SerialPort.h"
#include "shell/ui/FormPropComm.h"
#include "shell/ui/WorkAreaFrame.h"

bool FormContainer::simulatedBoardOnLine() const
{
    const ShellState &sh = st_.shell;
    return sh.simulatedBoardAlive() && port_ && port_->isOpen() && port_->path() == sh.SimulatedBoardPath;
}

void FormContainer::leaveDemoForAnotherPort()
{
    ShellState &sh = st_.shell;
    if (!sh.PerifericaSimulata || !port_ || !port_->isOpen() || port_->path() == sh.SimulatedBoardPath)
        return;
    // A real board from now on: its sets go into the real archive, and the
    // simulated board has no one left to talk to.
    sh.PerifericaSimulata = false;
    sh.SimulatedBoardPath.clear();
    st_.arc.DbFileName = QString::fromLatin1(ArchiveSchema::kFileName);
    st_.arc.DbPath.clear();  // rebuilt on the real file at the next use
    if (auto stop = std::exchange(sh.stopSimulatedBoard, nullptr))
        stop();
}

bool FormContainer::functionWindowOpen() const
{
    const ShellState &sh = st_.shell;
    const FormApertiFlags &f = sh.FormAperti;
    return sh.TipoFunzione != 0 || f.ProgGPRS || f.Eventi || f.Target || f.DBMSH || f.FASCE || f.SCAN || f.UpLoad;
}

QString FormContainer::portChangeRefused(const QString &path) const
{
    const ShellState &sh = st_.shell;
    // The simulated board's own port (again, or started anew) keeps demo mode
    // and its archive; any other port ends it, and with it the archive file
    // that an open question, stored set or archive window was opened for.
    if (!sh.PerifericaSimulata || path == sh.SimulatedBoardPath || !functionWindowOpen())
        return {};
    return portHeldRefusal(true);
}

QString FormContainer::portHeldText(const QString &window, bool simulatedArchive)
{
    const QString end = simulatedArchive ? QStringLiteral(" (i dati della periferica simulata vanno nel suo archivio).")
                                         : QStringLiteral(".");
    if (window.isEmpty())
        return QStringLiteral("PORTA COM NON MODIFICABILE CON UNA FUNZIONE IN CORSO: attenderne la fine, "
                              "poi chiuderne la finestra")
               + end;
    return QStringLiteral("PORTA COM NON MODIFICABILE CON LA FINESTRA <%1> APERTA: chiuderla prima").arg(window) + end;
}

QString FormContainer::portHeldRefusal(bool simulatedArchive) const
{
    const bool run = exchangeWaiting() || pump_.exchangeUnderWay();
    return portHeldText(run ? QString() : openFunctionCaption(), simulatedArchive);
}

QString FormContainer::openFunctionCaption() const
{
    const ShellState &sh = st_.shell;
    const FormApertiFlags &f = sh.FormAperti;
    int k = sh.TipoFunzione - 1;
    if (k < 0 || k > 2)
        k = f.ProgGPRS || f.FASCE ? 0 : f.Eventi ? 1 : f.Target || f.SCAN || f.UpLoad ? 2 : -1;
    // An archive window left alone is named by its own caption's first word.
    return k >= 0 ? QString::fromLatin1(kFunctionCaptions[k]) : QStringLiteral("ARCHIVIO");
}

void FormContainer::resetSimulatedBoard()
{
    ShellState &sh = st_.shell;
    if (!sh.resetSimulatedBoard)
        return;
    sh.resetSimulatedBoard();
    // The tool itself restarted it: it speaks frames again.
    maintenance::SimulatedBoardReset(st_);
    sh.addWarningLine(QStringLiteral("PERIFERICA SIMULATA RIAVVIATA: TORNA ALLE NORMALI FUNZIONI."));
}

void FormContainer::tellComWindow()
{
    if (auto *f = qobject_cast<FormPropComm *>(propComm_.data()))
        f->refusalMayHaveEnded();
}

void FormContainer::EnabComm()
{
    cmdComm_->setEnabled(true);
    leaveDemoForAnotherPort();
    ColoreStato(port_ && port_->isOpen() ? LampOpen : LampClosed);
    showWarning();  // the demo line follows the port
}

bool FormContainer::functionRunning() const
{
    const ShellState &sh = st_.shell;
    // Every exchange runs inside a function window; a wait may outlive it only until the return.
    return sh.TipoFunzione != 0 || sh.AttesaInCorso || st_.maint.PassoUpLoad != 0;
}

bool FormContainer::exchangeWaiting() const
{
    return st_.shell.AttesaInCorso || st_.maint.PassoUpLoad != 0;
}

void FormContainer::cmdComm_Click()
{
    if (st_.shell.FormAperti.PropComm)
        return;
    // Closing the port under a running function would cut its exchange off;
    // a port already closed (its device went away) may be opened again.
    if (functionRunning() && !(port_ && !port_->isOpen() && !exchangeWaiting())) {
        // Said under the function's own text (its outcome stays readable), once.
        st_.shell.addWarningLine(portHeldRefusal(false));
        return;
    }
    if (!port_)
        return;
    cmdComm_->setEnabled(false);
    // Placed before its load step lists the ports, so that the boxes of the
    // listing open over it.
    // Demo mode: "Apri porta" on the running simulated board's own port
    // restarts it, as its reset button would (it has none).
    auto reopened = std::make_shared<bool>(false);
    const QString boardPath = st_.shell.simulatedBoardAlive() ? st_.shell.SimulatedBoardPath : QString();
    propComm_ = new FormPropComm(st_, port_, this, portProbe_, [this, reopened, boardPath](FormPropComm *f) {
        f->onUnload = [this, reopened] {
            if (*reopened && simulatedBoardOnLine())
                resetSimulatedBoard();
            EnabComm();
        };
        f->openRefused = [this, reopened, boardPath](const QString &path) {
            const QString why = portChangeRefused(path);
            *reopened = why.isEmpty() && !boardPath.isEmpty() && path == boardPath;
            return why;
        };
        f->setAttribute(Qt::WA_DeleteOnClose);
        // The other windows stay usable while it is open, but never in front of it.
        f->setProperty(WorkAreaFrame::kKeepsInFront, true);
        // A child window of the work area with a fixed border and no control box.
        showInWorkArea(f, TitleBoxes::None);
    });
    ColoreStato(port_->isOpen() ? LampOpen : LampClosed);
    showWarning();  // the port is closed while the window is open
}
