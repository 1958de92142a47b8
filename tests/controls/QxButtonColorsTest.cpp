// The button's colour arithmetic: shades, ramps, gradient bands, the shaded
// face rows and the faces each style derives.
#include <gtest/gtest.h>

#include "controls/QxButtonColors.h"
#include "controls/VbColor.h"

using namespace controls;

namespace {

// Pins the colour functions down with tables of worked values, so a changed rounding, clamp or
// offset shows up as a named or numbered row. The functions build on one another: the band colours
// and the style faces can be worked out from the same shifts that the first table checks directly.
// No state passes between the tests. The palette test reads the application's palette, so it needs
// a running QGuiApplication.
struct ShiftCase {
    const char *name;
    quint32 c;
    int n;
    bool blue, avoid, invert;
    quint32 expected;
    int offsetAfter;
};

TEST(ShiftColor, Table)
{
    // With the blue flag the blue channel moves in proportion to its own size. The expected values
    // fit blue * n / 192: for white and -32 that is -42.5, cut to -42, so blue ends at 213 while
    // red and green end at 223.
    const ShiftCase cases[] = {
        {"white -32", 0xFFFFFF, -32, false, false, false, vbRgb(223, 223, 223), -32},
        {"white -32 blue scaled", 0xFFFFFF, -32, true, false, false, vbRgb(223, 223, 213), -32},
        {"black -32 avoid turns round", 0x000000, -32, false, true, false, vbRgb(32, 32, 32), 32},
        {"white 0 avoid: 64 then -64", 0xFFFFFF, 0, false, true, false, vbRgb(191, 191, 191), -64},
        {"0 without flags unchanged", vbRgb(12, 200, 77), 0, false, false, false, vbRgb(12, 200, 77), 0},
        {"invert", vbRgb(48, 32, 16), 0, false, false, true, vbRgb(207, 223, 239), 0},
        {"clamped at 255 and 0", vbRgb(250, 5, 128), 10, false, false, false, vbRgb(255, 15, 138), 10},
        {"clamped below", vbRgb(250, 5, 128), -10, false, false, false, vbRgb(240, 0, 118), -10},
        // Blue scaling truncates toward zero on both signs.
        {"blue scale +48 of 193", vbRgb(193, 205, 193), 48, true, false, false, vbRgb(241, 253, 241), 48},
        {"blue scale -25 of 100", vbRgb(100, 100, 100), -25, true, false, false, vbRgb(75, 75, 87), -25},
        {"grey +16 blue scaled", 0x808080, 16, true, false, false, vbRgb(144, 144, 138), 16},
    };
    for (const auto &c : cases) {
        // ShiftColor takes the offset by reference and may rewrite it, as when black cannot go
        // darker and -32 becomes 32. The copy leaves the table's own value alone.
        int n = c.n;
        EXPECT_EQ(ShiftColor(c.c, n, c.blue, c.avoid, c.invert), c.expected) << c.name;
        EXPECT_EQ(n, c.offsetAfter) << c.name;
    }
}

TEST(BuildColorRamp, Table)
{
    struct Case {
        int count;
        quint32 a, b;
        std::vector<quint32> expected;
    };
    const Case cases[] = {
        {3, 0x000000, 0x0000FF, {0x000000, 0x00007F, 0x0000FF}},
        {4, 0x00FF00, 0x00FF00, {0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00}},
        {1, 0x123456, 0xFFFFFF, {0x123456}},
        {0, 0x123456, 0xFFFFFF, {}},
        // Falling channels floor too: 255 -> 0 in three steps.
        {4, 0xFF0000, 0x000000, {0xFF0000, 0xAA0000, 0x550000, 0x000000}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BuildColorRamp(c.count, c.a, c.b), c.expected) << c.count << " " << c.a;
}

TEST(GradientBands, HalvedPastAQuarterOfTheScreen)
{
    struct Case {
        int extent, screen, width, count;
    };
    // A quarter of 1024 is 256. That extent still gets bands one pixel wide, and only a larger one
    // is halved: 300 gives 150 bands of width 2.
    const Case cases[] = {
        {300, 1024, 2, 150},
        {256, 1024, 1, 256},
        {301, 1024, 2, 150},  // an odd extent leaves its last column undrawn
        {24, 768, 1, 24},
        {0, 1024, 1, 0},  // no extent, no band
    };
    for (const auto &c : cases) {
        const GradientBands g = GradientBandsFor(c.extent, c.screen);
        EXPECT_EQ(g.width, c.width) << c.extent;
        EXPECT_EQ(g.count, c.count) << c.extent;
    }
    // Odd modes run from the first colour, even ones mirror them.
    EXPECT_EQ(GradientIndex(1, 0, 10), 0);
    // Mirrored, step 0 of 10 takes the last colour, index 9.
    EXPECT_EQ(GradientIndex(2, 0, 10), 9);
    EXPECT_EQ(GradientIndex(3, 9, 10), 9);
    EXPECT_EQ(GradientIndex(4, 9, 10), 0);
}

TEST(BandShift, TwentyThreeRowsDarkenByTwentyFour)
{
    EXPECT_EQ(BandShift(0, 23), 0);
    // 25 * 22 / 23 is 23.9, which rounds to 24 and is then negated.
    EXPECT_EQ(BandShift(22, 23), -24);
    EXPECT_EQ(BandShift(23, 23), -25);
    // Halves go to even: 25 * 1 / 2 = 12.5 -> -12; 25 * 3 / 10 = 7.5 -> -8.
    EXPECT_EQ(BandShift(1, 2), -12);
    EXPECT_EQ(BandShift(3, 10), -8);
    // Zero rows must give no shift instead of a division by zero.
    EXPECT_EQ(BandShift(5, 0), 0);
    // The shift is -24. Red and green fall to 231, and the scaled blue falls by 31 to 224.
    EXPECT_EQ(BandColor(0xFFFFFF, 22, 23), vbRgb(231, 231, 224));
}

TEST(Nint, HalvesToEven)
{
    EXPECT_EQ(nint(0.5), 0);
    EXPECT_EQ(nint(1.5), 2);
    EXPECT_EQ(nint(2.5), 2);
    EXPECT_EQ(nint(-0.5), 0);
    EXPECT_EQ(nint(-1.5), -2);
    EXPECT_EQ(nint(2.4), 2);
    EXPECT_EQ(nint(2.6), 3);
}

TEST(DeriveFaceColors, EachStyle)
{
    const quint32 B = vbRgb(193, 205, 193), H = vbRgb(255, 255, 128);
    struct Case {
        int style;
        quint32 face, hover, down, value;
    };
    // In style 2 the face is the base shifted by +48, and the pressed face is that result shifted
    // by -32: 241 becomes 209, and the blue 241 loses 40 to give 201. Styles 0 and 5 keep both
    // base colours as they are.
    const Case cases[] = {
        {2, vbRgb(241, 253, 241), vbRgb(255, 255, 160), vbRgb(209, 221, 201), vbRgb(223, 223, 213)},
        {3, B, H, vbRgb(140, 140, 140), vbRgb(171, 171, 171)},
        {7, vbRgb(224, 236, 224), vbRgb(255, 255, 159), vbRgb(112, 112, 112), vbRgb(144, 144, 138)},
        {0, B, H, B, vbRgb(223, 223, 223)},
        {5, B, H, B, vbRgb(223, 223, 223)},
    };
    for (const auto &c : cases) {
        const FaceColors f = DeriveFaceColors(c.style, B, H);
        EXPECT_EQ(f.Face, c.face) << c.style;
        EXPECT_EQ(f.Hover, c.hover) << c.style;
        EXPECT_EQ(f.Down, c.down) << c.style;
        EXPECT_EQ(f.Value, c.value) << c.style;
    }
}

TEST(VbColor, SystemCodesTurnIntoThePalette)
{
    EXPECT_EQ(vbTranslate(0x00FF0000), 0x00FF0000u);
    EXPECT_EQ(vbColor(kSysButtonFace), QGuiApplication::palette().color(QPalette::Button));
    EXPECT_EQ(vbColor(kSysButtonText), QGuiApplication::palette().color(QPalette::ButtonText));
    // A translated code must be a plain colour, or it would be looked up a second time.
    EXPECT_FALSE(vbIsSystemColor(vbTranslate(kSysButtonFace)));
}

} // namespace
