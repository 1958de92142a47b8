// What the input, output, plant and diagnostic fillers correct, and the
// simple choices of those tabs, without widgets.
#include <gtest/gtest.h>

#include "Marks.h"

#include <set>

#include "editor/rules/TabValues.h"
#include "params/ParamTable.h"

namespace {

// Calls the correction and display rules directly on ParGPRS or ParamState. Corrections that take
// a ParamState can mark a parameter as well as change it, so those tests compare the whole set of
// marks; the clamps take a bare ParGPRS and have no table to mark. The last test covers the
// mapping from stored values to list entries and texts.
struct FilterCase {
    const char *name;
    uint8_t input;
    int32_t before;
    int32_t after;
    bool marks;
};

class PlantFilterTable : public ::testing::TestWithParam<FilterCase> {};

TEST_P(PlantFilterTable, CorrectsAndMarksIsdl)
{
    const FilterCase c = GetParam();
    ParamState par;
    par.ParamSet.INTPImpianto[1] = c.input;
    par.ParamSet.ISDL[1] = c.before;
    par.ParamSetRead = par.ParamSet;
    EXPECT_EQ(editor::CorrectPlantFilter(par, 1), c.after);
    EXPECT_EQ(par.ParamSet.ISDL[1], c.after);
    EXPECT_EQ(MarkedSet(par), c.marks ? std::set<int>{ParIdx::ISDL} : std::set<int>{});
}

// A plant without an input must have filter time 0, and one with an input must not: 0 becomes 2,
// while 7 stays. The mark follows only from a real change.
INSTANTIATE_TEST_SUITE_P(Cases, PlantFilterTable,
                         ::testing::Values(FilterCase{"NoInputTen", 0, 10, 0, true},
                                           FilterCase{"DefaultNoPlantTen", 255, 10, 0, true},
                                           FilterCase{"NoInputZero", 0, 0, 0, false},
                                           FilterCase{"InputZero", 3, 0, 2, true},
                                           FilterCase{"InputKeepsItsTime", 8, 7, 7, false}),
                         [](const auto &tp) { return std::string(tp.param.name); });

TEST(FillCorrections, HysteresisAndPulseTimesClampSilently)
{
    ParGPRS p;
    p.INHY = 25;
    // 25000 is the upper limit and stays as it is, while 25001 and 30000 come down to it.
    p.OUTT = {200, 25000, 100, 30000, 0, 0, 0, 25001};
    editor::ClampHysteresis(p);
    editor::ClampPulseTimes(p);
    EXPECT_EQ(p.INHY, 20);
    EXPECT_EQ(p.OUTT, (std::array<int32_t, 8>{200, 25000, 100, 25000, 0, 0, 0, 25000}));
}

TEST(FillCorrections, BoardWithoutMeasuresPutsAnalogInputsOnRequest)
{
    ParamState par;
    // 0x50 masked with 0x30 leaves 0x10, the board without measures; with both bits set the board
    // has them.
    par.ParamSet.FWnt[2] = 0x10 | 0x40;  // bits 4..5 = 01, the network bit aside
    EXPECT_TRUE(editor::BoardWithoutMeasures(par.ParamSet));
    par.ParamSet.FWnt[2] = 0x30;
    EXPECT_FALSE(editor::BoardWithoutMeasures(par.ParamSet));

    par.ParamSet.INTPAn = {0, 3, 3, 3};
    par.ParamSetRead = par.ParamSet;
    EXPECT_EQ(editor::AnalogEntry(0), 1);
    EXPECT_TRUE(editor::ForceAnalogOnRequest(par));
    EXPECT_EQ(par.ParamSet.INTPAn, (std::array<uint8_t, 4>{3, 3, 3, 3}));
    EXPECT_EQ(MarkedSet(par), std::set<int>{ParIdx::INTP});

    // With the four inputs already at 3 there is nothing to force, so the call returns false and
    // marks nothing.
    ParamState quiet;
    quiet.ParamSet.INTPAn = {3, 3, 3, 3};
    EXPECT_FALSE(editor::ForceAnalogOnRequest(quiet));
    EXPECT_EQ(MarkedSet(quiet), std::set<int>{});
}

TEST(ListValues, AValueOnNoEntryShowsNoSelection)
{
    EXPECT_EQ(editor::ListEntry(8, 9), 8);
    EXPECT_EQ(editor::ListEntry(9, 9), -1);
    EXPECT_EQ(editor::ListEntry(-1, 9), -1);
    ParGPRS p;
    p.OUSY = {0, 3, 9, 255, 0, 0, 0, 0};
    // OUTM is indexed by output number less one: OUSY[1] is 3, so OUTM[2] decides between the two
    // texts. Output 0 and the unlisted 9 give an empty text.
    p.OUTM[2] = true;
    EXPECT_EQ(editor::CommandOutputEntry(p, 0), 0);
    EXPECT_EQ(editor::CommandOutputEntry(p, 1), 3);
    EXPECT_EQ(editor::CommandOutputEntry(p, 2), -1);
    EXPECT_EQ(editor::CommandOutputState(p, 0), QString());
    EXPECT_EQ(editor::CommandOutputState(p, 1), QStringLiteral(" Impulso"));
    p.OUTM[2] = false;
    EXPECT_EQ(editor::CommandOutputState(p, 1), QStringLiteral(" Chiusura"));
    EXPECT_EQ(editor::CommandOutputState(p, 2), QString());
    // Output 8 is the last entry of the list.
    p.OUSY[3] = 8;
    EXPECT_EQ(editor::CommandOutputEntry(p, 3), 8);
    // 0, 255 and 9 all read as no input; the last shows that a number above the eight inputs is
    // not printed.
    p.INTPImpianto = {6, 0, 255, 9};
    EXPECT_EQ(editor::PlantInputText(p, 0), QStringLiteral(" Ingresso n°6"));
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(editor::PlantInputText(p, i), QStringLiteral(" Nessuno"));
}

}  // namespace
