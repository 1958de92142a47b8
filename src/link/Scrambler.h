#pragma once
#include <array>
#include <cstdint>

struct AppState;

// Link scrambler: bytes 6.. of every frame but the handshake are scrambled
// with registers seeded from the frame nonce, the handshake nonces and the
// Ident; the masked frame nonce is inserted among the scrambled bytes.

// Scrambles TxBuf[6..TxLen-1], inserts the 4 nonce bytes, TxLen += 4.
// randomNonce: fresh random nonce; else NextNonce(RxNonce) (kept in TxNonce).
// False (nothing changed) when TxLen is not 0..BufSize-4.
bool ScrambleTx(AppState &st, bool randomNonce);
// Takes the 4 nonce bytes out of RxBuf (RxLen -= 4), RxNonce := the frame
// nonce, descrambles RxBuf[6..RxLen-1]. False (nothing changed) when RxLen
// is below 10 or above the buffer.
bool DescrambleRx(AppState &st);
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
