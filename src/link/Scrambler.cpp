/*
 * Turns plain frames into their wire form and back, in place in the LinkState buffers. Both
 * directions seed two 32-bit registers from the frame nonce, the handshake nonces and the Ident,
 * then run them from byte 6 on, leaving the header readable. Sending scrambles first and inserts
 * the nonce afterwards; receiving must take the nonce out first, since it seeds the registers.
 * DescrambleRx leaves the frame nonce in RxNonce, and a later ScrambleTx without a random nonce
 * derives its own from there, so the order of receptions and sends matters.
 */
#include "link/Scrambler.h"

#include <algorithm>
#include <bit>
#include <QRandomGenerator>

#include "link/NonceDerivation.h"
#include "link/LinkState.h"

namespace {

uint32_t le32(const std::array<uint8_t, 4> &b)
{
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// The Ident as a number, its first byte (I1) the most significant.
uint32_t identValue(const lnk::IdentBytes &id)
{
    return uint32_t(id[0]) << 24 | uint32_t(id[1]) << 16 | uint32_t(id[2]) << 8 | uint32_t(id[3]);
}

void storeMsbFirst(std::array<uint8_t, 4> &dst, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        dst[i] = static_cast<uint8_t>(v >> (8 * (3 - i)));
}

} // namespace

void ShiftRight32(std::array<uint8_t, 4> &v)
{
    // Runs from the last byte to the first so that v[i - 1] still holds its old low bit when that
    // bit moves down: 01 00 00 00 becomes 00 80 00 00.
    for (int i = 3; i > 0; --i)
        v[i] = static_cast<uint8_t>((v[i] >> 1) | ((v[i - 1] & 1u) << 7));
    v[0] = static_cast<uint8_t>(v[0] >> 1);
}

void SplitLong(uint32_t value, std::array<uint8_t, 4> &bytes)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t RandomNonce()
{
    // bounded(lo, hi) draws from [lo, hi).
    return static_cast<uint32_t>(QRandomGenerator::system()->bounded(
        static_cast<int>(kRandomNonceMin), static_cast<int>(kRandomNonceMax) + 1));
}

void NextNonce(std::array<uint8_t, 4> &rxNonce, std::array<uint8_t, 4> &txNonce)
{
    const auto &t = kNonceDerivation;
    std::array<uint8_t, 4> x{};
    for (int i = 0; i < 4; ++i)
        x[i] = rxNonce[t.ByteOrder[i] & 3];
    // The steps must run in table order, because each one uses the byte the step before has just
    // changed. A received nonce 1, 2, 3, 4 is picked as 3, 1, 4, 2 and the chain makes it 3, 2, 6,
    // 4.
    for (const auto &s : t.XorChain)
        x[s.dst & 3] ^= x[s.src & 3];
    const uint32_t X = le32(x);
    const uint32_t next = std::rotl(X, t.RotA) | (std::rotl(X, t.RotB) & t.Mask);
    SplitLong(next, txNonce);
    std::reverse(rxNonce.begin(), rxNonce.end());
}

namespace {

// The frame must be able to grow by the four nonce bytes.
bool txLenFits(const LinkState &lk)
{
    return lk.TxLen >= 0 && lk.TxLen <= LinkState::BufSize - 4;
}

// Scrambles with the frame nonce v (its bytes least significant first).
bool scrambleWith(LinkState &lk, const lnk::IdentBytes &ident, uint32_t v)
{
    const int L = lk.TxLen;
    const uint32_t J = identValue(ident);
    uint32_t A = v ^ le32(lk.scr.DevNonce);
    uint32_t B = le32(lk.scr.PcNonce) ^ ~J;

    uint8_t *buf = lk.TxBuf.data();
    for (int i = 6; i < L; ++i) {
        const uint8_t P = buf[i];
        const uint8_t k = static_cast<uint8_t>(A);
        uint8_t C = 0;
        // The low two bits of B choose how the byte and the key byte combine, modulo 256. With k =
        // 0x10 and P = 0x05, case 0 gives 0xF5 and case 3 gives 0x0B; DescrambleRx undoes each
        // case under the same number.
        switch (B & 3u) {
        case 0: C = static_cast<uint8_t>(P - k); break;
        case 1: C = static_cast<uint8_t>(P ^ k); break;
        case 2: C = static_cast<uint8_t>(P + k); break;
        default: C = static_cast<uint8_t>(k - P); break;
        }
        buf[i] = C;
        // The scrambled byte feeds B and the plain byte feeds A, both at the top. At two bits a
        // step, a byte first affects the key byte nine positions later and the choice of case
        // twelve positions later.
        B ^= uint32_t(C) << 24;
        A ^= uint32_t(P) << 24;
        B >>= 2;
        A >>= 2;
    }
    storeMsbFirst(lk.scr.ScrambleRegA, A);
    storeMsbFirst(lk.scr.ScrambleRegB, B);

    std::array<uint8_t, 4> M{};
    // The nonce travels XORed with the Ident, so a receiver using another Ident recovers another
    // nonce and seeds its registers differently.
    SplitLong(v ^ J, M);

    // Insert the masked nonce where the scrambled bytes point.
    int Lc = L;
    int q = 6;
    for (int m = 0; m < 4; ++m) {
        // The low two bits of the byte at q put the nonce byte 1 to 4 places after it: with q = 6
        // and bits 2 it lands at 9, and the search goes on from 10. The pointing byte itself stays
        // where it is, so the receiver can follow the same trail. Once a position reaches the end,
        // the remaining nonce bytes are appended in order.
        const int t = q < Lc ? q + (buf[q] & 3) + 1 : Lc;
        if (t >= Lc) {
            for (int r = m; r < 4; ++r)
                buf[Lc++] = M[r];
            break;
        }
        // Copies from the end backwards because the two ranges overlap by all but one byte;
        // txLenFits has kept room for the growth.
        std::copy_backward(buf + t, buf + Lc, buf + Lc + 1);
        buf[t] = M[m];
        ++Lc;
        q = t + 1;
    }
    lk.TxLen = L + 4;
    return true;
}

} // namespace

namespace lnk {

uint32_t RandomNonce(LinkState &lk)
{
    // An empty std::function would throw when called, so the system generator stands in for it.
    return lk.NonceSource ? lk.NonceSource() : ::RandomNonce();
}

bool ScrambleTx(LinkState &lk, const IdentBytes &ident, bool randomNonce)
{
    // Tested before the nonce is chosen, because NextNonce reverses RxNonce and a refused frame
    // must leave the derivation as it was.
    if (!txLenFits(lk))
        return false;
    std::array<uint8_t, 4> N{};
    if (randomNonce) {
        SplitLong(RandomNonce(lk), N);
    } else {
        NextNonce(lk.scr.RxNonce, lk.scr.TxNonce);
        N = lk.scr.TxNonce;
    }
    return scrambleWith(lk, ident, le32(N));
}

bool ScrambleTx(LinkState &lk, const IdentBytes &ident, FrameNonce nonce)
{
    if (!txLenFits(lk))
        return false;
    return scrambleWith(lk, ident, nonce.value);
}

bool DescrambleRx(LinkState &lk, const IdentBytes &ident)
{
    const int R = lk.RxLen;
    // Ten bytes are the six of the header, which are not scrambled, plus the four of the nonce.
    if (R < 10 || R > LinkState::BufSize)
        return false;
    uint8_t *buf = lk.RxBuf.data();

    std::array<int, 4> pos{};
    int q = 6;
    for (int m = 0; m < 4; ++m) {
        const int t = q + (buf[q] & 3) + 1;
        // R - (4 - m) is the length the frame had before nonce byte m went in, so this is the
        // sender's own end test. When it holds, this byte and the ones after it are the last of
        // the frame.
        if (t >= R - (4 - m)) {
            for (int r = m; r < 4; ++r)
                pos[r] = R - (4 - r);
            break;
        }
        pos[m] = t;
        q = t + 1;
    }

    std::array<uint8_t, 4> M{};
    for (int m = 0; m < 4; ++m)
        M[m] = buf[pos[m]];
    // Remove the four nonce bytes (positions ascending), keeping the order.
    int w = pos[0];
    int nextPos = 1;
    for (int r = pos[0] + 1; r < R; ++r) {
        if (nextPos < 4 && r == pos[nextPos]) {
            ++nextPos;
            continue;
        }
        buf[w++] = buf[r];
    }
    lk.RxLen = R - 4;

    const uint32_t J = identValue(ident);
    const uint32_t n = le32(M) ^ J;
    storeMsbFirst(lk.scr.RxNonce, n);
    // PcNonce and DevNonce change places compared with scrambleWith, so the two directions run on
    // different registers.
    uint32_t A = le32(lk.scr.PcNonce) ^ n;
    uint32_t B = le32(lk.scr.DevNonce) ^ ~J;

    for (int i = 6; i < lk.RxLen; ++i) {
        const uint8_t C = buf[i];
        // Feeding B before the choice gives the same result as the sender's order: it changes bits
        // 24 to 31, while the choice reads bits 0 and 1.
        B ^= uint32_t(C) << 24;
        const uint8_t k = static_cast<uint8_t>(A);
        uint8_t P = 0;
        switch (B & 3u) {
        case 0: P = static_cast<uint8_t>(C + k); break;
        case 1: P = static_cast<uint8_t>(C ^ k); break;
        case 2: P = static_cast<uint8_t>(C - k); break;
        default: P = static_cast<uint8_t>(k - C); break;
        }
        buf[i] = P;
        A ^= uint32_t(P) << 24;
        A >>= 2;
        B >>= 2;
    }
    storeMsbFirst(lk.scr.ScrambleRegA, A);
    storeMsbFirst(lk.scr.ScrambleRegB, B);
    return true;
}

} // namespace lnk
