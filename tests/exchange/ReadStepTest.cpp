// The read exchange step by step over an in-process board: the test decides
// what arrives and when, so the waits, pieces and grace ticks can be counted.
#include <gtest/gtest.h>

#include "BoardRig.h"
#include "params/ExchangeStates.h"

using testsupport::BoardRig;

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString kReadOk =
    QStringLiteral("LETTURA ESEGUITA. APPARATO IMPOSTATO PER COLLEGARSI IN RETE (GPRS-LAN) CON PROTOCOLLO ID3.");

// Runs a read until the first block request has gone out; the board's reply
// to it is then waiting in the board, not yet delivered.
bool readUpToFirstBlock(BoardRig &rig)
{
    params::cmdread_Click(rig.st);
    return rig.runUntil([&] { return rig.st.ex.ExchangeState == params::ExState::BlockReply1; }, 200);
}

// A status message of the board's own (the long form) arrives just ahead of
// the first block reply: it is not taken for the reply, and the read goes on
// with the reply that follows, without asking for it again.
TEST(ReadStep, StatusMessageAheadOfABlockReplyIsNotTakenForIt)
{
    BoardRig rig;
    ASSERT_TRUE(readUpToFirstBlock(rig));
    const QByteArray reply = rig.board.takeAll();
    ASSERT_FALSE(reply.isEmpty());
    const QByteArray status = rig.boardFrame('-', simboard::Board::spontaneousRecords(true));
    ASSERT_EQ(status.size(), 79);

    rig.feed(status);
    EXPECT_EQ(rig.st.ex.ExchangeState, params::ExState::BlockReply1);
    rig.feed(reply);
    EXPECT_EQ(rig.st.ex.ExchangeState, params::ExState::BlockReplyCald);
    ASSERT_TRUE(rig.runUntil([&] { return rig.idle(); }, 400));
    EXPECT_TRUE(rig.st.ex.EsitoOk);
    EXPECT_EQ(rig.labels.last(), kReadOk);
    EXPECT_EQ(rig.received('R', "TELc"), 1);
}

// A reply of the full length that fails its check: when it comes within the
// first 5 ticks of the wait it is waited on until then and gets 4 ticks more;
// later it gets only 4 more ticks. The block is asked for again at the next
// step after that.
struct GraceCase {
    const char *name;
    int arrivesAfterTicks;
    int resentAfterTicks;  // counted from the request
};

class ReadGrace : public ::testing::TestWithParam<GraceCase> {};

TEST_P(ReadGrace, DamagedBlockReplyIsAskedForAgainAfterItsGrace)
{
    const GraceCase c = GetParam();
    BoardRig rig;
    ASSERT_TRUE(readUpToFirstBlock(rig));
    QByteArray reply = rig.board.takeAll();
    ASSERT_GE(reply.size(), 232);
    reply[reply.size() - 1] = char(reply[reply.size() - 1] ^ 0x5A);  // CRC spoilt

    int ticks = 0;
    for (; ticks < c.arrivesAfterTicks; ++ticks)
        rig.tick();
    rig.feed(reply);
    ASSERT_EQ(rig.st.ex.ExchangeState, params::ExState::BlockReply1);
    while (rig.received('R', "TELc") < 2 && ticks < 200) {
        rig.tick();
        ++ticks;
    }
    EXPECT_EQ(ticks, c.resentAfterTicks);
    EXPECT_EQ(rig.st.shell.RetryCount, 2);
    // The same link serves the resend: the read completes.
    ASSERT_TRUE(rig.runUntil([&] { return rig.idle(); }, 400));
    EXPECT_EQ(rig.labels.last(), kReadOk);
    EXPECT_EQ(rig.received('@'), 1);
}

INSTANTIATE_TEST_SUITE_P(Arrivals, ReadGrace,
                         ::testing::Values(GraceCase{"AtOnce", 0, 11}, GraceCase{"WithinFiveTicks", 4, 11},
                                           GraceCase{"Later", 20, 25}),
                         [](const ::testing::TestParamInfo<GraceCase> &i) { return std::string(i.param.name); });

// The handshake reply is examined when exactly 19 characters have gathered;
// a text that does not begin with the sync byte is thrown away at once.
TEST(ReadStep, HandshakeReplyInPiecesAfterNoise)
{
    BoardRig rig;
    params::cmdread_Click(rig.st);
    rig.tick();
    ASSERT_EQ(rig.st.ex.ExchangeState, params::ExState::HandshakeReply);
    const QByteArray reply = rig.board.takeAll();
    ASSERT_EQ(reply.size(), 19);

    rig.feed(QByteArray("\x55\x16", 2));
    EXPECT_TRUE(rig.st.shell.BufferRx.isEmpty());
    rig.feed(reply.left(7));
    rig.feed(reply.mid(7, 5));
    EXPECT_EQ(rig.st.ex.ExchangeState, params::ExState::HandshakeReply);
    EXPECT_EQ(rig.st.shell.BufferRx.size(), 12);
    rig.feed(reply.mid(12));
    EXPECT_EQ(rig.st.ex.ExchangeState, params::ExState::VersionReply);  // the version request went out in the same step
    EXPECT_TRUE(rig.st.shell.LinkUp);
    EXPECT_EQ(rig.st.shell.RetryCount, 3);
    ASSERT_TRUE(rig.runUntil([&] { return rig.idle(); }, 400));
    EXPECT_EQ(rig.labels.last(), kReadOk);
}

// A text that grows past 79 characters while the handshake reply is awaited is
// thrown away; the handshake goes out again after its 60-tick wait.
TEST(ReadStep, OverlongHandshakeTextIsDroppedAndTheHandshakeRepeated)
{
    BoardRig rig;
    params::cmdread_Click(rig.st);
    rig.tick();
    ASSERT_EQ(rig.st.ex.ExchangeState, params::ExState::HandshakeReply);
    rig.board.takeAll();
    rig.feed(QByteArray(1, '\x16') + QByteArray(79, 'x'));
    EXPECT_TRUE(rig.st.shell.BufferRx.isEmpty());
    for (int i = 0; i < 60; ++i)
        rig.tick();
    EXPECT_EQ(rig.st.ex.ExchangeState, params::ExState::HandshakeSend);
    EXPECT_EQ(rig.st.shell.RetryCount, 9);
    rig.tick();
    EXPECT_EQ(rig.received('@'), 2);
    ASSERT_TRUE(rig.runUntil([&] { return rig.idle(); }, 400));
    EXPECT_EQ(rig.labels.last(), kReadOk);
}

// A version reply followed at once by further characters: only its own 29
// bytes are examined, and it is taken at once.
TEST(ReadStep, VersionReplyWithTrailingCharactersIsTakenAtOnce)
{
    BoardRig rig;
    params::cmdread_Click(rig.st);
    ASSERT_TRUE(rig.runUntil([&] { return rig.st.ex.ExchangeState == params::ExState::VersionReply; }, 100));
    const QByteArray reply = rig.board.takeAll();
    ASSERT_EQ(reply.size(), 29);
    rig.feed(reply + QByteArray("\x16\x01\x02", 3));
    EXPECT_EQ(rig.st.ex.ExchangeState, params::ExState::BlockReply1);
    EXPECT_EQ(rig.st.par.ParamSet.VersioneFw, QByteArray("3.10"));
}

// A LAN-only board: the third block asks for entries 28..74 only.
TEST(ReadStep, LanBoardThirdBlockEndsAtEntry74)
{
    BoardRig rig(QStringLiteral("LAN"));
    params::cmdread_Click(rig.st);
    ASSERT_TRUE(rig.runUntil([&] { return rig.idle(); }, 400));
    EXPECT_EQ(rig.st.par.NumParam, 78);
    int items = -1;
    for (const auto &e : rig.log)
        if (e.dir == QLatin1String("rx") && e.letter == 'R' && e.code == "PINN")
            items = e.items;
    EXPECT_EQ(items, 74 - 28 + 1);
    EXPECT_TRUE(rig.st.ex.EsitoOk);
}

// Idle after a read: a text longer than 79 characters is acknowledged without
// any check; a 39-character frame that fails its check waits for more.
TEST(ReadStep, IdleAcknowledgesOverlongTextUnexaminedAndKeepsAShortDamagedFrame)
{
    BoardRig rig;
    params::cmdread_Click(rig.st);
    ASSERT_TRUE(rig.runUntil([&] { return rig.idle(); }, 400));

    QByteArray shortFrame = rig.boardFrame('-', simboard::Board::spontaneousRecords(false));
    ASSERT_EQ(shortFrame.size(), 39);
    shortFrame[20] = char(shortFrame[20] ^ 0x01);
    rig.feed(shortFrame);
    EXPECT_EQ(rig.st.ex.ExchangeState, params::ExState::Idle);
    EXPECT_EQ(rig.st.shell.BufferRx.size(), 39);
    EXPECT_EQ(rig.received('+'), 0);

    rig.feed(QByteArray(41, 'x'));  // 80 characters now
    EXPECT_EQ(rig.st.ex.ExchangeState, params::ExState::AfterAck);
    EXPECT_EQ(rig.st.shell.WaitTicks, 30);
    EXPECT_EQ(rig.received('+'), 1);
    EXPECT_TRUE(rig.st.shell.BufferRx.isEmpty());
    for (int i = 0; i < 30; ++i)
        rig.tick();
    EXPECT_EQ(rig.st.ex.ExchangeState, params::ExState::Idle);
}

// A restart acknowledged by the board: the restart text, the link down, only
// READ enabled (the archive button stays disabled until the commands return).
TEST(ReadStep, AcknowledgedRestartEndsTheLink)
{
    BoardRig rig;
    params::cmdread_Click(rig.st);
    ASSERT_TRUE(rig.runUntil([&] { return rig.idle(); }, 400));
    params::cmdBOOT_Click(rig.st);
    EXPECT_EQ(rig.labels.last(), QStringLiteral("INVIO COMANDO DI RESET") + CRLF + QStringLiteral("...attendere..."));
    ASSERT_TRUE(rig.runUntil([&] { return rig.st.ex.ExchangeState == params::ExState::Idle; }, 50));
    EXPECT_EQ(rig.labels.last(), QStringLiteral("FINE CONNESSIONE: LA PERIFERICA STA ESEGUENDO LA RIPARTENZA.") + CRLF
                                     + QStringLiteral("PER UNA NUOVA CONNESSIONE OCCORRE ATTENDERE 15-20 SECONDI."));
    EXPECT_FALSE(rig.st.shell.LinkUp);
    EXPECT_TRUE(rig.st.ex.Cmd.cmdREAD);
    EXPECT_FALSE(rig.st.ex.Cmd.cmdPROG);
    EXPECT_FALSE(rig.st.ex.Cmd.cmdBOOT);
    EXPECT_FALSE(rig.st.ex.Cmd.qxRdWrFile);
    EXPECT_FALSE(rig.st.shell.AttesaInCorso);
    // Without a link the restart is refused until a new read.
    params::cmdBOOT_Click(rig.st);
    EXPECT_EQ(rig.labels.last(), QStringLiteral("PRIMA DEL RESET EFFETTUARE UNA TELETTURA DI SINCRONISMO"));
    EXPECT_EQ(rig.st.ex.ExchangeState, params::ExState::Idle);
}

// A restart that is never acknowledged ends after its 100-tick wait.
TEST(ReadStep, UnansweredRestartTimesOut)
{
    BoardRig rig;
    params::cmdread_Click(rig.st);
    ASSERT_TRUE(rig.runUntil([&] { return rig.idle(); }, 400));
    params::cmdBOOT_Click(rig.st);
    EXPECT_EQ(rig.st.ex.ExchangeState, params::ExState::RestartSend);
    rig.tick();
    ASSERT_EQ(rig.st.ex.ExchangeState, params::ExState::RestartReply);
    EXPECT_EQ(rig.received('X', "BOOT"), 1);
    rig.board.takeAll();  // the acknowledgement is lost
    for (int i = 0; i < 99; ++i)
        rig.tick();
    EXPECT_EQ(rig.st.ex.ExchangeState, params::ExState::RestartReply);
    rig.tick();
    EXPECT_EQ(rig.st.ex.ExchangeState, params::ExState::Idle);
    EXPECT_EQ(rig.labels.last(), QStringLiteral("TIME OUT O RISPOSTA ERRATA!"));
    EXPECT_TRUE(rig.st.ex.Cmd.cmdREAD);
    // Unanswered, as any request: the link is gone, the next exchange links first.
    EXPECT_FALSE(rig.st.shell.LinkUp);
    EXPECT_TRUE(rig.st.link.HandshakePending);
}

}  // namespace
