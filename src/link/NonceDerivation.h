#pragma once
// How the sender's next nonce is derived from the last nonce received.
// The same constants are burnt into the board firmware: both ends of a link
// must use this table unchanged, or every derived frame fails its CRC.
//
// Derivation, with r[0..3] the last received nonce as stored (most
// significant byte first):
//   1. x[i] = r[ByteOrder[i]]                          for i = 0..3
//   2. for each step s of XorChain in order: x[s.dst] ^= x[s.src]
//   3. X = x[0] | x[1] << 8 | x[2] << 16 | x[3] << 24
//   4. next = rotl32(X, RotA) | (rotl32(X, RotB) & Mask)
//   5. the four bytes of next, least significant first, are the new nonce.
// The tool then reverses r in place (so two derivations in a row start from
// both byte orders of the same received nonce).
#include <array>
#include <cstdint>

struct NonceXorStep {
    uint8_t dst;
    uint8_t src;
};

struct NonceDerivationTable {
    std::array<uint8_t, 4> ByteOrder;
    std::array<NonceXorStep, 3> XorChain;   // between neighbouring bytes
    uint8_t RotA;
    uint8_t RotB;
    uint32_t Mask;
};

inline constexpr NonceDerivationTable kNonceDerivation{
    {{2, 0, 3, 1}},
    {{{1, 0}, {2, 1}, {3, 2}}},
    7,
    19,
    0x5A3C96E1u,
};

// Range of the random frame and handshake nonces, both ends inclusive.
inline constexpr uint32_t kRandomNonceMin = 1;
inline constexpr uint32_t kRandomNonceMax = 536870910;
