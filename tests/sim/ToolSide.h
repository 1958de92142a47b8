/*
 * Builds the tool's request frames, scrambles them for the line, and takes the board's scrambled
 * frames back to plain bytes. A request is header(), letter and body, then addCrc(); scramble()
 * takes the finished frame, so the CRC bytes are scrambled too, and a received frame needs
 * descramble() before crcOk(). Both scrambling functions run two shift registers, A fed with plain
 * bytes and B with scrambled ones, so later bytes come to depend on earlier ones. Nothing is kept
 * between calls: the caller holds both nonces and the Ident in Keys.
 */
#pragma once
// The tool's end of the link, written out in the tests from the protocol
// rules in the register-as-four-bytes form (byte 0 most significant), so the
// board's scrambler is checked against a separate computation.
#include <array>
#include <cstdint>
#include <QByteArray>

namespace toolside {

using Reg = std::array<uint8_t, 4>;   // byte 0 most significant

inline Reg reg(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }
inline uint8_t low(const Reg &r) { return r[3]; }
inline void shr1(Reg &r)
{
    // Runs from the low byte up, so r[i - 1] still has its old low bit when that bit is carried
    // down.
    for (int i = 3; i > 0; --i)
        r[i] = uint8_t((r[i] >> 1) | ((r[i - 1] & 1) << 7));
    r[0] = uint8_t(r[0] >> 1);
}
inline void xorTop(Reg &r, uint8_t b) { r[0] ^= b; }

// Message bits enter at the bottom, high bit first, and the bit pushed out on top decides the xor.
// No zero bits follow the message, so up to four bytes come back as they are: 01 02 gives 0x0102.
inline uint32_t crc(const QByteArray &b, int count)
{
    uint32_t r = 0;
    for (int i = 0; i < count; ++i)
        for (int bit = 7; bit >= 0; --bit) {
            const bool out = r & 0x80000000u;
            r = (r << 1) | ((uint8_t(b[i]) >> bit) & 1);
            if (out)
                r ^= 0x11080A15u;
        }
    return r;
}
inline void addCrc(QByteArray &f)
{
    // Taken before the first append, as the CRC must not cover its own bytes; 0x11223344 goes out
    // as 44 33 22 11.
    const uint32_t r = crc(f, int(f.size()));
    for (int i = 0; i < 4; ++i)
        f.append(char(r >> (8 * i)));
}
inline bool crcOk(const QByteArray &f)
{
    const int n = int(f.size());
    if (n < 5)
        return false;
    uint32_t got = 0;
    for (int i = 0; i < 4; ++i)
        got |= uint32_t(uint8_t(f[n - 4 + i])) << (8 * i);
    return crc(f, n - 4) == got;
}

struct Keys {
    uint32_t p = 0;   // the tool's handshake nonce
    uint32_t d = 0;   // the board's handshake nonce
    uint32_t J = 0;   // Ident, I1 most significant
};

// The tool sends: A = v ^ d, B = p ^ ~J.
inline QByteArray scramble(const QByteArray &plain, uint32_t v, const Keys &k)
{
    QByteArray f = plain;
    Reg A = reg(v ^ k.d), B = reg(k.p ^ ~k.J);
    for (int i = 6; i < f.size(); ++i) {
        const uint8_t P = uint8_t(f[i]), key = low(A);
        uint8_t C;
        // With P = 7 and key = 5 the four cases give 2, 2, 12 and 254 (5 - 7 modulo 256).
        switch (low(B) & 3) {
        case 0: C = uint8_t(P - key); break;
        case 1: C = uint8_t(P ^ key); break;
        case 2: C = uint8_t(P + key); break;
        default: C = uint8_t(key - P); break;
        }
        f[i] = char(C);
        // Each byte enters at the top and moves down two bits a round, so it fills the low byte,
        // where key and case are taken, twelve rounds later.
        xorTop(B, C);
        xorTop(A, P);
        shr1(B); shr1(B);
        shr1(A); shr1(A);
    }
    const uint32_t m = v ^ k.J;
    const uint8_t M[4] = {uint8_t(m), uint8_t(m >> 8), uint8_t(m >> 16), uint8_t(m >> 24)};
    int q = 6;
    for (int j = 0; j < 4; ++j) {
        // The scrambled byte at q says how far on the next nonce byte goes: low bits 2 at q = 6
        // give t = 9, and the next q is 10. The frame must be longer than six bytes.
        const int t = q + (uint8_t(f[q]) & 3) + 1;
        if (t >= f.size()) {
            for (int r = j; r < 4; ++r)
                f.append(char(M[r]));
            break;
        }
        f.insert(t, char(M[j]));
        q = t + 1;
    }
    return f;
}

// The tool receives: A = p ^ n, B = d ^ ~J. Returns the plain frame and the nonce.
inline QByteArray descramble(const QByteArray &wire, const Keys &k, uint32_t *nonceOut = nullptr)
{
    const int R = int(wire.size());
    QByteArray f = wire;
    uint8_t M[4];
    int q = 6, m = 0;
    std::array<int, 4> at{};
    for (; m < 4; ++m) {
        const int t = q + (uint8_t(f[q]) & 3) + 1;
        // R - (4 - m) is the length the frame had when nonce byte m was placed, so this stops
        // where scramble() began to append. With R = 23 the first bound is 19.
        if (t >= R - (4 - m))
            break;
        at[m] = t;
        q = t + 1;
    }
    for (int j = m; j < 4; ++j)
        at[j] = R - (4 - j);
    // From the last to the first, so that a removal does not shift the places still to be read.
    for (int j = 3; j >= 0; --j) {
        M[j] = uint8_t(f[at[j]]);
        f.remove(at[j], 1);
    }
    const uint32_t n = (uint32_t(M[0]) | uint32_t(M[1]) << 8 | uint32_t(M[2]) << 16
                        | uint32_t(M[3]) << 24) ^ k.J;
    if (nonceOut)
        *nonceOut = n;
    // The nonces swap places against scramble(), so this is sure to undo scramble() only when k.p
    // equals k.d.
    Reg A = reg(k.p ^ n), B = reg(k.d ^ ~k.J);
    for (int i = 6; i < f.size(); ++i) {
        const uint8_t C = uint8_t(f[i]);
        // Touches the top byte alone, so the low bits that choose the case below are still those
        // from before C.
        xorTop(B, C);
        const uint8_t key = low(A);
        uint8_t P;
        switch (low(B) & 3) {
        case 0: P = uint8_t(C + key); break;
        case 1: P = uint8_t(C ^ key); break;
        case 2: P = uint8_t(C - key); break;
        default: P = uint8_t(key - C); break;
        }
        f[i] = char(P);
        xorTop(A, P);
        shr1(A); shr1(A);
        shr1(B); shr1(B);
    }
    return f;
}

// Six bytes with the code low byte first; the letter that follows lands at index 6, where
// scrambling starts.
inline QByteArray header(uint32_t code, uint8_t addr)
{
    QByteArray h;
    h.append(char(0x16));
    h.append(char(addr));
    for (int i = 0; i < 4; ++i)
        h.append(char(code >> (8 * i)));
    return h;
}

// The plain 19-byte handshake the tool sends (code 0).
inline QByteArray handshake(uint32_t p, const std::array<uint8_t, 4> &ident = {}, char letter = '@')
{
    QByteArray f = header(0, 0);
    f.append(letter);
    for (int i = 0; i < 4; ++i)
        f.append(char(p >> (8 * i)));
    f.append(char(ident[3]));
    f.append(char(ident[2]));
    f.append(char(ident[1]));
    f.append(char(ident[0]));
    addCrc(f);
    return f;
}

struct Item {
    const char *code;
    int first, count, longest;
};

// Eight bytes an item, then a 0 byte that ends the list: two items make 6 + 1 + 16 + 1 + 4 = 28
// bytes.
inline QByteArray readRequest(uint32_t code, uint8_t addr, std::initializer_list<Item> items)
{
    QByteArray f = header(code, addr);
    f.append('R');
    for (const Item &it : items) {
        f.append(it.code, 4);
        f.append(char(it.first));
        f.append(char(it.count));
        f.append(char(it.longest & 0xFF));
        f.append(char(it.longest >> 8));
    }
    f.append('\0');
    addCrc(f);
    return f;
}

// The length field is taken from data and has two bytes, low first, so it can express at most
// 65535.
inline QByteArray writeRequest(uint32_t code, uint8_t addr, const char *pcode, int first, int count,
                               const QByteArray &data)
{
    QByteArray f = header(code, addr);
    f.append('W');
    f.append(pcode, 4);
    f.append(char(first));
    f.append(char(count));
    f.append(char(data.size() & 0xFF));
    f.append(char(data.size() >> 8));
    f.append(data);
    addCrc(f);
    return f;
}

inline QByteArray shortCmd(uint32_t code, uint8_t addr, char letter)
{
    QByteArray f = header(code, addr);
    f.append(letter);
    addCrc(f);
    return f;
}

} // namespace toolside
