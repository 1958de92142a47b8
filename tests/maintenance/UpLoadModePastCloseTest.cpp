// A board that accepted the upload's connection waits in its upload mode
// until it is reset or an upload completes, whatever window closes and in
// whatever order: the status keeps the advice after the last close, the
// main window's close box asks naming it, and the next command that would
// speak to the board (READ, the event read, "Link", "Lettura stato
// generale") is refused at once with the words, nothing sent; the repeat,
// the board reset as told, reaches it, and the tool believes it no more.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>

#include "ComWindow.h"
#include "UpLoadRig.h"
#include "archive/ui/FormEventi.h"
#include "editor/FormProgGPRS.h"
#include "maintenance/LeftWaiting.h"
#include "maintenance/MaintStates.h"
#include "maintenance/TargetEngine.h"
#include "maintenance/UpLoadWindow.h"
#include "maintenance/ui/FormTarget.h"
#include "maintenance/ui/FormUpLoad.h"
#include "shell/ui/FormContainer.h"

namespace {

using testsupport::UpLoadRig;
namespace Cmd = maintenance::Cmd;
namespace C = maintenance::UpLoadCmd;
namespace S = maintenance::UpLoadStep;

// How the windows were closed, the last close last.
enum class Closes { ChiudiThenFine, UpLoadBoxThenMaintenanceBox, ChiudiThenMainBox };
// Where the board was left.
enum class Left { ConnectedWait, AfterFailedTransfer };
enum class Next { Read, EventRead, Link, General, CloseBox };

struct Row {
    const char *name;
    Closes closes;
    Left left;
    Next next;
};

const QString kRefused = QStringLiteral("COMANDO NON ESEGUITO: LA PERIFERICA RESTA IN ATTESA DI UP LOAD");
const QString kEnded = QStringLiteral("FUNZIONE DI TEST TERMINATA");

struct Rig : UpLoadRig {
    void idleTicks(int n) { run([] { return false; }, n); }

    // Linked first (so that the maintenance window offers its reads), then
    // the upload window, "Modo HW", the file, "Collegamento" accepted; after
    // a failed transfer, part of the image went and the board heard no more.
    void leave(Left left)
    {
        ASSERT_TRUE(openTarget());
        ASSERT_TRUE(command(Cmd::Link));
        ASSERT_TRUE(openUpLoad());
        chooseFile();
        if (::testing::Test::HasFatalFailure())
            return;
        ASSERT_TRUE(connect());
        if (left == Left::AfterFailedTransfer) {
            startTransfer();
            ASSERT_TRUE(run([&] { return st().upl.UpLoadOffset >= 1000; }, 200));
            deaf();
            ASSERT_TRUE(runToIdle());
            ASSERT_TRUE(st().upl.lablUpLoad.startsWith(QStringLiteral("RETRY DI BLOCCO FALLITA!")));
            hear();
        }
        ASSERT_EQ(maintenance::BoardLeftIn(st()), maintenance::LeftIn::UpLoadMode);
    }
    // A started transfer closes the maintenance window 200 ms after the
    // upload window: at once here.
    void letTimerFineRun()
    {
        if (!target || !target->TimerFine->isActive())
            return;
        target->TimerFine->start(0);
        for (int i = 0; i < 20 && target; ++i) {
            QCoreApplication::processEvents();
            settle();
        }
        idleTicks(4);
    }
    void fine()
    {
        if (!target)
            return;
        click(target->qxButtons_close);
        settle();
        idleTicks(4);
    }
    // The closes; the question of the main window's close box, if one was
    // asked, is the last box.
    void close(Closes c)
    {
        switch (c) {
        case Closes::ChiudiThenFine:
            click(up->cmdUpLoad[C::Close]);
            settle();
            fine();
            break;
        case Closes::UpLoadBoxThenMaintenanceBox:
            frameOf(up)->close();
            settle();
            if (target)
                frameOf(target)->close();
            settle();
            idleTicks(4);
            break;
        case Closes::ChiudiThenMainBox:
            click(up->cmdUpLoad[C::Close]);
            settle();
            letTimerFineRun();
            EXPECT_FALSE(main->close()) << "the box's default is No";
            break;
        }
        ASSERT_FALSE(up);
    }
    // The main window's close box, answered "No": the question it asked.
    QString question()
    {
        const int before = int(boxes.size());
        EXPECT_FALSE(main->close());
        EXPECT_TRUE(main->isVisible());
        return int(boxes.size()) == before + 1 ? boxes.last().text : QString();
    }
};

void expectUpLoadQuestion(const QString &asked)
{
    EXPECT_TRUE(asked.startsWith(maintenance::TextBoardWaitsInUpLoad())) << asked.toStdString();
    EXPECT_TRUE(asked.endsWith(QStringLiteral("Chiudere comunque il programma?"))) << asked.toStdString();
}

class UpLoadModePastClose : public ::testing::TestWithParam<Row> {};

TEST_P(UpLoadModePastClose, IsToldAfterTheLastCloseAndRefusesTheNextCommandOnce)
{
    const Row &c = GetParam();
    Rig r;
    r.leave(c.left);
    if (::testing::Test::HasFatalFailure())
        return;
    const int boxesBefore = int(r.boxes.size());
    r.close(c.closes);
    if (::testing::Test::HasFatalFailure())
        return;

    // The words after the last close, and the question.
    const QString said = r.label();
    QString asked;
    if (c.closes == Closes::ChiudiThenMainBox) {
        ASSERT_EQ(int(r.boxes.size()), boxesBefore + 1);
        asked = r.boxes.last().text;
        EXPECT_TRUE(said.startsWith(maintenance::TextBoardLeftWaiting())) << said.toStdString();
    } else {
        ASSERT_FALSE(r.target);
        EXPECT_TRUE(said.startsWith(maintenance::TextBoardLeftWaiting())) << said.toStdString();
        EXPECT_TRUE(said.endsWith(QStringLiteral("\r\n") + kEnded)) << said.toStdString();
        asked = r.question();
    }
    expectUpLoadQuestion(asked);

    if (c.next == Next::CloseBox) {
        // Asked again: the question did not end it.
        expectUpLoadQuestion(r.question());
        return;
    }
    // READ and the event read are offered once the maintenance window has gone.
    if ((c.next == Next::Read || c.next == Next::EventRead) && r.target) {
        r.fine();
        EXPECT_TRUE(r.label().startsWith(maintenance::TextBoardLeftWaiting())) << r.label().toStdString();
    }
    if ((c.next == Next::Link || c.next == Next::General) && !r.target) {
        ASSERT_TRUE(r.openMaintenance());
    }
    r.hearWrites();

    QWidget *button = nullptr;
    switch (c.next) {
    case Next::Read:
        ASSERT_TRUE(r.openProgrammazione());
        button = r.w->cmdREAD;
        break;
    case Next::EventRead:
        ASSERT_NE(r.openEventi(), nullptr);
        button = r.viewer->cmdread[0];
        break;
    case Next::Link: button = r.target->cmdread(Cmd::Link); break;
    case Next::General: button = r.target->cmdread(Cmd::General); break;
    case Next::CloseBox: break;
    }
    ASSERT_TRUE(button && button->isEnabled());
    r.writes.clear();
    UpLoadRig::click(button);
    r.idleTicks(2);
    // At once: nothing on the line, the words on screen, the button back.
    EXPECT_TRUE(r.writes.isEmpty()) << r.writes.value(0).toHex().toStdString();
    EXPECT_TRUE(r.label().startsWith(kRefused)) << r.label().toStdString();
    EXPECT_TRUE(r.label().contains(QStringLiteral("RESETTARLA")) && r.label().contains(QStringLiteral("<Modo HW>")))
        << r.label().toStdString();
    ASSERT_TRUE(r.runViewer([&] { return button->isEnabled(); }, 20));
    // Still believed: the close box asks.
    expectUpLoadQuestion(r.question());

    // The board reset as told: the same command, repeated, reaches it, and
    // its answer ends the belief.
    r.rig.board.reset();
    r.idleTicks(40);
    r.writes.clear();
    UpLoadRig::click(button);
    ASSERT_TRUE(r.runViewer(
        [&] { return r.rig.idle() && r.engineIdle() && button->isEnabled() && !r.writes.isEmpty(); }, 3000))
        << r.label().toStdString();
    EXPECT_FALSE(r.label().contains(QStringLiteral("FALLIT"))) << r.label().toStdString();
    EXPECT_FALSE(r.label().contains(kRefused)) << r.label().toStdString();
    EXPECT_EQ(maintenance::BoardLeftIn(r.st()), maintenance::LeftIn::Nothing);
}

std::vector<Row> rows()
{
    struct Named {
        const char *name;
        Closes closes;
    };
    const Named closes[] = {{"ChiudiThenFine", Closes::ChiudiThenFine},
                            {"UpLoadBoxThenMaintenanceBox", Closes::UpLoadBoxThenMaintenanceBox},
                            {"ChiudiThenMainBox", Closes::ChiudiThenMainBox}};
    struct NamedLeft {
        const char *name;
        Left left;
    };
    const NamedLeft lefts[] = {{"ConnectedWait", Left::ConnectedWait}, {"AfterFailedTransfer", Left::AfterFailedTransfer}};
    struct NamedNext {
        const char *name;
        Next next;
    };
    const NamedNext nexts[] = {{"Read", Next::Read},
                               {"EventRead", Next::EventRead},
                               {"Link", Next::Link},
                               {"General", Next::General},
                               {"CloseBox", Next::CloseBox}};
    static std::vector<std::string> names;
    names.reserve(64);
    std::vector<Row> out;
    for (const Named &cl : closes)
        for (const NamedLeft &l : lefts)
            for (const NamedNext &n : nexts) {
                // "Lettura stato generale" is offered only by the maintenance
                // window still open from its Link: the upload window closed by
                // its "Chiudi" and the main window kept open.
                const bool maintenanceStays = cl.closes == Closes::ChiudiThenMainBox && l.left == Left::ConnectedWait;
                if (n.next == Next::General && !maintenanceStays)
                    continue;
                names.push_back(std::string(cl.name) + "_" + l.name + "_" + n.name);
                out.push_back({names.back().c_str(), cl.closes, l.left, n.next});
            }
    return out;
}

INSTANTIATE_TEST_SUITE_P(EachCloseStateAndCommand, UpLoadModePastClose, ::testing::ValuesIn(rows()),
                         testsupport::CaseName{});

// The belief ends where the line may hold another board: a loss of the port
// with the upload window closed, another port chosen in the COM window. The
// close box asks nothing then, and READ goes to the line at once.
enum class End { LossWindowsClosed, AnotherPort };
struct EndRow {
    const char *name;
    End end;
};

class UpLoadModeEnds : public ::testing::TestWithParam<EndRow> {};

TEST_P(UpLoadModeEnds, WithTheLineThatMayHoldAnotherBoard)
{
    Rig r;
    r.leave(Left::ConnectedWait);
    if (::testing::Test::HasFatalFailure())
        return;
    r.close(Closes::ChiudiThenFine);
    ASSERT_EQ(maintenance::BoardLeftIn(r.st()), maintenance::LeftIn::UpLoadMode);
    if (GetParam().end == End::LossWindowsClosed) {
        r.pullAdapter();
        r.openFromCom();
    } else {
        testsupport::reopenFromComWindow(*r.main, QStringLiteral("/dev/ttyUSB7"));
        ASSERT_EQ(r.rig.port.path(), QStringLiteral("/dev/ttyUSB7"));
        ASSERT_TRUE(r.rig.port.isOpen());
    }
    EXPECT_EQ(maintenance::BoardLeftIn(r.st()), maintenance::LeftIn::Nothing);
    const int boxes = int(r.boxes.size());
    ASSERT_TRUE(r.openProgrammazione());
    r.hearWrites();
    r.writes.clear();
    UpLoadRig::click(r.w->cmdREAD);
    r.idleTicks(2);
    EXPECT_FALSE(r.writes.isEmpty()) << r.label().toStdString();
    EXPECT_FALSE(r.label().startsWith(kRefused)) << r.label().toStdString();
    EXPECT_EQ(int(r.boxes.size()), boxes);
}

INSTANTIATE_TEST_SUITE_P(EachEnd, UpLoadModeEnds,
                         ::testing::Values(EndRow{"LossWindowsClosed", End::LossWindowsClosed},
                                           EndRow{"AnotherPort", End::AnotherPort}),
                         testsupport::CaseName{});

}  // namespace
