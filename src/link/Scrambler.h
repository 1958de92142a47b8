#pragma once
#include <array>
#include <cstdint>

struct LinkState;

// Link scrambler: bytes 6.. of every frame but the handshake are scrambled
// with registers seeded from the frame nonce, the handshake nonces and the
// Ident; the masked frame nonce is inserted among the scrambled bytes.

// Next sending nonce from the last received one (kNonceDerivation); txNonce
// gets its bytes least significant first; rxNonce is reversed in place.
void NextNonce(std::array<uint8_t, 4> &rxNonce, std::array<uint8_t, 4> &txNonce);
// Logical right shift by one bit of a 32-bit value held most significant
// byte first.
void ShiftRight32(std::array<uint8_t, 4> &v);
// Uniform in kRandomNonceMin..kRandomNonceMax, from the system generator.
uint32_t RandomNonce();
// The value's bytes, least significant first.
void SplitLong(uint32_t value, std::array<uint8_t, 4> &bytes);

// The link library's cores on LinkState. Not "link": that is POSIX link()
// from <unistd.h>, which gtest and the serial code include.
namespace lnk {

// The four Ident bytes, I1 first (ParamSet.IdentBytes).
using IdentBytes = std::array<uint8_t, 4>;

// A frame nonce given by the caller, as the number whose bytes (least
// significant first) are the nonce.
struct FrameNonce {
    uint32_t value;
};

// The next random nonce of this link (lk.NonceSource, the system generator
// unless a test pinned it).
uint32_t RandomNonce(LinkState &lk);

// Scrambles TxBuf[6..TxLen-1], inserts the 4 nonce bytes, TxLen += 4.
// randomNonce: RandomNonce(lk); else NextNonce(RxNonce) (kept in TxNonce).
// False (nothing changed) when TxLen is not 0..BufSize-4.
bool ScrambleTx(LinkState &lk, const IdentBytes &ident, bool randomNonce);
// The same with the given nonce; RxNonce and TxNonce are left alone.
bool ScrambleTx(LinkState &lk, const IdentBytes &ident, FrameNonce nonce);
// Takes the 4 nonce bytes out of RxBuf (RxLen -= 4), RxNonce := the frame
// nonce, descrambles RxBuf[6..RxLen-1]. False (nothing changed) when RxLen
// is below 10 or above the buffer.
bool DescrambleRx(LinkState &lk, const IdentBytes &ident);

} // namespace lnk
