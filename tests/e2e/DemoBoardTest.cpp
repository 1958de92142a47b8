// Demo mode as the program wires it: the simulated board is its process.
// Once the process has ended its pseudo-terminal's number goes to the next
// program that makes one; the COM window offers to start the board again
// instead of that path, and a board that does not start says why.
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QTest>
#include <memory>
#include <signal.h>

#include "CaseNames.h"
#include "DemoBoard.h"
#include "FakePort.h"
#include "OverTheLine.h"
#include "controls/QxButton.h"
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
        return p.startsWith(QLatin1String("/dev/pts/")) ? probeDevice(p) : DeviceAccess::Absent;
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
    AppState st;
    std::unique_ptr<FormContainer> fc;

    ~DemoMain()
    {
        fc.reset();
        sim.stop(1000);
    }
    bool load(DevicePort &port, const QStringList &simArgs)
    {
        const bool started =
            simlauncher::attachDemoBoard(st.shell, sim, QStringLiteral(PERIPH_SIM_PATH), simArgs);
        if (started)
            port.setExplicitPath(st.shell.SimulatedBoardPath);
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

    // A terminal window opened meanwhile takes the lowest free number: the board's.
    QProcess holder;
    if (GetParam().taker != Taker::Nobody) {
        holder.start(QStringLiteral(PORT_HOLDER_PATH),
                     {GetParam().taker == Taker::WithLock ? QStringLiteral("lock") : QStringLiteral("plain"),
                      QStringLiteral("pty:") + oldPath});
        ASSERT_TRUE(holder.waitForReadyRead(10000)) << holder.errorString().toStdString();
        const QByteArray said = holder.readLine().trimmed();
        if (said.startsWith("failed pty")) {
            GTEST_SKIP() << "another program took " << oldPath.toStdString() << " first";
        }
        ASSERT_EQ(said, "held " + oldPath.toLocal8Bit());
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
    EXPECT_EQ(port.path(), m.sim.ptyPath());
    EXPECT_EQ(m.st.shell.SimulatedBoardPath, m.sim.ptyPath());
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

}  // namespace
