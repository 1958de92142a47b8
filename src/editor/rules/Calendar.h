#pragma once
// The value rules of the calendar window (formFASCE): what its pickers show
// of the stored calendar bytes, what a picker, option or box stores back, and
// which parameter that marks. Plants 0..3, days 0..6 (Sunday first), bands
// 0..3; picker index i = day x 4 + band.
#include <array>
#include <cstdint>
#include <optional>

#include <QStringList>

#include "params/ParamState.h"

namespace editor {

// What a time picker shows: 0..23 hours, 0..59 minutes.
struct HourMinute {
    int hour = 0;
    int minute = 0;
    bool operator==(const HourMinute &) const = default;
};

// What a date picker shows: day 1..31, month 1..12.
struct DayMonth {
    int day = 1;
    int month = 1;
    bool operator==(const DayMonth &) const = default;
};

// Full mode: a board on the ID3 protocol with the ID3 lists offered. The
// reduced mode (a board set to ID2) serves plants 1 and 2 only, has no
// holidays, no repeat flags and one general total-control box in place of
// one per plant; only it offers the hysteresis list.
struct CalendarMode {
    bool full = true;
    int plants = 4;             // page buttons and vacation entries usable
    bool holidays = true;       // holiday dates and boxes usable
    bool repeat = true;         // repeat boxes usable
    bool plantTotalControl = true;    // chkID3TOT shown on the band pages
    bool generalTotalControl = false; // chkTOT shown on the holiday page
    bool hysteresis = false;    // comboIST usable
};
CalendarMode CalendarModeOf(const ParGPRS &p, bool modoID3);

// The pages can be edited only once the calendar has been read or loaded.
bool CalendarEditable(const ParamState &par);

// --- Bands -------------------------------------------------------------

// What a picker shows for a stored time. A band may end at 24:00 (the
// board's midnight, 1440 minutes), which no picker can show: 24:mm shows as
// 00:mm. Bytes out of range show as 00:00.
HourMinute ShownTime(uint8_t hour, uint8_t minute);

// The bytes a picker's time stores over the stored (hour, minute): while the
// picker still shows what the stored time shows, the stored bytes stay, so
// a band ending at 24:00 survives being looked at.
std::array<uint8_t, 2> StoredTime(const HourMinute &shown, uint8_t hour, uint8_t minute);

// The Validate handler of DTPickDa (i) (to = false) or DTPickA (i) (to =
// true): stores the picker's time into that end of the band of plant, marks
// CALD when its bytes differ from the read copy.
void StoreBandEnd(ParamState &par, int plant, int i, bool to, const HourMinute &shown);

// formFASCE.StoreBands: the 28 from and 28 to pickers of one plant page.
void StoreBands(ParamState &par, int plant, const std::array<HourMinute, 28> &from,
                const std::array<HourMinute, 28> &to);

// --- Vacations ---------------------------------------------------------

// Entry k = plant x 2 + period (0..7).
using VacationEntry = std::array<uint8_t, 4>;  // from day, from month, to day, to month
VacationEntry &Vacation(ParGPRS &p, int k);
const VacationEntry &Vacation(const ParGPRS &p, int k);

// Valid: both days 1..31, both months 1..12. All four 255 is how the board
// is told "not valid".
bool VacationValid(const VacationEntry &e);

// The Validate handlers of DTPickGda (k) (to = false) and DTPickGa (k):
// the date goes into its two bytes whatever the validity option shows;
// nothing is marked.
void StoreVacationDate(ParamState &par, int k, bool to, const DayMonth &date);

// opbVAL: "Valido" stores both pickers' dates, "Non valido" 255 in all four
// bytes; nothing is marked.
void ChooseVacationValidity(ParamState &par, int k, bool valid, const DayMonth &from, const DayMonth &to);

// formFASCE.StoreVacations (on closing): every entry whose option shows "Non
// valido" gets 255 in all four bytes. CALD is marked when an entry now means
// something else than its read copy: valid with other dates, or valid on one
// side only. Two entries that are both not valid mean the same whatever their
// bytes (a board's 255 vacation reads into the defaults' zeros), so looking
// at the page and closing marks nothing.
void StoreVacations(ParamState &par, const std::array<bool, 8> &shownValid);

// chkRipeti (plant): the repeat flag; marks CALD.
void ChooseRepeat(ParamState &par, int plant, bool on);

// --- Holidays ----------------------------------------------------------

using HolidayEntry = std::array<uint8_t, 2>;  // day, month; 255 255 = not assigned
bool HolidayAssigned(const HolidayEntry &e);

// What the holiday page shows: box h x 4 + plant ticked for every assigned
// holiday, and each row's date (the last plant's when several hold it).
struct HolidayView {
    std::array<bool, 40> ticked{};
    std::array<std::optional<DayMonth>, 10> date{};
};
HolidayView ShownHolidays(const ParGPRS &p);

// chkFeste (h x 4 + plant): a ticked box stores the row picker's date for
// that plant, an unticked one 255 255. Marks CALD when the holiday now means
// something else than its read copy.
void ChooseHoliday(ParamState &par, int h, int plant, bool ticked, const DayMonth &date);

// The Validate handler of DTPickFest (h): the row's date for every plant
// whose box is ticked, 255 255 for the others; marks CALD as above.
void StoreHolidayDate(ParamState &par, int h, const std::array<bool, 4> &ticked, const DayMonth &date);

// --- Other controls ----------------------------------------------------

// chkID3TOT on plant's page: marks TCON.
void ChoosePlantTotalControl(ParamState &par, int plant, bool on);
// chkTOT (reduced mode): element 0 of ControlloTotale, the general command;
// it is a calendar setting there and marks CALD.
void ChooseGeneralTotalControl(ParamState &par, bool on);
// chkFas (0) Rifasamento, (1) TxFineMancato: all four plants alike; nothing
// marked here (the change check marks ISSW).
void ChooseBandOption(ParamState &par, int which, bool on);
// comboIST: the list index is the minutes; nothing marked (no record
// carries the hysteresis).
void ChooseIsteresi(ParamState &par, int index);
// The items of comboIST: "   0" .. "   9", "  10".
QStringList IsteresiItems();

}  // namespace editor
