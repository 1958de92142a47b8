// The link's cores on LinkState alone: the scrambler against frames worked
// out by hand from its description, and the frame check's verdicts.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "link/Crc.h"
#include "link/Frames.h"
#include "link/LinkState.h"
#include "link/Scrambler.h"

namespace {

using Bytes = std::vector<uint8_t>;

const lnk::IdentBytes kIdent{0xA2, 0x03, 0x02, 0xFE};

void putTx(LinkState &lk, const Bytes &b)
{
    std::copy(b.begin(), b.end(), lk.TxBuf.begin());
    lk.TxLen = static_cast<int>(b.size());
}

Bytes tx(const LinkState &lk)
{
    return Bytes(lk.TxBuf.begin(), lk.TxBuf.begin() + lk.TxLen);
}

void putRx(LinkState &lk, const Bytes &b)
{
    std::copy(b.begin(), b.end(), lk.RxBuf.begin());
    lk.RxLen = static_cast<int>(b.size());
}

Bytes withCrc(Bytes f)
{
    const uint32_t c = Id3Crc(f.data(), static_cast<int>(f.size()));
    for (int i = 0; i < 4; ++i)
        f.push_back(static_cast<uint8_t>(c >> (8 * i)));
    return f;
}

} // namespace

// Registers A = nonce ^ DevNonce, B = PcNonce ^ ~Ident (little-endian words,
// the Ident with I1 most significant); each byte from 6 on is combined with
// A's low byte as B's low two bits say, then both shift by two with the
// plain and the scrambled byte fed in at the top; nonce ^ Ident goes in
// where the scrambled bytes point, or after the end.
TEST(ScrambleTx, KnownFramesForAGivenNonce)
{
    struct Case {
        const char *name;
        Bytes plain;
        uint32_t nonce;
        Bytes wire;
    } cases[] = {
        {"read request, nonce among the bytes",
         {0x16, 0x0B, 0x40, 0xE2, 0x01, 0x00, 'R', 'V', 'E', 'R', 'S', 0x00, 0x01, 0xFF, 0x03, 0x00, 0xDE, 0xAD,
          0xBE, 0xEF},
         0x12345678u,
         {0x16, 0x0B, 0x40, 0xE2, 0x01, 0x00, 0x25, 0x4B, 0x86, 0x47, 0x92, 0xDD, 0xCC, 0x54, 0x32, 0x0D,
          0x40, 0x37, 0x10, 0xB0, 0xDA, 0x54, 0x7E, 0x5F}},
        {"two bytes, nonce running past the end",
         {0x16, 0x0B, 0x40, 0xE2, 0x01, 0x00, '+', 0x9A},
         0x1FFFFFFEu,
         {0x16, 0x0B, 0x40, 0xE2, 0x01, 0x00, 0x80, 0x00, 0x30, 0xFD, 0xFC, 0xBD}},
    };
    // The nonce given by the caller, or drawn from the link's source.
    const std::function<bool(LinkState &, uint32_t)> ways[] = {
        [](LinkState &lk, uint32_t n) { return lnk::ScrambleTx(lk, kIdent, lnk::FrameNonce{n}); },
        [](LinkState &lk, uint32_t n) {
            lk.NonceSource = [n] { return n; };
            return lnk::ScrambleTx(lk, kIdent, true);
        },
    };
    for (const auto &c : cases) {
        for (size_t w = 0; w < std::size(ways); ++w) {
            LinkState lk;
            lk.scr.PcNonce = {0x11, 0x22, 0x33, 0x44};
            lk.scr.DevNonce = {0x55, 0x66, 0x77, 0x88};
            lk.scr.RxNonce = {0x01, 0x02, 0x03, 0x04};
            putTx(lk, c.plain);
            ASSERT_TRUE(ways[w](lk, c.nonce)) << c.name;
            EXPECT_EQ(tx(lk), c.wire) << c.name << ", way " << w;
            // Neither way derives a nonce from the last one received.
            EXPECT_EQ(lk.scr.RxNonce, (std::array<uint8_t, 4>{0x01, 0x02, 0x03, 0x04})) << c.name;
            EXPECT_EQ(lk.scr.TxNonce, (std::array<uint8_t, 4>{})) << c.name;
        }
    }
}

TEST(CheckRxFrameCore, VerdictsOnLinkStateAlone)
{
    const Bytes hand = withCrc({0x16, 0x0B, 0x40, 0xE2, 0x01, 0x00, '@', 0xA1, 0xB2, 0xC3, 0xD4, 0x44, 0x33, 0x22,
                                0x11});
    const Bytes rawHand = withCrc({0x16, 0x03, 0x01, 0x02, 0x03, 0x0D, '@', 0xA1, 0xB2, 0xC3, 0xD4, 0x44, 0x33,
                                   0x22, 0x11});
    const Bytes ack = withCrc({0x16, 0x0B, 0x40, 0xE2, 0x01, 0x00, 'O'});
    Bytes damaged = ack;
    damaged[6] = '+';
    const QString head = QStringLiteral("\r\nUltima richiesta: TELc\r\n");

    struct Case {
        const char *name;
        Bytes frame;
        bool pending;
        lnk::FrameKind kind;
        QString err;
        uint8_t addr = 0;
        lnk::RxCode code{};
    } cases[] = {
        {"acknowledgement", ack, false, lnk::FrameKind::Good, {}},
        {"handshake reply nobody waits for", hand, false, lnk::FrameKind::Good, {}},
        {"awaited handshake reply", hand, true, lnk::FrameKind::HandshakeReply, {}, 0x03, {false, 123456u, {}}},
        {"awaited handshake reply, raw code", rawHand, true, lnk::FrameKind::HandshakeReply, {}, 0x03,
         {true, 0, {0x01, 0x02, 0x03, 0x0D}}},
        {"other frame while a handshake is pending", ack, true, lnk::FrameKind::UnexpectedDuringHandshake,
         head + "Rx messaggio imprevisto!"},
        {"bad crc", damaged, false, lnk::FrameKind::Bad, head + "CRC errato"},
    };
    for (const auto &c : cases) {
        LinkState lk;
        std::copy_n("TELc", 4, lk.LastReqCode.begin());
        lk.TxBuf[6] = 'W';
        lk.HandshakePending = c.pending;
        putRx(lk, c.frame);
        const lnk::FrameVerdict v = lnk::CheckRxFrame(lk, kIdent, false, false);
        EXPECT_EQ(v.Kind, c.kind) << c.name;
        EXPECT_EQ(v.Error, c.err) << c.name;
        if (c.kind == lnk::FrameKind::HandshakeReply) {
            EXPECT_EQ(v.Identity.Addr, c.addr) << c.name;
            EXPECT_EQ(v.Identity.Code.Raw, c.code.Raw) << c.name;
            EXPECT_EQ(v.Identity.Code.Code, c.code.Code) << c.name;
            EXPECT_EQ(v.Identity.Code.RawBytes, c.code.RawBytes) << c.name;
            EXPECT_EQ(v.Identity.DevNonce, (std::array<uint8_t, 4>{0xA1, 0xB2, 0xC3, 0xD4})) << c.name;
            EXPECT_EQ(v.Identity.Ident, (lnk::IdentBytes{0x11, 0x22, 0x33, 0x44})) << c.name;
        }
        // The identity is the caller's to take: the link's keys stay as they were.
        EXPECT_EQ(lk.scr.DevNonce, (std::array<uint8_t, 4>{})) << c.name;
        EXPECT_FALSE(lk.CodeIsRaw) << c.name;
    }
}
