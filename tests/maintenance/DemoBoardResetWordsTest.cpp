// Demo mode tells the truth about the simulated board: it has no reset
// button, so where the words ask for the board's reset they name the way the
// tool offers (the COM window's reopening of its port restarts it), and the
// 10 minutes are named only after a survey counted them. Followed, the way
// brings the board back to frames: READ reaches it and ends well. The modem
// test (or a survey) and an interrupted upload alike.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>

#include "ComWindow.h"
#include "UpLoadRig.h"
#include "archive/ArchiveSchema.h"
#include "editor/FormProgGPRS.h"
#include "maintenance/LeftWaiting.h"
#include "maintenance/MaintStates.h"
#include "maintenance/TargetEngine.h"
#include "maintenance/ui/FormScan.h"
#include "maintenance/ui/FormTarget.h"
#include "maintenance/ui/FormUpLoad.h"
#include "shell/ui/FormContainer.h"

namespace {

using testsupport::UpLoadRig;
namespace Cmd = maintenance::Cmd;
namespace C = maintenance::UpLoadCmd;

const QString kBoardPath = QStringLiteral("/dev/pts/7");
const QString kComWay = QStringLiteral("<COM> E <Apri porta>");
const QString kButton = QStringLiteral("PULSANTE DI RESET");
const QString kTenMinutes = QStringLiteral("10 MINUTI");

// The main window in demo mode over the in-process board, as the program
// wires its simulated board (its reset line included).
struct DemoRig : UpLoadRig {
    int resets = 0;

    bool startDemo()
    {
        boardArgs = {QStringLiteral("--profile"), QStringLiteral("GPRS 3.10")};
        if (!createArchive() || !rig.start(boardArgs))
            return false;
        rig.port.setExplicitPath(kBoardPath);
        ShellState &sh = rig.st.shell;
        sh.PerifericaSimulata = true;
        sh.SimulatedBoardPath = kBoardPath;
        sh.simulatedBoardRunning = [] { return true; };
        sh.stopSimulatedBoard = [] {};
        sh.resetSimulatedBoard = [this] {
            ++resets;
            rig.board.reset();
        };
        rig.st.arc.DbFileName = QString::fromLatin1(ArchiveSchema::kSimFileName);
        if (!loadMain() || !openMaintenance())
            return false;
        hearing = rig.port.onWrite;
        return true;
    }
    void idleTicks(int n) { run([] { return false; }, n); }
    void fine()
    {
        click(target->qxButtons_close);
        settle();
        idleTicks(4);
    }
    // The way the words name, followed: "COM", the board's port, "Apri porta".
    void reopenFromCom()
    {
        testsupport::reopenFromComWindow(*main, kBoardPath);
        ASSERT_TRUE(rig.port.isOpen());
        idleTicks(40);  // the board's boot
    }
    // READ on the parameter window opened afresh: the words it ends with,
    // and whether it reached the board.
    QString readOnce(bool &sent)
    {
        if (!openProgrammazione())
            return {};
        hearWrites();
        writes.clear();
        click(w->cmdREAD);
        rig.runUntil([&] { return rig.idle() && w->cmdREAD->isEnabled(); }, 3000);
        sent = !writes.isEmpty();
        const QString words = label();
        click(w->qxButtons_close);
        settle();
        w = nullptr;
        idleTicks(4);
        return words;
    }
};

enum class Left { ModemTest, Survey, UpLoadConnected };
struct Row {
    const char *name;
    Left left;
};

class DemoBoardResetWords : public ::testing::TestWithParam<Row> {};

TEST_P(DemoBoardResetWords, NameTheComWindowsReopeningWhichBringsTheBoardBack)
{
    const Row &c = GetParam();
    DemoRig r;
    ASSERT_TRUE(r.startDemo());
    if (c.left == Left::UpLoadConnected) {
        ASSERT_TRUE(r.openUpLoad());
        r.chooseFile();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        ASSERT_TRUE(r.connect());
        UpLoadRig::click(r.up->cmdUpLoad[C::Close]);
        UpLoadRig::settle();
    } else {
        ASSERT_TRUE(r.command(Cmd::Link));
        r.press(Cmd::Scan);
        QPointer<maintenance::ui::FormScan> scan = r.scanWindow();
        ASSERT_TRUE(scan);
        ASSERT_TRUE(r.leaveTransparent(scan, c.left == Left::Survey));
        UpLoadRig::click(scan->cmdClose);
        UpLoadRig::settle();
    }
    // The words while the maintenance window is still open.
    QString said = r.label();
    EXPECT_TRUE(said.contains(kComWay)) << said.toStdString();
    EXPECT_FALSE(said.contains(kButton)) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("RESETTARLA"))) << said.toStdString();
    r.fine();
    ASSERT_FALSE(r.target);
    said = r.label();
    EXPECT_TRUE(said.contains(kComWay)) << said.toStdString();
    EXPECT_FALSE(said.contains(kButton)) << said.toStdString();

    // The close box names the same way.
    const int boxes = int(r.boxes.size());
    EXPECT_FALSE(r.main->close());
    ASSERT_EQ(int(r.boxes.size()), boxes + 1);
    EXPECT_TRUE(r.boxes.last().text.contains(kComWay)) << r.boxes.last().text.toStdString();
    EXPECT_FALSE(r.boxes.last().text.contains(kButton)) << r.boxes.last().text.toStdString();

    // READ refused at once with the same way, the 10 minutes only after a survey.
    bool sent = true;
    said = r.readOnce(sent);
    EXPECT_FALSE(sent);
    EXPECT_TRUE(said.startsWith(QStringLiteral("COMANDO NON ESEGUITO"))) << said.toStdString();
    EXPECT_TRUE(said.contains(kComWay)) << said.toStdString();
    EXPECT_FALSE(said.contains(kButton)) << said.toStdString();
    EXPECT_EQ(said.contains(kTenMinutes), c.left == Left::Survey) << said.toStdString();

    // The way followed: the board restarts and is believed to speak frames.
    r.reopenFromCom();
    if (::testing::Test::HasFatalFailure())
        return;
    EXPECT_EQ(r.resets, 1);
    EXPECT_TRUE(r.label().contains(QStringLiteral("PERIFERICA SIMULATA RIAVVIATA"))) << r.label().toStdString();
    EXPECT_FALSE(r.rig.board.transparent());
    EXPECT_FALSE(r.rig.board.bootloader().active());
    EXPECT_EQ(maintenance::BoardLeftIn(r.st()), maintenance::LeftIn::Nothing);
    said = r.readOnce(sent);
    EXPECT_TRUE(sent);
    EXPECT_FALSE(said.contains(QStringLiteral("NON ESEGUITO"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("FALLIT"))) << said.toStdString();
    EXPECT_TRUE(r.rig.st.ex.EsitoOk) << said.toStdString();
}

INSTANTIATE_TEST_SUITE_P(EachWayLeft, DemoBoardResetWords,
                         ::testing::Values(Row{"ModemTest", Left::ModemTest}, Row{"Survey", Left::Survey},
                                           Row{"InterruptedUpLoad", Left::UpLoadConnected}),
                         testsupport::CaseName{});

}  // namespace
