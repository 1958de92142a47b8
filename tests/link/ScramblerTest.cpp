/*
 * Exercises the link scrambler from its smallest helpers up to whole frames sent between two ends.
 * LinkPair gives both ends one Ident with swapped nonces, so a frame that one end scrambles comes
 * out plain at the other. ScrambleTx works in place on TxBuf and TxLen, and plainAt carries the
 * result into the other end's RxBuf and runs DescrambleRx on it. The true or false argument picks
 * a random nonce or one derived from the RxNonce of the sending end, so tests of derived sends set
 * RxNonce first.
 */
#include <gtest/gtest.h>

#include <random>

#include "LinkTestUtil.h"
#include "link/NonceDerivation.h"
#include "link/Scrambler.h"

namespace {

// Most significant byte first, the reverse of SplitLong: 0x12345678 gives 12 34 56 78.
std::array<uint8_t, 4> arr(uint32_t msbFirst)
{
    return {uint8_t(msbFirst >> 24), uint8_t(msbFirst >> 16), uint8_t(msbFirst >> 8), uint8_t(msbFirst)};
}

// Has to run again before each send, because ScrambleTx replaces the plain bytes and lengthens
// TxLen by four. Nothing checks the size: the frame must fit TxBuf, and bytes past TxLen keep
// their old contents.
void putTx(AppState &st, const QByteArray &frame)
{
    std::copy(frame.begin(), frame.end(), st.link.TxBuf.begin());
    st.link.TxLen = static_cast<int>(frame.size());
}

} // namespace

// The four bytes act as one 32-bit number with its top byte first. In 0x00010000 the low bit of
// the second byte becomes the top bit of the third, giving 0x00008000; in 0x00000001 the bit falls
// off the end.
TEST(ShiftRight32, MovesBitsAcrossBytesTowardsTheEnd)
{
    struct Case {
        uint32_t in, out;
    } cases[] = {
        {0x80000001u, 0x40000000u},
        {0x00010000u, 0x00008000u},
        {0xFFFFFFFFu, 0x7FFFFFFFu},
        {0x00000100u, 0x00000080u},
        {0x00000001u, 0x00000000u},
    };
    for (const auto &c : cases) {
        auto v = arr(c.in);
        ShiftRight32(v);
        EXPECT_EQ(v, arr(c.out)) << std::hex << c.in;
    }
}

TEST(SplitLong, LeastSignificantFirst)
{
    std::array<uint8_t, 4> b{};
    SplitLong(0x12345678u, b);
    EXPECT_EQ(b, (std::array<uint8_t, 4>{0x78, 0x56, 0x34, 0x12}));
}

// The first out-of-range draw stops the test.
TEST(RandomNonce, StaysInTheFirmwareRange)
{
    uint32_t lo = UINT32_MAX, hi = 0;
    for (int i = 0; i < 2000; ++i) {
        const uint32_t n = RandomNonce();
        ASSERT_GE(n, kRandomNonceMin);
        ASSERT_LE(n, kRandomNonceMax);
        lo = std::min(lo, n);
        hi = std::max(hi, n);
    }
    // Catches a source that stays within the range but returns the same number at each draw.
    EXPECT_LT(lo, hi);
    EXPECT_EQ(kRandomNonceMin, 1u);
    EXPECT_EQ(kRandomNonceMax, 536870910u);
}

// NextNonce writes to both arguments: tx gets the derived nonce and rx is left with its bytes
// reversed. The second call therefore starts from 78 56 34 12, gives another tx, and puts rx back
// in its first order.
TEST(NextNonce, KnownValuesAndAlternatingByteOrder)
{
    // Values of the firmware's derivation for the received nonce 12 34 56 78.
    std::array<uint8_t, 4> rx{0x12, 0x34, 0x56, 0x78};
    std::array<uint8_t, 4> tx{};
    NextNonce(rx, tx);
    EXPECT_EQ(tx, (std::array<uint8_t, 4>{0xE4, 0x2B, 0x32, 0x1E}));
    EXPECT_EQ(rx, (std::array<uint8_t, 4>{0x78, 0x56, 0x34, 0x12}));
    NextNonce(rx, tx);
    EXPECT_EQ(tx, (std::array<uint8_t, 4>{0xE4, 0x1A, 0x26, 0x6F}));
    EXPECT_EQ(rx, (std::array<uint8_t, 4>{0x12, 0x34, 0x56, 0x78}));
}

// The tool receives nothing between the two sends, so the second one works from the RxNonce that
// the first left reversed. Both must still come out plain at the board.
TEST(ScrambleTx, TwoDerivedSendsStartFromBothByteOrdersOfTheReceivedNonce)
{
    LinkPair lp;
    lp.tool.link.scr.RxNonce = {0x12, 0x34, 0x56, 0x78};
    const QByteArray frame = withCrc(bytesOf({0x16, 3, 0x3F, 0x42, 0x0F, 0x00, '+'}));

    putTx(lp.tool, frame);
    ASSERT_TRUE(ScrambleTx(lp.tool, false));
    EXPECT_EQ(lp.tool.link.scr.TxNonce, (std::array<uint8_t, 4>{0xE4, 0x2B, 0x32, 0x1E}));
    EXPECT_EQ(plainAt(lp.board, lp.tool), frame);
    // The receiver holds the nonce in the opposite byte order to the sender's TxNonce: E4 2B 32 1E
    // arrives as 1E 32 2B E4.
    EXPECT_EQ(lp.board.link.scr.RxNonce, (std::array<uint8_t, 4>{0x1E, 0x32, 0x2B, 0xE4}));

    putTx(lp.tool, frame);
    ASSERT_TRUE(ScrambleTx(lp.tool, false));
    EXPECT_EQ(lp.tool.link.scr.TxNonce, (std::array<uint8_t, 4>{0xE4, 0x1A, 0x26, 0x6F}));
    EXPECT_EQ(plainAt(lp.board, lp.tool), frame);
}

TEST(ScrambleTx, RoundTripWithTheRolesSwapped)
{
    // The fixed seed gives the same sequence of draws at each run, so a reported failure can be
    // repeated.
    std::mt19937 rng(20261216);
    auto byte = [&] { return static_cast<uint8_t>(rng() & 0xFF); };
    for (int iter = 0; iter < 600; ++iter) {
        LinkPair lp({byte(), byte(), byte(), byte()}, {byte(), byte(), byte(), byte()},
                    {byte(), byte(), byte(), byte()});
        // Seven bytes is the least here: the six plain header bytes and one to scramble. The first
        // 550 frames have 7 to 126 bytes, the last 50 up to 3066.
        const int L = iter < 550 ? 7 + static_cast<int>(rng() % 120) : 7 + static_cast<int>(rng() % 3060);
        QByteArray frame(L, '\0');
        for (auto &c : frame)
            c = static_cast<char>(byte());
        frame[0] = 0x16;
        lp.tool.link.scr.RxNonce = {byte(), byte(), byte(), byte()};
        const bool random = iter % 2 == 0;

        putTx(lp.tool, frame);
        ASSERT_TRUE(ScrambleTx(lp.tool, random));
        // The four added bytes carry the nonce, wherever they land among the others.
        ASSERT_EQ(lp.tool.link.TxLen, L + 4);
        const QByteArray wire = txBytes(lp.tool);
        ASSERT_EQ(wire.left(6), frame.left(6)) << "header travels plain";

        ASSERT_EQ(plainAt(lp.board, lp.tool), frame) << "iteration " << iter << " length " << L;
        // Only a derived send stores its nonce in TxNonce, so after a random one there is nothing
        // to compare with.
        if (!random) {
            const auto &n = lp.tool.link.scr.TxNonce;
            EXPECT_EQ(lp.board.link.scr.RxNonce, (std::array<uint8_t, 4>{n[3], n[2], n[1], n[0]}));
        }
    }
}

// The same ScrambleTx serves both directions, because the board's PcNonce is the tool's DevNonce
// and the other way round.
TEST(ScrambleTx, BoardFramesUnscrambleAtTheTool)
{
    // The other direction: the board scrambles, the tool receives.
    LinkPair lp;
    const QByteArray frame = withCrc(bytesOf({0x16, 0x08, 1, 0, 0, 0, 'R', 'V', 'E', 'R', 'S', 0, 1, 5, 0,
                                              4, 1, 0, 0, 0, 0}));
    putTx(lp.board, frame);
    ASSERT_TRUE(ScrambleTx(lp.board, true));
    EXPECT_EQ(plainAt(lp.tool, lp.board), frame);
}

// The plain frame has 11 bytes, seven of body and four of CRC, and the nonce brings it to 15.
TEST(ScrambleTx, OneLetterFrameNonceLandsAtSevenToTen)
{
    for (int iter = 0; iter < 200; ++iter) {
        LinkPair lp;
        // Gives each round its own nonce; even the largest factor, 200, keeps the product within
        // 32 bits.
        lp.tool.link.scr.RxNonce = arr(0x01020304u * (iter + 1));
        const QByteArray frame = withCrc(bytesOf({0x16, 0, 1, 0, 0, 0, '+'}));
        putTx(lp.tool, frame);
        ScrambleTx(lp.tool, false);
        ASSERT_EQ(lp.tool.link.TxLen, 15);
        const auto &b = lp.tool.link.TxBuf;
        const auto &id = lp.tool.par.ParamSet.IdentBytes;
        // The low two bits of the scrambled byte at 6 say how far on the first nonce byte lies: 0
        // gives index 7, 3 gives index 10.
        const int t0 = 6 + (b[6] & 3) + 1;
        EXPECT_GE(t0, 7);
        EXPECT_LE(t0, 10);
        EXPECT_EQ(b[t0], lp.tool.link.scr.TxNonce[0] ^ id[3]) << "M0 = N0 xor I4";
    }
}

// With one byte after the header, even the shortest step from index 6 leads to index 7, already
// past the end. All four nonce bytes then follow at 7 to 10, each combined with the Ident taken
// from its last byte backwards.
TEST(ScrambleTx, NonceBytesRunningPastTheEndAreAppendedInOrder)
{
    // Seven bytes: the first step already points past the end.
    LinkPair lp;
    lp.tool.link.scr.RxNonce = {9, 8, 7, 6};
    putTx(lp.tool, bytesOf({0x16, 0, 1, 0, 0, 0, 'Z'}));
    ScrambleTx(lp.tool, false);
    ASSERT_EQ(lp.tool.link.TxLen, 11);
    const auto &n = lp.tool.link.scr.TxNonce;
    const auto &id = lp.tool.par.ParamSet.IdentBytes;
    const QByteArray wire = txBytes(lp.tool);
    EXPECT_EQ(wire.mid(7, 4), bytesOf({n[0] ^ id[3], n[1] ^ id[2], n[2] ^ id[1], n[3] ^ id[0]}));
    EXPECT_EQ(plainAt(lp.board, lp.tool), bytesOf({0x16, 0, 1, 0, 0, 0, 'Z'}));
}

// BufSize - 3 would need one byte more than the buffer has, while BufSize - 4 fills it exactly. A
// refusal must leave TxLen and the last buffer byte as they were.
TEST(ScrambleTx, RefusesALengthThatCannotGrowByFour)
{
    AppState st;
    for (int L : {-1, LinkState::BufSize - 3, LinkState::BufSize}) {
        st.link.TxLen = L;
        st.link.TxBuf.fill(0x33);
        EXPECT_FALSE(ScrambleTx(st, true)) << L;
        EXPECT_EQ(st.link.TxLen, L);
        EXPECT_EQ(st.link.TxBuf[LinkState::BufSize - 1], 0x33);
    }
    st.link.TxLen = LinkState::BufSize - 4;
    EXPECT_TRUE(ScrambleTx(st, true));
    EXPECT_EQ(st.link.TxLen, LinkState::BufSize);
}

// Nine bytes are the six of the header and three more, fewer than the four of a nonce. A refused
// frame keeps its RxLen.
TEST(DescrambleRx, RefusesFramesTooShortOrTooLong)
{
    AppState st;
    for (int R : {0, 5, 9, LinkState::BufSize + 1}) {
        st.link.RxLen = R;
        EXPECT_FALSE(DescrambleRx(st)) << R;
        EXPECT_EQ(st.link.RxLen, R);
    }
}

// Checks the receiver against fixed bytes, so a mistake made alike in both directions cannot hide
// as it could in a round trip. The 45 bytes received are 37 of body, four of CRC and four of
// nonce.
TEST(DescrambleRx, KnownBoardFrame)
{
    // A read reply as the board firmware scrambles it with the nonce 1234ABCD.
    LinkPair lp;
    putRx(lp.tool, bytesOf({0x16, 0x0B, 0x40, 0xE2, 0x01, 0x00, 0x76, 0x21, 0xD8, 0x33, 0x75, 0x36, 0xA9, 0xE2, 0x79,
                            0x23, 0x37, 0x07, 0x05, 0x50, 0x30, 0xB0, 0x8C, 0xA3, 0x28, 0xF6, 0x5B, 0xF7, 0xCC, 0x44,
                            0x10, 0x3D, 0x11, 0xFD, 0x03, 0x03, 0x84, 0x25, 0x3E, 0x15, 0x83, 0x57, 0xD8, 0x06, 0x85}));
    ASSERT_TRUE(DescrambleRx(lp.tool));
    const QByteArray body = bytesOf({0x16, 0x0B, 0x40, 0xE2, 0x01, 0x00, 'R', 'V', 'E', 'R', 'S', 0, 1, 5, 0, 4, 0x10,
                                     0, 0, 0, 0, 'T', 'I', 'M', 'E', 0, 1, 7, 0, 1, 2, 3, 4, 5, 6, 7, 0});
    // Compared as hex text so that a failure shows readable bytes.
    EXPECT_EQ(hex(rxBytes(lp.tool)), hex(withCrc(body)));
    EXPECT_EQ(lp.tool.link.scr.RxNonce, (std::array<uint8_t, 4>{0x12, 0x34, 0xAB, 0xCD}));
}
