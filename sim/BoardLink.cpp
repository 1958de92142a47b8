/*
 * Converts plain link frames to their wire form and back. The sender appends the CRC, scrambles
 * everything from byte 6 on, CRC included, and weaves in four nonce bytes; the receiver finds
 * those bytes, recovers the nonce and undoes the scrambling, after which the CRC can be checked.
 * Both directions must step their two registers alike, so a change to scrambleFrame needs its
 * mirror in descrambleFrame. No state is kept here; deriveNonce changes the caller's bytes.
 */
#include "BoardLink.h"

#include "link/Crc.h"
#include "link/NonceDerivation.h"

namespace simboard {

uint32_t frameCrc(const QByteArray &frame, int count)
{
    if (count > frame.size())
        count = int(frame.size());
    return Id3Crc(reinterpret_cast<const uint8_t *>(frame.constData()), count);
}

void appendCrc(QByteArray &frame)
{
    const uint32_t r = frameCrc(frame, int(frame.size()));
    for (int i = 0; i < 4; ++i)
        frame.append(char((r >> (8 * i)) & 0xFF));
}

bool crcMatches(const QByteArray &frame)
{
    const int n = int(frame.size());
    if (n < 5)
        return false;
    uint32_t got = 0;
    for (int i = 0; i < 4; ++i)
        got |= uint32_t(uint8_t(frame[n - 4 + i])) << (8 * i);
    return frameCrc(frame, n - 4) == got;
}

namespace {

// The masked nonce, least significant byte first: v XOR Ident.
std::array<uint8_t, 4> maskedNonce(uint32_t v, uint32_t ident)
{
    const uint32_t m = v ^ ident;
    return {uint8_t(m), uint8_t(m >> 8), uint8_t(m >> 16), uint8_t(m >> 24)};
}

} // namespace

QByteArray scrambleFrame(const QByteArray &plain, uint32_t v, uint32_t receiverNonce,
                         uint32_t senderNonce, uint32_t ident)
{
    QByteArray f = plain;
    uint32_t a = v ^ receiverNonce;
    uint32_t b = senderNonce ^ ~ident;
    for (int i = 6; i < f.size(); ++i) {
        const uint8_t p = uint8_t(f[i]);
        const uint8_t k = uint8_t(a & 0xFF);
        uint8_t c = 0;
        // The low two bits of b pick the operation and the low byte of a is the key. Plain bytes
        // feed a and scrambled bytes feed b at the top, so they take effect only several steps
        // later.
        switch (b & 3) {
        case 0: c = uint8_t(p - k); break;
        case 1: c = uint8_t(p ^ k); break;
        case 2: c = uint8_t(p + k); break;
        default: c = uint8_t(k - p); break;
        }
        f[i] = char(c);
        b ^= uint32_t(c) << 24;
        a ^= uint32_t(p) << 24;
        b >>= 2;
        a >>= 2;
    }
    const auto m = maskedNonce(v, ident);
    int q = 6;
    for (int j = 0; j < 4; ++j) {
        if (q >= f.size()) {   // only for frames shorter than a letter: append the rest
            for (int r = j; r < 4; ++r)
                f.append(char(m[r]));
            break;
        }
        // The scrambled byte at q puts the nonce byte 1 to 4 places after it. In an 11-byte frame
        // with low bits 3 at byte 6, the first goes to 10 and q becomes 11; the next would land at
        // 12 or later, past the 12 bytes there now, so the rest are appended.
        const int t = q + (uint8_t(f[q]) & 3) + 1;
        if (t >= f.size()) {
            for (int r = j; r < 4; ++r)
                f.append(char(m[r]));
            break;
        }
        f.insert(t, char(m[j]));
        q = t + 1;
    }
    return f;
}

bool descrambleFrame(const QByteArray &wire, uint32_t receiverNonce, uint32_t senderNonce,
                     uint32_t ident, QByteArray &plain, uint32_t &nonce)
{
    const int r = int(wire.size());
    if (r < 11)   // header, letter and four nonce bytes at least
        return false;
    std::array<int, 4> pos{};
    int q = 6;
    int m = 0;
    for (; m < 4; ++m) {
        const int t = q + (uint8_t(wire[q]) & 3) + 1;
        // r - (4 - m) is the sender's frame length just before it placed nonce byte m, so both
        // ends switch to the tail at the same point: with 15 wire bytes and m = 1, at t = 12.
        if (t >= r - (4 - m))
            break;
        pos[m] = t;
        q = t + 1;
    }
    for (int j = m; j < 4; ++j)
        pos[j] = r - (4 - j);
    std::array<uint8_t, 4> mb{};
    QByteArray f;
    f.reserve(r - 4);
    int next = 0;
    for (int i = 0; i < r; ++i) {
        if (next < 4 && i == pos[next]) {
            mb[next] = uint8_t(wire[i]);
            ++next;
            continue;
        }
        f.append(wire[i]);
    }
    const uint32_t masked = uint32_t(mb[0]) | uint32_t(mb[1]) << 8 | uint32_t(mb[2]) << 16
                          | uint32_t(mb[3]) << 24;
    nonce = masked ^ ident;
    uint32_t a = receiverNonce ^ nonce;
    uint32_t b = senderNonce ^ ~ident;
    for (int i = 6; i < f.size(); ++i) {
        const uint8_t c = uint8_t(f[i]);
        // Feeding c before the switch does not disturb it: this changes bits 24..31, and the
        // switch reads bits 0 and 1.
        b ^= uint32_t(c) << 24;
        const uint8_t k = uint8_t(a & 0xFF);
        uint8_t p = 0;
        switch (b & 3) {
        case 0: p = uint8_t(c + k); break;
        case 1: p = uint8_t(c ^ k); break;
        case 2: p = uint8_t(c - k); break;
        default: p = uint8_t(k - c); break;
        }
        f[i] = char(p);
        a ^= uint32_t(p) << 24;
        a >>= 2;
        b >>= 2;
    }
    plain = f;
    return true;
}

namespace {
uint32_t rotl(uint32_t x, unsigned n)
{
    n &= 31;
    // Shifting a 32-bit value by 32 is undefined, hence the separate case for 0.
    return n == 0 ? x : (x << n) | (x >> (32 - n));
}
} // namespace

uint32_t deriveNonce(std::array<uint8_t, 4> &rx)
{
    const auto &t = kNonceDerivation;
    std::array<uint8_t, 4> x{};
    for (int i = 0; i < 4; ++i)
        x[i] = rx[t.ByteOrder[i] & 3];
    for (const auto &s : t.XorChain)
        x[s.dst & 3] ^= x[s.src & 3];
    const uint32_t X = uint32_t(x[0]) | uint32_t(x[1]) << 8 | uint32_t(x[2]) << 16
                     | uint32_t(x[3]) << 24;
    const uint32_t next = rotl(X, t.RotA) | (rotl(X, t.RotB) & t.Mask);
    // Without a new frame in between, the next call works on the reversed bytes and the one after
    // that on the first order again.
    std::swap(rx[0], rx[3]);
    std::swap(rx[1], rx[2]);
    return next;
}

std::array<uint8_t, 4> msbFirst(uint32_t v)
{
    return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

} // namespace simboard
