#pragma once
#include <array>
#include <cstdint>
#include <QDateTime>
#include <QString>

struct LinkState;

// Ident <-> 8 hexadecimal digits (element 0 first), code padding, calendar.

// The battery-class rule on four Ident bytes (element 0 first).
bool IdentIsLowBattClass(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3);
// A code 0..999999 of 1..6 decimal digits -> its 6-digit form, written back
// into code; true. Anything else (empty, longer than 6, not digits) is
// refused: false and code untouched.
bool PadCode6(QString &code);

// PcDateTime := now as text; true when the year's last two digits are
// divisible by 4 (no century rule).
bool IsLeapYear(LinkState &lk, const QDateTime &now);
// The same at the link's clock (lk.Clock).
bool IsLeapYear(LinkState &lk);
// Weekday 1..7 (1 Sunday) -> "Dom ".."Sab " into text, true; else false and
// text untouched.
bool DayName(int weekday, QString &text);

namespace lnk {

// The link's clock: lk.Clock, the system's time unless a test pinned it.
QDateTime Now(const LinkState &lk);

// text := ident as 8 upper-case hex digits; recomputes lk.LowBattClass.
// Always true.
bool IdentToHex(LinkState &lk, const std::array<uint8_t, 4> &ident, QString &text);
// Exactly 8 hexadecimal digits (either case) -> ident, true; anything else
// false and ident untouched.
bool HexToIdent(const QString &text, std::array<uint8_t, 4> &ident);

} // namespace lnk
