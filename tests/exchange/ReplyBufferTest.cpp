// What the read makes of the bytes around a reply: a status message right
// behind it, a stray byte ahead of it, a long reply still arriving when the
// grace begins, and the wait after the 4.10 pause.
#include <gtest/gtest.h>

#include "BoardRig.h"
#include "Board.h"
#include "Memory.h"
#include "params/ExchangeStates.h"
#include "params/ParamTable.h"

#include <QFile>

using testsupport::BoardRig;
namespace ExState = params::ExState;

namespace {

// READ, then steps with the board's answers held back until `state` awaits its reply.
bool readUntil(BoardRig &rig, int state)
{
    params::cmdread_Click(rig.st);
    return rig.runUntil([&] { return rig.st.ex.ExchangeState == state; }, 400);
}

bool finishRead(BoardRig &rig)
{
    return rig.runUntil([&] { return rig.idle(); }, 600) && rig.st.ex.EsitoOk;
}

// The block 3 reply and a status message in one receive event: the reply is
// taken at once, the message is acknowledged as any unsolicited one.
TEST(ReplyBuffer, ReplyFollowedByStatusMessage)
{
    BoardRig rig;
    ASSERT_TRUE(readUntil(rig, ExState::BlockReplyRest));
    const QByteArray reply = rig.board.takeAll();
    ASSERT_FALSE(reply.isEmpty());
    const int acksBefore = rig.received('+');
    rig.feed(reply + rig.boardFrame('-', simboard::Board::spontaneousRecords(false)));
    ASSERT_TRUE(finishRead(rig));
    EXPECT_EQ(rig.received('R', "PINN"), 1) << "one block-3 request";
    EXPECT_EQ(rig.received('+'), acksBefore + 1);
    EXPECT_EQ(rig.labels.last().left(16), QStringLiteral("LETTURA ESEGUITA"));
}

// A stray byte ahead of the block 1 reply costs no resend.
TEST(ReplyBuffer, StrayByteBeforeReply)
{
    BoardRig rig;
    ASSERT_TRUE(readUntil(rig, ExState::BlockReply1));
    const QByteArray reply = rig.board.takeAll();
    ASSERT_FALSE(reply.isEmpty());
    rig.feed(QByteArray(1, char(0x00)) + reply);
    ASSERT_TRUE(finishRead(rig));
    EXPECT_EQ(rig.received('R', "TELc"), 1);
}

// A board with memory `mem` playing `fault`, every tick handing over what it has sent.
bool startSlow(BoardRig &rig, const simboard::Memory &mem, const QString &fault)
{
    QFile f(rig.dir.filePath(QStringLiteral("slow.blob")));
    if (!f.open(QIODevice::WriteOnly) || f.write(mem.toBlob()) < 0)
        return false;
    f.close();
    return rig.start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10"), QStringLiteral("--blob"),
                      f.fileName(), QStringLiteral("--fault"), fault});
}

// A reply longer than the length expected keeps arriving after the grace
// began: the grace counts from its last byte, so it is taken whole.
TEST(ReplyBuffer, GraceCountsFromTheLastByte)
{
    simboard::Memory mem = simboard::profileMemory(simboard::Profile::Gprs310);
    simboard::Record *tel = mem.find("TELc");
    ASSERT_NE(tel, nullptr);
    tel->data.clear();
    for (int i = 0; i < 7; ++i)
        tel->data.append(QByteArray("061234567890123").append('\0'));
    BoardRig rig;
    // 15 ms a byte: the expected length arrives late in the wait, the rest
    // over more than the four ticks of grace.
    ASSERT_TRUE(startSlow(rig, mem, QStringLiteral("slow=15")));
    params::cmdread_Click(rig.st);
    ASSERT_TRUE(rig.runUntil([&] { return rig.st.ex.ExchangeState == ExState::BlockReplyCald; }, 600));
    EXPECT_EQ(rig.received('R', "TELc"), 1);
    EXPECT_TRUE(rig.st.rec.ParamReadOk[ParIdx::TELc]);
}

// The longest third block there is, at line speed: about half a second on
// the wire, taken whole by its first request.
TEST(ReplyBuffer, LongestThirdBlockAtLineSpeed)
{
    BoardRig rig;
    ASSERT_TRUE(rig.start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10 MAX"), QStringLiteral("--pace"),
                           QStringLiteral("19200")}));
    ASSERT_TRUE(rig.fullRead());
    EXPECT_TRUE(rig.st.ex.EsitoOk);
    EXPECT_EQ(rig.received('R', "PINN"), 1);
    EXPECT_GT(rig.st.ex.LastReplyLen, 900);
}

// After the pause of a 4.10 board the block 1 reply gets its whole wait: a
// slow board is asked once.
TEST(ReplyBuffer, Firmware410PauseLeavesTheBlockWaitWhole)
{
    simboard::Memory mem = simboard::profileMemory(simboard::Profile::Gprs310);
    simboard::Record *r = mem.find("VERS");
    ASSERT_NE(r, nullptr);
    r->data = QByteArray("4.10", 5);
    BoardRig rig;
    ASSERT_TRUE(startSlow(rig, mem, QStringLiteral("slow=8")));
    ASSERT_TRUE(rig.fullRead(2000));
    EXPECT_TRUE(rig.st.ex.EsitoOk);
    EXPECT_EQ(rig.received('R', "TELc"), 1);
}

}  // namespace
