// The modem test and a survey leave the board transparent past the
// maintenance window's close: the board is not reset by a window closing.
// The main window's status says so, with the reset that brings it back, by
// whichever close; no reminder once an acknowledged restart ended the test.
// The parameter window's READ (PROGRAM follows a read of its own) and the
// event viewer's read are refused at once with the modem test's words,
// nothing sent; the repeat, the board reset as told, reaches it, and
// PROGRAM after it; after the 10 minutes the first one does.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>

#include "MaintenanceRoutes.h"
#include "archive/ui/FormEventi.h"
#include "controls/QxButton.h"
#include "editor/FormProgGPRS.h"
#include "maintenance/LeftWaiting.h"
#include "maintenance/ui/FormScan.h"
#include "maintenance/ui/FormTarget.h"

namespace {

using testsupport::MaintenanceRig;
namespace Cmd = maintenance::Cmd;

constexpr qint64 kTenMinutesAndASecondUs = (10 * 60 + 1) * 1'000'000LL;
const QString kReminder = QStringLiteral("RICORDARSI DI PREMERE IL\r\nPULSANTE DI RESET DELLA PERIFERICA");

enum class Left { ModemTest, Survey };

struct Rig : MaintenanceRig {
    QPointer<maintenance::ui::FormScan> scan;

    void idleTicks(int n)
    {
        rig.runUntil([] { return false; }, n);
    }
    // "TEST E UP LOAD FW", "Link", "Scansione rete", then the modem test or
    // a survey run to its end.
    bool leave(Left how)
    {
        if (!openMaintenance() || !command(Cmd::Link))
            return false;
        press(Cmd::Scan);
        scan = scanWindow();
        return scan && leaveTransparent(scan, how == Left::Survey);
    }
    void closeScan()
    {
        click(scan->cmdClose);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // "Fine" of the maintenance window; the main window's buttons back.
    void closeMaintenance()
    {
        click(target->qxButtons_close);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        idleTicks(4);
    }
    void closeParameters()
    {
        click(w->qxButtons_close);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        w = nullptr;
        idleTicks(4);
    }
};

// --- the reminder in the main window's status ---------------------------------

enum class Close { ScanThenMaintenance, MaintenanceWithScanOpen, RestartThenScanThenMaintenance };

struct ReminderCase {
    const char *name;
    Left left;
    Close close;
};

class StatusAfterMaintenanceClose : public ::testing::TestWithParam<ReminderCase> {};

TEST_P(StatusAfterMaintenanceClose, CarriesTheResetReminderWhileTheBoardIsTransparent)
{
    const ReminderCase &c = GetParam();
    Rig m;
    ASSERT_TRUE(m.start({QStringLiteral("--profile"), QStringLiteral("GPRS 4.20")}));
    ASSERT_TRUE(m.leave(c.left));
    const bool restarted = c.close == Close::RestartThenScanThenMaintenance;
    if (restarted) {
        // The board's 10 minutes over, it takes the restart and reboots.
        m.rig.passTime(kTenMinutesAndASecondUs);
        ASSERT_TRUE(m.command(Cmd::Restart));
        ASSERT_TRUE(m.label().startsWith(QStringLiteral("Comando di BOOT: OK!"))) << m.label().toStdString();
    }
    if (c.close != Close::MaintenanceWithScanOpen) {
        m.closeScan();
        EXPECT_EQ(m.label().contains(kReminder), !restarted) << m.label().toStdString();
    }
    m.closeMaintenance();
    ASSERT_FALSE(m.rig.st.shell.FormAperti.Target);
    ASSERT_FALSE(m.rig.st.shell.FormAperti.SCAN);
    const QString status = m.label();
    EXPECT_TRUE(status.endsWith(QStringLiteral("FUNZIONE DI TEST TERMINATA"))) << status.toStdString();
    EXPECT_EQ(status.contains(kReminder), !restarted) << status.toStdString();
    EXPECT_EQ(status.contains(QStringLiteral("SCANSIONE RETE TERMINATA")),
              c.left == Left::Survey && c.close == Close::ScanThenMaintenance)
        << status.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    EachClose, StatusAfterMaintenanceClose,
    ::testing::Values(ReminderCase{"ModemTestScanThenMaintenance", Left::ModemTest, Close::ScanThenMaintenance},
                      ReminderCase{"ModemTestMaintenanceWithScanOpen", Left::ModemTest, Close::MaintenanceWithScanOpen},
                      ReminderCase{"SurveyScanThenMaintenance", Left::Survey, Close::ScanThenMaintenance},
                      ReminderCase{"SurveyMaintenanceWithScanOpen", Left::Survey, Close::MaintenanceWithScanOpen},
                      ReminderCase{"ModemTestRestartThenClose", Left::ModemTest, Close::RestartThenScanThenMaintenance},
                      ReminderCase{"SurveyRestartThenClose", Left::Survey, Close::RestartThenScanThenMaintenance}),
    testsupport::CaseName{});

// --- the other windows' first command ----------------------------------------

enum class Then { Read, Program, EventRead };

// What happened after the maintenance window's close.
enum class After { Nothing, TenMinutes, LossAndAnotherBoard };

struct HeldCase {
    const char *name;
    Left left;
    After after;
    Then then;
};

class CommandAfterMaintenanceClose : public ::testing::TestWithParam<HeldCase> {};

TEST_P(CommandAfterMaintenanceClose, ReachesTheBoardOrIsRefusedAtOnceWithWords)
{
    const HeldCase &c = GetParam();
    Rig m;
    ASSERT_TRUE(m.start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10")}));
    if (c.then == Then::Program) {
        // A read before the scan: the parameter window opened afresh still
        // offers PROGRAM only after a read of its own.
        ASSERT_TRUE(m.openProgrammazione());
        ASSERT_TRUE(m.read());
        m.closeParameters();
    }
    ASSERT_TRUE(m.leave(c.left));
    m.closeScan();
    m.closeMaintenance();
    const bool held = c.after == After::Nothing;
    if (c.after == After::TenMinutes)
        m.rig.passTime(kTenMinutesAndASecondUs);
    if (c.after == After::LossAndAnotherBoard)
        m.follow(testsupport::LineRoute::LossBoardRestarted, {});
    ASSERT_EQ(m.rig.board.transparent(), held);
    m.hearWrites();

    QWidget *button = nullptr;
    if (c.then == Then::EventRead) {
        ASSERT_NE(m.openEventi(), nullptr);
        button = m.viewer->cmdread[0];
    } else {
        ASSERT_TRUE(m.openProgrammazione());
        EXPECT_FALSE(m.w->cmdPROG->isEnabled());
        button = m.w->cmdREAD;
    }
    ASSERT_TRUE(button->isEnabled());
    const int mark = m.logSize();
    m.writes.clear();
    Rig::click(button);
    m.idleTicks(2);

    if (held) {
        // At once: nothing on the line, the words on screen, the button
        // offered again.
        EXPECT_TRUE(m.writes.isEmpty()) << m.writes.value(0).toHex().toStdString();
        const QString words = m.label();
        EXPECT_TRUE(words.contains(QStringLiteral("MODALITA' <TRASPARENTE> PER IL TEST DEL MODEM")))
            << words.toStdString();
        EXPECT_TRUE(words.contains(QStringLiteral("RESET DELLA PERIFERICA"))) << words.toStdString();
        m.runViewer([&] { return button->isEnabled(); }, 20);
        ASSERT_TRUE(button->isEnabled());
        // The board reset as told: the same command, repeated, goes to it.
        m.rig.board.reset();
        m.idleTicks(40);
        m.writes.clear();
        Rig::click(button);
        m.runViewer([&] { return !m.writes.isEmpty(); }, 40);
        EXPECT_FALSE(m.writes.isEmpty()) << "the repeat is not refused";
        if (c.then != Then::Program)
            return;
        // The read ends well, and PROGRAM after it reaches the board.
        ASSERT_TRUE(m.rig.runUntil([&] { return m.rig.idle() && m.w->cmdPROG->isEnabled(); }, 3000))
            << m.label().toStdString();
        const int before = m.logSize();
        ASSERT_TRUE(m.program()) << m.label().toStdString();
        EXPECT_TRUE(m.received(before).join(QLatin1Char(' ')).contains(QStringLiteral("W:")))
            << m.received(before).join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(m.label().toStdString(), "PROGRAMMAZIONE ESEGUITA!");
        return;
    }

    // The 10 minutes are over, or the line came back with a board not
    // transparent: the exchange reaches the board and ends well.
    ASSERT_TRUE(m.runViewer([&] { return m.rig.idle() && button->isEnabled(); }, 3000)) << m.label().toStdString();
    const QStringList rx = m.received(mark);
    ASSERT_FALSE(rx.isEmpty()) << m.label().toStdString();
    EXPECT_FALSE(m.label().contains(QStringLiteral("<TRASPARENTE>"))) << m.label().toStdString();
    EXPECT_FALSE(m.label().contains(QStringLiteral("FALLIT"))) << m.label().toStdString();
    if (c.then == Then::Program) {
        ASSERT_TRUE(m.w->cmdPROG->isEnabled());
        const int before = m.logSize();
        ASSERT_TRUE(m.program()) << m.label().toStdString();
        EXPECT_TRUE(m.received(before).join(QLatin1Char(' ')).contains(QStringLiteral("W:")))
            << m.received(before).join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(m.label().toStdString(), "PROGRAMMAZIONE ESEGUITA!");
    }
}

INSTANTIATE_TEST_SUITE_P(
    EachCommand, CommandAfterMaintenanceClose,
    ::testing::Values(HeldCase{"ReadAfterModemTest", Left::ModemTest, After::Nothing, Then::Read},
                      HeldCase{"ReadAfterSurvey", Left::Survey, After::Nothing, Then::Read},
                      HeldCase{"ReadTenMinutesAfterSurvey", Left::Survey, After::TenMinutes, Then::Read},
                      HeldCase{"ReadAfterLossAndAnotherBoard", Left::Survey, After::LossAndAnotherBoard, Then::Read},
                      HeldCase{"ProgramAfterModemTest", Left::ModemTest, After::Nothing, Then::Program},
                      HeldCase{"ProgramAfterSurvey", Left::Survey, After::Nothing, Then::Program},
                      HeldCase{"ProgramTenMinutesAfterSurvey", Left::Survey, After::TenMinutes, Then::Program},
                      HeldCase{"EventReadAfterModemTest", Left::ModemTest, After::Nothing, Then::EventRead},
                      HeldCase{"EventReadAfterSurvey", Left::Survey, After::Nothing, Then::EventRead},
                      HeldCase{"EventReadTenMinutesAfterSurvey", Left::Survey, After::TenMinutes, Then::EventRead},
                      HeldCase{"EventReadAfterLossAndAnotherBoard", Left::ModemTest, After::LossAndAnotherBoard,
                               Then::EventRead}),
    testsupport::CaseName{});

// The person repeats READ without resetting the board: the board's modem
// echoes the handshake frame. The frame sent, byte for byte, is no board's
// reply (nor a board whose modem has not given its identity yet): the read
// never links, ends at once and says the board passes the line to its modem
// and what brings it back; the board is taken for transparent again.
TEST(ReadRepeatedWithoutReset, TakesNoEchoOfItsHandshakeForALink)
{
    Rig m;
    ASSERT_TRUE(m.start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10")}));
    ASSERT_TRUE(m.leave(Left::ModemTest));
    m.closeScan();
    m.closeMaintenance();
    ASSERT_TRUE(m.openProgrammazione());
    Rig::click(m.w->cmdREAD);
    m.idleTicks(2);
    ASSERT_TRUE(m.label().contains(QStringLiteral("<TRASPARENTE>"))) << m.label().toStdString();
    ASSERT_TRUE(m.rig.board.transparent());
    m.hearWrites();
    m.writes.clear();
    Rig::click(m.w->cmdREAD);
    bool linked = false;
    ASSERT_TRUE(m.rig.runUntil(
        [&] {
            linked = linked || m.rig.st.shell.LinkUp;
            return m.rig.idle() && m.w->cmdREAD->isEnabled();
        },
        100))
        << "not at once: " << m.label().toStdString();
    EXPECT_FALSE(linked);
    EXPECT_EQ(m.label().toStdString(),
              "LA PERIFERICA PASSA LA LINEA AL SUO MODEM (MODALITA' <TRASPARENTE> DEL TEST DEL MODEM):\r\n"
              "PREMERE IL PULSANTE DI RESET DELLA PERIFERICA, POI RIPETERE.\r\n"
              "LETTURA E PROGRAMMAZIONE IMPOSSIBILI!");
    EXPECT_EQ(m.writes.size(), 1) << "one handshake, no version request";
    // The echo is the board's evidence: it is taken for transparent again,
    // so the close box asks and the next READ is refused at once.
    EXPECT_EQ(maintenance::BoardLeftIn(m.rig.st), maintenance::LeftIn::Transparent);
    m.writes.clear();
    Rig::click(m.w->cmdREAD);
    m.idleTicks(2);
    EXPECT_TRUE(m.writes.isEmpty());
    EXPECT_TRUE(m.label().contains(QStringLiteral("MODALITA' <TRASPARENTE> PER IL TEST DEL MODEM")))
        << m.label().toStdString();
}

}  // namespace
