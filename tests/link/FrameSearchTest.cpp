// The one-pass frame search against the plain one it stands for: from a
// sync byte, every length in turn through the frame check. Both must name
// the same frame at every start of every buffer of the table: floods of
// sync bytes, noise, and the board's frames with noise between them.
#include <gtest/gtest.h>

#include <QMap>
#include <QRandomGenerator>
#include <functional>
#include <span>

#include "BoardLink.h"
#include "CaseNames.h"
#include "link/Crc.h"
#include "link/Frames.h"
#include "link/LinkState.h"

namespace {

constexpr uint8_t kAddr = 3;
constexpr uint32_t kCode = 123456;

struct Link {
    LinkState lk;
    lnk::IdentBytes ident{0x12, 0x34, 0x56, 0x78};
    simboard::LinkKeys keys;
    Link()
    {
        lk.scr.PcNonce = {0x11, 0x22, 0x33, 0x44};
        lk.scr.DevNonce = {0xA1, 0xB2, 0xC3, 0xD4};
        keys.pc = 0x44332211u;
        keys.dev = 0xD4C3B2A1u;
        keys.ident = 0x12345678u;
    }
};

// A frame as the board sends it: header, letter, body, CRC, scrambled.
QByteArray boardFrame(const Link &l, char letter, const QByteArray &body, uint32_t nonce)
{
    QByteArray plain;
    plain.append(char(kSync)).append(char(kAddr));
    for (int i = 0; i < 4; ++i)
        plain.append(char((kCode >> (8 * i)) & 0xFF));
    plain.append(letter).append(body);
    simboard::appendCrc(plain);
    return simboard::boardScramble(plain, nonce, l.keys);
}

// Records of a read reply: code, First, Count, length, data; then the 0 byte.
QByteArray records(int dataLen)
{
    QByteArray r("TELc");
    r.append(char(0)).append(char(1)).append(char(dataLen & 0xFF)).append(char(dataLen >> 8));
    r.append(QByteArray(dataLen, 'x'));
    r.append(char(0));
    return r;
}

// The plain search: every length from the shortest frame on, each through the check.
int plainSearch(LinkState &lk, const lnk::IdentBytes &ident, const QByteArray &w, int at, bool toEnd)
{
    for (int len = 15; at + len <= w.size() && len <= LinkState::BufSize; ++len) {
        if (at + len == w.size() && !toEnd)
            continue;
        std::copy_n(reinterpret_cast<const uint8_t *>(w.constData()) + at, len, lk.RxBuf.begin());
        lk.RxLen = len;
        const lnk::FrameKind k = lnk::CheckRxFrame(lk, ident, false, true).Kind;
        if (k == lnk::FrameKind::Good || k == lnk::FrameKind::HandshakeReply)
            return len;
    }
    return 0;
}

QByteArray noise(QRandomGenerator &g, int n)
{
    QByteArray b(n, '\0');
    for (char &c : b)
        c = char(g.bounded(256));
    return b;
}

struct SearchCase {
    const char *name;
    std::function<QByteArray(const Link &)> bytes;
    // Frames the buffer holds, by where they start and their length.
    std::function<QList<QPair<int, int>>(const Link &)> frames = {};
    int startStep = 1;  // every start, or every n-th on the long floods
};

class FrameSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(FrameSearch, SameFrameAsThePlainSearchAtEveryStart)
{
    Link l;
    const SearchCase &c = GetParam();
    const QByteArray w = c.bytes(l);
    LinkState plain = l.lk;
    const auto *bytes = reinterpret_cast<const uint8_t *>(w.constData());
    QMap<int, int> found;
    for (int at = 0; at < w.size(); ++at) {
        if (uint8_t(w[at]) != kSync)
            continue;
        // The long floods: a sample of the starts, the last ones all.
        if (at % c.startStep != 0 && w.size() - at > 40)
            continue;
        for (bool toEnd : {true, false}) {
            long looked = 0;
            const int len = lnk::FirstFrameLength(l.lk, l.ident, std::span(bytes + at, size_t(w.size() - at)), toEnd,
                                                  looked);
            ASSERT_EQ(len, plainSearch(plain, l.ident, w, at, toEnd)) << "start " << at << (toEnd ? "" : " (not to end)");
            // Twelve short lengths on their own, then one pass: the copy and the CRC.
            EXPECT_LE(looked, 12 * 26 + 2 * std::min<int>(w.size() - at, LinkState::BufSize)) << "start " << at;
            if (toEnd && len > 0)
                found.insert(at, len);
        }
    }
    if (c.frames) {
        for (const auto &[at, len] : c.frames(l))
            EXPECT_EQ(found.value(at), len) << "the board's frame at " << at;
    }
}

// The board's frames with noise between them, each noise block opening
// with a stray sync byte: an acknowledgement, a status message, a reply.
struct Mixed {
    QByteArray bytes;
    QList<QPair<int, int>> frames;
};
Mixed mixed(const Link &l)
{
    QRandomGenerator g(7);
    Mixed m;
    const QByteArray frames[] = {boardFrame(l, '+', {}, 0x1111u), boardFrame(l, '-', QByteArray(28, 's'), 0x2222u),
                                 boardFrame(l, 'R', records(40), 0x3333u), boardFrame(l, 'O', {}, 0x4444u),
                                 boardFrame(l, 'R', records(1), 0x5555u)};
    for (const QByteArray &f : frames) {
        m.bytes += QByteArray(1, char(kSync)) + noise(g, 1 + g.bounded(12));
        m.frames << qMakePair(int(m.bytes.size()), int(f.size()));
        m.bytes += f;
    }
    return m;
}

INSTANTIATE_TEST_SUITE_P(
    Buffers, FrameSearch,
    ::testing::Values(
        SearchCase{"Flood320", [](const Link &) { return QByteArray(320, char(kSync)); }},
        SearchCase{"Flood1600", [](const Link &) { return QByteArray(1600, char(kSync)); }, {}, 397},
        SearchCase{"Flood4096", [](const Link &) { return QByteArray(4096, char(kSync)); }, {}, 1021},
        SearchCase{"SyncEveryOtherByte",
                   [](const Link &) {
                       QRandomGenerator g(3);
                       QByteArray b = noise(g, 640);
                       for (int i = 0; i < b.size(); i += 2)
                           b[i] = char(kSync);
                       return b;
                   }},
        SearchCase{"RandomBytes",
                   [](const Link &) {
                       QRandomGenerator g(5);
                       return noise(g, 2048);
                   }},
        SearchCase{"FramesWithNoiseBetween", [](const Link &l) { return mixed(l).bytes; },
                   [](const Link &l) { return mixed(l).frames; }},
        SearchCase{"FrameThenFlood", [](const Link &l) {
                       return boardFrame(l, 'R', records(300), 0x6666u) + QByteArray(600, char(kSync));
                   },
                   [](const Link &l) {
                       return QList<QPair<int, int>>{{0, int(boardFrame(l, 'R', records(300), 0x6666u).size())}};
                   },
                   37}),
    testsupport::CaseName());

// The CRC a byte at a time that the search runs gives the frame CRC.
TEST(FrameSearchCrc, FramesOfEveryLengthFoundAtTheirLength)
{
    Link l;
    for (int n = 0; n < 300; n += 7) {
        const QByteArray f = boardFrame(l, 'R', records(n), 0x100u + uint32_t(n));
        long looked = 0;
        const auto *b = reinterpret_cast<const uint8_t *>(f.constData());
        EXPECT_EQ(lnk::FirstFrameLength(l.lk, l.ident, std::span(b, size_t(f.size())), true, looked), f.size())
            << "data of " << n;
    }
}

}  // namespace
