// A status message of the board's own that the chunk cut right behind a
// reply: the next request goes out at once with the message's head kept,
// and the message is acknowledged as soon as its rest comes, before that
// request's reply has come, and once only.
#include <gtest/gtest.h>

#include <string>

#include "Board.h"
#include "BoardRig.h"
#include "params/ExchangeStates.h"
#include "params/LinkOwner.h"

using testsupport::BoardRig;
namespace ExState = params::ExState;

namespace {

// The message cut after this many of its bytes.
class StatusCutBehindReply : public ::testing::TestWithParam<int> {};

TEST_P(StatusCutBehindReply, AcknowledgedAtOnceBeforeTheNextReplyAndOnce)
{
    BoardRig rig;
    params::cmdread_Click(rig.st);
    ASSERT_TRUE(rig.runUntil([&] { return rig.st.ex.ExchangeState == ExState::VersionReply; }, 400));
    const QByteArray reply = rig.board.takeAll();
    const QByteArray status = rig.boardFrame('-', simboard::Board::spontaneousRecords(false));
    const int cut = GetParam();
    ASSERT_LT(cut, status.size());
    const int acks = rig.received('+');

    rig.feed(reply + status.left(cut));
    ASSERT_EQ(rig.st.ex.ExchangeState, ExState::BlockReply1) << "the version reply taken, the block request out";
    EXPECT_EQ(rig.received('R', "TELc"), 1);
    EXPECT_EQ(rig.received('+'), acks) << "nothing whole to acknowledge yet";

    const QByteArray blockReply = rig.board.takeAll();  // held back: the wait has not seen it
    rig.tick();
    rig.feed(status.mid(cut));
    EXPECT_EQ(rig.received('+'), acks + 1) << "acknowledged as soon as it is whole";
    rig.tick();
    EXPECT_EQ(rig.received('+'), acks + 1);

    rig.feed(blockReply);
    ASSERT_TRUE(rig.runUntil([&] { return rig.idle(); }, 600));
    EXPECT_TRUE(rig.labels.last().startsWith(QStringLiteral("LETTURA ESEGUITA"))) << rig.labels.last().toStdString();
    EXPECT_EQ(rig.received('+'), acks + 1) << "acknowledged once";
    EXPECT_EQ(rig.received('R'), 4) << "the version and the three blocks, once each";
}

// Every cut inside the 39 bytes of the short status message.
INSTANTIATE_TEST_SUITE_P(EveryCut, StatusCutBehindReply, ::testing::Range(1, 39),
                         [](const ::testing::TestParamInfo<int> &i) { return "After" + std::to_string(i.param); });

// The handshake reply with a status message of the board's own right behind
// it, in one receive event (a tool that reads late): the reply is judged on
// its own bytes, the link is made at once, and the message is acknowledged
// once on the new link. The short message and the long one (which makes the
// text longer than any frame of the board's own).
struct BehindHandshake {
    const char *name;
    bool longMessage;
    bool program;  // the handshake of a PROGRAM on a link that had gone down
};

class StatusBehindHandshake : public ::testing::TestWithParam<BehindHandshake> {};

TEST_P(StatusBehindHandshake, LinkedAtOnceTheMessageAcknowledgedOnce)
{
    const BehindHandshake &c = GetParam();
    BoardRig rig;
    if (c.program) {
        ASSERT_TRUE(rig.fullRead());
        params::LinkGone(rig.st);
        ASSERT_TRUE(params::cmdPROG_Click(rig.st));
    } else {
        params::cmdread_Click(rig.st);
    }
    const int handshakes = rig.countHandshakesSent();
    for (int i = 0; i < 40 && rig.countHandshakesSent() == handshakes; ++i)
        rig.tick();
    ASSERT_EQ(rig.st.ex.ExchangeState, ExState::HandshakeReply);
    const QByteArray reply = rig.board.takeAll();
    ASSERT_EQ(reply.size(), 19);
    const int acks = rig.received('+');

    rig.feed(reply + rig.boardFrame('-', simboard::Board::spontaneousRecords(c.longMessage)));
    EXPECT_TRUE(rig.st.shell.LinkUp) << "linked on the reply itself";
    EXPECT_FALSE(rig.st.link.HandshakePending);
    EXPECT_EQ(rig.received('+'), acks + 1) << "the message acknowledged at once";
    if (c.program) {
        ASSERT_TRUE(rig.runUntil([&] { return rig.idle() && rig.st.ex.Cmd.cmdREAD; }, 2000));
        EXPECT_EQ(rig.labels.last(), QStringLiteral("PROGRAMMAZIONE ESEGUITA!")) << rig.labels.last().toStdString();
    } else {
        EXPECT_EQ(rig.st.ex.ExchangeState, ExState::VersionReply) << "the version asked at once";
        ASSERT_TRUE(rig.runUntil([&] { return rig.idle(); }, 600));
        EXPECT_TRUE(rig.labels.last().startsWith(QStringLiteral("LETTURA ESEGUITA"))) << rig.labels.last().toStdString();
    }
    EXPECT_EQ(rig.countHandshakesSent(), handshakes + 1) << "one handshake";
    EXPECT_EQ(rig.received('+'), acks + 1) << "acknowledged once";
}

INSTANTIATE_TEST_SUITE_P(Messages, StatusBehindHandshake,
                         ::testing::Values(BehindHandshake{"ShortMessageRead", false, false},
                                           BehindHandshake{"LongMessageRead", true, false},
                                           BehindHandshake{"ShortMessageProgram", false, true}),
                         testsupport::CaseName());

}  // namespace
