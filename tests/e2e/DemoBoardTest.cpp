// Demo mode as the program wires it: the simulated board is its process.
// Once the process has ended its pseudo-terminal's number goes to the next
// program that makes one; the COM window offers to start the board again
// instead of that path, and a board that does not start says why.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QTest>
#include <memory>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include "CaseNames.h"
#include "DemoBoard.h"
#include "FakePort.h"
#include "OverTheLine.h"
#include "TestPty.h"
#include "controls/QxButton.h"
#include "params/LinkOwner.h"
#include "shell/core/Pump.h"
#include "shell/core/SerialPort.h"
#include "shell/ui/FormContainer.h"
#include "shell/ui/FormPropComm.h"
#include "shell/ui/MsgBox.h"

namespace {

const QString kRestart = QStringLiteral("Periferica simulata (da riavviare)");

// The COM window's own probe on pseudo-terminals; the machine's serial
// devices are left alone.
PortProbe ptyProbe()
{
    PortProbe probe;
    probe.probe = [](const QString &p) {
        return QFileInfo(p).canonicalFilePath().startsWith(QLatin1String("/dev/pts/")) ? probeDevice(p)
                                                                                      : DeviceAccess::Absent;
    };
    probe.devices = [] { return QStringList(); };
    return probe;
}

struct Boxes {
    std::vector<MsgBox::Shown> shown;
    Boxes() { MsgBox::setObserverForTests([this](const MsgBox::Shown &b) { shown.push_back(b); }); }
    ~Boxes() { MsgBox::setObserverForTests(nullptr); }
};

void click(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    QCoreApplication::processEvents();
}

// The main window on `port`, as main() builds it in demo mode.
struct DemoMain {
    simlauncher::BoardProcess sim;
    std::vector<std::unique_ptr<testsupport::OwnPath>> boardPaths;  // one per start of the board
    AppState st;
    std::unique_ptr<FormContainer> fc;

    ~DemoMain()
    {
        fc.reset();
        sim.stop(1000);
    }
    // The board's device by a path of this test's own, new at every start.
    QString ownPath(const QString &device)
    {
        if (device.isEmpty())
            return device;
        boardPaths.push_back(std::make_unique<testsupport::OwnPath>());
        st.shell.SimulatedBoardPath = boardPaths.back()->pointAt(device);
        return st.shell.SimulatedBoardPath;
    }
    bool load(DevicePort &port, const QStringList &simArgs, const QString &program = QStringLiteral(PERIPH_SIM_PATH))
    {
        const bool started = simlauncher::attachDemoBoard(st.shell, sim, program, simArgs);
        const auto startBoard = st.shell.restartSimulatedBoard;
        st.shell.restartSimulatedBoard = [this, startBoard] { return ownPath(startBoard()); };
        if (started)
            port.setExplicitPath(ownPath(st.shell.SimulatedBoardPath));
        fc = std::make_unique<FormContainer>(st, &port);
        fc->setPortProbe(ptyProbe());
        fc->Form_Load();
        fc->TimerAttesa().stop();  // the test ticks
        fc->show();
        return started;
    }
    FormPropComm *comWindow()
    {
        click(fc->cmdComm());
        for (FormPropComm *f : fc->findChildren<FormPropComm *>())
            if (!f->unloaded())
                return f;
        return nullptr;
    }
    QString label() const { return fc->lablWarning()->text(); }
    QStringList lines(FormPropComm *f) const
    {
        QStringList out;
        for (int i = 0; i < f->lstPorte()->count(); ++i)
            out << f->lstPorte()->item(i)->text();
        return out;
    }
};

// Another program on the board's old pseudo-terminal.
enum class Taker { WithLock, WithoutLock, Nobody };
struct TakerCase {
    const char *name;
    Taker taker;
};

class EndedBoard : public ::testing::TestWithParam<TakerCase> {};

TEST_P(EndedBoard, IsStartedAgainOnItsNewPathNeverOnTheOldOne)
{
    Boxes boxes;
    SerialPort port;
    DemoMain m;
    ASSERT_TRUE(m.load(port, {})) << m.st.shell.SimulatedBoardFailure.toStdString();
    const QString oldPath = m.st.shell.SimulatedBoardPath;
    ASSERT_TRUE(port.isOpen());
    ASSERT_EQ(m.fc->lampColor(), FormContainer::LampOpen);

    // The board's process ends by itself (killed), and the tool hears of it
    // only from its line: the real loss event.
    ASSERT_EQ(::kill(pid_t(m.sim.processId()), SIGKILL), 0);
    for (int i = 0; i < 200 && port.isOpen(); ++i) {
        e2e::deliver(20);
        m.fc->pump().tick();
    }
    ASSERT_FALSE(port.isOpen());
    EXPECT_EQ(m.fc->lampColor(), FormContainer::LampClosed);
    EXPECT_TRUE(m.label().contains(QStringLiteral("DISPOSITIVO SCOLLEGATO"))) << m.label().toStdString();

    // A terminal window opened meanwhile takes the board's old number: the
    // board's old path leads to another program's terminal; or to nothing.
    testsupport::Pty terminal;
    ASSERT_FALSE(terminal.slave.isEmpty());
    QProcess holder;
    if (GetParam().taker == Taker::Nobody) {
        m.boardPaths.front()->remove();
    } else {
        ASSERT_EQ(m.boardPaths.front()->pointAt(terminal.node), oldPath);
        holder.start(QStringLiteral(PORT_HOLDER_PATH),
                     {GetParam().taker == Taker::WithLock ? QStringLiteral("lock") : QStringLiteral("plain"),
                      terminal.slave});
        ASSERT_TRUE(holder.waitForReadyRead(10000)) << holder.errorString().toStdString();
        ASSERT_EQ(holder.readLine().trimmed(), "held " + terminal.slave.toLocal8Bit());
    }

    FormPropComm *f = m.comWindow();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown[0].text.toStdString();
    EXPECT_FALSE(m.lines(f).join(QLatin1Char('|')).contains(oldPath)) << m.lines(f).join(QLatin1Char('|')).toStdString();
    const int row = f->lstPorte()->currentRow();
    ASSERT_GE(row, 0);
    EXPECT_EQ(f->lstPorte()->item(row)->text(), kRestart) << m.lines(f).join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(f->lablFailure()->isVisible()) << f->lablFailure()->text().toStdString();

    click(f->cmdOK(0));  // "Apri porta"
    EXPECT_TRUE(f->unloaded()) << f->lablFailure()->text().toStdString();
    EXPECT_TRUE(boxes.shown.empty());
    ASSERT_TRUE(m.sim.isRunning());
    ASSERT_TRUE(port.isOpen()) << port.errorString().toStdString();
    EXPECT_EQ(QFileInfo(port.path()).canonicalFilePath(), m.sim.ptyPath());
    EXPECT_EQ(m.st.shell.SimulatedBoardPath, port.path());
    if (GetParam().taker != Taker::Nobody) {
        EXPECT_NE(port.path(), oldPath) << "the other program's terminal";
    }
    EXPECT_EQ(m.fc->lampColor(), FormContainer::LampOpen);
    EXPECT_TRUE(m.label().endsWith(QLatin1Char('\n') + FormContainer::kSimulataText)) << m.label().toStdString();
    EXPECT_TRUE(m.st.shell.simulatedBoardAlive());
    holder.closeWriteChannel();
    holder.waitForFinished(3000);
}

INSTANTIATE_TEST_SUITE_P(OldPath, EndedBoard,
                         ::testing::Values(TakerCase{"HeldWithALock", Taker::WithLock},
                                           TakerCase{"HeldWithoutALock", Taker::WithoutLock},
                                           TakerCase{"FreeAgain", Taker::Nobody}),
                         testsupport::CaseName());

// The board is opened by a path of the run's own, a link to its
// pseudo-terminal: a lock left for the terminal's number never names it.
// Each start has a new one; the old one goes with its board.
TEST(DemoBoardPath, IsALinkOfTheRunsOwnNewAtEachStartAndGoneWithItsBoard)
{
    simlauncher::BoardProcess sim;
    ShellState sh;
    ASSERT_TRUE(simlauncher::attachDemoBoard(sh, sim, QStringLiteral(PERIPH_SIM_PATH), {}))
        << sh.SimulatedBoardFailure.toStdString();
    const QString first = sh.SimulatedBoardPath;
    EXPECT_FALSE(first.startsWith(QLatin1String("/dev/"))) << first.toStdString();
    EXPECT_TRUE(QFileInfo(first).isSymLink());
    EXPECT_EQ(QFileInfo(first).canonicalFilePath(), sim.ptyPath());

    const QString second = sh.restartSimulatedBoard();
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(second, first);
    EXPECT_FALSE(QFileInfo(first).isSymLink()) << "the ended board's path still leads somewhere";
    EXPECT_EQ(QFileInfo(second).canonicalFilePath(), sim.ptyPath());

    sh.stopSimulatedBoard();
    EXPECT_FALSE(QFileInfo(second).isSymLink());
}

// `--sim-arg=--profile --sim-arg=MAX`: the board refuses it and ends. Its
// reason is told in the status and in the COM window; no other port is
// opened in its place, the lamp stays orange-red, and "Apri porta" on the
// restart line tries the board again, with the same outcome.
TEST(DemoBoardNotStarted, IsToldWithItsReasonAndNoPortOpens)
{
    Boxes boxes;
    testsupport::FakePort port;  // opens whatever it is asked to
    DemoMain m;
    ASSERT_FALSE(m.load(port, {QStringLiteral("--profile"), QStringLiteral("MAX")}));
    const QString reason = QStringLiteral("periph-sim: unknown profile \"MAX\"");
    EXPECT_EQ(m.st.shell.SimulatedBoardFailure, reason);
    EXPECT_FALSE(port.isOpen());
    EXPECT_NE(m.fc->lampColor(), FormContainer::LampOpen);
    EXPECT_TRUE(m.label().endsWith(QStringLiteral("\nPeriferica simulata non avviata: ") + reason))
        << m.label().toStdString();
    EXPECT_FALSE(m.label().contains(FormContainer::kSimulataText));

    FormPropComm *f = m.comWindow();
    ASSERT_NE(f, nullptr);
    const int row = f->lstPorte()->currentRow();
    ASSERT_GE(row, 0);
    EXPECT_EQ(f->lstPorte()->item(row)->text(), kRestart);
    EXPECT_TRUE(f->lablFailure()->isVisible());
    EXPECT_TRUE(f->lablFailure()->text().contains(reason)) << f->lablFailure()->text().toStdString();

    click(f->cmdOK(0));
    EXPECT_FALSE(f->unloaded());
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(f->lablFailure()->text().contains(reason)) << f->lablFailure()->text().toStdString();
    EXPECT_TRUE(m.label().contains(reason)) << m.label().toStdString();
    click(f->cmdCancel());
    EXPECT_FALSE(port.isOpen());
    EXPECT_NE(m.fc->lampColor(), FormContainer::LampOpen);
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown[0].text.toStdString();
}

// A board that ends once started, whatever it printed first (its usage
// text, a line of its own, its word on a mistyped option), and a program
// that prints a line naming no device and serves on: it is told as not
// started, with the line that says why, and no port is opened.
struct EndingBoardCase {
    const char *name;
    const char *program;  // empty: periph-sim
    QStringList args;
    QString reason;
};

class DemoBoardThatEnds : public ::testing::TestWithParam<EndingBoardCase> {};

TEST_P(DemoBoardThatEnds, IsToldNotStartedWithItsLineAndNoPortOpens)
{
    const EndingBoardCase &c = GetParam();
    Boxes boxes;
    testsupport::FakePort port;  // opens whatever it is asked to
    DemoMain m;
    const QString program = *c.program ? QString::fromLatin1(c.program) : QStringLiteral(PERIPH_SIM_PATH);
    ASSERT_FALSE(m.load(port, c.args, program));
    EXPECT_FALSE(m.sim.isRunning()) << "what is not the board is not left running";
    EXPECT_EQ(m.st.shell.SimulatedBoardFailure, c.reason);
    EXPECT_TRUE(m.st.shell.SimulatedBoardPath.isEmpty()) << m.st.shell.SimulatedBoardPath.toStdString();
    EXPECT_FALSE(port.isOpen()) << port.path().toStdString();
    EXPECT_NE(m.fc->lampColor(), FormContainer::LampOpen);
    EXPECT_TRUE(m.label().endsWith(QStringLiteral("\nPeriferica simulata non avviata: ") + c.reason))
        << m.label().toStdString();

    // "Apri porta" on the board's line tries it again: the same word, still no port.
    FormPropComm *f = m.comWindow();
    ASSERT_NE(f, nullptr);
    const int row = f->lstPorte()->currentRow();
    ASSERT_GE(row, 0);
    EXPECT_EQ(f->lstPorte()->item(row)->text(), kRestart);
    click(f->cmdOK(0));
    EXPECT_FALSE(f->unloaded());
    EXPECT_FALSE(port.isOpen()) << port.path().toStdString();
    EXPECT_TRUE(f->lablFailure()->text().contains(c.reason)) << f->lablFailure()->text().toStdString();
    click(f->cmdCancel());
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown[0].text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Boards, DemoBoardThatEnds,
    ::testing::Values(
        EndingBoardCase{"AskedForItsUsage", "", {QStringLiteral("--help")},
                        QStringLiteral("usage: periph-sim [--profile NAME] [--blob FILE] [--code N] [--ident HEX8]")},
        EndingBoardCase{"MistypedOption", "", {QStringLiteral("--profil")},
                        QStringLiteral("periph-sim: unknown argument --profil")},
        EndingBoardCase{"PrintsALineAndEndsWell", "/bin/sh", {QStringLiteral("-c"), QStringLiteral("echo pronto")},
                        QStringLiteral("pronto")},
        // Still running when its line is read: only the line itself tells it from the board.
        EndingBoardCase{"PrintsALineAndServesOn", "/bin/sh",
                        {QStringLiteral("-c"), QStringLiteral("echo pronto; exec cat")}, QStringLiteral("pronto")}),
    testsupport::CaseName());

// The port the COM window found open lost its device while the window was
// open: "Annulla" says the port is closed as a loss is said, and the link
// went with it.
enum class Loss { SimulatedBoardEnded, AdapterPulled };
struct CancelLossCase {
    const char *name;
    Loss loss;
};

class CancelAfterLoss : public ::testing::TestWithParam<CancelLossCase> {};

TEST_P(CancelAfterLoss, SaysThePortIsClosed)
{
    Boxes boxes;
    SerialPort port;
    DemoMain m;
    testsupport::Pty adapter;
    if (GetParam().loss == Loss::SimulatedBoardEnded) {
        ASSERT_TRUE(m.load(port, {})) << m.st.shell.SimulatedBoardFailure.toStdString();
    } else {
        // A device of its own, the port opened on it at start.
        ASSERT_FALSE(adapter.slave.isEmpty());
        port.setExplicitPath(adapter.slave);
        m.fc = std::make_unique<FormContainer>(m.st, &port);
        m.fc->setPortProbe(ptyProbe());
        m.fc->Form_Load();
        m.fc->TimerAttesa().stop();
        m.fc->show();
    }
    ASSERT_TRUE(port.isOpen()) << port.errorString().toStdString();
    m.st.shell.LinkUp = true;  // a board had answered on it
    FormPropComm *f = m.comWindow();
    ASSERT_NE(f, nullptr);
    ASSERT_FALSE(port.isOpen());

    if (GetParam().loss == Loss::SimulatedBoardEnded) {
        ASSERT_EQ(::kill(pid_t(m.sim.processId()), SIGKILL), 0);
        ASSERT_TRUE(m.sim.waitForExit(5000));
    } else {
        adapter.pull();  // its path and its node go with it
    }
    click(f->cmdCancel());
    EXPECT_TRUE(f->unloaded());
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(m.fc->lampColor(), FormContainer::LampClosed);
    EXPECT_EQ(m.st.shell.warning(), Pump::deviceGoneText());
    QString said = Pump::deviceGoneText();
    said.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(m.label(), said);
    EXPECT_FALSE(params::LinkKnownUp(m.st));
    EXPECT_TRUE(params::LinkKnownGone(m.st));
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown[0].text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Losses, CancelAfterLoss,
                         ::testing::Values(CancelLossCase{"SimulatedBoardEnded", Loss::SimulatedBoardEnded},
                                           CancelLossCase{"AdapterPulled", Loss::AdapterPulled}),
                         testsupport::CaseName());

}  // namespace
