// The upload window opened as a person opens it ("TEST E UP LOAD FW",
// "Aggiornamento FW") over the simulated board in process: its steps after
// the adapter was pulled and plugged back ("COM", "Apri porta") or after a
// request the board did not answer; every way its exchange ends; a loss at
// each step, waiting connected included, and the window closed afterwards.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "UpLoadRig.h"
#include "maintenance/MaintStates.h"
#include "maintenance/TargetEngine.h"
#include "maintenance/UpLoadWindow.h"
#include "maintenance/ui/FormTarget.h"
#include "maintenance/ui/FormUpLoad.h"
#include "shell/core/Pump.h"
#include "shell/ui/FormContainer.h"
#include "shell/ui/MsgBox.h"

namespace {

using maintenance::ui::FormTarget;
using testsupport::UpLoadRig;
namespace S = maintenance::UpLoadStep;
namespace TS = maintenance::TargetState;

enum class Step { FirstClick, Connect, Start };
enum class Route { LossBoardKept, LossBoardRestarted, UnansweredThenOtherBoard };

struct StepCase {
    const char *name;
    Step step;
    Route route;
};

class UpLoadAfterLinkDown : public ::testing::TestWithParam<StepCase> {};

// The first click reads the version over a Link made first; "Collegamento"
// is the upload's own link (U) and goes out at once on the port opened
// again; "Avvio Up Load" never starts on a connection the loss or the
// unanswered blocks ended: it is off, the window says to connect again, and
// after "Collegamento" the transfer completes.
TEST_P(UpLoadAfterLinkDown, TheStepLinksFirstOrIsOffNamingTheConnection)
{
    const StepCase &c = GetParam();
    UpLoadRig r;
    ASSERT_TRUE(r.openTarget());
    ASSERT_TRUE(r.command(maintenance::Cmd::Link));
    ASSERT_TRUE(r.st().shell.LinkUp);
    ASSERT_TRUE(r.openUpLoad());
    if (c.step != Step::FirstClick) {
        r.chooseFile();
        if (::testing::Test::HasFatalFailure())
            return;
    }
    if (c.step == Step::Start) {
        ASSERT_TRUE(r.connect());
    }

    const auto lossAndReopen = [&](bool restarted) {
        r.deviceGone();
        r.rig.tick();
        r.rig.tick();
        if (restarted) {
            ASSERT_TRUE(r.rig.start(r.boardArgs));
        }
        r.openFromCom();
    };
    switch (c.route) {
    case Route::LossBoardKept: lossAndReopen(false); break;
    case Route::LossBoardRestarted: lossAndReopen(true); break;
    case Route::UnansweredThenOtherBoard:
        r.deaf();
        switch (c.step) {
        case Step::FirstClick:
            r.click(r.up->cmdUpLoad[0]);
            ASSERT_TRUE(r.run([&] { return !r.up->TimerAttese->isActive(); }, 2000));
            ASSERT_TRUE(r.up->tbVers->text().isEmpty());
            ASSERT_EQ(r.dialogs, 0);
            break;
        case Step::Connect:
            r.click(r.up->cmdUpLoad[1]);
            ASSERT_TRUE(r.run([&] { return r.st().maint.PassoUpLoad == S::Idle; }, 1000));
            ASSERT_TRUE(r.st().upl.lablUpLoad.startsWith(QStringLiteral("SCADUTO IL TEMPO DI ATTESA.")));
            break;
        case Step::Start:
            r.click(r.up->cmdUpLoad[2]);
            ASSERT_TRUE(r.run([&] { return r.st().maint.PassoUpLoad == S::Idle; }, 3000));
            ASSERT_TRUE(r.st().upl.lablUpLoad.startsWith(QStringLiteral("RETRY DI BLOCCO FALLITA!")));
            break;
        }
        r.hear();
        ASSERT_TRUE(r.otherBoard());
        break;
    }
    if (::testing::Test::HasFatalFailure())
        return;
    const int from = int(r.rig.boardLog().size());

    switch (c.step) {
    case Step::FirstClick:
        r.click(r.up->cmdUpLoad[0]);
        ASSERT_TRUE(r.run([&] { return r.dialogs > 0; }, 2000)) << r.st().upl.lablUpLoad.toStdString();
        EXPECT_EQ(r.firstLetterSince(from), QStringLiteral("@")) << "the Link goes first";
        EXPECT_TRUE(r.up->tbVers->text().startsWith(QStringLiteral("SCHEDA ")));
        EXPECT_EQ(r.st().maint.Target.tbMyCode,
                  c.route == Route::UnansweredThenOtherBoard ? QStringLiteral("004242") : QStringLiteral("123456"));
        break;
    case Step::Connect:
        ASSERT_TRUE(r.connect()) << r.st().upl.lablUpLoad.toStdString();
        EXPECT_TRUE(r.st().upl.lablUpLoad.startsWith(QStringLiteral("TARGET PRONTO PER UP LOAD")));
        break;
    case Step::Start: {
        // Within two ticks of the end it is off, and the window says why.
        EXPECT_FALSE(r.up->cmdUpLoad[2]->isEnabled());
        EXPECT_TRUE(r.st().upl.lablUpLoad.contains(QStringLiteral("RIPETERE LA SEQUENZA DI CONNESSIONE")))
            << r.st().upl.lablUpLoad.toStdString();
        EXPECT_FALSE(r.st().maint.UpLoadEseguito && c.route != Route::UnansweredThenOtherBoard);
        ASSERT_TRUE(r.connect());
        r.click(r.up->cmdUpLoad[2]);
        ASSERT_TRUE(r.run([&] { return r.st().maint.PassoUpLoad == S::Idle; }, 3000));
        EXPECT_TRUE(r.st().upl.lablUpLoad.startsWith(QStringLiteral("UP LOAD PERIFERICA COMPLETATO!")))
            << r.st().upl.lablUpLoad.toStdString();
        EXPECT_EQ(r.rig.board.bootloader().uploadsCompleted(), 1);
        break;
    }
    }
    EXPECT_FALSE(r.st().shell.warning().contains(QStringLiteral("IN CORSO"))) << r.st().shell.warning().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    EachStepAndRoute, UpLoadAfterLinkDown,
    ::testing::Values(StepCase{"FirstClickLossBoardKept", Step::FirstClick, Route::LossBoardKept},
                      StepCase{"FirstClickLossBoardRestarted", Step::FirstClick, Route::LossBoardRestarted},
                      StepCase{"FirstClickUnansweredThenOtherBoard", Step::FirstClick, Route::UnansweredThenOtherBoard},
                      StepCase{"ConnectLossBoardKept", Step::Connect, Route::LossBoardKept},
                      StepCase{"ConnectLossBoardRestarted", Step::Connect, Route::LossBoardRestarted},
                      StepCase{"ConnectUnansweredThenOtherBoard", Step::Connect, Route::UnansweredThenOtherBoard},
                      StepCase{"StartLossBoardKept", Step::Start, Route::LossBoardKept},
                      StepCase{"StartLossBoardRestarted", Step::Start, Route::LossBoardRestarted},
                      StepCase{"StartUnansweredThenOtherBoard", Step::Start, Route::UnansweredThenOtherBoard}),
    [](const ::testing::TestParamInfo<StepCase> &p) { return std::string(p.param.name); });

// While the first click links and reads the version, no button takes a
// click: a second "Selezione del file" opens no dialog of its own, and
// "Collegamento" writes nothing over the link's text. After the read the
// dialog opens once.
TEST(UpLoadLinkingFirst, TheButtonsTakeNoClickMeanwhile)
{
    UpLoadRig r;
    ASSERT_TRUE(r.openTarget());
    ASSERT_TRUE(r.openUpLoad());
    r.click(r.up->cmdUpLoad[0]);
    ASSERT_EQ(r.st().maint.StatoTarget, TS::HandshakeSend);
    const QString linking = r.st().upl.lablUpLoad;
    ASSERT_TRUE(linking.contains(QStringLiteral("LINK CON LA PERIFERICA")));
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(r.up->cmdUpLoad[size_t(i)]->isEnabled()) << i;
    EXPECT_TRUE(r.up->cmdUpLoad[4]->isEnabled()) << "Chiudi stays";
    r.click(r.up->cmdUpLoad[0]);
    r.click(r.up->cmdUpLoad[1]);
    r.up->cmdUpLoad_Click(1);  // even a click that reached the handler does not act
    EXPECT_EQ(r.st().upl.lablUpLoad, linking);
    EXPECT_EQ(r.dialogs, 0);
    ASSERT_TRUE(r.run([&] { return !r.up->TimerAttese->isActive(); }, 2000));
    EXPECT_EQ(r.dialogs, 1) << "one dialog, when the version has come";
    EXPECT_TRUE(r.up->cmdUpLoad[0]->isEnabled());
    EXPECT_TRUE(r.up->cmdUpLoad[1]->isEnabled());
}

// Every way the upload window's exchange ends gives its buttons back as the
// end allows, with a first line that tells the end.
enum class End { Answered, Refused, TimedOut, PortClosed, PortLost };
struct EndCase {
    const char *name;
    End end;
    bool select, connect, start;  // cmdUpLoad(0..2) enabled afterwards
    const char *firstLine;        // of lablUpLoad
};

class UpLoadEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(UpLoadEnds, ButtonsAndFirstLine)
{
    const EndCase &c = GetParam();
    UpLoadRig r;
    ASSERT_TRUE(r.openTarget());
    ASSERT_TRUE(r.openUpLoad());
    if (c.end != End::Refused) {
        r.chooseFile();
        if (::testing::Test::HasFatalFailure())
            return;
    } else {
        r.click(r.up->Check1);
    }
    switch (c.end) {
    case End::Answered: ASSERT_TRUE(r.connect()); break;
    case End::Refused: r.click(r.up->cmdUpLoad[1]); break;
    case End::TimedOut:
        r.deaf();
        r.click(r.up->cmdUpLoad[1]);
        ASSERT_TRUE(r.run([&] { return r.st().maint.PassoUpLoad == S::Idle; }, 1000));
        break;
    case End::PortClosed:
        r.deviceGone();
        r.rig.tick();
        r.click(r.up->cmdUpLoad[1]);
        ASSERT_EQ(r.boxes.size(), 1);
        EXPECT_EQ(r.boxes[0].text, QStringLiteral("Porta seriale chiusa!"));
        break;
    case End::PortLost:
        r.deaf();
        r.click(r.up->cmdUpLoad[1]);
        ASSERT_TRUE(r.run([&] { return r.st().maint.PassoUpLoad == S::ConnectReply; }, 20));
        r.deviceGone();
        r.rig.tick();
        r.rig.tick();
        break;
    }
    EXPECT_EQ(r.up->cmdUpLoad[0]->isEnabled(), c.select);
    EXPECT_EQ(r.up->cmdUpLoad[1]->isEnabled(), c.connect);
    EXPECT_EQ(r.up->cmdUpLoad[2]->isEnabled(), c.start);
    EXPECT_TRUE(r.up->cmdUpLoad[4]->isEnabled());
    EXPECT_EQ(r.firstLine(r.st().upl.lablUpLoad), QString::fromUtf8(c.firstLine));
    EXPECT_FALSE(S::IsRunning(r.st().maint.PassoUpLoad));
    EXPECT_FALSE(r.st().shell.AttesaInCorso);
    EXPECT_FALSE(r.st().shell.warning().contains(QStringLiteral("IN CORSO"))) << r.st().shell.warning().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    EachEnd, UpLoadEnds,
    ::testing::Values(EndCase{"Answered", End::Answered, true, false, true, "TARGET PRONTO PER UP LOAD"},
                      EndCase{"Refused", End::Refused, true, true, false, " ATTENZIONE:"},
                      EndCase{"TimedOut", End::TimedOut, true, true, false,
                              "SCADUTO IL TEMPO DI ATTESA. PROCEDURA INTERROTTA!"},
                      EndCase{"PortClosed", End::PortClosed, true, true, false, "FILE VALIDO PRONTO PER UP LOAD."},
                      EndCase{"PortLost", End::PortLost, true, true, false,
                              "PORTA SERIALE CHIUSA! PROCEDURA INTERROTTA!"}),
    [](const ::testing::TestParamInfo<EndCase> &p) { return std::string(p.param.name); });

// The adapter pulled at each step of the upload: the connection ends at
// once with the closed-port text and "Avvio Up Load" off. Closed then, the
// window closes the maintenance window only after a transfer that began,
// and says how to bring back a board left waiting for its image.
enum class At { Connecting, WaitingConnected, Transferring };
struct LossCase {
    const char *name;
    At at;
    bool transferBegan;
};

class UpLoadLoss : public ::testing::TestWithParam<LossCase> {};

TEST_P(UpLoadLoss, EndsAtOnceThenTheWindowClosed)
{
    const LossCase &c = GetParam();
    UpLoadRig r;
    ASSERT_TRUE(r.openWithFile());
    switch (c.at) {
    case At::Connecting:
        r.deaf();
        r.click(r.up->cmdUpLoad[1]);
        ASSERT_TRUE(r.run([&] { return r.st().maint.PassoUpLoad == S::ConnectReply; }, 20));
        break;
    case At::WaitingConnected: ASSERT_TRUE(r.connect()); break;
    case At::Transferring:
        ASSERT_TRUE(r.connect());
        r.click(r.up->cmdUpLoad[2]);
        ASSERT_TRUE(r.run([&] { return r.st().upl.UpLoadOffset >= 1000; }, 200));
        break;
    }
    r.deviceGone();
    // Waiting connected no step runs: it ends with the loss itself.
    if (c.at == At::WaitingConnected) {
        EXPECT_FALSE(r.up->cmdUpLoad[2]->isEnabled());
        EXPECT_TRUE(r.up->lablUpLoad->text().startsWith(QStringLiteral("PORTA SERIALE CHIUSA!")));
    }
    r.rig.tick();
    r.rig.tick();
    EXPECT_FALSE(r.up->cmdUpLoad[2]->isEnabled());
    EXPECT_TRUE(r.up->cmdUpLoad[0]->isEnabled());
    EXPECT_TRUE(r.up->cmdUpLoad[1]->isEnabled());
    EXPECT_EQ(r.firstLine(r.st().upl.lablUpLoad), QStringLiteral("PORTA SERIALE CHIUSA! PROCEDURA INTERROTTA!"));
    EXPECT_FALSE(S::IsRunning(r.st().maint.PassoUpLoad));
    EXPECT_EQ(r.st().maint.UpLoadEseguito, c.transferBegan);
    EXPECT_TRUE(r.st().shell.warning().startsWith(QStringLiteral("PORTA SERIALE CHIUSA: DISPOSITIVO SCOLLEGATO!")))
        << r.st().shell.warning().toStdString();
    // A click on the button that is off changes nothing.
    r.click(r.up->cmdUpLoad[2]);
    EXPECT_EQ(r.st().maint.UpLoadEseguito, c.transferBegan);

    r.click(r.up->cmdUpLoad[4]);  // "Chiudi"
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(r.up);
    ASSERT_TRUE(r.target);
    EXPECT_EQ(r.target->TimerFine->isActive(), c.transferBegan) << "the maintenance window closes only after a transfer";
    const QString said = r.st().shell.warning();
    if (c.at != At::Connecting) {
        // The board accepted the connection: it waits in its upload mode, with part of its image or none.
        EXPECT_EQ(said, maintenance::TextBoardLeftWaiting());
        EXPECT_TRUE(said.contains(QStringLiteral("RESETTARLA")) && said.contains(QStringLiteral("<Modo HW>")));
    } else {
        EXPECT_EQ(said, QStringLiteral("PROCEDURA DI AGGIORNAMENTO FW INTERROTTA"));
    }
}

INSTANTIATE_TEST_SUITE_P(EachStep, UpLoadLoss,
                         ::testing::Values(LossCase{"Connecting", At::Connecting, false},
                                           LossCase{"WaitingConnected", At::WaitingConnected, false},
                                           LossCase{"Transferring", At::Transferring, true}),
                         [](const ::testing::TestParamInfo<LossCase> &p) { return std::string(p.param.name); });

// Closed at "TARGET PRONTO PER UP LOAD": the board still waits for its
// image, and the status says how to bring it back; the maintenance window stays.
TEST(UpLoadClosedWaiting, TellsHowToBringTheBoardBack)
{
    UpLoadRig r;
    ASSERT_TRUE(r.openWithFile());
    ASSERT_TRUE(r.connect());
    r.click(r.up->cmdUpLoad[4]);  // "Chiudi"
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(r.st().shell.warning(), maintenance::TextBoardLeftWaiting());
    ASSERT_TRUE(r.target);
    EXPECT_FALSE(r.target->TimerFine->isActive());
    EXPECT_TRUE(r.target->isEnabled());
}

// The main window's close box during the transfer, from its first block to
// its end: the window stays and says why, the transfer ends as it would have,
// and the board holds the whole image; once it is over the window closes.
struct TransferMoment {
    const char *name;
    int step;  // the upload's step at which the close box is pressed
};

class CloseDuringTransfer : public ::testing::TestWithParam<TransferMoment> {};

TEST_P(CloseDuringTransfer, TheWindowStaysAndTheBoardGetsTheWholeImage)
{
    const TransferMoment &c = GetParam();
    UpLoadRig r;
    ASSERT_TRUE(r.openWithFile());
    ASSERT_TRUE(r.connect());
    r.click(r.up->cmdUpLoad[2]);  // "Avvio Up Load"
    ASSERT_EQ(r.st().maint.PassoUpLoad, S::SendBlock);
    ASSERT_TRUE(r.run([&] { return r.st().maint.PassoUpLoad == c.step; }, 2000)) << "the step never came";

    EXPECT_FALSE(r.main->close());
    EXPECT_TRUE(r.main->isVisible());
    EXPECT_TRUE(r.up);
    EXPECT_TRUE(r.rig.port.isOpen());
    EXPECT_TRUE(r.st().shell.warning().endsWith(FormContainer::kCloseRefusedText))
        << r.st().shell.warning().toStdString();

    ASSERT_TRUE(r.run([&] { return r.st().maint.PassoUpLoad == S::Idle; }, 3000));
    const auto &boot = r.rig.board.bootloader();
    EXPECT_EQ(boot.uploadsCompleted(), 1);
    EXPECT_EQ(boot.image().left(UpLoadRig::kFileSize), UpLoadRig::file());
    EXPECT_TRUE(r.st().upl.lablUpLoad.startsWith(QStringLiteral("UP LOAD PERIFERICA COMPLETATO!")));

    EXPECT_TRUE(r.main->close()) << "the transfer is over";
    EXPECT_FALSE(r.main->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Steps, CloseDuringTransfer,
                         ::testing::Values(TransferMoment{"FirstBlockToSend", S::SendBlock},
                                           TransferMoment{"ABlockAwaited", S::BlockReply},
                                           TransferMoment{"EndToSend", S::SendEnd},
                                           TransferMoment{"EndAwaited", S::EndReply}),
                         [](const ::testing::TestParamInfo<TransferMoment> &i) { return std::string(i.param.name); });

}  // namespace
