// The upload window's first click, opened as a person opens it ("TEST E UP
// LOAD FW", maybe "Scansione rete", "Aggiornamento FW"), on a board never
// linked, after a loss and "Apri porta", or after a request the board did
// not answer and another board put on the line: the Link goes first and the
// version is read over it, with the scan window open or not, and the scan
// window's own flow still works afterwards. While a transfer runs, nothing
// of the scan window goes out between the blocks. The adapter pulled with
// the upload window open turns the main window's lamp orange-red.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "UpLoadRig.h"
#include "controls/QxButton.h"
#include "maintenance/UpLoadWindow.h"
#include "maintenance/ui/FormScan.h"
#include "maintenance/ui/FormUpLoad.h"

namespace {

using testsupport::LineRoute;
using testsupport::MaintenanceRig;
using testsupport::UpLoadRig;
namespace Cmd = maintenance::Cmd;
namespace C = maintenance::UpLoadCmd;

enum class Before { NeverLinked, LostAndReopened, UnansweredThenOtherBoard };

struct FirstClickCase {
    const char *name;
    bool scanOpen;
    Before before;
    int button;  // any offered leads to the version read ("Avvio Up Load" is not yet)
};

class UpLoadFirstClick : public ::testing::TestWithParam<FirstClickCase> {};

TEST_P(UpLoadFirstClick, LinksThenReadsTheVersionAndTheScanFlowStillWorks)
{
    const FirstClickCase &c = GetParam();
    UpLoadRig m;
    ASSERT_TRUE(m.openTarget(QStringLiteral("GPRS 3.10")));
    switch (c.before) {
    case Before::NeverLinked: break;
    case Before::LostAndReopened:
        ASSERT_TRUE(m.command(Cmd::Link));
        m.follow(LineRoute::LossSameBoard, {});
        break;
    case Before::UnansweredThenOtherBoard:
        ASSERT_TRUE(m.command(Cmd::Link));
        m.follow(LineRoute::UnansweredOtherBoard, [&] {
            ASSERT_TRUE(m.command(Cmd::General, 3000));
            ASSERT_TRUE(m.label().contains(QStringLiteral("Time Out!"))) << m.label().toStdString();
        });
        break;
    }
    if (::testing::Test::HasFatalFailure())
        return;
    if (c.scanOpen) {
        m.press(Cmd::Scan);
        ASSERT_NE(m.scanWindow(), nullptr);
    }
    ASSERT_TRUE(m.openUpLoad());

    const int mark = m.logSize();
    MaintenanceRig::click(m.up->cmdUpLoad[size_t(c.button)]);
    // Link and version within a few ticks, then the file dialog.
    ASSERT_TRUE(m.run([&] { return m.dialogs > 0; }, 40))
        << m.rig.st.upl.lablUpLoad.toStdString() << " / " << m.received(mark).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(m.received(mark), (QStringList{QStringLiteral("@"), QStringLiteral("R:VERS")}));
    EXPECT_TRUE(m.up->tbVers->text().startsWith(QStringLiteral("SCHEDA "))) << m.up->tbVers->text().toStdString();
    EXPECT_TRUE(m.rig.st.shell.LinkUp);
    EXPECT_EQ(m.target->tbMyCode->text(), c.before == Before::UnansweredThenOtherBoard ? testsupport::kOtherCode
                                                                                         : QStringLiteral("123456"));
    if (!c.scanOpen)
        return;

    // The scan window's modem test and survey, the upload window still open.
    maintenance::ui::FormScan *f = m.scanWindow();
    ASSERT_NE(f, nullptr);
    const int before = m.logSize();
    ASSERT_TRUE(f->cmdTRANSPARENT->isEnabled());
    MaintenanceRig::click(f->cmdTRANSPARENT);
    ASSERT_TRUE(m.run([&] { return m.rig.st.maint.ModemReady && m.engineIdle(); }, 2000)) << m.label().toStdString();
    EXPECT_TRUE(m.received(before).contains(QStringLiteral("#"))) << m.received(before).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(f->label1->text(), QStringLiteral("MODEM DISPONIBILE IN MODALITA' TEST"));
    ASSERT_TRUE(f->cmdStart->isEnabled());
    MaintenanceRig::click(f->cmdStart);
    EXPECT_TRUE(m.run([&] { return m.engineIdle() && f->cmdVista[0]->isEnabled(); }, 3000)) << m.label().toStdString();
    EXPECT_TRUE(f->label1->text().startsWith(QStringLiteral("LA PERIFERICA RESTA <TRASPARENTE>")))
        << f->label1->text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    ScanOpenOrNotEachRoute, UpLoadFirstClick,
    ::testing::Values(FirstClickCase{"ScanOpenNeverLinked", true, Before::NeverLinked, C::Select},
                      FirstClickCase{"ScanOpenLostAndReopened", true, Before::LostAndReopened, C::Connect},
                      FirstClickCase{"ScanOpenUnansweredThenOtherBoard", true, Before::UnansweredThenOtherBoard, C::Reinit},
                      FirstClickCase{"ScanClosedNeverLinked", false, Before::NeverLinked, C::Connect},
                      FirstClickCase{"ScanClosedLostAndReopened", false, Before::LostAndReopened, C::Select},
                      FirstClickCase{"ScanClosedUnansweredThenOtherBoard", false, Before::UnansweredThenOtherBoard,
                                     C::Connect}),
    [](const ::testing::TestParamInfo<FirstClickCase> &p) { return std::string(p.param.name); });

namespace S = maintenance::UpLoadStep;

enum class ScanClick { Survey, ModemTest, Cell, AtCommand, Sms, FieldPoll, FieldPollRunning };

struct ScanClickCase {
    const char *name;
    ScanClick click;
};

class ScanDuringTransfer : public ::testing::TestWithParam<ScanClickCase> {};

// The scan window in the modem's test mode, the board reset meanwhile (as
// the scan window advises), then an upload: the scan command clicked
// between two blocks writes nothing on the line, during the transfer or
// after it, and the status keeps the upload's own text.
TEST_P(ScanDuringTransfer, NothingWrittenBetweenBlocks)
{
    const ScanClickCase &c = GetParam();
    UpLoadRig m;
    ASSERT_TRUE(m.openTarget(QStringLiteral("GPRS 3.10")));
    ASSERT_TRUE(m.command(Cmd::Link));
    m.press(Cmd::Scan);
    maintenance::ui::FormScan *f = m.scanWindow();
    ASSERT_NE(f, nullptr);
    MaintenanceRig::click(f->cmdTRANSPARENT);
    ASSERT_TRUE(m.run([&] { return m.rig.st.maint.ModemReady && m.engineIdle(); }, 2000)) << m.label().toStdString();
    f->Text4->setText(QStringLiteral("AT+CREG?"));
    f->Text1->setText(QStringLiteral("prova"));
    f->Text3->setText(QStringLiteral("3331234567"));
    if (c.click == ScanClick::FieldPollRunning) {
        MaintenanceRig::click(f->cmdCAMPO);
        ASSERT_TRUE(m.rig.st.maint.CsqCountdown > 0 || m.rig.st.maint.StatoTarget != maintenance::TargetState::Listening);
        m.run([] { return false; }, 5);
    }
    // The board reset: it speaks frames and takes the upload again.
    ASSERT_TRUE(m.rig.start(m.boardArgs));
    ASSERT_TRUE(m.run([&] { return m.engineIdle(); }, 200));

    ASSERT_TRUE(m.openUpLoad());
    m.chooseFile();
    if (::testing::Test::HasFatalFailure())
        return;
    // The tool cannot see the reset: the first "Collegamento" is refused at
    // once with the words (the modem test holds the board), the one the
    // person repeats goes to the board.
    MaintenanceRig::click(m.up->cmdUpLoad[C::Connect]);
    ASSERT_TRUE(m.rig.st.upl.lablUpLoad.contains(QStringLiteral("RESET DELLA PERIFERICA")))
        << m.rig.st.upl.lablUpLoad.toStdString();
    ASSERT_TRUE(m.connect()) << m.rig.st.upl.lablUpLoad.toStdString();

    QList<QByteArray> writes;
    const auto hearing = m.rig.port.onWrite;
    m.rig.port.onWrite = [&writes, hearing](const QByteArray &b) {
        writes << b;
        hearing(b);
    };
    MaintenanceRig::click(m.up->cmdUpLoad[C::Start]);
    ASSERT_TRUE(m.run([&] { return writes.size() >= 2; }, 200));
    ASSERT_TRUE(S::IsRunning(m.rig.st.maint.PassoUpLoad));

    switch (c.click) {
    case ScanClick::Survey: MaintenanceRig::click(f->cmdStart); break;
    case ScanClick::ModemTest: MaintenanceRig::click(f->cmdTRANSPARENT); break;
    case ScanClick::Cell: MaintenanceRig::click(f->cmdCELL); break;
    case ScanClick::AtCommand: MaintenanceRig::click(f->cmdAT); break;
    case ScanClick::Sms: MaintenanceRig::click(f->cmdSendSMS); break;
    case ScanClick::FieldPoll:
    case ScanClick::FieldPollRunning: MaintenanceRig::click(f->cmdCAMPO); break;
    }
    ASSERT_TRUE(m.run([&] { return m.rig.st.maint.PassoUpLoad == S::Idle; }, 3000));
    EXPECT_TRUE(m.rig.st.upl.lablUpLoad.startsWith(QStringLiteral("UP LOAD PERIFERICA COMPLETATO!")))
        << m.rig.st.upl.lablUpLoad.toStdString();
    // What the board then does with the time it restarts in.
    m.run([] { return false; }, 100);
    for (const QByteArray &w : writes)
        EXPECT_TRUE(w.startsWith('W') || w.startsWith('X')) << w.left(16).toHex().toStdString();
    EXPECT_FALSE(m.label().contains(QStringLiteral("TEST IN CORSO"))) << m.label().toStdString();
    EXPECT_FALSE(m.rig.st.maint.ModemTestMode);
    EXPECT_EQ(f->cmdCAMPO->Caption(), QStringLiteral("Start Controllo Campo"));
}

INSTANTIATE_TEST_SUITE_P(EachScanCommand, ScanDuringTransfer,
                         ::testing::Values(ScanClickCase{"StartScansioneCelle", ScanClick::Survey},
                                           ScanClickCase{"ForzaModemTest", ScanClick::ModemTest},
                                           ScanClickCase{"IdentificaCella", ScanClick::Cell},
                                           ScanClickCase{"InviaComandoAT", ScanClick::AtCommand},
                                           ScanClickCase{"SendSms", ScanClick::Sms},
                                           ScanClickCase{"StartControlloCampo", ScanClick::FieldPoll},
                                           ScanClickCase{"ControlloCampoAlreadyRunning", ScanClick::FieldPollRunning}),
                         [](const ::testing::TestParamInfo<ScanClickCase> &p) { return std::string(p.param.name); });

// The upload window chains its own loss hook to the main window's: the
// adapter pulled with it open still turns the main window's lamp orange-red.
TEST(UpLoadWindowOpen, APulledAdapterTurnsTheMainLampOrangeRed)
{
    UpLoadRig m;
    ASSERT_TRUE(m.openTarget(QStringLiteral("GPRS 3.10")));
    ASSERT_TRUE(m.command(Cmd::Link));
    ASSERT_TRUE(m.openUpLoad());
    ASSERT_EQ(m.main->lampColor(), FormContainer::LampOpen);
    m.pullAdapter();
    m.rig.tick();
    EXPECT_EQ(m.main->lampColor(), FormContainer::LampClosed);
    EXPECT_TRUE(m.label().contains(QStringLiteral("PORTA SERIALE CHIUSA"))) << m.label().toStdString();
}

}  // namespace
