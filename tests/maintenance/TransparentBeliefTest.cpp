// The tool believes the board transparent exactly while the board can be.
// Every route to and from that belief, from each way the scan window leaves
// the board transparent (the modem test, a survey, the field poll running):
// a frame of the board's own after its reset (counted and acknowledged as on
// any idle line), its 10 minutes on the steady clock (the field poll stops,
// the scan window says so), another port chosen, a loss of the port, the
// modem's echo met by a command repeated without the reset, "Riavvia
// Periferica" repeated so. After each: the next command and the main
// window's close box, which asks exactly while the belief holds.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <tuple>

#include "ComWindow.h"
#include "StatusPlaces.h"
#include "UpLoadRig.h"
#include "maintenance/LeftWaiting.h"
#include "maintenance/TargetModem.h"
#include "maintenance/ui/FormScan.h"
#include "shell/core/AppSettings.h"
#include "shell/ui/MsgBox.h"

namespace {

using testsupport::UpLoadRig;
using maintenance::ui::FormScan;
namespace Cmd = maintenance::Cmd;

constexpr qint64 kTenMinutesAndASecondUs = (10 * 60 + 1) * 1'000'000LL;
const QString kEcho = QStringLiteral("LA PERIFERICA PASSA LA LINEA AL SUO MODEM");
const QString kRefused = QStringLiteral("MODALITA' <TRASPARENTE> PER IL TEST DEL MODEM");

enum class Begin { ModemTest, Survey, FieldPoll };
enum class End { BoardFrame, TenMinutes, AnotherPort, Loss, EchoMet, RestartRepeated };

struct BeginCase {
    const char *name;
    Begin begin;
};
struct EndCase {
    const char *name;
    End end;
};

const BeginCase kBegins[] = {{"ModemTest", Begin::ModemTest}, {"Survey", Begin::Survey}, {"FieldPoll", Begin::FieldPoll}};
const EndCase kEnds[] = {{"BoardFrame", End::BoardFrame},   {"TenMinutes", End::TenMinutes},
                         {"AnotherPort", End::AnotherPort}, {"Loss", End::Loss},
                         {"EchoMet", End::EchoMet},         {"RestartRepeated", End::RestartRepeated}};

struct Rig : UpLoadRig {
    QPointer<FormScan> scan;

    // "TEST E UP LOAD FW" on a 4.20 board (the restart is offered), "Link",
    // "Scansione rete", and the board left transparent as `how` says; with
    // `speaksFrames`, a board whose frames come through meanwhile, as after
    // its reset.
    bool leave(Begin how, bool speaksFrames = false)
    {
        boardArgs = {QStringLiteral("--profile"), QStringLiteral("GPRS 4.20")};
        QStringList args = boardArgs;
        if (speaksFrames)
            args << QStringLiteral("--modem") << QStringLiteral("answers-frames");
        if (!start(args) || !openMaintenance())
            return false;
        hearing = rig.port.onWrite;
        if (!command(Cmd::Link))
            return false;
        hearWrites();
        press(Cmd::Scan);
        scan = scanWindow();
        if (!scan || !leaveTransparent(scan, how == Begin::Survey))
            return false;
        if (how == Begin::FieldPoll) {
            click(scan->cmdCAMPO);
            idleTicks(40);
            return rig.board.modem().commands().contains("AT+CSQ");
        }
        return true;
    }
    void idleTicks(int n)
    {
        run([] { return false; }, n);
    }
    int polls() const
    {
        int n = 0;
        for (const QByteArray &sent : writes)
            n += sent == QByteArrayLiteral("AT+CSQ\r\n");
        return n;
    }
    // The main window's close box, "No" answered to a question: true when
    // it asked about the transparent board.
    bool closeBoxAsks()
    {
        const int before = MsgBox::delayOverrideForTests();
        MsgBox::setDelayOverrideForTests(-1);
        const int asked = int(boxes.size());
        MsgBox::setObserverForTests([this](const MsgBox::Shown &s) {
            boxes << s;
            QTimer::singleShot(0, [] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (box && box->button(QMessageBox::No))
                    QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
            });
        });
        main->close();
        MsgBox::setDelayOverrideForTests(before);
        MsgBox::setObserverForTests([this](const MsgBox::Shown &s) { boxes << s; });
        return boxes.size() > asked && boxes.last().text.contains(QStringLiteral("<TRASPARENTE>"));
    }
};

using Row = std::tuple<BeginCase, EndCase>;

class TransparentBelief : public ::testing::TestWithParam<Row> {};

TEST_P(TransparentBelief, HeldExactlyWhileTheBoardCanBeTransparent)
{
    // The port the COM window chose is stored: the next row starts on its own.
    struct ForgetChosenPort {
        ~ForgetChosenPort() { AppSettings::remove(QStringLiteral("PortPath")); }
    } forget;
    const Begin begin = std::get<0>(GetParam()).begin;
    const End end = std::get<1>(GetParam()).end;
    Rig m;
    ASSERT_TRUE(m.leave(begin, end == End::BoardFrame));
    ASSERT_TRUE(maintenance::ModemTestHoldsBoard(m.st()));
    ASSERT_TRUE(m.rig.board.transparent());
    // Whatever the system's clock does meanwhile, the 10 minutes do not move.
    m.rig.st.link.Clock = [] { return QDateTime::currentDateTime().addYears(-1); };
    EXPECT_TRUE(maintenance::ModemTestHoldsBoard(m.st()));
    m.rig.st.link.Clock = [] { return QDateTime::currentDateTime().addYears(1); };
    EXPECT_TRUE(maintenance::ModemTestHoldsBoard(m.st()));

    // How the belief is left; true when it holds after it.
    bool held = false;
    switch (end) {
    case End::BoardFrame: {
        // The board speaks frames again (as after its reset): a status
        // message of its own.
        const int acks = m.rig.board.acksSeen();
        const int counted = m.st().maint.ContaSpontanee;
        m.rig.board.sendStatusMessage(false);
        m.idleTicks(60);
        EXPECT_EQ(m.st().maint.ContaSpontanee, counted + 1) << "counted as on any idle line";
        EXPECT_EQ(m.rig.board.acksSeen(), acks + 1) << "acknowledged as on any idle line";
        EXPECT_TRUE(m.scan->label1->text().contains(QStringLiteral("TEST DEL MODEM TERMINATO")))
            << m.scan->label1->text().toStdString();
        break;
    }
    case End::TenMinutes:
        m.rig.passTime(kTenMinutesAndASecondUs);
        m.idleTicks(4);
        m.writes.clear();
        m.idleTicks(100);
        EXPECT_EQ(m.polls(), 0) << "the field poll stops";
        EXPECT_TRUE(m.scan->label1->text().contains(QStringLiteral("10 MINUTI"))) << m.scan->label1->text().toStdString();
        EXPECT_FALSE(m.st().maint.ModemTestMode);
        break;
    case End::AnotherPort:
        // "Fine" (the COM window waits for the function's end), another
        // adapter with another board on it, and the maintenance window again.
        UpLoadRig::click(m.target->qxButtons_close);
        UpLoadRig::settle();
        m.idleTicks(4);
        ASSERT_TRUE(m.rig.start(m.boardArgs));
        ASSERT_NE(m.rig.port.path(), QStringLiteral("/dev/ttyUSB7"));
        testsupport::reopenFromComWindow(*m.main, QStringLiteral("/dev/ttyUSB7"));
        ASSERT_TRUE(m.rig.port.isOpen());
        ASSERT_TRUE(m.openMaintenance());
        m.idleTicks(4);
        break;
    case End::Loss:
        // The adapter pulled and plugged back, the board left as it was. With
        // the maintenance window open the belief stands: its modem commands
        // look for the modem first, and a frame command is refused once.
        m.pullAdapter();
        m.openFromCom();
        m.idleTicks(4);
        held = true;
        break;
    case End::EchoMet:
    case End::RestartRepeated: {
        const int index = end == End::EchoMet ? Cmd::General : Cmd::Restart;
        m.writes.clear();
        m.press(index);
        m.idleTicks(2);
        ASSERT_TRUE(m.writes.isEmpty());
        ASSERT_TRUE(m.label().contains(kRefused)) << m.label().toStdString();
        // Repeated without the reset: the modem echoes it.
        m.press(index);
        ASSERT_TRUE(m.run([&] { return m.engineIdle(); }, 400));
        EXPECT_FALSE(m.writes.isEmpty());
        const QString told = m.label();
        if (end == End::RestartRepeated) {
            EXPECT_TRUE(told.startsWith(QStringLiteral("Comando di BOOT fallito!\r\n"))) << told.toStdString();
        }
        EXPECT_TRUE(told.contains(kEcho)) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("RESET DELLA PERIFERICA"))) << told.toStdString();
        EXPECT_LE(m.writes.size(), 2) << "nothing more goes to a modem that echoes";
        held = true;
        break;
    }
    }
    EXPECT_EQ(maintenance::ModemTestHoldsBoard(m.st()), held);

    if (end == End::AnotherPort) {
        // The window opened afresh: "Link" first, to the board on that port.
        m.writes.clear();
        ASSERT_TRUE(m.command(Cmd::Link));
        EXPECT_FALSE(m.writes.isEmpty()) << m.label().toStdString();
        EXPECT_FALSE(m.label().contains(kRefused)) << m.label().toStdString();
    }
    // The next command.
    m.writes.clear();
    m.press(Cmd::General);
    m.idleTicks(2);
    if (held) {
        EXPECT_TRUE(m.writes.isEmpty()) << "refused at once";
        EXPECT_TRUE(m.label().contains(kRefused)) << m.label().toStdString();
        // Only the close box is asked about the board left transparent; the
        // refusal took the person's word for the reset.
        EXPECT_FALSE(m.closeBoxAsks());
        return;
    }
    EXPECT_FALSE(m.writes.isEmpty()) << "reaches the line: " << m.label().toStdString();
    ASSERT_TRUE(m.run([&] { return m.engineIdle(); }, 600));
    const QString told = m.label();
    EXPECT_EQ(told.toStdString(), "LETTURA STATO GENERALE COMPLETATA");
    EXPECT_FALSE(m.closeBoxAsks());
}

INSTANTIATE_TEST_SUITE_P(EachBeginEachEnd, TransparentBelief,
                         ::testing::Combine(::testing::ValuesIn(kBegins), ::testing::ValuesIn(kEnds)),
                         testsupport::JoinedCaseNames());

// The belief's close-box question while it holds, after the modem's echo
// brought it back: the person repeated a command without the reset.
TEST(TransparentBeliefEcho, BringsTheCloseBoxQuestionBack)
{
    Rig m;
    ASSERT_TRUE(m.leave(Begin::ModemTest));
    m.press(Cmd::General);
    m.idleTicks(2);
    ASSERT_TRUE(m.label().contains(kRefused));
    ASSERT_EQ(maintenance::BoardLeftIn(m.st()), maintenance::LeftIn::Nothing)
        << "the refusal took the person's word for the reset";
    m.press(Cmd::General);
    ASSERT_TRUE(m.run([&] { return m.engineIdle(); }, 400));
    ASSERT_TRUE(m.label().contains(kEcho)) << m.label().toStdString();
    EXPECT_TRUE(m.closeBoxAsks());
}

}  // namespace
