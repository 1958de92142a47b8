// The calendar window's value rules: what a picker shows of the stored
// bytes and what it stores back (the band that ends at 24:00 included), the
// reduced ID2 layout, vacations and holidays per plant, and which parameter
// each choice marks.
#include <gtest/gtest.h>

#include "Marks.h"

#include "editor/rules/Calendar.h"
#include "params/CodecsCald.h"
#include "params/ExchangeVars.h"
#include "params/ParamTable.h"

using editor::DayMonth;
using editor::HourMinute;

namespace {

ParamState Fresh()
{
    ParamState par;
    ExchangeVars ex;
    IniSubject(par, ex, true);
    return par;
}

struct TimeCase {
    int storedHour, storedMinute;
    HourMinute picker;          // what the picker shows of the stored time
    HourMinute edited;          // what the picker shows when it is left
    int keptHour, keptMinute;   // the bytes stored back
};

void PrintTo(const TimeCase &c, std::ostream *os)
{
    *os << "stored " << c.storedHour << ":" << c.storedMinute << ", left at " << c.edited.hour << ":"
        << c.edited.minute;
}

class BandTime : public ::testing::TestWithParam<TimeCase> {};

TEST_P(BandTime, ShownAndStoredBack)
{
    const TimeCase c = GetParam();
    EXPECT_EQ(editor::ShownTime(uint8_t(c.storedHour), uint8_t(c.storedMinute)), c.picker);
    const auto b = editor::StoredTime(c.edited, uint8_t(c.storedHour), uint8_t(c.storedMinute));
    EXPECT_EQ(b[0], c.keptHour);
    EXPECT_EQ(b[1], c.keptMinute);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BandTime,
    ::testing::Values(
        // An ordinary time shows as it is; a new time is taken as shown.
        TimeCase{8, 0, {8, 0}, {8, 0}, 8, 0},
        TimeCase{8, 0, {8, 0}, {12, 30}, 12, 30},
        // The board's midnight at the end of a day: no picker shows 24:00, so
        // it shows 00:00 and stays 24:00 while left so.
        TimeCase{24, 0, {0, 0}, {0, 0}, 24, 0},
        TimeCase{24, 30, {0, 30}, {0, 30}, 24, 30},
        TimeCase{24, 0, {0, 0}, {1, 0}, 1, 0},
        // A band not in use stays 00:00; 00:00 entered over a time is 00:00.
        TimeCase{0, 0, {0, 0}, {0, 0}, 0, 0},
        TimeCase{12, 0, {12, 0}, {0, 0}, 0, 0},
        // Bytes no decoder writes show as 00:00 and survive a look.
        TimeCase{30, 0, {0, 0}, {0, 0}, 30, 0},
        TimeCase{8, 75, {0, 0}, {0, 0}, 8, 75}),
                         [](const ::testing::TestParamInfo<TimeCase> &i) {
                             return "Case" + std::to_string(i.index) + "_Stored" + std::to_string(i.param.storedHour) +
                                    "h" + std::to_string(i.param.storedMinute);
                         });

TEST(CalendarBands, MidnightBandLookedAtStaysAndTravelsAs1380To1440)
{
    ParamState par = Fresh();
    par.ParamSet.Fasce[0][3][0] = {23, 0, 24, 0};   // Wednesday, band 1
    par.ParamSet.Fasce[1][0][1] = {0, 0, 24, 0};    // all of Sunday
    par.ParamSetRead = par.ParamSet;
    // The pickers of both pages left as they show the stored bands.
    for (int plant : {0, 1}) {
        std::array<HourMinute, 28> from, to;
        for (int i = 0; i < 28; ++i) {
            const auto &b = par.ParamSet.Fasce[size_t(plant)][size_t(i / 4)][size_t(i % 4)];
            from[size_t(i)] = editor::ShownTime(b[0], b[1]);
            to[size_t(i)] = editor::ShownTime(b[2], b[3]);
        }
        editor::StoreBands(par, plant, from, to);
    }
    EXPECT_EQ(par.ParamSet.Fasce, par.ParamSetRead.Fasce);
    EXPECT_FALSE(IsMarked(par, ParIdx::CALD));
    const CalendarBlock b = params::CalendarBlockOf(par.ParamSet, 0);
    const int at = 1 + 16 * 3;
    EXPECT_EQ(b[at] + 256 * b[at + 1], 1380);
    EXPECT_EQ(b[at + 2] + 256 * b[at + 3], 1440);
}

TEST(CalendarBands, EachEndStoresIntoItsPlantDayAndBandAndMarksOnlyWhenItDiffers)
{
    ParamState par = Fresh();
    par.ParamSet.Fasce[1][1][2] = {8, 0, 12, 0};
    par.ParamSetRead = par.ParamSet;
    const int i = 1 * 4 + 2;  // Monday, band 3
    editor::StoreBandEnd(par, 1, i, false, {8, 0});
    editor::StoreBandEnd(par, 1, i, true, {12, 0});
    EXPECT_FALSE(IsMarked(par, ParIdx::CALD));
    editor::StoreBandEnd(par, 1, i, true, {12, 45});
    EXPECT_EQ(par.ParamSet.Fasce[1][1][2], (std::array<uint8_t, 4>{8, 0, 12, 45}));
    EXPECT_TRUE(IsMarked(par, ParIdx::CALD));
    EXPECT_EQ(MarkedSet(par), std::set<int>{ParIdx::CALD});
    // Other plants and days untouched; a page that is not a plant stores nothing.
    ParamState other = par;
    editor::StoreBandEnd(other, 4, i, true, {1, 0});
    EXPECT_EQ(other.ParamSet.Fasce, par.ParamSet.Fasce);
    EXPECT_EQ(par.ParamSet.Fasce[0], par.ParamSetRead.Fasce[0]);
    EXPECT_EQ(par.ParamSet.Fasce[1][2], par.ParamSetRead.Fasce[1][2]);
}

struct ModeCase {
    uint8_t protocol;
    bool modoID3;
    bool full;
    int plants;
};
void PrintTo(const ModeCase &c, std::ostream *os) { *os << "Protocol" << int(c.protocol) << (c.modoID3 ? "_Id3" : "_NoId3"); }

class CalendarModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(CalendarModes, ReducedForID2)
{
    const ModeCase c = GetParam();
    ParGPRS p;
    p.Protocollo = c.protocol;
    const editor::CalendarMode m = editor::CalendarModeOf(p, c.modoID3);
    EXPECT_EQ(m.full, c.full);
    EXPECT_EQ(m.plants, c.plants);
    EXPECT_EQ(m.holidays, c.full);
    EXPECT_EQ(m.repeat, c.full);
    EXPECT_EQ(m.plantTotalControl, c.full);
    EXPECT_EQ(m.generalTotalControl, !c.full);
    EXPECT_EQ(m.hysteresis, !c.full);
}

INSTANTIATE_TEST_SUITE_P(Cases, CalendarModes,
                         ::testing::Values(ModeCase{0, true, true, 4}, ModeCase{1, true, false, 2},
                                           ModeCase{0, false, false, 2}),
                         [](const ::testing::TestParamInfo<ModeCase> &i) {
                             return "Protocol" + std::to_string(i.param.protocol) + (i.param.modoID3 ? "_Id3" : "_NoId3");
                         });

TEST(CalendarPending, EditableOnlyOnceTheCalendarIsRead)
{
    ParamState par = Fresh();
    IniPending(par);
    EXPECT_FALSE(editor::CalendarEditable(par));
    par.ParamTable[ParIdx::CALD].Pending = false;
    EXPECT_TRUE(editor::CalendarEditable(par));
}

TEST(CalendarVacations, ValidityReadsDaysAndMonths)
{
    EXPECT_TRUE(editor::VacationValid({31, 12, 6, 1}));
    EXPECT_FALSE(editor::VacationValid({0, 12, 6, 1}));
    EXPECT_FALSE(editor::VacationValid({1, 13, 6, 1}));
    EXPECT_FALSE(editor::VacationValid({255, 255, 255, 255}));
    EXPECT_FALSE(editor::VacationValid({0, 0, 0, 0}));
}

TEST(CalendarVacations, OptionsStoreIntoTheirPlantAndPeriodOnly)
{
    ParamState par = Fresh();
    const auto before = par.ParamSet.Ferie;
    // Plant 3, first period: entry 4.
    editor::ChooseVacationValidity(par, 4, true, {3, 7}, {17, 7});
    EXPECT_EQ(par.ParamSet.Ferie[2][0], (std::array<uint8_t, 4>{3, 7, 17, 7}));
    editor::StoreVacationDate(par, 5, true, {30, 9});  // plant 3, second period, to date
    EXPECT_EQ(par.ParamSet.Ferie[2][1], (std::array<uint8_t, 4>{0, 0, 30, 9}));
    for (size_t p : {0u, 1u, 3u})
        EXPECT_EQ(par.ParamSet.Ferie[p], before[p]);
    // The options and pickers mark nothing; closing does.
    EXPECT_TRUE(Marked(par).empty());
    editor::ChooseVacationValidity(par, 4, false, {3, 7}, {17, 7});
    EXPECT_EQ(par.ParamSet.Ferie[2][0], (std::array<uint8_t, 4>{255, 255, 255, 255}));
}

struct ClosingCase {
    const char *name;
    std::array<uint8_t, 4> read;    // entry 2 (plant 2, first period) as read
    std::array<uint8_t, 4> edited;  // and as the page left it
    bool shownValid;
    std::array<uint8_t, 4> stored;
    bool marked;
};

class VacationClosing : public ::testing::TestWithParam<ClosingCase> {};

TEST_P(VacationClosing, NotValidBecomes255AndMarksOnlyAChangeOfMeaning)
{
    const ClosingCase c = GetParam();
    ParamState par = Fresh();
    par.ParamSetRead.Ferie[1][0] = c.read;
    par.ParamSet.Ferie[1][0] = c.edited;
    std::array<bool, 8> shown{};
    shown[2] = c.shownValid;
    editor::StoreVacations(par, shown);
    EXPECT_EQ(par.ParamSet.Ferie[1][0], c.stored);
    // The other entries were not valid and are sent as not valid.
    EXPECT_EQ(par.ParamSet.Ferie[3][1], (std::array<uint8_t, 4>{255, 255, 255, 255}));
    EXPECT_EQ(IsMarked(par, ParIdx::CALD), c.marked);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VacationClosing,
    ::testing::Values(
        // A board's 255 vacation reads into the defaults' zeros: looked at, not changed.
        ClosingCase{"unchangedNotValid", {0, 0, 0, 0}, {0, 0, 0, 0}, false, {255, 255, 255, 255}, false},
        ClosingCase{"unchangedValid", {10, 8, 20, 8}, {10, 8, 20, 8}, true, {10, 8, 20, 8}, false},
        ClosingCase{"madeNotValid", {10, 8, 20, 8}, {10, 8, 20, 8}, false, {255, 255, 255, 255}, true},
        ClosingCase{"madeValid", {0, 0, 0, 0}, {31, 12, 6, 1}, true, {31, 12, 6, 1}, true},
        ClosingCase{"newDates", {10, 8, 20, 8}, {10, 8, 21, 8}, true, {10, 8, 21, 8}, true},
        // Dates picked while "Non valido" shows go back to 255.
        ClosingCase{"datesUnderNotValid", {0, 0, 0, 0}, {1, 2, 3, 4}, false, {255, 255, 255, 255}, false}),
    [](const auto &tp) { return std::string(tp.param.name); });

TEST(CalendarVacations, RepeatFlagPerPlantMarksCald)
{
    ParamState par = Fresh();
    editor::ChooseRepeat(par, 2, true);
    EXPECT_EQ(par.ParamSet.RipetiFerie, (std::array<bool, 4>{false, false, true, false}));
    EXPECT_EQ(MarkedSet(par), std::set<int>{ParIdx::CALD});
}

TEST(CalendarHolidays, ShownRowsTickEveryAssignedPlantAndShowTheLastDate)
{
    ParGPRS p;
    for (auto &plant : p.Festivi)
        for (auto &h : plant)
            h = {255, 255};
    p.Festivi[0][3] = {1, 5};
    p.Festivi[2][3] = {2, 5};
    p.Festivi[1][9] = {26, 12};
    p.Festivi[3][0] = {0, 5};  // day 0: not assigned
    const editor::HolidayView v = editor::ShownHolidays(p);
    std::array<bool, 40> ticked{};
    ticked[3 * 4 + 0] = ticked[3 * 4 + 2] = ticked[9 * 4 + 1] = true;
    EXPECT_EQ(v.ticked, ticked);
    EXPECT_EQ(v.date[3], (DayMonth{2, 5}));
    EXPECT_EQ(v.date[9], (DayMonth{26, 12}));
    EXPECT_FALSE(v.date[0].has_value());
}

TEST(CalendarHolidays, BoxesAndDatesStorePerPlant)
{
    ParamState par = Fresh();
    for (auto *set : {&par.ParamSet, &par.ParamSetRead})
        set->Festivi[0][3] = {25, 12};
    // Plant 2's box in the row of the fourth holiday.
    editor::ChooseHoliday(par, 3, 1, true, {25, 12});
    EXPECT_EQ(par.ParamSet.Festivi[1][3], (std::array<uint8_t, 2>{25, 12}));
    EXPECT_EQ(par.ParamSet.Festivi[2][3], (std::array<uint8_t, 2>{0, 0}));
    EXPECT_TRUE(IsMarked(par, ParIdx::CALD));
    // A new date for the row goes to every ticked plant, 255 255 to the others.
    editor::StoreHolidayDate(par, 3, {true, true, false, false}, {26, 12});
    EXPECT_EQ(par.ParamSet.Festivi[0][3], (std::array<uint8_t, 2>{26, 12}));
    EXPECT_EQ(par.ParamSet.Festivi[1][3], (std::array<uint8_t, 2>{26, 12}));
    EXPECT_EQ(par.ParamSet.Festivi[2][3], (std::array<uint8_t, 2>{255, 255}));
    EXPECT_EQ(par.ParamSet.Festivi[0][4], (std::array<uint8_t, 2>{0, 0}));
}

TEST(CalendarHolidays, UntickingAReadHolidayMarksCald)
{
    ParamState par = Fresh();
    for (auto *set : {&par.ParamSet, &par.ParamSetRead})
        set->Festivi[1][3] = {25, 12};
    // The picker still shows the read date; the holiday is taken away.
    editor::ChooseHoliday(par, 3, 1, false, {25, 12});
    EXPECT_EQ(par.ParamSet.Festivi[1][3], (std::array<uint8_t, 2>{255, 255}));
    EXPECT_TRUE(IsMarked(par, ParIdx::CALD));
    // A date picked in a row no plant keeps changes nothing a board sees.
    ParamState quiet = Fresh();
    editor::StoreHolidayDate(quiet, 5, {false, false, false, false}, {8, 12});
    EXPECT_FALSE(IsMarked(quiet, ParIdx::CALD));
}

TEST(CalendarTotalControl, PlantBoxMarksTconGeneralBoxMarksCald)
{
    ParamState par = Fresh();
    editor::ChoosePlantTotalControl(par, 2, true);
    EXPECT_EQ(par.ParamSet.ControlloTotale, (std::array<bool, 4>{false, false, true, false}));
    EXPECT_EQ(MarkedSet(par), std::set<int>{ParIdx::TCON});

    ParamState id2 = Fresh();
    editor::ChooseGeneralTotalControl(id2, true);
    EXPECT_TRUE(id2.ParamSet.ControlloTotale[0]);
    EXPECT_EQ(MarkedSet(id2), std::set<int>{ParIdx::CALD});
}

TEST(CalendarOptions, BandOptionsForAllPlantsAndHysteresisMarkNothing)
{
    ParamState par = Fresh();
    par.ParamSet.Rifasamento = {false, true, false, true};
    editor::ChooseBandOption(par, 0, true);
    EXPECT_EQ(par.ParamSet.Rifasamento, (std::array<bool, 4>{true, true, true, true}));
    editor::ChooseBandOption(par, 1, false);
    EXPECT_EQ(par.ParamSet.TxFineMancato, (std::array<bool, 4>{false, false, false, false}));
    editor::ChooseIsteresi(par, 10);
    EXPECT_EQ(par.ParamSet.Isteresi, 10);
    editor::ChooseIsteresi(par, 11);
    EXPECT_EQ(par.ParamSet.Isteresi, 10);
    EXPECT_TRUE(Marked(par).empty());
    const QStringList items = editor::IsteresiItems();
    ASSERT_EQ(items.size(), 11);
    EXPECT_EQ(items.first(), QStringLiteral("   0"));
    EXPECT_EQ(items[9], QStringLiteral("   9"));
    EXPECT_EQ(items.last(), QStringLiteral("  10"));
}

}  // namespace
