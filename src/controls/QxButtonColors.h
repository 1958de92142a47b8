#pragma once
// The colour arithmetic of the owner-drawn button: every lighter or darker
// shade, the gradient ramps and bands and the face colours of each style.
// Colours are 24-bit values with red in the low byte. No widgets here.
#include <QtGlobal>
#include <vector>

namespace controls {

// x rounded to the nearest integer, halves to even.
int nint(double x);

// Shifts every channel of c by n (blue by n * blue / 192 with blueScale),
// clamped to 0..255, optionally inverted. With avoid, a result of pure black
// or pure white turns the offset round (64 when it is 0) and starts again;
// n then holds the offset that was used.
quint32 ShiftColor(quint32 c, int &n, bool blueScale = false, bool avoid = false, bool invert = false);

// The two forms every painter uses: S(c, n) and Sb(c, n).
inline quint32 S(quint32 c, int n) { return ShiftColor(c, n); }
inline quint32 Sb(quint32 c, int n) { return ShiftColor(c, n, true); }

// count colours running from a (exactly, element 0) to b.
std::vector<quint32> BuildColorRamp(int count, quint32 a, quint32 b);

// Bands of a gradient across extent pixels (the button's width, or height for
// the vertical modes 3 and 4) on a screen screenExtent pixels across in the
// same direction: 2-pixel bands when the button spans over a quarter of it.
struct GradientBands {
    int width = 1;
    int count = 0;
};
GradientBands GradientBandsFor(int extent, int screenExtent);

// The colour index of band i of count for a gradient mode: odd modes run
// from the first colour, even modes from the last.
inline int GradientIndex(int mode, int i, int count) { return (mode % 2) ? i : count - 1 - i; }

// Row y of the shaded face of style 2: the fill colour darkened by up to 25
// from the top row to the bottom one.
int BandShift(int row, int height);
quint32 BandColor(quint32 fill, int row, int height);

// The four faces a style derives from the back and hover colours (both
// already turned into RGB).
struct FaceColors {
    quint32 Face = 0;
    quint32 Hover = 0;
    quint32 Down = 0;
    quint32 Value = 0;
};
FaceColors DeriveFaceColors(int buttonStyle, quint32 back, quint32 hover);

// Named colours the painters share.
constexpr quint32 kWhite = 0xFFFFFF;
constexpr quint32 kGrey = 0x808080;
constexpr quint32 kBlack = 0x000000;

} // namespace controls
