// The maintenance engine's replies that do not come, come spoilt or come
// with the wrong length, and a port that is not there.
#include <gtest/gtest.h>

#include "BoardRig.h"
#include "maintenance/TargetEngine.h"

namespace {

using namespace maintenance;
namespace TS = TargetState;

void linkUp(testsupport::BoardRig &rig)
{
    rig.openTarget();
    ASSERT_TRUE(rig.runTarget(Cmd::Link));
    rig.log.clear();
    rig.beeper.count = 0;
}

TEST(TargetTimeOut, SilentBoardGetsFourHandshakesThenTimeOutWithoutBeep)
{
    testsupport::BoardRig rig;
    ASSERT_TRUE(rig.start({QStringLiteral("--fault"), QStringLiteral("silence")}));
    rig.openTarget();
    AppState &st = rig.st;
    ASSERT_TRUE(rig.runTarget(Cmd::Link, 400));
    EXPECT_EQ(rig.countHandshakesSent(), 4);
    EXPECT_GE(rig.ticks, 4 * 80);
    EXPECT_EQ(st.maint.TestoStatoTarget, QStringLiteral("Scambio di collegamento preliminare: Time Out!"));
    EXPECT_EQ(st.shell.lablWarning, st.maint.TestoStatoTarget);
    EXPECT_EQ(st.maint.Target.lablTIMO, QStringLiteral("Remote sync: TO!"));
    EXPECT_EQ(rig.beeper.count, 0);
    EXPECT_FALSE(st.shell.LinkUp);
    EXPECT_FALSE(st.shell.AttesaInCorso);
    // A link that only timed out keeps its version read asked for.
    EXPECT_TRUE(st.maint.LinkPoiVersione);
    // Back at idle the buttons of before come back.
    EXPECT_TRUE(st.maint.Target.cmdread[Cmd::Link]);
    EXPECT_FALSE(st.maint.Target.cmdread[Cmd::Inputs]);
}

TEST(TargetTimeOut, StatusReadSentFourTimesThenTimeOut)
{
    testsupport::BoardRig rig;
    linkUp(rig);
    AppState &st = rig.st;
    st.shell.FormAperti.Eventi = true;
    rig.port.onWrite = nullptr;  // the board hears nothing more
    const int before = int(rig.port.writes.size());
    ASSERT_TRUE(rig.runTarget(Cmd::Outputs, 400));
    EXPECT_EQ(int(rig.port.writes.size()) - before, 4);
    EXPECT_EQ(st.maint.TestoStatoTarget, QStringLiteral("Richiesta stato uscite: Time Out!"));
    EXPECT_EQ(st.maint.Target.lablTIMO, QStringLiteral("Read OTst: TO!"));
    EXPECT_EQ(rig.beeper.count, 0);
    EXPECT_EQ(rig.targetUi.eventiCodes.last(), 3);
}

struct BadCase {
    int command;
    int spoilt;           // which scrambled frame of the board has a wrong CRC (the version reply is 1)
    QString text;         // the command's text at the end
    QStringList asked;    // status codes the board was asked for
    int beeps;
};

void PrintTo(const BadCase &c, std::ostream *os) { *os << "command " << c.command << " frame " << c.spoilt; }

class TargetBadReply : public ::testing::TestWithParam<BadCase> {};

TEST_P(TargetBadReply, BeepsThreeTimesAndIsNotSentAgain)
{
    const BadCase &c = GetParam();
    testsupport::BoardRig rig;
    ASSERT_TRUE(rig.start({QStringLiteral("--fault"), QStringLiteral("bad-crc-once=%1").arg(c.spoilt)}));
    linkUp(rig);
    ASSERT_TRUE(rig.runTarget(c.command));
    QStringList asked;
    for (const auto &e : rig.log)
        if (e.dir == QLatin1String("rx"))
            asked << QString::fromLatin1(e.code);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(rig.st.maint.TestoStatoTarget, c.text);
    EXPECT_EQ(rig.beeper.count, c.beeps);
}

INSTANTIATE_TEST_SUITE_P(
    SpoiltCrc, TargetBadReply,
    ::testing::Values(
        BadCase{Cmd::Outputs, 2, "Richiesta stato uscite fallita!", {"OTst"}, 3},
        // A bad INst ends the chain; a bad BTst does not.
        BadCase{Cmd::Inputs, 2, "Lettura ingressi fallita!", {"INst"}, 3},
        BadCase{Cmd::Inputs, 3, "Richiesta stato tamper: OK!", {"INst", "BTst", "ACst", "SNst", "TPst"}, 3},
        BadCase{Cmd::SetControl, 2, "Trasmissione stato impianti fallita!", {"TOTc"}, 3},
        // The clock is read back after a bad acknowledgement all the same,
        // and the write's failure stays above the read-back's outcome.
        BadCase{Cmd::SetClock, 2, "Impostazione di data e ora fallita!\r\nRichiesta Time: OK!", {"TIME", "TIME"}, 3},
        BadCase{Cmd::SwitchOutputs, 2, "Comando di attivazione uscite fallito!\r\nRichiesta stato uscite: OK!",
                {"OTst", "OTst"}, 3},
        BadCase{Cmd::Restart, 2, "Comando di BOOT fallito!", {"BOOT"}, 3},
        BadCase{Cmd::Events, 3, "...LETTURA DEGLI EVENTI MEMORIZZATI IN CORSO... fallita!", {"EVNT", "EVNT"}, 3},
        // The general status read fails without a beep.
        BadCase{Cmd::General, 2, "LETTURA STATO GENERALE FALLITA!", {"INst"}, 0}),
                         [](const ::testing::TestParamInfo<BadCase> &i) {
                             return "Case" + std::to_string(i.index) + "_Command" + std::to_string(i.param.command) +
                                    "_SpoiltFrame" + std::to_string(i.param.spoilt);
                         });

// A reply one byte longer than its request's wire length.
TEST(TargetWrongLength, LongerReplyIsRefusedAndNotSentAgain)
{
    testsupport::BoardRig rig;
    linkUp(rig);
    AppState &st = rig.st;
    st.shell.FormAperti.Eventi = true;
    for (const int cmd : {Cmd::Plants, Cmd::Events}) {
        rig.beeper.count = 0;
        rig.log.clear();
        cmdread_Click(st, cmd);
        rig.feed(rig.board.takeAll() + QByteArray(1, '\0'));
        EXPECT_EQ(st.maint.StatoTarget, TS::Listening) << cmd;
        EXPECT_EQ(rig.beeper.count, 3) << cmd;
        EXPECT_TRUE(st.maint.TestoStatoTarget.endsWith(QStringLiteral(" fallita!"))) << cmd;
        EXPECT_TRUE(st.maint.Target.lablTIMO.endsWith(QStringLiteral(": NOK!"))) << cmd;
        EXPECT_EQ(rig.log.size(), 2) << cmd;  // one request, one reply
    }
    // The event read's own failure code, not the time-out's.
    EXPECT_EQ(rig.targetUi.eventiCodes.last(), 7);
}

TEST(TargetWrongLength, RestartAcknowledgedWithOIsNotConfirmed)
{
    testsupport::BoardRig rig;
    linkUp(rig);
    cmdread_Click(rig.st, Cmd::Restart);
    rig.board.takeAll();
    rig.feed(rig.boardFrame('O', {}));
    EXPECT_EQ(rig.st.maint.TestoStatoTarget, QStringLiteral("Comando di BOOT fallito!"));
    EXPECT_EQ(rig.beeper.count, 3);
}

TEST(TargetPort, ClosedAtTheClickLeavesEverythingAsItWas)
{
    testsupport::BoardRig rig;
    rig.openTarget();
    rig.port.opened = false;
    cmdread_Click(rig.st, Cmd::Link);
    EXPECT_EQ(rig.st.shell.lablWarning, QStringLiteral("PORTA SERIALE CHIUSA!"));
    EXPECT_EQ(rig.st.maint.StatoTarget, TS::Listening);
    EXPECT_TRUE(rig.st.maint.Target.cmdread[Cmd::Link]);
    EXPECT_FALSE(rig.st.shell.AttesaInCorso);
}

TEST(TargetPort, ClosedAtTheSendShowsItUnderTheStepText)
{
    testsupport::BoardRig rig;
    linkUp(rig);
    rig.st.shell.PortaAperta[0] = false;
    cmdread_Click(rig.st, Cmd::Outputs);
    EXPECT_EQ(rig.st.maint.StatoTarget, TS::Listening);
    EXPECT_EQ(rig.st.shell.lablWarning, QStringLiteral("Richiesta stato uscite\r\nPORTA SERIALE CHIUSA!"));
    EXPECT_TRUE(rig.st.maint.Target.LabelWarn.isEmpty());
    EXPECT_TRUE(rig.st.maint.Target.cmdread[Cmd::Outputs]);
    EXPECT_EQ(rig.board.takeAll(), QByteArray());
}

TEST(TargetTimeOut, ShortReplyAtTheTimeOutIsDroppedAndSkipsTheVersionRead)
{
    testsupport::BoardRig rig;
    rig.openTarget();
    AppState &st = rig.st;
    cmdread_Click(st, Cmd::Link);
    const QByteArray reply = rig.board.takeAll();
    rig.feed(reply.left(10));
    for (int i = 0; i < 80; ++i)
        rig.tick();
    EXPECT_EQ(st.maint.StatoTarget, TS::HandshakeSend);
    EXPECT_FALSE(st.maint.LinkPoiVersione);
    rig.tick();  // the resend empties what had come
    EXPECT_EQ(st.maint.StatoTarget, TS::HandshakeReply);
    EXPECT_TRUE(st.shell.BufferRx.isEmpty());
    ASSERT_TRUE(rig.runUntil([&] { return st.maint.StatoTarget == TS::Listening; }, 200));
    EXPECT_TRUE(st.shell.LinkUp);
    EXPECT_EQ(rig.received('R', "VERS"), 0);
}

TEST(TargetCommandsGuard, IndexWithoutCommandGivesTheButtonsBack)
{
    testsupport::BoardRig rig;
    rig.openTarget();
    cmdread_Click(rig.st, 17);
    EXPECT_EQ(rig.st.maint.StatoTarget, TS::Listening);
    EXPECT_TRUE(rig.st.maint.Target.cmdread[Cmd::Link]);
    EXPECT_FALSE(rig.st.shell.AttesaInCorso);
    // The upload window keeps them off until it closes.
    cmdread_Click(rig.st, Cmd::UpLoad);
    EXPECT_FALSE(rig.st.maint.Target.cmdread[Cmd::Link]);
    EXPECT_TRUE(rig.st.shell.AttesaInCorso);
    RestoreCmdIO(rig.st);
    EXPECT_TRUE(rig.st.maint.Target.cmdread[Cmd::Link]);
}

}  // namespace

namespace {

TEST(TargetLinkFault, BadHandshakeReplyGivesTheKeysBackAndKeepsTheIdentity)
{
    testsupport::BoardRig rig;
    rig.openTarget();
    AppState &st = rig.st;
    st.shell.FormAperti.Eventi = true;
    const auto pcBefore = st.link.scr.PcNonce;
    const auto devBefore = st.link.scr.DevNonce;
    cmdread_Click(st, Cmd::Link);
    QByteArray reply = rig.board.takeAll();
    ASSERT_EQ(reply.size(), 19);
    reply[18] = char(reply[18] ^ 0x01);  // CRC spoilt
    rig.feed(reply);
    EXPECT_EQ(st.maint.TestoStatoTarget, QStringLiteral("Scambio di collegamento preliminare fallito!"));
    EXPECT_EQ(st.maint.Target.lablTIMO, QStringLiteral("Rx Client <@> sync NOT OK!"));
    EXPECT_EQ(rig.beeper.count, 3);
    EXPECT_EQ(st.link.scr.PcNonce, pcBefore);
    EXPECT_EQ(st.link.scr.DevNonce, devBefore);
    EXPECT_EQ(st.par.ParamSet.PeriphCode, 0u);
    EXPECT_EQ(st.maint.Target.tbMyCode, QStringLiteral("000000"));
    EXPECT_FALSE(st.shell.LinkUp);
    EXPECT_EQ(rig.targetUi.eventiCodes, QList<int>{3});
    // No version read over a link that was not made.
    EXPECT_EQ(st.maint.StatoTarget, TS::Listening);
    EXPECT_FALSE(st.maint.LinkPoiVersione);
    const int sent = int(rig.port.writes.size());
    rig.tick();
    EXPECT_EQ(int(rig.port.writes.size()), sent);
}

}  // namespace

namespace {

TEST(TargetIdentity, LoadTakesTheBoxesIntoTheWorkingSet)
{
    testsupport::BoardRig rig;
    rig.st.par.IdentText = QStringLiteral("4C3B2A19");
    rig.st.par.ParamSet.PeriphCode = 777;
    rig.openTarget();
    EXPECT_EQ(rig.st.par.ParamSet.PeriphCode, 0u);
    EXPECT_EQ(rig.st.par.ParamSet.IdentBytes, (std::array<uint8_t, 4>{0x4C, 0x3B, 0x2A, 0x19}));
    // The handshake carries that Ident: the board's own, so only the code is reported.
    ASSERT_TRUE(rig.runTarget(Cmd::Link));
    EXPECT_TRUE(rig.st.maint.Target.lablWarn.startsWith(QStringLiteral("IL CODICE")));
    rig.st.maint.Target.tbMyCode = QStringLiteral("1000000");
    EXPECT_FALSE(SetTargetId(rig.st, false));
    EXPECT_EQ(rig.st.par.ParamSet.PeriphCode, 123456u);
}

}  // namespace

namespace {

// A complete, well-made frame that is not the answer to the request.
struct WrongAnswer {
    int command;
    char letter;
    QByteArray body;
    bool accepted;
    QString text;  // the step text once the board is idle again
};

void PrintTo(const WrongAnswer &c, std::ostream *os) { *os << "command " << c.command << " letter " << c.letter; }

class TargetWrongAnswer : public ::testing::TestWithParam<WrongAnswer> {};

TEST_P(TargetWrongAnswer, OnlyTheAnswerToTheRequestPasses)
{
    const WrongAnswer &c = GetParam();
    testsupport::BoardRig rig;
    linkUp(rig);
    rig.targetUi.replies.clear();
    cmdread_Click(rig.st, c.command);
    rig.board.takeAll();  // the board's own answer is not handed over
    rig.feed(rig.boardFrame(c.letter, c.body));
    ASSERT_TRUE(rig.runUntil([&] { return rig.st.maint.StatoTarget == TS::Listening; }, 400));
    EXPECT_EQ(rig.st.maint.TestoStatoTarget, c.text);
    EXPECT_EQ(rig.beeper.count, c.accepted ? 0 : 3);
    for (const StatusReply &r : rig.targetUi.replies)
        EXPECT_NE(r.State, TS::ReplyOTst) << "a reply to another request shown as the outputs";
}

QByteArray recordOf(const char *code, const QByteArray &data)
{
    QByteArray r(code, 4);
    r += char(0);
    r += char(data.size());
    r += char(data.size());
    r += char(0);
    return r + data + QByteArray(1, '\0');
}

INSTANTIATE_TEST_SUITE_P(
    Frames, TargetWrongAnswer,
    ::testing::Values(
        // The clock and total-control writes take '+' or 'O', not any letter.
        WrongAnswer{Cmd::SetControl, 'Z', {}, false, "Trasmissione stato impianti fallita!"},
        WrongAnswer{Cmd::SetControl, 'O', {}, true, "Trasmissione stato impianti: OK!"},
        WrongAnswer{Cmd::SetClock, 'A', {}, false, "Impostazione di data e ora fallita!\r\nRichiesta Time: OK!"},
        // An INst record of the same length as the OTst asked for.
        WrongAnswer{Cmd::Outputs, 'R', recordOf("INst", QByteArray(8, '\xFF')), false,
                    "Richiesta stato uscite fallita!"}),
                         [](const ::testing::TestParamInfo<WrongAnswer> &i) {
                             return "Case" + std::to_string(i.index) + "_Command" + std::to_string(i.param.command) +
                                    "_Letter" + std::string(1, i.param.letter);
                         });

}  // namespace
