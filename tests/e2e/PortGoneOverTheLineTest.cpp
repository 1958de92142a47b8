// The board's end of the line goes away (what a pulled USB adapter or a far
// end that closes does): periph-sim's process ends while the tool is idle or
// in the middle of each kind of exchange. The main window closes the port at
// once, the exchange ends at its next step, nothing is stored, and "Apri
// porta" on a new board's path from the COM window goes on with a read.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "ComWindow.h"
#include "FirmwareFiles.h"
#include "OverTheLine.h"
#include "controls/QxButton.h"
#include "maintenance/MaintStates.h"
#include "maintenance/TargetEngine.h"
#include "maintenance/UpLoad.h"
#include "shell/ui/FormContainer.h"
#include "shell/ui/FormPropComm.h"

namespace {

namespace X = params::ExState;
namespace TS = maintenance::TargetState;
namespace UL = maintenance::UpLoadStep;

enum class Cut { Idle, Read, Program, UpLoad, Maintenance };

struct GoneRig {
    simlauncher::BoardProcess sim;
    testsupport::OwnPath boardPath;  // the board's device, by a path of this test's own
    AppState st;
    SerialPort port;
    std::unique_ptr<FormContainer> fc;
    testsupport::CountingBeeper beeper;
    testsupport::RecordingUi ui;
    testsupport::RecordingTargetUi targetUi;
    testsupport::WindowStub upLoadUi;
    QStringList labels;
    QStringList reported;  // the devices the system reports to the COM window
    QTemporaryDir dir;

    ~GoneRig()
    {
        fc.reset();
        port.close();
    }

    bool start()
    {
        if (!sim.start(QStringLiteral(PERIPH_SIM_PATH), {QStringLiteral("--profile"), QStringLiteral("GPRS 3.10")})) {
            ADD_FAILURE() << sim.errorOutput().toStdString();
            return false;
        }
        port.setExplicitPath(boardPath.pointAt(sim.ptyPath()));
        fc = std::make_unique<FormContainer>(st, &port);
        PortProbe probe;
        // Only the test's own devices: the machine's serial ports are left alone.
        probe.probe = [this](const QString &p) {
            return reported.contains(p) || p == boardPath.path() ? probeDevice(p) : DeviceAccess::Absent;
        };
        probe.devices = [this] { return reported; };
        fc->setPortProbe(probe);
        fc->Form_Load();
        fc->TimerAttesa().stop();  // the test ticks
        st.link.beeper = &beeper;
        return port.isOpen();
    }
    // The parameter window's exchanges in the main window's pump, its status
    // texts still shown in the main window's label.
    void plugParameters()
    {
        st.shell.FormAperti.Target = false;
        st.shell.FormAperti.UpLoad = false;
        const auto shown = st.shell.onWarningChanged;
        testsupport::plugParameterWindow(st, fc->pump(), port, beeper, ui, labels);
        st.shell.onWarningChanged = [this, shown] {
            labels << st.shell.lablWarning;
            shown();
        };
    }
    void plugTarget() { testsupport::plugTargetWindow(st, fc->pump(), targetUi); }

    // One tick; a reply that is due gets ample real time first.
    void tick()
    {
        const bool lastTarget = TS::IsRequest(st.maint.StatoTarget) && st.maint.ContaAttesaTarget == 1;
        const bool lastUpLoad = (st.maint.PassoUpLoad == UL::ConnectReply || st.maint.PassoUpLoad == UL::BlockReply
                                 || st.maint.PassoUpLoad == UL::EndReply)
                                && st.maint.ContaAttesaTarget <= 1;
        if (lastTarget || lastUpLoad)
            e2e::deliver(500);
        e2e::tick(st, fc->pump());
        if (st.upl.Timer3Enabled)
            maintenance::Timer3_Timer(st);
    }
    bool runUntil(const std::function<bool()> &done, int maxTicks)
    {
        for (int i = 0; i < maxTicks && !done(); ++i)
            tick();
        return done();
    }
    bool paramsIdle() const
    {
        return st.ex.ExchangeState == X::Idle && !st.ex.TimerOndaEnabled;
    }
    bool engineIdle() const
    {
        return paramsIdle() && !TS::IsRequest(st.maint.StatoTarget) && !UL::IsRunning(st.maint.PassoUpLoad);
    }
    QString label() const { return fc->lablWarning()->text(); }
    bool read()
    {
        params::cmdread_Click(st);
        return runUntil([this] { return paramsIdle() && st.ex.Cmd.cmdPROG; }, 3000) && st.ex.EsitoOk;
    }

    // The board's process ends; the line's end goes with it, and its path
    // names nothing whatever device takes the old number.
    void boardEnds()
    {
        ASSERT_TRUE(sim.stop(3000));
        boardPath.remove();
        e2e::deliver(50);
    }

    // "COM", the line of `path`, "Apri porta".
    void openFromComWindow(const QString &path) { testsupport::openFromComWindow(*fc, path); }
};

const char *cutName(Cut c)
{
    switch (c) {
    case Cut::Idle: return "idle";
    case Cut::Read: return "read";
    case Cut::Program: return "program";
    case Cut::UpLoad: return "upload";
    case Cut::Maintenance: return "maintenance";
    }
    return "";
}
void PrintTo(Cut c, std::ostream *os)
{
    *os << cutName(c);
}

class PortGone : public ::testing::TestWithParam<Cut> {};

TEST_P(PortGone, ClosedAtOnceNothingStoredThenOpenedAgain)
{
    const Cut cut = GetParam();
    GoneRig rig;
    ASSERT_TRUE(rig.start());
    AppState &st = rig.st;
    rig.plugParameters();
    ASSERT_EQ(rig.fc->lampColor(), FormContainer::LampOpen);

    switch (cut) {
    case Cut::Idle:
        break;
    case Cut::Read:
        params::cmdread_Click(st);
        // In the middle of the block reads.
        ASSERT_TRUE(rig.runUntil([&] { return st.ex.ExchangeState >= X::BlockReply1 && st.ex.ExchangeState <= X::BlockReplyRest; }, 2000))
            << st.ex.ExchangeState;
        break;
    case Cut::Program:
        ASSERT_TRUE(rig.read());
        rig.ui.archiveQuestions = 0;
        ASSERT_TRUE(params::cmdPROG_Click(st));
        ASSERT_TRUE(rig.runUntil([&] { return st.ex.ExchangeState >= X::WriteRequest + 5; }, 2000))
            << st.ex.ExchangeState;
        break;
    case Cut::UpLoad: {
        testsupport::plugUpLoadWindow(st, rig.fc->pump());
        const QString path = rig.dir.filePath(QStringLiteral("FW-GPRS-9.BIN"));
        ASSERT_TRUE(testsupport::writeFile(path, testsupport::firmwareFile(9500, 42)));
        ASSERT_TRUE(testsupport::selectAndLoad(st, rig.upLoadUi, path));
        maintenance::StartConnection(st);
        ASSERT_TRUE(rig.runUntil([&] { return st.upl.cmdUpLoad[2]; }, 500));
        maintenance::StartTransfer(st);
        ASSERT_TRUE(rig.runUntil([&] { return st.upl.UpLoadOffset >= 3000; }, 2000));
        break;
    }
    case Cut::Maintenance:
        rig.plugTarget();
        maintenance::cmdread_Click(st, maintenance::Cmd::Link);
        ASSERT_TRUE(rig.runUntil([&] { return st.maint.StatoTarget == TS::Listening; }, 1000));
        maintenance::cmdread_Click(st, maintenance::Cmd::General);
        ASSERT_TRUE(TS::IsRequest(st.maint.StatoTarget));
        break;
    }

    rig.boardEnds();
    EXPECT_FALSE(rig.port.isOpen()) << cutName(cut);
    // Within two ticks: the step that finds the port closed, then the outcome.
    rig.tick();
    rig.tick();
    EXPECT_TRUE(rig.engineIdle()) << cutName(cut) << " state " << st.ex.ExchangeState << " " << st.maint.StatoTarget
                                  << " " << st.maint.PassoUpLoad;
    EXPECT_FALSE(st.shell.PortaAperta[0]);
    EXPECT_EQ(rig.fc->lampColor(), FormContainer::LampClosed) << cutName(cut);
    EXPECT_TRUE(rig.label().contains(QStringLiteral("PORTA SERIALE CHIUSA"))) << rig.label().toStdString();
    EXPECT_TRUE(rig.label().contains(QStringLiteral("SCOLLEGATO"))) << rig.label().toStdString();
    EXPECT_EQ(rig.ui.archiveQuestions, 0) << cutName(cut);
    EXPECT_EQ(rig.ui.savedSets, 0) << cutName(cut);
    // Nothing more comes of it while the tool waits.
    const QString said = rig.label();
    for (int i = 0; i < 40; ++i)
        rig.tick();
    EXPECT_EQ(rig.label(), said);
    EXPECT_EQ(rig.ui.archiveQuestions, 0);

    // The adapter plugged back: a new board on its own path.
    simlauncher::BoardProcess again;
    ASSERT_TRUE(again.start(QStringLiteral(PERIPH_SIM_PATH), {QStringLiteral("--profile"), QStringLiteral("GPRS 3.10")}));
    testsupport::OwnPath againPath;
    const QString path = againPath.pointAt(again.ptyPath());
    rig.reported = {path};
    st.maint.StatoTarget = TS::Listening;
    rig.openFromComWindow(path);
    ASSERT_TRUE(rig.port.isOpen()) << rig.label().toStdString();
    EXPECT_EQ(rig.port.path(), path);
    EXPECT_EQ(rig.fc->lampColor(), FormContainer::LampOpen);
    rig.plugParameters();
    EXPECT_TRUE(rig.read()) << rig.label().toStdString();
    EXPECT_EQ(rig.label(),
              QStringLiteral("LETTURA ESEGUITA. APPARATO IMPOSTATO PER COLLEGARSI IN RETE (GPRS-LAN) CON PROTOCOLLO ID3."));
    rig.port.close();
    again.stop();
}

INSTANTIATE_TEST_SUITE_P(EachMoment, PortGone,
                         ::testing::Values(Cut::Idle, Cut::Read, Cut::Program, Cut::UpLoad, Cut::Maintenance),
                         [](const ::testing::TestParamInfo<Cut> &p) { return std::string(cutName(p.param)); });

} // namespace
