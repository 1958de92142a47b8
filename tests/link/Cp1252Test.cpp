/*
 * Checks the conversion between code page 1252 bytes and text in both directions, including the
 * flag that tells whether every character had a byte of its own.
 */
#include <gtest/gtest.h>

#include "link/Cp1252.h"

TEST(Cp1252, EveryByteSurvivesTheRoundTrip)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    bool lossless = false;
    EXPECT_EQ(Cp1252::fromText(Cp1252::toText(all), &lossless), all);
    EXPECT_TRUE(lossless);
}

TEST(Cp1252, CharactersOfTheCodePage)
{
    // Byte 0x81 has no printable character in the code page; it maps to U+0081, which keeps the
    // round trip complete.
    const struct {
        uint8_t byte;
        char16_t text;
    } cases[] = {{'A', u'A'}, {0x80, u'\u20AC'}, {0x92, u'\u2019'}, {0xE0, u'\u00E0'},
                 {0xE8, u'\u00E8'}, {0x81, u'\u0081'}, {0x00, u'\0'}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.byte));
        EXPECT_EQ(Cp1252::toText(QByteArray(1, char(c.byte))), QString(QChar(c.text)));
        EXPECT_EQ(Cp1252::fromText(QString(QChar(c.text))), QByteArray(1, char(c.byte)));
    }
}

TEST(Cp1252, CharacterOutsideTheCodePageIsMarked)
{
    bool lossless = true;
    EXPECT_EQ(Cp1252::fromText(QStringLiteral("a\u4E2Db"), &lossless), QByteArray("a?b"));
    EXPECT_FALSE(lossless);
}
