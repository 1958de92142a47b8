/*
 * Checks the frame CRC on plain byte strings, its storage in a frame, and CalcCRC, which runs it
 * over one of the two link buffers. CalcCRC leaves its result in CrcReg, most significant byte
 * first, and CrcRegValue joins those bytes back into a number.
 */
#include <gtest/gtest.h>

#include "link/Crc.h"
#include "AppState.h"

namespace {

uint32_t crcOf(const char *s)
{
    return Id3Crc(reinterpret_cast<const uint8_t *>(s), static_cast<int>(strlen(s)));
}

} // namespace

TEST(Id3Crc, CheckValues)
{
    struct Case {
        const char *text;
        uint32_t crc;
    } cases[] = {
        {"", 0x00000000u},
        {"a", 0x00000061u},
        {"abc", 0x00616263u},         // the first 32 bits enter without feedback
        {"abcd", 0x61626364u},
        {"123456789", 0xC2B543B3u},
    };
    for (const auto &c : cases)
        EXPECT_EQ(crcOf(c.text), c.crc) << c.text;
}

TEST(Id3Crc, StoredLeastSignificantByteFirst)
{
    uint8_t out[4] = {};
    PutCrcLE(out, 0xC2B543B3u);
    EXPECT_EQ(out[0], 0xB3);
    EXPECT_EQ(out[1], 0x43);
    EXPECT_EQ(out[2], 0xB5);
    EXPECT_EQ(out[3], 0xC2);
    EXPECT_EQ(GetCrcLE(out), 0xC2B543B3u);
}

TEST(CalcCRC, CoversBytesUpToLMinus5OfTheChosenBuffer)
{
    AppState st;
    const char digits[] = "123456789";
    std::copy(digits, digits + 9, st.link.TxBuf.begin());
    std::fill(st.link.TxBuf.begin() + 9, st.link.TxBuf.begin() + 13, uint8_t(0xEE)); // CRC room, not covered
    // With a length of 13 the CRC covers the first 9 bytes; the 0xEE filler would change the
    // result if it were included.
    ASSERT_TRUE(CalcCRC(st.link, true, 13));
    EXPECT_EQ(st.link.CrcReg, (std::array<uint8_t, 4>{0xC2, 0xB5, 0x43, 0xB3})); // most significant first
    EXPECT_EQ(CrcRegValue(st.link), 0xC2B543B3u);

    // Same bytes in RxBuf, selected by the flag.
    std::copy(digits, digits + 3, st.link.RxBuf.begin());
    CalcCRC(st.link, false, 7);
    EXPECT_EQ(CrcRegValue(st.link), 0x00313233u);
}

TEST(CalcCRC, ShortAndOverlongLengthsStayInTheBuffer)
{
    AppState st;
    st.link.TxBuf.fill(0x5A);
    // Lengths up to 4 leave nothing to cover, so the result is 0. CrcReg is preset so that this 0
    // has to be written.
    for (int L : {-3, 0, 4}) {
        st.link.CrcReg = {1, 2, 3, 4};
        EXPECT_TRUE(CalcCRC(st.link, true, L));
        EXPECT_EQ(CrcRegValue(st.link), 0u) << L;
    }
    // An excessive length is cut to the whole buffer, BufSize bytes.
    CalcCRC(st.link, true, 100000);
    EXPECT_EQ(CrcRegValue(st.link), Id3Crc(st.link.TxBuf.data(), LinkState::BufSize));
}
