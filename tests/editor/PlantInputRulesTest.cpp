// The plant-input rule: how many plant inputs the board takes, a plant that
// already has its input, and how a treatment choice moves inputs between plants.
#include <gtest/gtest.h>

#include "Marks.h"

#include <set>

#include "editor/rules/PlantInputs.h"
#include "params/ParamTable.h"

namespace {

// Runs the rule functions on a bare ParGPRS or ParamState, with no window. The tables share one
// numbering: list entries 4 to 7 stand for plants 1 to 4, and INTPImpianto[q] holds the 1-based
// number of the input serving plant q + 1. CheckImpianti only gives a verdict on a choice, while
// ChooseInputTreatment stores it and moves the input. The storing tests copy ParamSet to
// ParamSetRead before the call, because the marks depend on how the two differ.
constexpr uint8_t kNone = 255;  // the defaults' "no plant"

// lists already holds the new choice while plants is still the state before it, so the two can
// disagree: Id3FourPlantsFit shows entry 7 in its fourth list, yet plants[3] is 0.
struct CheckCase {
    const char *name;
    uint8_t protocol;
    std::array<int, 8> lists;  // entries shown, the new choice included
    std::array<uint8_t, 4> plants;
    int entry;
    bool skip;
    editor::PlantCheck verdict;
};

class CheckImpiantiTable : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckImpiantiTable, Verdict)
{
    const CheckCase c = GetParam();
    ParGPRS p;
    p.Protocollo = c.protocol;
    p.INTPImpianto = c.plants;
    EXPECT_EQ(editor::CheckImpianti(p, c.lists, c.entry, c.skip), c.verdict);
}

using V = editor::PlantCheck;
// Protocol 0 takes four plant inputs and protocol 1 takes two. The count is judged before the
// plant: five plant entries give TooManyPlants although plant 1 is taken as well. skip drops just
// the taken check.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckImpiantiTable,
    ::testing::Values(
        CheckCase{"Id3FourPlantsFit", 0, {4, 5, 6, 7, 0, 0, 0, 0}, {1, 2, 3, 0}, 7, false, V::Accepted},
        CheckCase{"Id3FivePlantInputsTooMany", 0, {4, 5, 6, 7, 4, 0, 0, 0}, {1, 2, 3, 4}, 4, false, V::TooManyPlants},
        CheckCase{"Id2TwoPlantsFit", 1, {4, 5, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0}, 5, false, V::Accepted},
        CheckCase{"Id2ThirdPlantTooMany", 1, {4, 5, 6, 0, 0, 0, 0, 0}, {1, 2, 0, 0}, 6, false, V::TooManyPlants},
        CheckCase{"PlantWithInputTaken", 0, {4, 0, 4, 0, 0, 0, 0, 0}, {1, 0, 0, 0}, 4, false, V::PlantAlreadyTaken},
        CheckCase{"SameInputAgainTaken", 0, {4, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0}, 4, false, V::PlantAlreadyTaken},
        CheckCase{"Default255IsNoPlant", 0, {0, 0, 4, 0, 0, 0, 0, 0}, {kNone, kNone, kNone, kNone}, 4, false, V::Accepted},
        CheckCase{"SkipOnlyCounts", 0, {4, 0, 4, 0, 0, 0, 0, 0}, {1, 0, 0, 0}, 4, true, V::Accepted},
        CheckCase{"NoPlantEntryNeverTaken", 0, {4, 5, 6, 7, 2, 0, 0, 0}, {1, 2, 3, 4}, 2, false, V::Accepted},
        CheckCase{"NoSelectionCountsNothing", 1, {-1, 4, 5, -1, 0, 0, 0, 0}, {2, 3, 0, 0}, 0, false, V::Accepted}),
    [](const auto &tp) { return std::string(tp.param.name); });

struct ChooseCase {
    const char *name;
    std::array<uint8_t, 4> plantsBefore;
    int index;  // comboTx element
    int entry;
    std::array<uint8_t, 4> plantsAfter;
    std::set<int> marks;
};

class ChooseInputTable : public ::testing::TestWithParam<ChooseCase> {};

TEST_P(ChooseInputTable, StoresMovesAndMarks)
{
    const ChooseCase c = GetParam();
    ParamState par;
    par.ParamSet.INTP = {3, 3, 3, 3, 3, 3, 3, 3};
    // Gives INTP the entries that match plantsBefore: plant 1 on input 2 puts 4 into INTP[1].
    // PlantHasInput has to come first, as 0 or 255 would index outside the array.
    for (int q = 0; q < 4; ++q)
        if (editor::PlantHasInput(c.plantsBefore[size_t(q)]))
            par.ParamSet.INTP[size_t(c.plantsBefore[size_t(q)] - 1)] = uint8_t(4 + q);
    par.ParamSet.INTPAn = {3, 3, 3, 3};
    par.ParamSet.INTPImpianto = c.plantsBefore;
    par.ParamSetRead = par.ParamSet;

    editor::ChooseInputTreatment(par, c.index, c.entry);

    EXPECT_EQ(par.ParamSet.INTPImpianto, c.plantsAfter);
    // Elements from 8 up belong to INTPAn, where entry 0 is stored as 3 and entry 1 as 0.
    if (c.index < 8)
        EXPECT_EQ(par.ParamSet.INTP[size_t(c.index)], c.entry);
    else
        EXPECT_EQ(par.ParamSet.INTPAn[size_t(c.index - 8)], c.entry == 0 ? 3 : 0);
    EXPECT_EQ(MarkedSet(par), c.marks);
}

// In the first row input 2 (index 1) leaves plant 1 and, with entry 5, goes to plant 2. A freed
// plant becomes 0, while plants the choice does not touch keep their 255.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChooseInputTable,
    ::testing::Values(
        ChooseCase{"InputMovesToFreePlant", {2, 0, 0, 0}, 1, 5, {0, 2, 0, 0}, {ParIdx::INTP, ParIdx::INPL}},
        ChooseCase{"PlainTreatmentFreesPlant", {2, kNone, kNone, kNone}, 1, 0, {0, kNone, kNone, kNone},
                   {ParIdx::INTP, ParIdx::INPL}},
        ChooseCase{"PlantFromDefaults", {kNone, kNone, kNone, kNone}, 0, 6, {kNone, kNone, 1, kNone},
                   {ParIdx::INTP, ParIdx::INPL}},
        ChooseCase{"OtherPlantsKeepTheirInputs", {3, kNone, 5, kNone}, 6, 7, {3, kNone, 5, 7},
                   {ParIdx::INTP, ParIdx::INPL}},
        ChooseCase{"SameAsReadMarksNothing", {kNone, kNone, kNone, kNone}, 4, 3, {kNone, kNone, kNone, kNone}, {}},
        ChooseCase{"AnalogThresholdMarksOnlyIntp", {kNone, kNone, kNone, kNone}, 9, 1, {kNone, kNone, kNone, kNone},
                   {ParIdx::INTP}},
        ChooseCase{"AnalogOnRequestAsReadMarksNothing", {kNone, kNone, kNone, kNone}, 8, 0,
                   {kNone, kNone, kNone, kNone}, {}}),
    [](const auto &tp) { return std::string(tp.param.name); });

// The armed state is kept only for a plant that has an input.
TEST(ChooseArmedState, OnlyAPlantWithAnInputKeepsIt)
{
    ParamState par;
    par.ParamSet.INTPImpianto = {4, 0, kNone, 0};
    par.ParamSet.INPL = {true, true, true, true};
    par.ParamSetRead = par.ParamSet;
    // Plants 3 and 2 hold 255 and 0, so these calls must change nothing; plant 1 has input 4, and
    // there entry 1 stores false.
    editor::ChooseArmedState(par, 2, 1);
    editor::ChooseArmedState(par, 1, 1);
    EXPECT_EQ(par.ParamSet.INPL, (std::array<bool, 4>{true, true, true, true}));
    EXPECT_EQ(MarkedSet(par), std::set<int>{});
    editor::ChooseArmedState(par, 0, 1);
    EXPECT_FALSE(par.ParamSet.INPL[0]);
    EXPECT_EQ(MarkedSet(par), std::set<int>{ParIdx::INPL});
}

}  // namespace

namespace {

// ComboUAUT: a command output that differs from the read one clears the
// unused elements OUSY[4..7] and marks OUSY; the read one back keeps them.
TEST(CommandOutputChoice, AChangeClearsTheUnusedElements)
{
    ParamState par;
    par.ParamSet.OUSY = {0, 1, 0, 0, 7, 7, 7, 7};
    par.ParamSetRead = par.ParamSet;
    editor::ChooseCommandOutput(par, 1, 1);
    EXPECT_EQ(par.ParamSet.OUSY, (std::array<uint8_t, 8>{0, 1, 0, 0, 7, 7, 7, 7}));
    EXPECT_FALSE(par.ParamTable[ParIdx::OUSY].Modified);
    // 8 differs from the 0 that was read for element 2, which triggers the clearing; the call
    // before chose the 1 already read.
    editor::ChooseCommandOutput(par, 2, 8);
    EXPECT_EQ(par.ParamSet.OUSY, (std::array<uint8_t, 8>{0, 1, 8, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(par.ParamTable[ParIdx::OUSY].Modified);
}

}  // namespace
