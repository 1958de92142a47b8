/*
 * Computes the frame checksum bit by bit and moves it between two byte orders: CrcReg holds the
 * high byte first, frames the low byte first. CrcRegValue and PutCrcLE or GetCrcLE bridge the two.
 */
#include "link/Crc.h"

#include <algorithm>

#include "link/LinkState.h"

uint32_t Id3Crc(const uint8_t *data, int count)
{
    uint32_t r = 0;
    for (int i = 0; i < count; ++i) {
        const uint8_t b = data[i];
        for (int bit = 7; bit >= 0; --bit) {
            // The outgoing bit must be read before the shift drops it. Up to four bytes nothing
            // leaves the register, so a lone 0x02 gives 2.
            const bool out = (r & 0x80000000u) != 0;
            r = (r << 1) | ((b >> bit) & 1u);
            if (out)
                r ^= kId3CrcPoly;
        }
    }
    return r;
}

void PutCrcLE(uint8_t *dst, uint32_t crc)
{
    for (int i = 0; i < 4; ++i)
        dst[i] = static_cast<uint8_t>(crc >> (8 * i));
}

uint32_t GetCrcLE(const uint8_t *src)
{
    return uint32_t(src[0]) | uint32_t(src[1]) << 8 | uint32_t(src[2]) << 16 | uint32_t(src[3]) << 24;
}

bool CalcCRC(LinkState &lk, bool fromTx, int L)
{
    const uint8_t *buf = fromTx ? lk.TxBuf.data() : lk.RxBuf.data();
    // Bytes 0..L-5, never past the buffer.
    const int count = std::clamp(L - 4, 0, LinkState::BufSize);
    const uint32_t r = Id3Crc(buf, count);
    for (int i = 0; i < 4; ++i)
        lk.CrcReg[i] = static_cast<uint8_t>(r >> (8 * (3 - i)));
    return true;
}

uint32_t CrcRegValue(const LinkState &lk)
{
    return uint32_t(lk.CrcReg[0]) << 24 | uint32_t(lk.CrcReg[1]) << 16 | uint32_t(lk.CrcReg[2]) << 8
           | uint32_t(lk.CrcReg[3]);
}
