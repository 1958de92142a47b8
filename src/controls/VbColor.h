#pragma once
#include <QColor>
#include <cstdint>

// Colours travel as 24-bit values with red in the low byte (0x00BBGGRR).
// Every conversion goes through these two.
inline QColor vbColor(quint32 v)
{
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

inline quint32 vbValue(const QColor &c)
{
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}

// (red, green, blue) -> the stored value.
constexpr quint32 vbRgb(int r, int g, int b)
{
    return quint32(r & 0xFF) | (quint32(g & 0xFF) << 8) | (quint32(b & 0xFF) << 16);
}
