// The port's device goes away after an exchange has ended, whichever way it
// ended: the loss is told at once, and once the port is open again no later
// outcome carries it. After the loss the link is down: the next PROGRAM on a
// board that restarted meanwhile begins with the handshake.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <functional>

#include "BoardRig.h"
#include "ComWindow.h"
#include "FirmwareFiles.h"
#include "MainBoardRig.h"
#include "archive/ParamArchiving.h"
#include "editor/FormProgGPRS.h"
#include "editor/pages/GeneralPage.h"
#include "maintenance/MaintStates.h"
#include "maintenance/TargetEngine.h"
#include "maintenance/UpLoad.h"
#include "params/ExchangeStates.h"
#include "params/ParamCommands.h"
#include "shell/core/Pump.h"
#include "shell/ui/FormContainer.h"
#include "shell/ui/FormPropComm.h"

namespace {

using testsupport::BoardRig;
using testsupport::MainBoardRig;
namespace X = params::ExState;
namespace TS = maintenance::TargetState;
namespace UL = maintenance::UpLoadStep;

// The adapter pulled: the port layer has closed the port and says so.
void deviceGone(testsupport::FakePort &port)
{
    port.close();
    ASSERT_TRUE(port.onComm);
    port.onComm(Pump::EventDeviceGone);
}

// "COM", the line of the port's path, "Apri porta".
void openFromComWindow(MainBoardRig &m)
{
    testsupport::reopenFromComWindow(*m.main, m.rig.port.path());
    ASSERT_TRUE(m.rig.port.isOpen());
    ASSERT_EQ(m.main->lampColor(), FormContainer::LampOpen);
}

// The code box of tab 1 emptied and typed again, as a person does.
void typeCode(MainBoardRig &m, const QString &code)
{
    QLineEdit *f = m.w->generalPage()->tbMyCode;
    MainBoardRig::click(f);
    QTest::keyClick(f, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(f, Qt::Key_Delete);
    QTest::keyClicks(f, code);
    QCoreApplication::processEvents();
}

bool toldWithinTwoTicks(MainBoardRig &m)
{
    for (int i = 0; i < 2 && !m.label().contains(QStringLiteral("SCOLLEGATO")); ++i)
        m.rig.tick();
    return m.label() == Pump::deviceGoneText();
}

// Read, "Sì", the code changed, PROGRAM: the copy is refused as an Ident
// already stored under the old code. The adapter pulled afterwards is told
// at once; the port opened again, a read ends with its own text alone.
TEST(DeviceLossRoutes, LossAfterARefusedCopyIsToldAndNotCarriedIntoTheNextRead)
{
    MainBoardRig m;
    ASSERT_TRUE(m.open(QStringLiteral("GPRS 3.10")));
    ASSERT_TRUE(m.read());
    ASSERT_EQ(m.rig.st.arc.Panel.WarnQuestion, archive::kWarnSaveRead);
    MainBoardRig::click(m.w->cmdResponse[0]);  // "Sì"
    ASSERT_EQ(m.rig.st.arc.Panel.WarnQuestion, archive::kWarnNone);
    typeCode(m, QStringLiteral("000777"));
    MainBoardRig::click(m.w->cmdPROG);
    // The refused copy ends the step idle with the window's timer stopped.
    ASSERT_TRUE(m.rig.runUntil([&] { return m.rig.st.ex.ExchangeState == X::Idle && !m.rig.st.ex.TimerOndaEnabled
                                            && m.w->cmdREAD->isEnabled(); }, 6000))
        << m.label().toStdString();
    ASSERT_TRUE(m.label().startsWith(QStringLiteral("PROGRAMMAZIONE ESEGUITA!"))) << m.label().toStdString();
    ASSERT_EQ(m.rig.st.arc.Panel.WarnQuestion, archive::kWarnDuplicate);
    ASSERT_TRUE(m.w->labelWarn->text().startsWith(QStringLiteral("IDENT DUPLICATO!")));
    for (int i = 0; i < 10; ++i)
        m.rig.tick();

    deviceGone(m.rig.port);
    EXPECT_TRUE(toldWithinTwoTicks(m)) << m.label().toStdString();
    EXPECT_EQ(m.main->lampColor(), FormContainer::LampClosed);

    MainBoardRig::click(m.w->cmdResponse[2]);  // "Annulla" on the notice
    openFromComWindow(m);
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_TRUE(m.read()) << m.label().toStdString();
    for (int i = 0; i < 10; ++i)
        m.rig.tick();
    EXPECT_TRUE(m.label().startsWith(QStringLiteral("LETTURA ESEGUITA."))) << m.label().toStdString();
    EXPECT_FALSE(m.label().contains(QStringLiteral("CHIUSA"))) << m.label().toStdString();
    EXPECT_EQ(m.main->lampColor(), FormContainer::LampOpen);
}

// The adapter pulled and plugged back while the board restarted: its link
// is gone with its keys. PROGRAM after "Apri porta" links first, then
// writes, and the run ends well on the board that was read.
TEST(DeviceLossRoutes, ProgramAfterALossBeginsWithTheHandshake)
{
    MainBoardRig m;
    ASSERT_TRUE(m.open(QStringLiteral("GPRS 3.10")));
    ASSERT_TRUE(m.read());
    MainBoardRig::click(m.w->cmdResponse[2]);  // "No" to the archive question
    deviceGone(m.rig.port);
    EXPECT_FALSE(m.rig.st.shell.LinkUp);
    ASSERT_TRUE(m.rig.start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10")}));  // the board restarted
    openFromComWindow(m);
    if (::testing::Test::HasFatalFailure())
        return;
    typeCode(m, QStringLiteral("000778"));

    MainBoardRig::click(m.w->cmdPROG);
    ASSERT_TRUE(m.rig.runUntil([&] { return m.rig.idle() && m.w->cmdREAD->isEnabled(); }, 6000));
    const auto log = m.rig.boardLog();
    QString first;
    for (const auto &o : log)
        if (o.value(QStringLiteral("dir")).toString() == QLatin1String("rx")) {
            first = o.value(QStringLiteral("letter")).toString();
            break;
        }
    EXPECT_EQ(first, QStringLiteral("@")) << "the handshake goes first";
    EXPECT_EQ(m.rig.countHandshakesSent(), 1);
    EXPECT_FALSE(m.rig.writesReceived().isEmpty());
    EXPECT_TRUE(m.label().startsWith(QStringLiteral("PROGRAMMAZIONE ESEGUITA!"))) << m.label().toStdString();
    EXPECT_TRUE(m.rig.st.shell.LinkUp);
}

// Plugged back on another board: PROGRAM links, finds another code and
// Ident, and writes nothing of the set read from the first board.
TEST(DeviceLossRoutes, ProgramAfterALossOnAnotherBoardWritesNothing)
{
    MainBoardRig m;
    ASSERT_TRUE(m.open(QStringLiteral("GPRS 3.10")));
    ASSERT_TRUE(m.read());
    MainBoardRig::click(m.w->cmdResponse[2]);  // "No"
    typeCode(m, QStringLiteral("000779"));
    const QString codeShown = m.w->generalPage()->tbMyCode->text();
    deviceGone(m.rig.port);
    ASSERT_TRUE(m.rig.start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10"), QStringLiteral("--code"),
                             QStringLiteral("4242"), QStringLiteral("--ident"), QStringLiteral("0BADCAFE")}));
    openFromComWindow(m);
    if (::testing::Test::HasFatalFailure())
        return;
    MainBoardRig::click(m.w->cmdPROG);
    ASSERT_TRUE(m.rig.runUntil([&] { return m.rig.idle() && m.w->cmdREAD->isEnabled(); }, 6000));
    EXPECT_EQ(m.rig.countHandshakesSent(), 1);
    EXPECT_TRUE(m.rig.writesReceived().isEmpty());
    EXPECT_TRUE(m.label().startsWith(QStringLiteral("LA PERIFERICA COLLEGATA NON È QUELLA LETTA!")))
        << m.label().toStdString();
    EXPECT_EQ(m.w->generalPage()->tbMyCode->text(), codeShown) << "the edit is kept";
}

// Every way each engine ends leaves nothing under way: a loss afterwards is
// told at once, with nothing of the ended exchange in front of it.
struct EndCase {
    const char *name;
    QStringList board;                        // periph-sim's arguments
    std::function<void(BoardRig &)> run;      // brings the engine to its end
};

class EngineEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(EngineEnds, NothingIsUnderWayAfterwards)
{
    const EndCase &c = GetParam();
    BoardRig rig;
    ASSERT_TRUE(rig.start(c.board));
    c.run(rig);
    if (::testing::Test::HasFatalFailure())
        return;
    for (int i = 0; i < 5; ++i)
        rig.tick();
    rig.st.shell.setWarning(QStringLiteral("ultimo esito"));
    rig.st.shell.PortaAperta[0] = true;
    rig.port.close();
    rig.pump.onComm(Pump::EventDeviceGone);
    EXPECT_EQ(rig.st.shell.warning(), Pump::deviceGoneText()) << "told at once";
    for (int i = 0; i < 40; ++i)
        rig.tick();
    EXPECT_TRUE(rig.st.shell.warning().startsWith(Pump::deviceGoneText()));
}

// The upload window with a small firmware file chosen and read.
void loadFirmware(BoardRig &r)
{
    static testsupport::WindowStub ui;
    const QString path = r.dir.filePath(QStringLiteral("FW-GPRS-1.BIN"));
    ASSERT_TRUE(testsupport::writeFile(path, testsupport::firmwareFile(3000, 7)));
    r.plugUpLoad();
    ASSERT_TRUE(testsupport::selectAndLoad(r.st, ui, path));
}

bool readsTo(BoardRig &r, const char *outcome)
{
    params::cmdread_Click(r.st);
    return r.runUntil([&] { return r.idle(); }, 3000) && r.st.shell.warning().startsWith(QLatin1String(outcome));
}

const QStringList kGprs{QStringLiteral("--profile"), QStringLiteral("GPRS 3.10")};

INSTANTIATE_TEST_SUITE_P(
    EachWay, EngineEnds,
    ::testing::Values(
        EndCase{"ReadEndsWell", kGprs, [](BoardRig &r) { ASSERT_TRUE(readsTo(r, "LETTURA ESEGUITA")); }},
        EndCase{"ReadNoLink", kGprs + QStringList{QStringLiteral("--fault"), QStringLiteral("silence")},
                [](BoardRig &r) { ASSERT_TRUE(readsTo(r, "COLLEGAMENTO FALLITO!")); }},
        EndCase{"ReadFails", kGprs + QStringList{QStringLiteral("--fault"), QStringLiteral("missing-block=2")},
                [](BoardRig &r) { ASSERT_TRUE(readsTo(r, "LETTURA FALLITA!")); }},
        EndCase{"ProgramRefused", kGprs,
                [](BoardRig &r) {
                    ASSERT_FALSE(params::cmdPROG_Click(r.st));  // no read yet
                }},
        EndCase{"ProgramEndsWell", kGprs,
                [](BoardRig &r) {
                    ASSERT_TRUE(r.fullRead());
                    ASSERT_TRUE(r.program());
                    ASSERT_EQ(r.st.shell.warning(), QStringLiteral("PROGRAMMAZIONE ESEGUITA!"));
                }},
        EndCase{"ProgramFails", kGprs + QStringList{QStringLiteral("--fault"), QStringLiteral("refuse-write=YRLP")},
                [](BoardRig &r) {
                    ASSERT_TRUE(r.fullRead());
                    ASSERT_TRUE(params::cmdPROG_Click(r.st));
                    ASSERT_TRUE(r.runUntil([&] { return r.idle(); }, 3000));
                    ASSERT_EQ(r.st.shell.warning(), QStringLiteral("PROGRAMMAZIONE FALLITA!"));
                }},
        EndCase{"ProgramCopyRefused", kGprs,
                [](BoardRig &r) {
                    ASSERT_TRUE(r.fullRead());
                    // The archive refuses the copy after the run, as the window's save does.
                    r.ui.onSave = [&r] { archive::EndStepAfterArchiveFailure(r.st); };
                    ASSERT_TRUE(params::cmdPROG_Click(r.st));
                    ASSERT_TRUE(r.runUntil([&] { return r.st.ex.ExchangeState == X::Idle && !r.st.ex.TimerOndaEnabled; }, 3000));
                    ASSERT_EQ(r.ui.savedSets, 1);
                }},
        EndCase{"RestartEnds", {QStringLiteral("--profile"), QStringLiteral("GPRS 4.20")},
                [](BoardRig &r) {
                    ASSERT_TRUE(r.fullRead());
                    params::cmdBOOT_Click(r.st);
                    ASSERT_TRUE(r.runUntil([&] { return r.idle(); }, 300));
                    ASSERT_TRUE(r.st.shell.warning().startsWith(QStringLiteral("FINE CONNESSIONE")));
                }},
        EndCase{"ReadWindowClosed", kGprs,
                [](BoardRig &r) {
                    params::cmdread_Click(r.st);
                    ASSERT_TRUE(r.runUntil([&] { return r.st.ex.ExchangeState == X::BlockReply1; }, 300));
                    r.st.shell.FormAperti.ProgGPRS = false;  // the window's unload
                    r.st.shell.TipoFunzione = 0;
                }},
        EndCase{"MaintenanceEndsWell", kGprs,
                [](BoardRig &r) {
                    r.openTarget();
                    ASSERT_TRUE(r.runTarget(maintenance::Cmd::Link));
                    ASSERT_TRUE(r.runTarget(maintenance::Cmd::General));
                }},
        EndCase{"MaintenanceNoLink", kGprs + QStringList{QStringLiteral("--fault"), QStringLiteral("silence")},
                [](BoardRig &r) {
                    r.openTarget();
                    ASSERT_TRUE(r.runTarget(maintenance::Cmd::Link, 4000));
                    ASSERT_FALSE(r.st.shell.LinkUp);
                }},
        EndCase{"UpLoadEnds", kGprs,
                [](BoardRig &r) {
                    loadFirmware(r);
                    maintenance::StartConnection(r.st);
                    ASSERT_TRUE(r.runUntil([&] { return r.st.upl.cmdUpLoad[2] && !UL::IsRunning(r.st.maint.PassoUpLoad); }, 1000));
                    maintenance::StartTransfer(r.st);
                    ASSERT_TRUE(r.runUntil([&] { return !UL::IsRunning(r.st.maint.PassoUpLoad); }, 3000));
                }},
        EndCase{"UpLoadConnectTimesOut", kGprs,
                [](BoardRig &r) {
                    loadFirmware(r);
                    r.port.onWrite = nullptr;  // nobody answers
                    maintenance::StartConnection(r.st);
                    ASSERT_TRUE(r.runUntil([&] { return !UL::IsRunning(r.st.maint.PassoUpLoad); }, 1000));
                }},
        EndCase{"MaintenanceWindowClosed", kGprs,
                [](BoardRig &r) {
                    r.openTarget();
                    ASSERT_TRUE(r.runTarget(maintenance::Cmd::Link));
                    maintenance::cmdread_Click(r.st, maintenance::Cmd::General);
                    ASSERT_TRUE(TS::IsRequest(r.st.maint.StatoTarget));
                    r.st.shell.FormAperti.Target = false;  // the window's unload
                    r.st.shell.TipoFunzione = 0;
                }}),
    [](const ::testing::TestParamInfo<EndCase> &i) { return std::string(i.param.name); });

}  // namespace
