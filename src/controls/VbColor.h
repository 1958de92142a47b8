#pragma once
#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <cstdint>

// Colours travel as 24-bit values with red in the low byte (0x00BBGGRR), or
// as a system-colour code: the high bit set and the system colour's index in
// the low byte. Every conversion goes through these helpers.

constexpr quint32 kSysButtonFace = 0x8000000F;
constexpr quint32 kSysButtonText = 0x80000012;

inline bool vbIsSystemColor(quint32 v)
{
    return (v & 0x80000000u) != 0;
}

inline quint32 vbValue(const QColor &c)
{
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}

// A system colour as the application's palette has it; an RGB value as it is.
inline quint32 vbTranslate(quint32 v)
{
    if (!vbIsSystemColor(v))
        return v;
    const QPalette pal = QGuiApplication::palette();
    QColor c;
    switch (v & 0xFF) {
    case 5: c = pal.color(QPalette::Base); break;                          // window
    case 8: c = pal.color(QPalette::Text); break;                          // window text
    case 13: c = pal.color(QPalette::Highlight); break;
    case 14: c = pal.color(QPalette::HighlightedText); break;
    case 16: c = pal.color(QPalette::Dark); break;                         // button shadow
    case 17: c = pal.color(QPalette::Disabled, QPalette::Text); break;     // grey text
    case 18: c = pal.color(QPalette::ButtonText); break;
    case 20: c = pal.color(QPalette::Light); break;                        // button highlight
    case 21: c = pal.color(QPalette::Shadow); break;                       // dark shadow
    case 15: c = pal.color(QPalette::Button); break;                       // button face
    default: c = pal.color(QPalette::Window); break;
    }
    return vbValue(c);
}

inline QColor vbColor(quint32 v)
{
    v = vbTranslate(v);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// (red, green, blue) -> the stored value.
constexpr quint32 vbRgb(int r, int g, int b)
{
    return quint32(r & 0xFF) | (quint32(g & 0xFF) << 8) | (quint32(b & 0xFF) << 16);
}
