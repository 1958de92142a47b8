/*
 * Works out button colours by plain arithmetic on 24-bit values, channel by channel and clamped to
 * 0..255. Shifted shades go through ShiftColor by way of S and Sb, on which BandColor and
 * DeriveFaceColors build, so a change to its clamping shows in bands and faces alike. Nothing is
 * kept between calls.
 */
#include "controls/QxButtonColors.h"

#include <algorithm>
#include <cmath>

namespace controls {

int nint(double x)
{
    const double f = std::floor(x);
    const double d = x - f;
    if (d < 0.5)
        return int(f);
    if (d > 0.5)
        return int(f) + 1;
    // An exact half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Flooring keeps this
    // true below zero, where -12.5 floors to -13, is odd and becomes -12.
    const int i = int(f);
    return (i % 2 == 0) ? i : i + 1;
}

namespace {

int clampByte(int v)
{
    return std::clamp(v, 0, 255);
}

quint32 shiftOnce(quint32 c, int n, bool blueScale, bool invert)
{
    int r = int(c & 0xFF) + n;
    int g = int((c >> 8) & 0xFF) + n;
    const int b0 = int((c >> 16) & 0xFF);
    // The division drops the fraction towards zero: blue 128 with n -32 loses 21, while red and
    // green lose 32.
    int b = blueScale ? b0 + (n * b0) / 192 : b0 + n;
    r = clampByte(r);
    g = clampByte(g);
    b = clampByte(b);
    if (invert) {
        r = 255 - r;
        g = 255 - g;
        b = 255 - b;
    }
    return quint32(r) | (quint32(g) << 8) | (quint32(b) << 16);
}

} // namespace

quint32 ShiftColor(quint32 c, int &n, bool blueScale, bool avoid, bool invert)
{
    quint32 result = shiftOnce(c, n, blueScale, invert);
    // Each turn changes the offset; three turns always leave black and white.
    for (int turn = 0; avoid && turn < 3 && (result == 0 || result == 0xFFFFFF); ++turn) {
        // White with n 0 shows the path: n becomes 64 and clamping leaves white, then n becomes
        // -64 and gives 0xBFBFBF.
        n = -n;
        if (n == 0)
            n = 64;
        result = shiftOnce(c, n, blueScale, invert);
    }
    return result;
}

std::vector<quint32> BuildColorRamp(int count, quint32 a, quint32 b)
{
    std::vector<quint32> ramp(size_t(std::max(count, 0)));
    if (ramp.empty())
        return ramp;
    ramp[0] = a;
    const int upper = count - 1;
    if (upper == 0)
        return ramp;
    double run[3] = {double(a & 0xFF), double((a >> 8) & 0xFF), double((a >> 16) & 0xFF)};
    const int end[3] = {int(b & 0xFF), int((b >> 8) & 0xFF), int((b >> 16) & 0xFF)};
    double step[3];
    for (int ch = 0; ch < 3; ++ch)
        step[ch] = (end[ch] - run[ch]) / upper;
    for (int k = 1; k <= upper; ++k) {
        // Fractions stay in run and only the stored colour is floored: three colours from 0 to 255
        // give 0, 127 and 255.
        for (int ch = 0; ch < 3; ++ch)
            run[ch] = std::clamp(run[ch] + step[ch], 0.0, 255.0);
        ramp[size_t(k)] = quint32(std::floor(run[0])) + quint32(std::floor(run[1])) * 256u
            + quint32(std::floor(run[2])) * 65536u;
    }
    return ramp;
}

GradientBands GradientBandsFor(int extent, int screenExtent)
{
    GradientBands g;
    if (extent <= 0)
        return g;
    // Whole division: on a 1920-pixel screen 480 pixels give 4 and 480 single bands, while 600
    // give 3 and 300 double bands.
    const int q = screenExtent / extent;
    if (q < 4) {
        g.width = 2;
        g.count = extent / 2;
    } else {
        g.width = 1;
        g.count = extent;
    }
    return g;
}

int BandShift(int row, int height)
{
    // A button with no height has no rows to shade.
    if (height <= 0)
        return 0;
    return nint(-25.0 * row / height);
}

quint32 BandColor(quint32 fill, int row, int height)
{
    return Sb(fill, BandShift(row, height));
}

FaceColors DeriveFaceColors(int buttonStyle, quint32 back, quint32 hover)
{
    FaceColors f;
    switch (buttonStyle) {
    case 2:
        f.Face = Sb(back, 48);
        f.Hover = Sb(hover, 48);
        // Built on the lightened Face, which has to be set first.
        f.Down = Sb(f.Face, -32);
        f.Value = Sb(kWhite, -32);
        break;
    case 3:
        f.Face = back;
        f.Hover = hover;
        f.Down = S(kGrey, 12);
        f.Value = S(f.Down, 31);
        break;
    case 7:
        f.Face = S(back, 31);
        f.Hover = S(hover, 31);
        f.Down = S(kGrey, -16);
        f.Value = Sb(kGrey, 16);
        break;
    default:
        f.Face = back;
        f.Hover = hover;
        f.Down = back;
        f.Value = S(kWhite, -32);
        break;
    }
    return f;
}

} // namespace controls
