// A status message of the board's own right ahead of or behind a reply, with
// the chunk that brings them cut at every point around the message: on a
// serial line chunks end anywhere. Each status message is acknowledged
// once, each request or write goes out once, and no wait lasts past two ticks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "Board.h"
#include "BoardRig.h"
#include "params/ExchangeStates.h"

using testsupport::BoardRig;
namespace ExState = params::ExState;

namespace {

enum class Side { Ahead, Behind };

// Cut i of the table: the message and the reply back to back, in two
// chunks; every point of the message and the 16 bytes of the reply next to
// it. Empty when cut i falls outside the two.
QList<QByteArray> pieces(Side side, int i, const QByteArray &reply, const QByteArray &status)
{
    const QByteArray all = side == Side::Ahead ? status + reply : reply + status;
    const int k = side == Side::Ahead ? 1 + i : int(reply.size()) - 16 + i;
    if (k < 1 || k >= all.size())
        return {};
    return {all.left(k), all.mid(k)};
}

constexpr int kCuts = 39 + 16;

struct Cut {
    Side side;
    int i;
};

std::string cutName(const ::testing::TestParamInfo<Cut> &p)
{
    return std::string(p.param.side == Side::Ahead ? "Ahead" : "Behind") + std::to_string(p.param.i);
}
void PrintTo(const Cut &c, std::ostream *os) { *os << (c.side == Side::Ahead ? "Ahead" : "Behind") << c.i; }

// The cuts that fall inside a reply of `replyLen` bytes and the message.
std::vector<Cut> cutsFor(int replyLen)
{
    std::vector<Cut> out;
    const QByteArray reply(replyLen, 'r'), status(39, 's');
    for (Side s : {Side::Ahead, Side::Behind})
        for (int i = 0; i < kCuts; ++i)
            if (!pieces(s, i, reply, status).isEmpty())
                out.push_back({s, i});
    return out;
}

bool inReplyWait(int s)
{
    return (s >= ExState::EntryReply && s <= ExState::ReplyLast) || (s >= ExState::WriteAck && s <= ExState::WriteLast);
}

// Steps the rig, each answer of the board that a wait takes handed over with
// a status message of the board's own beside it, cut as the case says.
// Returns the longest run of ticks one wait lasted; `messages` the messages sent.
int runWithMessages(BoardRig &rig, const Cut &c, const std::function<bool()> &done, int &messages)
{
    uint32_t nonce = 0x4567890u;
    int longest = 0;
    int waited = 0;
    int lastState = -1;
    for (int t = 0; t < 3000 && !done(); ++t) {
        const QByteArray answer = rig.board.takeAll();
        const int s = rig.st.ex.ExchangeState;
        if (!answer.isEmpty()) {
            QList<QByteArray> parts;
            if (inReplyWait(s) && rig.st.shell.LinkUp)
                parts = pieces(c.side, c.i, answer,
                               rig.boardFrame('-', simboard::Board::spontaneousRecords(false), ++nonce));
            if (parts.isEmpty()) {
                rig.feed(answer);
            } else {
                ++messages;
                for (const QByteArray &p : parts)
                    rig.feed(p);
            }
        }
        const int now = rig.st.ex.ExchangeState;
        waited = inReplyWait(now) && now == lastState ? waited + 1 : (inReplyWait(now) ? 1 : 0);
        lastState = now;
        longest = std::max(longest, waited);
        rig.tick();
    }
    return longest;
}

class ReadWithStatusMessageCut : public ::testing::TestWithParam<Cut> {};
class ProgramWithStatusMessageCut : public ::testing::TestWithParam<Cut> {};

// Around the version reply and each block reply.
TEST_P(ReadWithStatusMessageCut, EachMessageAcknowledgedOnceEachRequestSentOnce)
{
    BoardRig rig;
    params::cmdread_Click(rig.st);
    int messages = 0;
    const int longest = runWithMessages(rig, GetParam(), [&] { return rig.idle(); }, messages);
    ASSERT_TRUE(rig.idle());
    EXPECT_TRUE(rig.labels.last().startsWith(QStringLiteral("LETTURA ESEGUITA"))) << rig.labels.last().toStdString();
    EXPECT_EQ(rig.received('R'), 4) << "the version and the three blocks, once each";
    EXPECT_GT(messages, 0);
    EXPECT_EQ(rig.received('+'), messages) << "each status message acknowledged once";
    EXPECT_LE(longest, 2);
}

// Around each write's acknowledgement (15 bytes).
TEST_P(ProgramWithStatusMessageCut, EachMessageAcknowledgedOnceEachEntryWrittenOnce)
{
    BoardRig rig;
    params::cmdread_Click(rig.st);
    ASSERT_TRUE(rig.runUntil([&] { return rig.idle(); }, 400) && rig.st.ex.EsitoOk);
    const int mark = rig.boardLog().size();
    const int acksBefore = rig.received('+');
    ASSERT_TRUE(params::cmdPROG_Click(rig.st));
    int messages = 0;
    const int longest =
        runWithMessages(rig, GetParam(), [&] { return rig.idle() && rig.st.ex.Cmd.cmdREAD; }, messages);
    EXPECT_EQ(rig.writesReceived(mark), (QStringList{"SYNT", "YRLP", "TIME", "ISSW", "JAMM", "ALsm"}));
    EXPECT_EQ(rig.labels.last(), QStringLiteral("PROGRAMMAZIONE ESEGUITA!"));
    EXPECT_EQ(messages, 6);
    EXPECT_EQ(rig.received('+') - acksBefore, messages) << "each status message acknowledged once";
    EXPECT_LE(longest, 2);
    ASSERT_EQ(rig.boardTextLines().size(), 1);
    EXPECT_TRUE(rig.boardTextLines()[0].startsWith(QStringLiteral("OVER ")));
}

// Every reply of a read is longer than the 16 bytes next to the message.
INSTANTIATE_TEST_SUITE_P(EveryCut, ReadWithStatusMessageCut, ::testing::ValuesIn(cutsFor(29)), cutName);
INSTANTIATE_TEST_SUITE_P(EveryCut, ProgramWithStatusMessageCut, ::testing::ValuesIn(cutsFor(15)), cutName);

}  // namespace
