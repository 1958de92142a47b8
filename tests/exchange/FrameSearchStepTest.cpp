// The reply wait when the line brings floods and noise: the bytes come in
// chunks, the board's frames among them are taken as they complete, and
// each step looks at each byte of its text a bounded number of times
// (counted, not timed), so no buffer, whatever its bytes, freezes the tick.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <algorithm>
#include <functional>

#include "Board.h"
#include "BoardRig.h"
#include "CaseNames.h"
#include "params/ExchangeStates.h"

using testsupport::BoardRig;
namespace ExState = params::ExState;

namespace {

// What one step may look at: a few passes over its text, and the short
// frame lengths tried one by one at the few starts that carry the board's header.
constexpr long kLooksPerByte = 12;
constexpr long kLooksPerStep = 2048;
// A line at 19200 baud brings about this much in a tick.
constexpr int kChunk = 96;

QByteArray noise(QRandomGenerator &g, int n)
{
    QByteArray b(n, '\0');
    for (char &c : b)
        c = char(g.bounded(256));
    return b;
}

// A read waiting for its third block, the board's reply to it held back.
struct WaitingRead {
    BoardRig rig;
    QByteArray reply;
    AppState base;
    WaitingRead()
    {
        params::cmdread_Click(rig.st);
        rig.runUntil([&] { return rig.st.ex.ExchangeState == ExState::BlockReplyRest; }, 400);
        reply = rig.board.takeAll();
        base = rig.st;
    }
    // Feeds the pieces one receive event each; false when a step looked at
    // more than its bound allows.
    bool feed(const QList<QByteArray> &pieces, long &worst)
    {
        for (const QByteArray &p : pieces) {
            const long text = rig.st.shell.BufferRx.size() + p.size();
            const long before = rig.st.ex.RxBytesLooked;
            rig.feed(p);
            const long looked = rig.st.ex.RxBytesLooked - before;
            worst = std::max(worst, looked - kLooksPerByte * text);
            if (looked > kLooksPerByte * text + kLooksPerStep)
                return false;
        }
        return true;
    }
    bool readEnded() const { return rig.st.ex.ExchangeState == ExState::Idle && rig.st.ex.ReadDone; }
};

QList<QByteArray> chunks(const QByteArray &b, int size = kChunk)
{
    QList<QByteArray> out;
    for (int at = 0; at < b.size(); at += size)
        out << b.mid(at, size);
    return out;
}

struct Junk {
    const char *name;
    std::function<QByteArray()> bytes;
    // The board's own header, repeated to this many bytes, comes instead.
    int headerRepeated = 0;
};

// The linked board's header (sync, address, code) over and over, as a line
// echo or a loop brings it.
QByteArray headerRepeated(const QByteArray &reply, int n)
{
    QByteArray b;
    while (b.size() < n)
        b += reply.left(6);
    return b.left(n);
}

class FloodAheadOfReply : public ::testing::TestWithParam<Junk> {};

// Bytes that hold no frame, at the line's pace, then the reply: each step's
// work stays bounded, the junk does not pile up, and the reply is taken.
TEST_P(FloodAheadOfReply, EachStepBoundedTheReplyTaken)
{
    WaitingRead w;
    ASSERT_FALSE(w.reply.isEmpty());
    long worst = 0;
    const Junk &c = GetParam();
    const QByteArray junk = c.headerRepeated ? headerRepeated(w.reply, c.headerRepeated) : c.bytes();
    const long looked = w.rig.st.ex.RxBytesLooked;
    ASSERT_TRUE(w.feed(chunks(junk), worst)) << "a step looked at too much: over by " << worst;
    EXPECT_LE(w.rig.st.ex.RxBytesLooked - looked, kLooksPerByte * junk.size()) << "looks a byte received";
    EXPECT_LE(w.rig.st.shell.BufferRx.size(), 2 * LinkState::BufSize) << "junk piled up";
    ASSERT_TRUE(w.feed(chunks(w.reply), worst)) << "over by " << worst;
    EXPECT_TRUE(w.readEnded());
    EXPECT_TRUE(w.rig.st.ex.EsitoOk);
    EXPECT_EQ(w.rig.received('R', "PINN"), 1) << "no resend";
}

INSTANTIATE_TEST_SUITE_P(
    Buffers, FloodAheadOfReply,
    ::testing::Values(Junk{"Flood320", [] { return QByteArray(320, char(0x16)); }},
                      Junk{"Flood1600", [] { return QByteArray(1600, char(0x16)); }},
                      Junk{"Flood4096", [] { return QByteArray(4096, char(0x16)); }},
                      Junk{"SyncEveryOtherByte",
                           [] {
                               QRandomGenerator g(11);
                               QByteArray b = noise(g, 4096);
                               for (int i = 0; i < b.size(); i += 2)
                                   b[i] = char(0x16);
                               return b;
                           }},
                      Junk{"RandomBytes",
                           [] {
                               QRandomGenerator g(12);
                               return noise(g, 8192);
                           }},
                      Junk{"BoardHeader4096", {}, 4096},
                      Junk{"BoardHeader65536", {}, 65536}),
    testsupport::CaseName());

// Noise, a status message of the board's own, noise, the reply, cut in two
// at every point: the message is acknowledged once, the reply taken, and no
// step looks at more than its bound.
TEST(FramesWithNoiseBetween, CutAtEveryPoint)
{
    WaitingRead w;
    QRandomGenerator g(13);
    const QByteArray status = w.rig.boardFrame('-', simboard::Board::spontaneousRecords(false), 0x2468ACEu);
    const QByteArray line = noise(g, 9) + status + noise(g, 7) + w.reply;
    const int acks = w.rig.received('+');
    long worst = 0;
    for (int cut = 1; cut < line.size(); ++cut) {
        w.rig.st = w.base;
        const int before = w.rig.received('+');
        ASSERT_TRUE(w.feed({line.left(cut), line.mid(cut)}, worst)) << "cut " << cut << ": over by " << worst;
        ASSERT_TRUE(w.readEnded()) << "cut " << cut;
        ASSERT_TRUE(w.rig.st.ex.EsitoOk) << "cut " << cut;
        ASSERT_EQ(w.rig.received('+') - before, 1) << "cut " << cut << ": the message acknowledged once";
    }
    EXPECT_GT(w.rig.received('+'), acks);
}

}  // namespace
