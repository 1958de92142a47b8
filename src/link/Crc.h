#pragma once
#include <cstdint>

struct LinkState;

// The frame CRC of the ID3 protocol (its own 32-bit checksum, polynomial
// 0x11080A15, register from 0, bits most significant first, no final step).
inline constexpr uint32_t kId3CrcPoly = 0x11080A15u;

// CRC register over count bytes (count <= 0 gives 0).
uint32_t Id3Crc(const uint8_t *data, int count);

// Stores crc least significant byte first at dst[0..3].
void PutCrcLE(uint8_t *dst, uint32_t crc);
// Reads a CRC stored least significant byte first.
uint32_t GetCrcLE(const uint8_t *src);

// modRdWrID3.CalcCRC: CRC of bytes 0..L-5 of TxBuf (fromTx) or RxBuf into
// CrcReg, most significant byte first. L is clamped to the buffer. Always true.
bool CalcCRC(LinkState &lk, bool fromTx, int L);
// CrcReg as a 32-bit value.
uint32_t CrcRegValue(const LinkState &lk);
