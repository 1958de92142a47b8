/*
 * Maps single bytes to UTF-16 units and back, using one table for 0x80 to 0x9F, where Windows-1252
 * departs from Latin-1; elsewhere byte and code are equal. Bytes turned into text by toText come
 * back unchanged through fromText.
 */
#include "link/Cp1252.h"

#include <array>

namespace {

// 0x80..0x9F; 0 where the code page defines no character.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

namespace Cp1252 {

QString toText(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = uint8_t(c);
        const char16_t u = (b >= 0x80 && b <= 0x9F && kHigh[b - 0x80]) ? kHigh[b - 0x80] : char16_t(b);
        out.append(QChar(u));
    }
    return out;
}

QByteArray fromText(const QString &text, bool *lossless)
{
    QByteArray out;
    out.reserve(text.size());
    bool ok = true;
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        int b = -1;
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            b = u;
        } else {
            for (int i = 0; i < 32; ++i) {
                // The second test takes back undefined bytes: U+0081 returns to 0x81, but U+0080
                // becomes '?', since byte 0x80 stands for the euro sign.
                if (kHigh[i] == u || (kHigh[i] == 0 && u == 0x80 + i)) {
                    b = 0x80 + i;
                    break;
                }
            }
        }
        if (b < 0) {
            // Work is per UTF-16 unit, so a character stored as a surrogate pair yields two '?'.
            ok = false;
            b = '?';
        }
        out.append(char(b));
    }
    if (lossless)
        *lossless = ok;
    return out;
}

}  // namespace Cp1252
