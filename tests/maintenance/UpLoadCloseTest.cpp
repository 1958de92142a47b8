// Every close a technician has at hand while the board takes its firmware:
// the main window's close box, the upload window's "Chiudi" and its close
// box, the maintenance window's close. From the first block to the end each
// is refused with the main window's words and the transfer goes on: the
// board rebuilds the whole image, and the window stays with the outcome.
// Where no transfer runs, the board waits in its upload mode: the window
// closes and the status says how to bring the board back, and following it
// ("Modo HW", the file, the connection) completes the upload; the main
// window asks first, naming the same.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QCryptographicHash>
#include <QPushButton>
#include <QTimer>
#include <ostream>
#include <tuple>

#include "UpLoadRig.h"
#include "maintenance/MaintStates.h"
#include "maintenance/UpLoad.h"
#include "maintenance/UpLoadWindow.h"
#include "maintenance/ui/FormTarget.h"
#include "maintenance/ui/FormUpLoad.h"
#include "shell/ui/FormContainer.h"

namespace {

using testsupport::UpLoadRig;
namespace S = maintenance::UpLoadStep;
namespace C = maintenance::UpLoadCmd;

enum class Close { MainCloseBox, UpLoadChiudi, UpLoadCloseBox, MaintenanceClose };
enum class When { ConnectedWait, BlockAwaited, EndToSend, AfterFailedBlockRetry, AfterLoss };

const char *nameOf(Close c)
{
    switch (c) {
    case Close::MainCloseBox: return "MainCloseBox";
    case Close::UpLoadChiudi: return "UpLoadChiudi";
    case Close::UpLoadCloseBox: return "UpLoadCloseBox";
    case Close::MaintenanceClose: return "MaintenanceClose";
    }
    return "";
}
const char *nameOf(When w)
{
    switch (w) {
    case When::ConnectedWait: return "ConnectedWait";
    case When::BlockAwaited: return "BlockAwaited";
    case When::EndToSend: return "EndToSend";
    case When::AfterFailedBlockRetry: return "AfterFailedBlockRetry";
    case When::AfterLoss: return "AfterLoss";
    }
    return "";
}

// A failing row names its close and its moment.
void PrintTo(Close c, std::ostream *os)
{
    *os << nameOf(c);
}
void PrintTo(When w, std::ostream *os)
{
    *os << nameOf(w);
}

// The close, as the person gives it; true when the window it closes went.
bool closeBy(UpLoadRig &r, Close c)
{
    switch (c) {
    case Close::MainCloseBox: return r.main->close();
    case Close::UpLoadChiudi: UpLoadRig::click(r.up->cmdUpLoad[C::Close]); break;
    case Close::UpLoadCloseBox: UpLoadRig::frameOf(r.up)->close(); break;
    case Close::MaintenanceClose: UpLoadRig::frameOf(r.target)->close(); break;
    }
    UpLoadRig::settle();
    return c == Close::MaintenanceClose ? !r.target : !r.up;
}

// The board rebuilt the chosen file whole, and its log says so.
void expectWholeImage(UpLoadRig &r)
{
    const auto &boot = r.rig.board.bootloader();
    EXPECT_EQ(boot.uploadsCompleted(), 1);
    EXPECT_EQ(boot.image().left(UpLoadRig::kFileSize), UpLoadRig::file());
    const QString sha1 =
        QString::fromLatin1(QCryptographicHash::hash(UpLoadRig::file(), QCryptographicHash::Sha1).toHex());
    EXPECT_TRUE(r.boardNotes().contains(QStringLiteral("upload complete: %1 bytes, sha1 %2").arg(UpLoadRig::kFileSize).arg(sha1)))
        << r.boardNotes().join(QLatin1Char('\n')).toStdString();
}

// The advice followed: the maintenance window again if it went (a started
// transfer closes it, as its TimerFine would, at once here), "Aggiornamento
// FW", "Modo HW", the file, "Collegamento", "Avvio Up Load": the board,
// still in its upload mode, takes the whole image.
void followAdvice(UpLoadRig &r)
{
    if (r.target && r.target->TimerFine->isActive()) {
        r.target->TimerFine->start(0);
        for (int i = 0; i < 20 && r.target; ++i) {
            QCoreApplication::processEvents();
            UpLoadRig::settle();
        }
        ASSERT_FALSE(r.target) << "the maintenance window closes after a started transfer";
    }
    if (!r.target) {
        QWidget *button = r.main->qxButtons(FormContainer::TestUpLoad);
        ASSERT_TRUE(r.run([&] { return button->isEnabled(); }, 20));
        UpLoadRig::click(button);
        r.target = r.main->workArea()->findChild<maintenance::ui::FormTarget *>();
        ASSERT_TRUE(r.target);
    }
    ASSERT_TRUE(r.openUpLoad());
    r.chooseFile();
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_TRUE(r.connect()) << r.st().upl.lablUpLoad.toStdString();
    r.startTransfer();
    ASSERT_TRUE(r.runToIdle());
    EXPECT_TRUE(r.st().upl.lablUpLoad.startsWith(QStringLiteral("UP LOAD PERIFERICA COMPLETATO!")));
    expectWholeImage(r);
}

using CloseCase = std::tuple<Close, When>;

class UpLoadClose : public ::testing::TestWithParam<CloseCase> {};

TEST_P(UpLoadClose, NeverCutsATransferAndABoardLeftWaitingIsTold)
{
    const Close close = std::get<0>(GetParam());
    const When when = std::get<1>(GetParam());
    UpLoadRig r;
    ASSERT_TRUE(r.openWithFile());
    ASSERT_TRUE(r.connect());
    switch (when) {
    case When::ConnectedWait: break;
    case When::BlockAwaited:
        r.startTransfer();
        ASSERT_TRUE(r.run([&] { return r.st().maint.PassoUpLoad == S::BlockReply && r.st().upl.UpLoadOffset >= 1000; },
                          200));
        break;
    case When::EndToSend:
        r.startTransfer();
        ASSERT_TRUE(r.run([&] { return r.st().maint.PassoUpLoad == S::SendEnd; }, 400));
        break;
    case When::AfterFailedBlockRetry:
        // Part of the image went; then the board hears nothing more.
        r.startTransfer();
        ASSERT_TRUE(r.run([&] { return r.st().upl.UpLoadOffset >= 1000; }, 200));
        r.deaf();
        ASSERT_TRUE(r.runToIdle());
        ASSERT_TRUE(r.st().upl.lablUpLoad.startsWith(QStringLiteral("RETRY DI BLOCCO FALLITA!")))
            << r.st().upl.lablUpLoad.toStdString();
        r.hear();
        break;
    case When::AfterLoss:
        r.startTransfer();
        ASSERT_TRUE(r.run([&] { return r.st().upl.UpLoadOffset >= 1000; }, 200));
        r.deviceGone();
        r.rig.tick();
        r.rig.tick();
        ASSERT_TRUE(r.st().upl.lablUpLoad.startsWith(QStringLiteral("PORTA SERIALE CHIUSA!")));
        break;
    }
    const bool underWay = when == When::BlockAwaited || when == When::EndToSend;
    ASSERT_EQ(maintenance::TransferUnderWay(r.st()), underWay);
    const int boxesBefore = int(r.boxes.size());

    const bool closed = closeBy(r, close);

    if (underWay) {
        // Refused with the main window's words; nothing stops.
        ASSERT_FALSE(closed);
        ASSERT_TRUE(r.up && r.target && r.main->isVisible());
        EXPECT_TRUE(r.st().shell.warning().endsWith(FormContainer::kCloseRefusedText))
            << r.st().shell.warning().toStdString();
        EXPECT_EQ(r.st().shell.warning().count(FormContainer::kCloseRefusedText), 1);
        EXPECT_TRUE(maintenance::TransferUnderWay(r.st()));
        // Asked again, still one line of it.
        closeBy(r, close);
        EXPECT_EQ(r.st().shell.warning().count(FormContainer::kCloseRefusedText), 1);

        ASSERT_TRUE(r.runToIdle());
        expectWholeImage(r);
        // The window stays with the outcome for the person to read.
        ASSERT_TRUE(r.up);
        EXPECT_TRUE(r.st().upl.lablUpLoad.startsWith(QStringLiteral("UP LOAD PERIFERICA COMPLETATO!")));
        EXPECT_EQ(int(r.boxes.size()), boxesBefore) << "no question over a transfer";
        // The same close now closes.
        EXPECT_TRUE(closeBy(r, close));
        if (close != Close::MainCloseBox) {
            EXPECT_TRUE(r.st().shell.warning().startsWith(QStringLiteral("PROCEDURA DI AGGIORNAMENTO FW TERMINATA")))
                << r.st().shell.warning().toStdString();
        }
        return;
    }

    if (close == Close::MainCloseBox) {
        // Asked, naming the board's upload mode and what brings it back;
        // the tests' answer is the box's default, "No": nothing closes.
        ASSERT_FALSE(closed);
        ASSERT_TRUE(r.up && r.target && r.main->isVisible());
        ASSERT_EQ(int(r.boxes.size()), boxesBefore + 1);
        const QString asked = r.boxes.last().text;
        EXPECT_TRUE(asked.contains(QStringLiteral("IN ATTESA DI UP LOAD")) && asked.contains(QStringLiteral("RESETTARLA"))
                    && asked.contains(QStringLiteral("<Modo HW>")))
            << asked.toStdString();
        if (when == When::ConnectedWait) {
            // The transfer can go on: the board takes the whole image.
            r.startTransfer();
            ASSERT_TRUE(r.runToIdle());
            expectWholeImage(r);
        }
        return;
    }

    // The window closes; the status says the board waits and how to bring it back.
    ASSERT_TRUE(closed);
    EXPECT_FALSE(r.up);
    const QString said = r.st().shell.warning();
    EXPECT_TRUE(said.startsWith(maintenance::TextBoardLeftWaiting())) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("RESETTARLA")) && said.contains(QStringLiteral("<Modo HW>")));
    if (close == Close::MaintenanceClose) {
        EXPECT_TRUE(said.endsWith(QStringLiteral("\r\nFUNZIONE DI TEST TERMINATA"))) << said.toStdString();
    }
    EXPECT_EQ(r.rig.board.bootloader().uploadsCompleted(), 0);
    if (when == When::AfterLoss)
        r.openFromCom();
    followAdvice(r);
}

INSTANTIATE_TEST_SUITE_P(EachCloseAndMoment, UpLoadClose,
                         ::testing::Combine(::testing::Values(Close::MainCloseBox, Close::UpLoadChiudi,
                                                              Close::UpLoadCloseBox, Close::MaintenanceClose),
                                            ::testing::Values(When::ConnectedWait, When::BlockAwaited, When::EndToSend,
                                                              When::AfterFailedBlockRetry, When::AfterLoss)),
                         [](const ::testing::TestParamInfo<CloseCase> &p) {
                             return std::string(nameOf(std::get<0>(p.param))) + "_" + nameOf(std::get<1>(p.param));
                         });

}  // namespace

namespace {

// The upload window closed at "TARGET PRONTO PER UP LOAD" leaves its advice;
// the maintenance window used afterwards and then closed says the function's
// end alone, never under the words that have replaced the advice since.
TEST(UpLoadClosedThenMaintenanceUsed, TheFunctionsEndIsSaidAlone)
{
    UpLoadRig r;
    ASSERT_TRUE(r.openWithFile());
    ASSERT_TRUE(r.connect());
    UpLoadRig::click(r.up->cmdUpLoad[C::Close]);
    UpLoadRig::settle();
    ASSERT_EQ(r.st().shell.warning(), maintenance::TextBoardLeftWaiting());
    // The board, reset meanwhile, links again: the first "Link" is refused
    // with the words on the board left waiting, the repeat goes to it.
    ASSERT_TRUE(r.rig.start(r.boardArgs));
    ASSERT_TRUE(r.command(maintenance::Cmd::Link));
    ASSERT_TRUE(r.st().shell.warning().startsWith(QStringLiteral("COMANDO NON ESEGUITO: LA PERIFERICA RESTA IN ATTESA")))
        << r.st().shell.warning().toStdString();
    ASSERT_TRUE(r.command(maintenance::Cmd::Link));
    ASSERT_TRUE(r.st().shell.LinkUp) << r.st().shell.warning().toStdString();
    UpLoadRig::click(r.target->qxButtons_close);
    UpLoadRig::settle();
    ASSERT_FALSE(r.target);
    EXPECT_EQ(r.st().shell.warning(), QStringLiteral("FUNZIONE DI TEST TERMINATA"));
}

}  // namespace
