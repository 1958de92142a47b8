/*
 * Checks the key filters, which take a key code and an enter flag by reference and rewrite both,
 * and two helpers for typed text. A filter lets a key through by leaving it, replaces it with
 * another, or swallows it by setting it to 0. One table drives all filters through run, and a
 * separate test walks the hexadecimal digits and their neighbours.
 */
#include <gtest/gtest.h>

#include "link/KeyFilters.h"

namespace {

enum Filter { Hex, Num, NumDec, Digit, Text, TextSpec, TextDot };

// The enter flag is given a value before the call because filters differ in whether they keep it.
struct Case {
    Filter f;
    int key;
    bool enterBefore;
    int keyAfter;
    bool enterAfter;
};

void run(const Case &c, int &key, bool &enter)
{
    key = c.key;
    enter = c.enterBefore;
    // NumKeyFilter's last argument admits the decimal separator. The two of TextKeyFilter admit
    // the special characters and the dot, separately: TextSpec still refuses '.'.
    switch (c.f) {
    case Hex: HexKeyFilter(key, enter); break;
    case Num: NumKeyFilter(key, enter, false); break;
    case NumDec: NumKeyFilter(key, enter, true); break;
    case Digit: DigitKeyFilter(key, enter); break;
    case Text: TextKeyFilter(key, enter, false, false); break;
    case TextSpec: TextKeyFilter(key, enter, true, false); break;
    case TextDot: TextKeyFilter(key, enter, false, true); break;
    }
}

} // namespace

TEST(KeyFilters, PassChangeOrSwallow)
{
    // Carriage return (13) passes and raises the enter flag, and a swallowed key lowers it. Other
    // accepted keys leave the flag alone, except in the digit filter, where '3' turns true into
    // false. With decimals allowed, '.' comes out as ','. The special characters reach up to 254;
    // 255 is refused.
    const Case cases[] = {
        // hexadecimal
        {Hex, '7', false, '7', false}, {Hex, 'F', true, 'F', true}, {Hex, 'a', false, 'a', false},
        {Hex, 'G', true, 0, false}, {Hex, 'g', false, 0, false}, {Hex, 8, false, 8, false},
        {Hex, 10, false, 10, false}, {Hex, 13, false, 13, true}, {Hex, ' ', true, 0, false},
        // numbers
        {Num, '5', true, '5', true}, {Num, '.', true, 0, false}, {Num, ',', true, 0, false},
        {NumDec, '.', false, ',', false}, {NumDec, ',', false, ',', false}, {NumDec, '-', true, 0, false},
        {Num, 13, false, 13, true}, {Num, 8, false, 8, false}, {Num, 'e', false, 0, false},
        // digits: every call starts by clearing the enter flag
        {Digit, '3', true, '3', false}, {Digit, 13, false, 13, true}, {Digit, '.', true, 0, false},
        {Digit, 10, true, 10, false},
        // text
        {Text, 'Z', false, 'Z', false}, {Text, 'z', false, 'z', false}, {TextSpec, 'Z', false, 'Z', false},
        {Text, '-', false, '-', false}, {Text, '_', true, '_', true}, {Text, '[', false, 0, false},
        {TextSpec, '[', false, '[', false}, {Text, '.', true, 0, false}, {TextDot, '.', false, '.', false},
        {TextSpec, '.', false, 0, false}, {Text, ' ', false, 0, false}, {TextSpec, ' ', false, ' ', false},
        {TextSpec, '@', false, '@', false}, {TextSpec, '/', false, '/', false}, {TextSpec, '`', false, '`', false},
        {TextSpec, '{', false, '{', false}, {TextSpec, 0xE8, false, 0xE8, false}, {TextSpec, 254, false, 254, false},
        {TextSpec, 255, true, 0, false}, {TextSpec, 300, false, 0, false}, {TextSpec, 9, false, 0, false},
        {TextSpec, 27, false, 0, false}, {Text, 8, false, 8, false}, {Text, 10, false, 10, false},
        {TextSpec, 13, false, 13, true}, {TextDot, 13, false, 13, true},
        // the edges of the optional groups
        {TextSpec, ',', false, ',', false}, {Text, ',', true, 0, false}, {TextSpec, ':', false, ':', false},
        {Text, '@', false, 0, false}, {TextSpec, '\\', false, '\\', false}, {TextSpec, '^', false, '^', false},
        {Text, '^', false, 0, false}, {Text, '`', false, 0, false}, {TextSpec, 127, false, 127, false},
        {Text, 0xE8, false, 0, false}, {TextDot, ' ', false, 0, false}, {TextDot, 0xE8, false, 0, false},
        {Text, -1, true, 0, false}, {Digit, 'a', false, 0, false}, {Hex, -1, true, 0, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        int key = 0;
        bool enter = false;
        run(cases[i], key, enter);
        EXPECT_EQ(key, cases[i].keyAfter) << "case " << i;
        EXPECT_EQ(enter, cases[i].enterAfter) << "case " << i;
    }
}

// The function returns true even for characters that are not hexadecimal and gives 0 for them, so
// a caller cannot tell 'G' from '0' by the result.
TEST(HexCharToNibble, DigitsLettersAndOthers)
{
    const std::pair<char16_t, int> cases[] = {{'0', 0}, {'9', 9}, {'A', 10}, {'F', 15}, {'a', 10},
                                              {'f', 15}, {'G', 0}, {' ', 0}, {u'\u00E9', 0}};
    for (auto [c, v] : cases) {
        // 99 is no nibble, so the 0 expected for other characters has to be written.
        uint8_t n = 99;
        EXPECT_TRUE(HexCharToNibble(QChar(c), n));
        EXPECT_EQ(n, v) << char(c);
    }
}

TEST(StripBackspaces, AppliesBackspacesThenDropsLineFeeds)
{
    // A backspace removes the character before it, and one with nothing before it just disappears:
    // in "1\b\b2" the first removes the 1, the second finds nothing, and "2" remains.
    const std::pair<QString, QString> cases[] = {
        {"12\b3", "13"},
        {"\b12", "12"},
        {"1\b\b2", "2"},
        {"1\n2", "12"},
        {"\b\b\b", ""},
        {"12\n\b3", "123"},  // backspaces first: the line feed is erased like any character
        {"", ""},
        {"+39 02", "+39 02"},
    };
    for (const auto &[in, out] : cases) {
        QString t = in;
        StripBackspaces(t);
        EXPECT_EQ(t, out) << in.toStdString();
    }
}

// Every hexadecimal digit passes in both cases, with enter left as it was;
// the characters just outside each range are swallowed.
TEST(KeyFilters, HexFilterPassesEveryHexDigitAndNothingNextToThem)
{
    const QString passed = QStringLiteral("0123456789abcdefABCDEF");
    for (const QChar c : passed) {
        // Both starting values are tried, since a filter that forced the flag either way would
        // pass with only one.
        for (const bool enterBefore : {false, true}) {
            int key = c.unicode();
            bool enter = enterBefore;
            HexKeyFilter(key, enter);
            EXPECT_EQ(key, int(c.unicode())) << char(c.unicode());
            EXPECT_EQ(enter, enterBefore) << char(c.unicode());
        }
    }
    // The first six are the direct neighbours of the ranges: '/' and ':' around the digits, '@'
    // and 'G' around the capitals, '`' and 'g' around the small letters.
    const QString refused = QStringLiteral("/:@G`gxX-+.,");
    for (const QChar c : refused) {
        int key = c.unicode();
        // Starts true so that the clearing on refusal can be seen.
        bool enter = true;
        HexKeyFilter(key, enter);
        EXPECT_EQ(key, 0) << char(c.unicode());
        EXPECT_FALSE(enter) << char(c.unicode());
    }
}
