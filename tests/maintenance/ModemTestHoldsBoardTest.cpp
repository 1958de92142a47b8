// The modem test and a survey leave the board transparent: it passes every
// character of the line to its modem, and answers no frame, until a BOOT or
// the end of its 10 minutes. Meanwhile every command that speaks to the
// board itself is refused at once, with words that say why and what to do;
// after the 10 minutes it reaches the board. A restart the board
// acknowledged ends the modem test as a loss does: the scan window says the
// board restarts, and its modem commands wait for a new test, which checks
// the modem again.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <utility>

#include "UpLoadRig.h"
#include "controls/QxButton.h"
#include "maintenance/UpLoadWindow.h"
#include "maintenance/ui/FormScan.h"
#include "maintenance/ui/FormUpLoad.h"

namespace {

using testsupport::MaintenanceRig;
using maintenance::ui::FormScan;
namespace Cmd = maintenance::Cmd;
namespace C = maintenance::UpLoadCmd;

constexpr qint64 kTenMinutesAndASecondUs = (10 * 60 + 1) * 1'000'000LL;
const QString kModemReady = QStringLiteral("MODEM DISPONIBILE IN MODALITA' TEST");

// What the scan window has done to the board before the command.
enum class Left { ModemTest, Survey, FieldPoll };

struct ScanRig : testsupport::UpLoadRig {
    QPointer<FormScan> scan;

    // "TEST E UP LOAD FW" on a 4.20 board (the restart is offered), "Link",
    // "Scansione rete".
    bool open()
    {
        if (!openTarget(QStringLiteral("GPRS 4.20")) || !command(Cmd::Link))
            return false;
        hearWrites();
        press(Cmd::Scan);
        scan = scanWindow();
        return scan != nullptr;
    }
    void idleTicks(int n)
    {
        run([] { return false; }, n);
    }
    bool leave(Left how)
    {
        if (!leaveTransparent(scan, how == Left::Survey))
            return false;
        if (how == Left::FieldPoll) {
            click(scan->cmdCAMPO);
            idleTicks(40);
            return rig.board.modem().commands().contains("AT+CSQ");
        }
        return true;
    }
    // "Modo HW" and a firmware file chosen, so that "Collegamento" is offered.
    bool fileChosenByHand()
    {
        if (!openUpLoad())
            return false;
        chooseFile();
        return !::testing::Test::HasFatalFailure() && up->cmdUpLoad[C::Connect]->isEnabled();
    }
};

// A command that speaks to the board itself, as a person starts it.
enum class Command { Link, GeneralStatus, UpLoadFirstClick, Collegamento };

struct HeldCase {
    const char *name;
    Left left;
    bool tenMinutesLater;
    Command command;
};

// Where the command's words are shown.
QString wordsOf(const ScanRig &m, Command c)
{
    return c == Command::UpLoadFirstClick || c == Command::Collegamento ? m.rig.st.upl.lablUpLoad : m.label();
}

class CommandAfterModemTest : public ::testing::TestWithParam<HeldCase> {};

TEST_P(CommandAfterModemTest, ReachesTheBoardOrIsRefusedAtOnceWithWords)
{
    const HeldCase &c = GetParam();
    ScanRig m;
    ASSERT_TRUE(m.open());
    ASSERT_TRUE(m.leave(c.left));
    if (c.command == Command::Collegamento) {
        ASSERT_TRUE(m.fileChosenByHand());
    } else if (c.command == Command::UpLoadFirstClick) {
        ASSERT_TRUE(m.openUpLoad());
    }
    if (c.tenMinutesLater)
        m.rig.passTime(kTenMinutesAndASecondUs);
    ASSERT_EQ(m.rig.board.transparent(), !c.tenMinutesLater);

    const int mark = m.logSize();
    m.writes.clear();
    switch (c.command) {
    case Command::Link: m.press(Cmd::Link); break;
    case Command::GeneralStatus: m.press(Cmd::General); break;
    case Command::UpLoadFirstClick: MaintenanceRig::click(m.up->cmdUpLoad[C::Select]); break;
    case Command::Collegamento: MaintenanceRig::click(m.up->cmdUpLoad[C::Connect]); break;
    }

    if (!c.tenMinutesLater) {
        // At once: nothing on the line, the words on screen.
        EXPECT_TRUE(m.writes.isEmpty()) << m.writes.value(0).toHex().toStdString();
        const QString words = wordsOf(m, c.command);
        EXPECT_TRUE(words.contains(QStringLiteral("MODALITA' <TRASPARENTE> PER IL TEST DEL MODEM")))
            << words.toStdString();
        EXPECT_TRUE(words.contains(QStringLiteral("RESET DELLA PERIFERICA"))) << words.toStdString();
        EXPECT_NE(m.scan->label1->text().toStdString(), kModemReady.toStdString());
        EXPECT_TRUE(m.scan->label1->text().contains(QStringLiteral("TEST DEL MODEM TERMINATO")))
            << m.scan->label1->text().toStdString();
        EXPECT_FALSE(m.scan->cmdAT->isEnabled());
        EXPECT_EQ(m.scan->cmdCAMPO->Caption().toStdString(), "Start Controllo Campo");
        // The board reset as told: the same command, repeated, goes to it.
        m.rig.board.reset();
        m.idleTicks(40);
        m.writes.clear();
        switch (c.command) {
        case Command::Link: m.press(Cmd::Link); break;
        case Command::GeneralStatus: m.press(Cmd::General); break;
        case Command::UpLoadFirstClick: MaintenanceRig::click(m.up->cmdUpLoad[C::Select]); break;
        case Command::Collegamento:
            ASSERT_TRUE(m.up->cmdUpLoad[C::Connect]->isEnabled());
            MaintenanceRig::click(m.up->cmdUpLoad[C::Connect]);
            break;
        }
        m.run([&] { return !m.writes.isEmpty(); }, 40);
        EXPECT_FALSE(m.writes.isEmpty()) << "the repeat is not refused";
        return;
    }

    // The 10 minutes are over: the board takes the command.
    switch (c.command) {
    case Command::Link:
        ASSERT_TRUE(m.run([&] { return m.engineIdle(); }, 400));
        EXPECT_EQ(m.received(mark).value(0).toStdString(), "@");
        EXPECT_TRUE(m.label().contains(QStringLiteral(": OK!"))) << m.label().toStdString();
        break;
    case Command::GeneralStatus:
        ASSERT_TRUE(m.run([&] { return m.engineIdle(); }, 400));
        EXPECT_TRUE(m.received(mark).value(0).startsWith(QStringLiteral("R:")))
            << m.received(mark).join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(m.label().toStdString(), "LETTURA STATO GENERALE COMPLETATA");
        break;
    case Command::UpLoadFirstClick:
        ASSERT_TRUE(m.run([&] { return m.dialogs > 0; }, 400)) << m.rig.st.upl.lablUpLoad.toStdString();
        EXPECT_EQ(m.received(mark).value(0).toStdString(), "R:VERS");
        break;
    case Command::Collegamento:
        ASSERT_TRUE(m.run([&] { return m.rig.board.bootloader().active(); }, 400))
            << m.rig.st.upl.lablUpLoad.toStdString();
        break;
    }
    EXPECT_FALSE(wordsOf(m, c.command).contains(QStringLiteral("<TRASPARENTE>")));
}

INSTANTIATE_TEST_SUITE_P(
    EachCommand, CommandAfterModemTest,
    ::testing::Values(HeldCase{"LinkAfterModemTest", Left::ModemTest, false, Command::Link},
                      HeldCase{"LinkAfterSurvey", Left::Survey, false, Command::Link},
                      HeldCase{"LinkTenMinutesAfterSurvey", Left::Survey, true, Command::Link},
                      HeldCase{"GeneralAfterModemTest", Left::ModemTest, false, Command::GeneralStatus},
                      HeldCase{"GeneralAfterFieldPoll", Left::FieldPoll, false, Command::GeneralStatus},
                      HeldCase{"GeneralAfterSurvey", Left::Survey, false, Command::GeneralStatus},
                      HeldCase{"GeneralTenMinutesAfterSurvey", Left::Survey, true, Command::GeneralStatus},
                      HeldCase{"UpLoadFirstClickAfterModemTest", Left::ModemTest, false, Command::UpLoadFirstClick},
                      HeldCase{"UpLoadFirstClickAfterSurvey", Left::Survey, false, Command::UpLoadFirstClick},
                      HeldCase{"UpLoadFirstClickTenMinutesAfterSurvey", Left::Survey, true,
                               Command::UpLoadFirstClick},
                      HeldCase{"CollegamentoAfterModemTest", Left::ModemTest, false, Command::Collegamento},
                      HeldCase{"CollegamentoAfterSurvey", Left::Survey, false, Command::Collegamento},
                      HeldCase{"CollegamentoTenMinutesAfterSurvey", Left::Survey, true, Command::Collegamento},
                      HeldCase{"CollegamentoTenMinutesAfterModemTest", Left::ModemTest, true, Command::Collegamento}),
    testsupport::CaseName{});

// What the person tries in the scan window after the restart.
enum class ScanCommand { At, Cell, Sms, FieldPoll, Survey };

struct RestartCase {
    const char *name;
    Left left;
    ScanCommand command;
};

class ModemCommandAfterRestart : public ::testing::TestWithParam<RestartCase> {};

TEST_P(ModemCommandAfterRestart, IsRefusedWithWordsOrChecksTheModemAgain)
{
    const RestartCase &c = GetParam();
    ScanRig m;
    ASSERT_TRUE(m.open());
    ASSERT_TRUE(m.leave(c.left));
    m.scan->Text4->setText(QStringLiteral("AT+CREG?"));
    // The board's 10 minutes are over (a poll still running keeps asking):
    // it takes the restart, and reboots as a restart leaves it, unlinked
    // and speaking frames.
    m.rig.passTime(kTenMinutesAndASecondUs);
    const int mark = m.logSize();
    m.press(Cmd::Restart);
    ASSERT_TRUE(m.run([&] { return m.engineIdle(); }, 400));
    ASSERT_TRUE(m.received(mark).contains(QStringLiteral("X:BOOT"))) << m.received(mark).join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(m.label().startsWith(QStringLiteral("Comando di BOOT: OK!"))) << m.label().toStdString();

    FormScan &f = *m.scan;
    EXPECT_FALSE(m.rig.st.maint.ModemTestMode);
    EXPECT_FALSE(m.rig.st.maint.ModemReady);
    EXPECT_FALSE(m.rig.st.maint.BoardTransparent);
    EXPECT_NE(f.label1->text().toStdString(), kModemReady.toStdString());
    EXPECT_TRUE(f.label1->text().startsWith(QStringLiteral("RIAVVIO DELLA PERIFERICA IN CORSO")))
        << f.label1->text().toStdString();
    EXPECT_EQ(f.cmdCAMPO->Caption().toStdString(), "Start Controllo Campo");
    m.writes.clear();
    m.idleTicks(100);
    for (const QByteArray &w : m.writes)
        EXPECT_FALSE(w.startsWith("AT")) << "nothing of the test repeats: " << w.toStdString();

    m.writes.clear();
    switch (c.command) {
    case ScanCommand::At:
    case ScanCommand::Cell:
    case ScanCommand::Sms:
    case ScanCommand::FieldPoll: {
        // Offered again only by a new modem test; the banner says why.
        QWidget *b = c.command == ScanCommand::At     ? static_cast<QWidget *>(f.cmdAT)
                     : c.command == ScanCommand::Cell ? static_cast<QWidget *>(f.cmdCELL)
                     : c.command == ScanCommand::Sms  ? static_cast<QWidget *>(f.cmdSendSMS)
                                                      : static_cast<QWidget *>(f.cmdCAMPO);
        EXPECT_FALSE(b->isEnabled());
        EXPECT_TRUE(f.cmdTRANSPARENT->isEnabled());
        // The new modem test checks the modem first, then links: the banner
        // says it is ready only once the modem answered.
        MaintenanceRig::click(f.cmdTRANSPARENT);
        ASSERT_FALSE(m.writes.isEmpty());
        EXPECT_EQ(m.writes.first(), QByteArrayLiteral("AT\r\n"));
        EXPECT_NE(f.label1->text().toStdString(), kModemReady.toStdString());
        ASSERT_TRUE(m.run([&] { return m.rig.st.maint.ModemReady && m.engineIdle(); }, 2000)) << m.label().toStdString();
        EXPECT_EQ(f.label1->text().toStdString(), kModemReady.toStdString());
        EXPECT_TRUE(b->isEnabled());
        break;
    }
    case ScanCommand::Survey:
        ASSERT_TRUE(f.cmdStart->isEnabled());
        MaintenanceRig::click(f.cmdStart);
        ASSERT_FALSE(m.writes.isEmpty());
        EXPECT_EQ(m.writes.first(), QByteArrayLiteral("AT\r\n"));
        ASSERT_TRUE(m.run([&] { return m.engineIdle() && f.cmdVista[0]->isEnabled(); }, 3000)) << m.label().toStdString();
        EXPECT_TRUE(f.label1->text().startsWith(QStringLiteral("LA PERIFERICA RESTA <TRASPARENTE>")));
        EXPECT_TRUE(m.received(mark).contains(QStringLiteral("#")));
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    EachStateAndCommand, ModemCommandAfterRestart,
    ::testing::Values(RestartCase{"ModemTestThenAt", Left::ModemTest, ScanCommand::At},
                      RestartCase{"ModemTestThenCell", Left::ModemTest, ScanCommand::Cell},
                      RestartCase{"ModemTestThenSms", Left::ModemTest, ScanCommand::Sms},
                      RestartCase{"ModemTestThenFieldPoll", Left::ModemTest, ScanCommand::FieldPoll},
                      RestartCase{"ModemTestThenSurvey", Left::ModemTest, ScanCommand::Survey},
                      RestartCase{"SurveyThenAt", Left::Survey, ScanCommand::At},
                      RestartCase{"SurveyThenCell", Left::Survey, ScanCommand::Cell},
                      RestartCase{"SurveyThenSms", Left::Survey, ScanCommand::Sms},
                      RestartCase{"SurveyThenFieldPoll", Left::Survey, ScanCommand::FieldPoll},
                      RestartCase{"SurveyThenSurvey", Left::Survey, ScanCommand::Survey},
                      RestartCase{"FieldPollThenAt", Left::FieldPoll, ScanCommand::At},
                      RestartCase{"FieldPollThenCell", Left::FieldPoll, ScanCommand::Cell},
                      RestartCase{"FieldPollThenSms", Left::FieldPoll, ScanCommand::Sms},
                      RestartCase{"FieldPollThenFieldPoll", Left::FieldPoll, ScanCommand::FieldPoll},
                      RestartCase{"FieldPollThenSurvey", Left::FieldPoll, ScanCommand::Survey}),
    testsupport::CaseName{});

// A board that still passes the line to its modem, the person having
// repeated "Link" without the reset: the modem echoes the handshake, and the
// echo, byte for byte the frame sent, is no board's reply and makes no link;
// the failure says why and what brings the board back.
TEST(HandshakeEchoedBack, IsNoLink)
{
    testsupport::BoardRig rig;
    rig.openTarget();
    QByteArray echo;
    rig.port.onWrite = [&echo](const QByteArray &b) { echo += b; };
    maintenance::cmdread_Click(rig.st, Cmd::Link);
    for (int i = 0; i < 400 && rig.st.maint.StatoTarget != maintenance::TargetState::Listening; ++i) {
        rig.feed(std::exchange(echo, QByteArray()));
        rig.tick();
    }
    EXPECT_EQ(rig.st.maint.StatoTarget, maintenance::TargetState::Listening);
    EXPECT_FALSE(rig.st.shell.LinkUp);
    EXPECT_EQ(rig.st.shell.warning().toStdString(),
              "Scambio di collegamento preliminare fallito!\r\n"
              "LA PERIFERICA PASSA LA LINEA AL SUO MODEM (MODALITA' <TRASPARENTE> DEL TEST DEL MODEM):\r\n"
              "PREMERE IL PULSANTE DI RESET DELLA PERIFERICA, POI RIPETERE.");
}

}  // namespace
