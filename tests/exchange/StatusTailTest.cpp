// A status message of the board's own that the chunk cut right behind a
// reply: the next request goes out at once with the message's head kept,
// and the message is acknowledged as soon as its rest comes, before that
// request's reply has come, and once only.
#include <gtest/gtest.h>

#include <string>

#include "Board.h"
#include "BoardRig.h"
#include "params/ExchangeStates.h"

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

}  // namespace
