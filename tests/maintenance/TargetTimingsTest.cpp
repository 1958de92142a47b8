// The engine's pauses and waits, counted in ticks on the line, and the
// fields of the requests and frames that a reading by eye passes over.
#include <gtest/gtest.h>

#include "BoardLink.h"
#include "LinkedTarget.h"

namespace {

using namespace maintenance;
namespace TS = TargetState;

using Linked = testsupport::LinkedTarget;

// The tick at which each frame left the tool, the board still hearing it.
struct SendTimes {
    QList<long> at;
    explicit SendTimes(testsupport::BoardRig &rig, bool boardHears = true)
    {
        rig.port.onWrite = [this, &rig, boardHears](const QByteArray &b) {
            at << rig.ticks;
            if (boardHears)
                rig.board.receive(b);
        };
    }
};

TEST(TargetTimings, TheSecondEventBlockFollowsWithoutAPause)
{
    Linked rig;
    SendTimes sent(rig);
    ASSERT_TRUE(rig.runTarget(Cmd::Events));
    ASSERT_EQ(sent.at.size(), 2);
    // The first reply is handed over before the next tick, whose step sends
    // the second request at once: no pause between (a chained read waits 8).
    EXPECT_EQ(sent.at[1] - sent.at[0], 0);
    EXPECT_EQ(rig.st.maint.TestoStatoTarget, QStringLiteral("LETTURA EVENTI COMPLETATA"));
}

TEST(TargetTimings, AStatusReadIsSentFourTimesEightyTicksApart)
{
    Linked rig;
    SendTimes sent(rig, false);
    ASSERT_TRUE(rig.runTarget(Cmd::Plants, 500));
    ASSERT_EQ(sent.at.size(), 4);
    // The 80-tick wait runs out, and the step that finds it so (on that tick
    // or the next) sends again.
    for (int i = 1; i < 4; ++i) {
        EXPECT_GE(sent.at[i] - sent.at[i - 1], 80) << i;
        EXPECT_LE(sent.at[i] - sent.at[i - 1], 81) << i;
    }
    EXPECT_EQ(rig.st.maint.TestoStatoTarget, QStringLiteral("Richiesta stato impianti: Time Out!"));
}

// A bad reply in the middle of the inputs chain: the next read still waits
// its 8 ticks.
TEST(TargetTimings, TheChainPausesAfterABadReplyToo)
{
    testsupport::BoardRig rig;
    // Frame 1 is the version reply of the link, 2 the INst reply, 3 BTst's.
    ASSERT_TRUE(rig.start({QStringLiteral("--fault"), QStringLiteral("bad-crc-once=3")}));
    rig.openTarget();
    ASSERT_TRUE(rig.runTarget(Cmd::Link));
    SendTimes sent(rig);
    cmdread_Click(rig.st, Cmd::Inputs);
    ASSERT_TRUE(rig.runUntil([&] { return rig.st.maint.StatoTarget == TS::ReadACst; }, 200));
    EXPECT_GT(rig.st.maint.ContaAttesaTarget2, 0);
    EXPECT_TRUE(rig.st.maint.TestoStatoTarget.endsWith(QStringLiteral(" fallita!")));
    ASSERT_TRUE(rig.runUntil([&] { return rig.st.maint.StatoTarget == TS::Listening; }, 400));
    ASSERT_EQ(sent.at.size(), 5);
    const long afterBad = sent.at[2] - sent.at[1];
    const long afterGood = sent.at[3] - sent.at[2];
    EXPECT_EQ(afterBad, afterGood) << "the same pause after a bad reply as after a good one";
    EXPECT_GE(afterBad, 8);
}

TEST(TargetTimings, ReadPlusAsksForUpToFourALstBytes)
{
    Linked rig;
    ASSERT_TRUE(rig.runTarget(Cmd::General));
    QByteArray plain;
    for (const auto &e : rig.log)
        if (e.dir == QLatin1String("rx"))
            plain = e.plain;
    ASSERT_GE(plain.size(), 100);
    // Eleven items of eight bytes from byte 7: code, first, count, longest, 0.
    EXPECT_EQ(plain.mid(7 + 10 * 8, 8), QByteArray("ALst\x00\x01\x04\x00", 8));
    EXPECT_EQ(plain.mid(7 + 0 * 8, 8), QByteArray("INst\x00\x08\x08\x00", 8));
    EXPECT_EQ(plain.mid(7 + 5 * 8, 8), QByteArray("SYst\x00\x04\x04\x00", 8));
}

// The sender of a board frame: the address byte without bit 3, bit 7 kept.
TEST(TargetTimings, TheSpontaneousSendersAddressDropsBit3AndKeepsBit7)
{
    Linked rig;
    const uint8_t wire = 0x80 | 0x08 | 0x05;
    auto frame = [&rig, wire](const QByteArray &body) {
        QByteArray plain;
        plain.append(char(simboard::kSync));
        plain.append(char(wire));
        for (int i = 0; i < 4; ++i)
            plain.append(char((rig.board.code() >> (8 * i)) & 0xFF));
        plain.append('-');
        plain.append(body);
        simboard::appendCrc(plain);
        return simboard::boardScramble(plain, 0x1234567u, rig.board.keys());
    };
    QByteArray body("SYst\x00\x04\x04\x00\x03\x00\x00\x00", 12);
    while (frame(body).size() < rig.st.link.LenRxSpontBreve)
        body.append('\0');
    const QByteArray f = frame(body);
    ASSERT_EQ(f.size(), rig.st.link.LenRxSpontBreve);
    rig.feed(f);
    rig.tick();
    ASSERT_EQ(rig.st.maint.StatoTarget, TS::SendAck);
    EXPECT_EQ(rig.st.maint.SpontPeriphAddr, 0x85);
    EXPECT_EQ(rig.st.maint.Target.lablCanRx, QStringLiteral("133"));
}

}  // namespace
