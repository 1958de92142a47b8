#pragma once
#include <cstdint>
#include <QDateTime>
#include <QString>

struct AppState;
struct LinkState;

// Ident <-> 8 hexadecimal digits (element 0 first), code padding, calendar.

// text := ParamSet.IdentBytes as 8 upper-case hex digits; recomputes
// st.link.LowBattClass. Always true.
bool IdentToHex(AppState &st, QString &text);
// The battery-class rule on four Ident bytes (element 0 first).
bool IdentIsLowBattClass(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3);
// Exactly 8 hexadecimal digits (either case) -> ParamSet.IdentBytes, true;
// anything else false and the Ident untouched.
bool HexToIdent(AppState &st, const QString &text);
// A code 0..999999 of 1..6 decimal digits -> its 6-digit form, written back
// into code; true. Anything else (empty, longer than 6, not digits) is
// refused: false and code untouched.
bool PadCode6(QString &code);

// PcDateTime := now as text; true when the year's last two digits are
// divisible by 4 (no century rule).
bool IsLeapYear(LinkState &lk, const QDateTime &now = QDateTime::currentDateTime());
// Weekday 1..7 (1 Sunday) -> "Dom ".."Sab " into text, true; else false and
// text untouched.
bool DayName(int weekday, QString &text);
