/*
 * Translates the stored calendar bytes into what the pickers and boxes show, and their changes
 * back into bytes of ParamSet. Most setters mark CALD at once by comparing with ParamSetRead;
 * vacation dates and validity are stored unmarked until StoreVacations compares all eight entries.
 * Vacations and holidays are compared by meaning, so two entries that are both unassigned count as
 * equal whatever their bytes. Setters taking a plant, row or entry index ignore one that is out of
 * range.
 */
#include "editor/rules/Calendar.h"

#include "editor/rules/Marking.h"
#include "params/ParamTable.h"

namespace editor {

namespace {

bool InPlant(int plant) { return plant >= 0 && plant < 4; }
bool InBand(int i) { return i >= 0 && i < 28; }

// Clamps instead of letting the cast wrap: 256 becomes 255, not 0.
uint8_t Byte(int v) { return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v)); }

bool VacationDiffers(const VacationEntry &a, const VacationEntry &b)
{
    // Bytes are compared only when both entries are valid: 0 0 0 0 against 255 255 255 255 is no
    // difference, but a valid entry against either one is.
    const bool va = VacationValid(a), vb = VacationValid(b);
    return va != vb || (va && a != b);
}

bool HolidayDiffers(const HolidayEntry &a, const HolidayEntry &b)
{
    const bool aa = HolidayAssigned(a), ab = HolidayAssigned(b);
    return aa != ab || (aa && a != b);
}

// Looks at row h for all four plants, so a difference in any plant marks CALD. The caller must
// have checked that h is 0..9.
void MarkHolidayRow(ParamState &par, int h)
{
    bool differs = false;
    for (size_t p = 0; p < 4; ++p)
        differs = differs || HolidayDiffers(par.ParamSet.Festivi[p][size_t(h)], par.ParamSetRead.Festivi[p][size_t(h)]);
    MarkIfChanged(par, ParIdx::CALD, differs);
}

HolidayEntry HolidayOf(bool ticked, const DayMonth &date)
{
    return ticked ? HolidayEntry{Byte(date.day), Byte(date.month)} : HolidayEntry{255, 255};
}

}  // namespace

CalendarMode CalendarModeOf(const ParGPRS &p, bool modoID3)
{
    // Starts with the full-mode defaults of CalendarMode; the block below changes them for the
    // reduced mode.
    CalendarMode m;
    m.full = p.Protocollo == 0 && modoID3;
    if (!m.full) {
        m.plants = 2;
        m.holidays = false;
        m.repeat = false;
        m.plantTotalControl = false;
        m.generalTotalControl = true;
        m.hysteresis = true;
    }
    return m;
}

bool CalendarEditable(const ParamState &par)
{
    return !par.ParamTable[ParIdx::CALD].Pending;
}

HourMinute ShownTime(uint8_t hour, uint8_t minute)
{
    // The minute is tested first, so 24:75 shows as 00:00 while 24:30 shows as 00:30.
    if (minute > 59 || hour > 24)
        return {};
    return {hour == 24 ? 0 : int(hour), int(minute)};
}

std::array<uint8_t, 2> StoredTime(const HourMinute &shown, uint8_t hour, uint8_t minute)
{
    // With 24:00 stored and 00:00 shown, the bytes 24 and 0 stay; once the picker shows 00:15, 0
    // and 15 are stored. Out-of-range bytes are kept in the same way while the picker shows 00:00.
    if (ShownTime(hour, minute) == shown)
        return {hour, minute};
    return {Byte(shown.hour), Byte(shown.minute)};
}

void StoreBandEnd(ParamState &par, int plant, int i, bool to, const HourMinute &shown)
{
    if (!InPlant(plant) || !InBand(i))
        return;
    // Picker 13 is day 3, band 1. A band holds from hour, from minute, to hour, to minute, so its
    // end starts at byte 2.
    const size_t d = size_t(i / 4), b = size_t(i % 4), at = to ? 2 : 0;
    auto &band = par.ParamSet.Fasce[size_t(plant)][d][b];
    const auto t = StoredTime(shown, band[at], band[at + 1]);
    band[at] = t[0];
    band[at + 1] = t[1];
    const auto &read = par.ParamSetRead.Fasce[size_t(plant)][d][b];
    MarkIfChanged(par, ParIdx::CALD, band[at] != read[at] || band[at + 1] != read[at + 1]);
}

void StoreBands(ParamState &par, int plant, const std::array<HourMinute, 28> &from,
                const std::array<HourMinute, 28> &to)
{
    if (!InPlant(plant))
        return;
    for (int i = 0; i < 28; ++i) {
        StoreBandEnd(par, plant, i, false, from[size_t(i)]);
        StoreBandEnd(par, plant, i, true, to[size_t(i)]);
    }
}

VacationEntry &Vacation(ParGPRS &p, int k)
{
    // Entry 5 is plant 2, period 1. The mask keeps the plant index within the four rows, so
    // callers check k themselves: 8 would land on entry 0.
    return p.Ferie[size_t(k / 2) & 3][size_t(k % 2)];
}

const VacationEntry &Vacation(const ParGPRS &p, int k)
{
    return p.Ferie[size_t(k / 2) & 3][size_t(k % 2)];
}

bool VacationValid(const VacationEntry &e)
{
    auto day = [](uint8_t v) { return v >= 1 && v <= 31; };
    auto month = [](uint8_t v) { return v >= 1 && v <= 12; };
    // Each byte is tested by itself; the length of the month and the order of the two dates play
    // no part.
    return day(e[0]) && month(e[1]) && day(e[2]) && month(e[3]);
}

void StoreVacationDate(ParamState &par, int k, bool to, const DayMonth &date)
{
    if (k < 0 || k > 7)
        return;
    auto &e = Vacation(par.ParamSet, k);
    const size_t at = to ? 2 : 0;
    e[at] = Byte(date.day);
    e[at + 1] = Byte(date.month);
}

void ChooseVacationValidity(ParamState &par, int k, bool valid, const DayMonth &from, const DayMonth &to)
{
    if (k < 0 || k > 7)
        return;
    Vacation(par.ParamSet, k) = valid ? VacationEntry{Byte(from.day), Byte(from.month), Byte(to.day), Byte(to.month)}
                                      : VacationEntry{255, 255, 255, 255};
}

void StoreVacations(ParamState &par, const std::array<bool, 8> &shownValid)
{
    bool differs = false;
    for (int k = 0; k < 8; ++k) {
        auto &e = Vacation(par.ParamSet, k);
        // Entries shown as valid keep the dates already in ParamSet, so those must have been
        // stored before this call.
        if (!shownValid[size_t(k)])
            e = {255, 255, 255, 255};
        // The entry is compared after the 255s are written, so a vacation just made invalid counts
        // as a difference if its read copy was valid.
        differs = differs || VacationDiffers(e, Vacation(par.ParamSetRead, k));
    }
    MarkIfChanged(par, ParIdx::CALD, differs);
}

void ChooseRepeat(ParamState &par, int plant, bool on)
{
    if (!InPlant(plant))
        return;
    par.ParamSet.RipetiFerie[size_t(plant)] = on;
    MarkIfChanged(par, ParIdx::CALD, on != par.ParamSetRead.RipetiFerie[size_t(plant)]);
}

bool HolidayAssigned(const HolidayEntry &e)
{
    return e[0] >= 1 && e[0] <= 31 && e[1] >= 1 && e[1] <= 12;
}

HolidayView ShownHolidays(const ParGPRS &p)
{
    HolidayView v;
    // Plants run in the outer loop, so a later plant overwrites the row's date. Box 9 is row 2,
    // plant 1; a row without an assigned holiday keeps an empty date.
    for (int plant = 0; plant < 4; ++plant) {
        for (int h = 0; h < 10; ++h) {
            const auto &e = p.Festivi[size_t(plant)][size_t(h)];
            if (!HolidayAssigned(e))
                continue;
            v.ticked[size_t(h * 4 + plant)] = true;
            v.date[size_t(h)] = DayMonth{e[0], e[1]};
        }
    }
    return v;
}

void ChooseHoliday(ParamState &par, int h, int plant, bool ticked, const DayMonth &date)
{
    if (!InPlant(plant) || h < 0 || h > 9)
        return;
    // Changes this plant alone; the other plants keep the date they have in this row.
    par.ParamSet.Festivi[size_t(plant)][size_t(h)] = HolidayOf(ticked, date);
    MarkHolidayRow(par, h);
}

void StoreHolidayDate(ParamState &par, int h, const std::array<bool, 4> &ticked, const DayMonth &date)
{
    if (h < 0 || h > 9)
        return;
    // Rewrites the whole row, so the ticked plants end up sharing one date.
    for (size_t p = 0; p < 4; ++p)
        par.ParamSet.Festivi[p][size_t(h)] = HolidayOf(ticked[p], date);
    MarkHolidayRow(par, h);
}

void ChoosePlantTotalControl(ParamState &par, int plant, bool on)
{
    if (!InPlant(plant))
        return;
    par.ParamSet.ControlloTotale[size_t(plant)] = on;
    MarkIfChanged(par, ParIdx::TCON, on != par.ParamSetRead.ControlloTotale[size_t(plant)]);
}

void ChooseGeneralTotalControl(ParamState &par, bool on)
{
    par.ParamSet.ControlloTotale[0] = on;
    // Compares the same element 0 as plant 0's own box, but marks CALD where
    // ChoosePlantTotalControl marks TCON.
    MarkIfChanged(par, ParIdx::CALD, on != par.ParamSetRead.ControlloTotale[0]);
}

void ChooseBandOption(ParamState &par, int which, bool on)
{
    if (which == 0)
        par.ParamSet.Rifasamento.fill(on);
    else if (which == 1)
        par.ParamSet.TxFineMancato.fill(on);
}

void ChooseIsteresi(ParamState &par, int index)
{
    // An index outside the list, such as -1 for no selection, leaves the stored value alone.
    if (index >= 0 && index <= 10)
        par.ParamSet.Isteresi = uint8_t(index);
}

QStringList IsteresiItems()
{
    QStringList items;
    // The position of an item must equal its number, because ChooseIsteresi stores the index
    // itself; the padding makes each text four characters wide.
    for (int i = 0; i <= 9; ++i)
        items << QStringLiteral("   ") + QString::number(i);
    items << QStringLiteral("  10");
    return items;
}

}  // namespace editor
