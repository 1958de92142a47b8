/*
 * Converts identities, peripheral codes and dates between their stored form and text. The parsing
 * functions check the whole input before writing their output, so a refusal leaves the caller's
 * value as it was. Two conversions also update the link: IdentToHex refreshes LowBattClass, and
 * IsLeapYear leaves the formatted time in PcDateTime.
 */
#include "link/Conversions.h"

#include "link/KeyFilters.h"
#include "link/LinkState.h"

namespace {

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
}

} // namespace

bool IdentIsLowBattClass(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3)
{
    if (b0 == 0xA3)
        return true;
    if (b0 == 0xA2 && b1 == 0x03 && b2 == 0x03)
        return true;
    // The last byte decides only for the prefix A2 03 02: 94 and FE are in the class, 93 and FF
    // are not.
    if (b0 == 0xA2 && b1 == 0x03 && b2 == 0x02 && b3 >= 0x94 && b3 <= 0xFE)
        return true;
    return false;
}

namespace lnk {

QDateTime Now(const LinkState &lk)
{
    return lk.Clock ? lk.Clock() : SystemNow();
}

bool IdentToHex(LinkState &lk, const std::array<uint8_t, 4> &id, QString &text)
{
    text.clear();
    // Padding to two digits keeps the text at eight characters: 0x0A becomes "0A", not "A".
    for (uint8_t b : id)
        text += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    lk.LowBattClass = IdentIsLowBattClass(id[0], id[1], id[2], id[3]);
    return true;
}

bool HexToIdent(const QString &text, std::array<uint8_t, 4> &ident)
{
    // Exactly eight hexadecimal digits; control characters do not count as 0.
    if (text.size() != 8)
        return false;
    for (QChar c : text)
        if (!isHexDigit(c))
            return false;
    std::array<uint8_t, 4> bytes{};
    for (int i = 0; i < 4; ++i) {
        uint8_t hi = 0, lo = 0;
        HexCharToNibble(text[2 * i], hi);
        HexCharToNibble(text[2 * i + 1], lo);
        // The first character of a pair is the high half: "A3" gives 10 * 16 + 3 = 163.
        bytes[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    ident = bytes;
    return true;
}

} // namespace lnk

bool PadCode6(QString &code)
{
    // Only a peripheral code 0..999999 written in 1..6 digits has a 6-digit form.
    if (code.isEmpty() || code.size() > 6)
        return false;
    // Compared with ASCII digits, because QChar::isDigit would also accept digits of other
    // scripts.
    for (QChar c : code)
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    code = code.rightJustified(6, QLatin1Char('0'));
    return true;
}

bool IsLeapYear(LinkState &lk, const QDateTime &now)
{
    lk.PcDateTime = now.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    int year = now.date().year();
    // Only the last two digits count: 2024 gives 24 and true, and 2100 gives 0 and is true as
    // well.
    if (year >= 1000 && year <= 9999)
        year %= 100;
    return year % 4 == 0;
}

bool IsLeapYear(LinkState &lk)
{
    return IsLeapYear(lk, lnk::Now(lk));
}

bool DayName(int weekday, QString &text)
{
    static const char *const kNames[7] = {"Dom ", "Lun ", "Mar ", "Mer ", "Gio ", "Ven ", "Sab "};
    // Sunday is 1 here, whereas QDate::dayOfWeek starts with Monday as 1, so its result cannot be
    // passed in directly.
    if (weekday < 1 || weekday > 7)
        return false;
    text = QString::fromLatin1(kNames[weekday - 1]);
    return true;
}
