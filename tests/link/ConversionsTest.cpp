/*
 * Checks the identifier, code, day name and leap year conversions row by row against results
 * written out by hand. The identifier functions work on an AppState, where ParamSet.IdentBytes
 * holds the four bytes for both directions; the code and day name functions work on a QString
 * passed in. Rows that must be refused also check that the target keeps its earlier value.
 */
#include <gtest/gtest.h>

#include "link/Conversions.h"
#include "params/LinkOps.h"
#include "AppState.h"

using params::HexToIdent;
using params::IdentToHex;

// The battery rows sit on the edges of the class: A2030294 is in and A2030293 is out, A20302FE is
// in, A20302FF is out, and A2030300 is in again.
TEST(IdentToHex, TextAndBatteryClass)
{
    struct Case {
        std::array<uint8_t, 4> id;
        const char *text;
        bool lowBatt;
    } cases[] = {
        {{0x0A, 0x0B, 0x0C, 0x0D}, "0A0B0C0D", false},
        {{0xA3, 0x12, 0x34, 0x56}, "A3123456", true},
        {{0xA2, 0x03, 0x03, 0x00}, "A2030300", true},
        {{0xA2, 0x03, 0x02, 0x94}, "A2030294", true},
        {{0xA2, 0x03, 0x02, 0x93}, "A2030293", false},
        {{0xA2, 0x03, 0x02, 0xFE}, "A20302FE", true},
        {{0xA2, 0x03, 0x02, 0xFF}, "A20302FF", false},
        {{0xA2, 0x04, 0x03, 0x00}, "A2040300", false},
        {{0xA1, 0x03, 0x03, 0x00}, "A1030300", false},
        {{0x00, 0x00, 0x00, 0x00}, "00000000", false},
    };
    // One state serves all rows, so a class left over from the row before would show.
    AppState st;
    for (const auto &c : cases) {
        // Each call recomputes the class, also from true back to false.
        st.par.ParamSet.IdentBytes = c.id;
        // The text starts non-empty so that appending instead of replacing would fail.
        QString text = QStringLiteral("junk");
        EXPECT_TRUE(IdentToHex(st, text));
        EXPECT_EQ(text, QString::fromLatin1(c.text));
        EXPECT_EQ(st.link.LowBattClass, c.lowBatt) << c.text;
    }
}

TEST(HexToIdent, OnlyEightHexDigits)
{
    // After the three rows of wrong length, each refused text is eight characters long, so the
    // character itself has to be rejected. The full-width digit counts as a digit in Unicode, so a
    // general digit test would let it through.
    struct Case {
        QString text;
        bool ok;
        std::array<uint8_t, 4> id;
    } cases[] = {
        {"a20302fe", true, {0xA2, 0x03, 0x02, 0xFE}},
        {"A20302FE", true, {0xA2, 0x03, 0x02, 0xFE}},
        {"0a0B0c0D", true, {0x0A, 0x0B, 0x0C, 0x0D}},
        {"A20302F", false, {}},
        {"A20302FE0", false, {}},
        {"", false, {}},
        {"A20302GE", false, {}},
        {"A20302F\b", false, {}},
        {"A20302F\n", false, {}},
        {"A20302F\r", false, {}},
        {"A2 302FE", false, {}},
        {QString::fromUtf8("A20302F\u00E9"), false, {}},
        {QString::fromUtf8("A20302F\uFF11"), false, {}}, // full-width digit
    };
    for (const auto &c : cases) {
        AppState st;
        st.par.ParamSet.IdentBytes = {1, 2, 3, 4};
        EXPECT_EQ(HexToIdent(st, c.text), c.ok) << c.text.toStdString();
        const std::array<uint8_t, 4> expected = c.ok ? c.id : std::array<uint8_t, 4>{1, 2, 3, 4};
        EXPECT_EQ(st.par.ParamSet.IdentBytes, expected)
            << c.text.toStdString();
    }
}

TEST(HexToIdent, RoundTripsWithIdentToHex)
{
    AppState st;
    // The last two values together use every hexadecimal digit once.
    for (uint32_t v : {0u, 0xA20302FEu, 0xFFFFFFFFu, 0x01234567u, 0x89ABCDEFu}) {
        st.par.ParamSet.IdentBytes = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
        const auto before = st.par.ParamSet.IdentBytes;
        QString text;
        IdentToHex(st, text);
        // Cleared so that the bytes compared below can come only from the text.
        st.par.ParamSet.IdentBytes = {};
        ASSERT_TRUE(HexToIdent(st, text));
        EXPECT_EQ(st.par.ParamSet.IdentBytes, before);
    }
}

// The argument is both input and output: "42" becomes "000042", while "12a4" comes back as it was.
TEST(PadCode6, PadsCodesAndRefusesTheRest)
{
    struct Case {
        const char *in;
        bool ok;
        const char *out;   // the argument afterwards
    } cases[] = {
        {"42", true, "000042"},
        {"0", true, "000000"},
        {"7", true, "000007"},
        {"12345", true, "012345"},
        {"999999", true, "999999"},
        {"000042", true, "000042"},
        {"", false, ""},
        {"1234567", false, "1234567"},
        {"12a4", false, "12a4"},
        {"-42", false, "-42"},
        {" 42", false, " 42"},
    };
    for (const auto &c : cases) {
        QString code = QString::fromLatin1(c.in);
        EXPECT_EQ(PadCode6(code), c.ok) << c.in;
        EXPECT_EQ(code, QString::fromLatin1(c.out)) << c.in;
    }
}

TEST(DayName, ItalianAbbreviations)
{
    // Day 1 is Sunday, and the trailing space belongs to each name.
    const char *names[] = {"Dom ", "Lun ", "Mar ", "Mer ", "Gio ", "Ven ", "Sab "};
    for (int d = 1; d <= 7; ++d) {
        QString t;
        EXPECT_TRUE(DayName(d, t));
        EXPECT_EQ(t, QString::fromLatin1(names[d - 1]));
    }
    for (int d : {0, 8, -1}) {
        QString t = QStringLiteral("keep");
        EXPECT_FALSE(DayName(d, t));
        EXPECT_EQ(t, QStringLiteral("keep"));
    }
}

TEST(IsLeapYear, LastTwoDigitsDivisibleByFour)
{
    // Only the last two digits of the year decide: 2100 gives 00, which four divides, so it counts
    // as leap just like 2000.
    struct Case {
        int year;
        bool leap;
    } cases[] = {{2024, true}, {2028, true}, {2026, false}, {2000, true}, {2100, true}, {2101, false}, {1999, false}};
    for (const auto &c : cases) {
        LinkState lk;
        const QDateTime when(QDate(c.year, 3, 15), QTime(10, 20, 30));
        EXPECT_EQ(IsLeapYear(lk, when), c.leap) << c.year;
        // The call also leaves the date it used in PcDateTime, as day/month/year and time.
        EXPECT_EQ(lk.PcDateTime, QStringLiteral("15/03/%1 10:20:30").arg(c.year));
    }
    LinkState lk;
    IsLeapYear(lk);
    EXPECT_FALSE(lk.PcDateTime.isEmpty());
}
