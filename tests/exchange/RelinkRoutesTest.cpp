// READ and PROGRAM after the link went down, through the parameter window
// opened from the main window: the adapter pulled and plugged back ("COM",
// "Apri porta") with the board kept or restarted, or a request the board did
// not answer and then another board on the open line. Each begins with the
// handshake and then does what was asked. A relink that fails keeps the
// set's identity and the edits, and the next PROGRAM links again.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <functional>

#include "BoardRig.h"
#include "ComWindow.h"
#include "MainBoardRig.h"
#include "editor/FormProgGPRS.h"
#include "editor/pages/GeneralPage.h"
#include "params/ExchangeStates.h"
#include "shell/core/Pump.h"
#include "shell/ui/FormContainer.h"

namespace {

using testsupport::MainBoardRig;
namespace X = params::ExState;

const QStringList kBoard{QStringLiteral("--profile"), QStringLiteral("GPRS 3.10")};
const QStringList kOtherBoard = kBoard + QStringList{QStringLiteral("--code"), QStringLiteral("4242"),
                                                     QStringLiteral("--ident"), QStringLiteral("0BADCAFE")};

// The adapter pulled: the port layer has closed the port and says so.
void deviceGone(MainBoardRig &m)
{
    m.rig.port.close();
    ASSERT_TRUE(m.rig.port.onComm);
    m.rig.port.onComm(Pump::EventDeviceGone);
    m.rig.tick();
}

// "COM", the line of the port's path, "Apri porta".
void openFromComWindow(MainBoardRig &m)
{
    testsupport::reopenFromComWindow(*m.main, m.rig.port.path());
    ASSERT_TRUE(m.rig.port.isOpen());
}

// The APN box of tab 1 typed over and left for tab 2, as a person does.
void typeApn(MainBoardRig &m, const QString &apn)
{
    m.clickTab(1);
    QLineEdit *f = m.w->generalPage()->tbAPN;
    ASSERT_TRUE(f->isEnabled());
    MainBoardRig::click(f);
    QTest::keyClick(f, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(f, Qt::Key_Delete);
    QTest::keyClicks(f, apn);
    m.clickTab(2);
    m.clickTab(1);
    ASSERT_EQ(f->text(), apn);
}

// The board hears nothing more until hear() (the cable out of it).
struct Deaf {
    MainBoardRig &m;
    std::function<void(const QByteArray &)> kept;
    explicit Deaf(MainBoardRig &r) : m(r), kept(r.rig.port.onWrite) { m.rig.port.onWrite = nullptr; }
    void hear() { m.rig.port.onWrite = kept; }
    ~Deaf() { hear(); }
};

bool windowIdle(MainBoardRig &m)
{
    return m.rig.idle() && m.w->cmdREAD->isEnabled() && !m.rig.st.ex.TimerOndaEnabled;
}

// What the board received first since log entry `from`, by letter.
QString firstLetterReceived(const MainBoardRig &m, int from)
{
    const auto log = m.rig.boardLog();
    for (int i = from; i < log.size(); ++i)
        if (log[i].value(QStringLiteral("dir")).toString() == QLatin1String("rx"))
            return log[i].value(QStringLiteral("letter")).toString();
    return {};
}

enum class Command { Read, Program };
enum class Route { LossBoardKept, LossBoardRestarted, UnansweredThenOtherBoard };

struct RouteCase {
    const char *name;
    Command command;
    Route route;
};

class LinkDown : public ::testing::TestWithParam<RouteCase> {
protected:
    void SetUp() override { ASSERT_TRUE(m.open(QStringLiteral("GPRS 3.10"))); }
    MainBoardRig m;
    testsupport::QuietMessageBoxes quiet;
};

TEST_P(LinkDown, TheCommandLinksFirstAndIsAnswered)
{
    const RouteCase &c = GetParam();
    AppState &st = m.rig.st;
    ASSERT_TRUE(m.read());
    MainBoardRig::click(m.w->cmdResponse[2]);  // "No" to the archive question
    const QString identRead = st.ex.tbOmissis;
    typeApn(m, QStringLiteral("relink.apn"));
    if (HasFatalFailure())
        return;

    switch (c.route) {
    case Route::LossBoardKept:
        deviceGone(m);
        openFromComWindow(m);
        break;
    case Route::LossBoardRestarted:
        deviceGone(m);
        ASSERT_TRUE(m.rig.start(kBoard));
        openFromComWindow(m);
        break;
    case Route::UnansweredThenOtherBoard: {
        // The same command goes unanswered first, then the cable goes to
        // another board with the port open.
        Deaf deaf(m);
        MainBoardRig::click(c.command == Command::Read ? m.w->cmdREAD : m.w->cmdPROG);
        ASSERT_TRUE(m.rig.runUntil([&] { return windowIdle(m); }, 3000)) << m.label().toStdString();
        ASSERT_TRUE(m.label().startsWith(c.command == Command::Read ? QStringLiteral("COLLEGAMENTO FALLITO!")
                                                                    : QStringLiteral("PROGRAMMAZIONE FALLITA!")))
            << m.label().toStdString();
        deaf.hear();
        ASSERT_TRUE(m.rig.start(kOtherBoard));
        break;
    }
    }
    if (HasFatalFailure())
        return;
    const int logFrom = int(m.rig.boardLog().size());

    MainBoardRig::click(c.command == Command::Read ? m.w->cmdREAD : m.w->cmdPROG);
    ASSERT_TRUE(m.rig.runUntil([&] { return windowIdle(m); }, 6000)) << m.label().toStdString();
    EXPECT_EQ(firstLetterReceived(m, logFrom), QStringLiteral("@")) << "the handshake goes first";
    EXPECT_FALSE(m.label().contains(QStringLiteral("Time Out"), Qt::CaseInsensitive)) << m.label().toStdString();
    const bool other = c.route == Route::UnansweredThenOtherBoard;
    if (c.command == Command::Read) {
        EXPECT_TRUE(m.label().startsWith(QStringLiteral("LETTURA ESEGUITA."))) << m.label().toStdString();
        EXPECT_EQ(m.w->generalPage()->tbMyCode->text(), other ? QStringLiteral("004242") : QStringLiteral("123456"));
        EXPECT_EQ(st.ex.tbOmissis, other ? QStringLiteral("0BADCAFE") : identRead);
    } else if (other) {
        // Linked first: the board on the line is not the one read, and gets none of its set.
        EXPECT_TRUE(m.label().startsWith(QStringLiteral("LA PERIFERICA COLLEGATA NON È QUELLA LETTA!")))
            << m.label().toStdString();
        EXPECT_TRUE(m.rig.writesReceived(logFrom).isEmpty());
        EXPECT_EQ(m.w->generalPage()->tbAPN->text(), QStringLiteral("relink.apn")) << "the edit is kept";
    } else {
        EXPECT_TRUE(m.label().startsWith(QStringLiteral("PROGRAMMAZIONE ESEGUITA!"))) << m.label().toStdString();
        EXPECT_TRUE(m.rig.writesReceived(logFrom).contains(QStringLiteral("GPap")));
        EXPECT_EQ(testsupport::TextsOf(m.rig.board.memory(), "GPap").value(0), QByteArray("relink.apn"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    EachRoute, LinkDown,
    ::testing::Values(RouteCase{"ReadLossBoardKept", Command::Read, Route::LossBoardKept},
                      RouteCase{"ReadLossBoardRestarted", Command::Read, Route::LossBoardRestarted},
                      RouteCase{"ReadUnansweredThenOtherBoard", Command::Read, Route::UnansweredThenOtherBoard},
                      RouteCase{"ProgramLossBoardKept", Command::Program, Route::LossBoardKept},
                      RouteCase{"ProgramLossBoardRestarted", Command::Program, Route::LossBoardRestarted},
                      RouteCase{"ProgramUnansweredThenOtherBoard", Command::Program, Route::UnansweredThenOtherBoard}),
    [](const ::testing::TestParamInfo<RouteCase> &p) { return std::string(p.param.name); });

// READ, an edit, the adapter pulled and plugged back while the board still
// boots (it answers no handshake yet): PROGRAM cannot link. The set keeps
// the code and Ident it was read with and the edit; the next PROGRAM, the
// board answering now, links again, writes the edit and closes with a line
// that names the board.
TEST(RelinkFails, TheSetAndItsEditsAreKeptAndTheNextProgramLinksAgain)
{
    MainBoardRig m;
    testsupport::QuietMessageBoxes quiet;
    ASSERT_TRUE(m.open(QStringLiteral("GPRS 3.10")));
    AppState &st = m.rig.st;
    ASSERT_TRUE(m.read());
    MainBoardRig::click(m.w->cmdResponse[2]);  // "No"
    const uint32_t code = st.par.ParamSet.PeriphCode;
    const auto ident = st.par.ParamSet.IdentBytes;
    const QString codeShown = m.w->generalPage()->tbMyCode->text();
    const QString identShown = st.ex.tbOmissis;
    ASSERT_EQ(codeShown, QStringLiteral("123456"));
    typeApn(m, QStringLiteral("after.boot"));
    if (::testing::Test::HasFatalFailure())
        return;

    deviceGone(m);
    ASSERT_TRUE(m.rig.start(kBoard + QStringList{QStringLiteral("--fault"), QStringLiteral("ignore-handshakes=10")}));
    openFromComWindow(m);
    if (::testing::Test::HasFatalFailure())
        return;
    MainBoardRig::click(m.w->cmdPROG);
    ASSERT_EQ(st.ex.ExchangeState, X::HandshakeSend);
    ASSERT_TRUE(m.rig.runUntil([&] { return windowIdle(m); }, 6000)) << m.label().toStdString();
    ASSERT_TRUE(m.label().startsWith(QStringLiteral("COLLEGAMENTO FALLITO!"))) << m.label().toStdString();
    EXPECT_EQ(st.par.ParamSet.PeriphCode, code) << "the set keeps its code";
    EXPECT_EQ(st.par.ParamSetRead.PeriphCode, code);
    EXPECT_EQ(st.par.ParamSet.IdentBytes, ident);
    EXPECT_EQ(m.w->generalPage()->tbMyCode->text(), codeShown);
    EXPECT_EQ(m.w->generalPage()->tbAPN->text(), QStringLiteral("after.boot"));
    EXPECT_EQ(st.par.ParamSet.GPap, QStringLiteral("after.boot"));
    EXPECT_TRUE(m.w->cmdPROG->isEnabled());

    const int logFrom = int(m.rig.boardLog().size());
    MainBoardRig::click(m.w->cmdPROG);
    ASSERT_EQ(st.ex.ExchangeState, X::HandshakeSend) << m.label().toStdString() << ": the relink is tried again";
    ASSERT_TRUE(m.rig.runUntil([&] { return windowIdle(m); }, 6000)) << m.label().toStdString();
    EXPECT_TRUE(m.label().startsWith(QStringLiteral("PROGRAMMAZIONE ESEGUITA!"))) << m.label().toStdString();
    EXPECT_TRUE(m.rig.writesReceived(logFrom).contains(QStringLiteral("GPap")));
    EXPECT_EQ(testsupport::TextsOf(m.rig.board.memory(), "GPap").value(0), QByteArray("after.boot"));
    const QStringList lines = m.rig.boardTextLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("OVER 123456 ") + identShown + QStringLiteral(" 000")))
        << lines.last().toStdString();
    EXPECT_EQ(st.par.ParamSet.PeriphCode, code);
}

// Every way READ and PROGRAM end gives both commands back, with a first
// status line that tells the end and no "IN CORSO" left standing.
enum class End { Answered, Refused, TimedOut, PortClosed, PortLost };
struct EndCase {
    const char *name;
    Command command;
    End end;
    const char *firstLine;
};

class ParamEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(ParamEnds, CommandsBackAndTheEndTold)
{
    const EndCase &c = GetParam();
    MainBoardRig m;
    testsupport::QuietMessageBoxes quiet;
    ASSERT_TRUE(m.open(QStringLiteral("GPRS 3.10")));
    AppState &st = m.rig.st;
    ASSERT_TRUE(m.read());
    MainBoardRig::click(m.w->cmdResponse[2]);  // "No"
    typeApn(m, QStringLiteral("ends.apn"));
    if (HasFatalFailure())
        return;
    qxButtons_H *button = c.command == Command::Read ? m.w->cmdREAD : m.w->cmdPROG;
    switch (c.end) {
    case End::Answered:
        MainBoardRig::click(button);
        break;
    case End::Refused:
        // Linked first, on a board that is not the one read.
        deviceGone(m);
        ASSERT_TRUE(m.rig.start(kOtherBoard));
        openFromComWindow(m);
        MainBoardRig::click(button);
        break;
    case End::TimedOut:
        m.rig.port.onWrite = nullptr;  // the board hears nothing more
        MainBoardRig::click(button);
        break;
    case End::PortClosed:
        deviceGone(m);
        MainBoardRig::click(button);
        break;
    case End::PortLost:
        MainBoardRig::click(button);
        ASSERT_TRUE(m.rig.runUntil([&] { return (st.ex.ExchangeState >= X::BlockReply1 && st.ex.ExchangeState <= X::BlockReplyRest)
                                                || (st.ex.ExchangeState >= X::WriteAck && st.ex.ExchangeState <= X::WriteLast); }, 600));
        deviceGone(m);
        break;
    }
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(m.rig.runUntil([&] { return windowIdle(m); }, 6000)) << m.label().toStdString();
    EXPECT_TRUE(m.w->cmdREAD->isEnabled());
    EXPECT_TRUE(m.w->cmdPROG->isEnabled());
    EXPECT_FALSE(st.shell.AttesaInCorso);
    EXPECT_EQ(m.label().section(QStringLiteral("\r\n"), 0, 0), QString::fromUtf8(c.firstLine)) << m.label().toStdString();
    EXPECT_FALSE(m.label().contains(QStringLiteral("IN CORSO"))) << m.label().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    EachEnd, ParamEnds,
    ::testing::Values(
        EndCase{"ReadAnswered", Command::Read, End::Answered,
                "LETTURA ESEGUITA. APPARATO IMPOSTATO PER COLLEGARSI IN RETE (GPRS-LAN) CON PROTOCOLLO ID3."},
        EndCase{"ReadTimedOut", Command::Read, End::TimedOut, "COLLEGAMENTO FALLITO!"},
        EndCase{"ReadPortClosed", Command::Read, End::PortClosed, "PORTA SERIALE CHIUSA!"},
        EndCase{"ReadPortLost", Command::Read, End::PortLost, "LETTURA FALLITA!"},
        EndCase{"ProgramAnswered", Command::Program, End::Answered, "PROGRAMMAZIONE ESEGUITA!"},
        EndCase{"ProgramRefused", Command::Program, End::Refused, "LA PERIFERICA COLLEGATA NON È QUELLA LETTA!"},
        EndCase{"ProgramTimedOut", Command::Program, End::TimedOut, "PROGRAMMAZIONE FALLITA!"},
        EndCase{"ProgramPortClosed", Command::Program, End::PortClosed, "PORTA SERIALE CHIUSA!"},
        EndCase{"ProgramPortLost", Command::Program, End::PortLost, "PROGRAMMAZIONE INTERROTTA PER MANCANZA CONNESSIONE!"}),
    [](const ::testing::TestParamInfo<EndCase> &p) { return std::string(p.param.name); });

}  // namespace
