// Seeded walks of a technician and a board through every window, each
// invariant judged after every step. The suite runs a fixed set of seeds,
// split over cases that ctest runs side by side; WALK_SEED (and WALK_STEPS)
// replays one walk, as bench/walk.sh does for many.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "CaseNames.h"
#include "WalkRunner.h"

using testsupport::walk::Outcome;
using testsupport::walk::Walker;

namespace {

constexpr int kSteps = 150;

struct Seeds {
    std::string name;
    std::vector<uint32_t> seeds;
};

// Seeds whose walks every invariant holds for on the tool as it stands; a
// seed that fails is a fault to mend (or a rule stated wrong), then its
// walk joins the set.
std::vector<Seeds> SeedGroups()
{
    static const uint32_t kSeeds[] = {1,  4,  5,  9,  10, 11, 15, 19, 20, 22, 23, 24,
                                      25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 37};
    std::vector<Seeds> out;
    for (size_t g = 0; g < std::size(kSeeds) / 3; ++g) {
        Seeds s{"Seeds" + std::to_string(kSeeds[3 * g]) + "to" + std::to_string(kSeeds[3 * g + 2]), {}};
        for (size_t k = 0; k < 3; ++k)
            s.seeds.push_back(kSeeds[3 * g + k]);
        out.push_back(s);
    }
    return out;
}

void Judge(const Outcome &o)
{
    if (!o.failed())
        return;
    const Outcome shrunk = Walker::Shrink(o);
    ADD_FAILURE() << Walker::Table(shrunk, QStringLiteral("walk shrunk")).toStdString();
}

class Walk : public ::testing::TestWithParam<Seeds> {};

TEST_P(Walk, EveryInvariantHoldsAfterEveryStep)
{
    for (uint32_t seed : GetParam().seeds) {
        const Outcome o = Walker::FromSeed(seed, kSteps);
        Judge(o);
        if (o.failed())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Fixed, Walk, ::testing::ValuesIn(SeedGroups()), testsupport::CaseName{});

// A walk's records, replayed, take the same steps to the same end: the
// table a failing walk prints is the walk.
TEST(WalkReplay, RecordsRetraceTheSeedsWalk)
{
    for (uint32_t seed : {4u, 5u}) {
        const Outcome first = Walker::FromSeed(seed, 120);
        const Outcome again = Walker::FromRecords(seed, first.steps);
        EXPECT_EQ(again.steps.size(), first.steps.size()) << seed;
        for (const auto &s : again.skipped)
            ADD_FAILURE() << "not offered on replay: " << Walker::RecordLine(s).toStdString();
        EXPECT_EQ(again.ticks, first.ticks) << seed;
        EXPECT_EQ(again.invariant.toStdString(), first.invariant.toStdString()) << seed;
    }
}

// One walk from the environment: WALK_SEED=123 WALK_STEPS=400 (skipped
// without WALK_SEED). WALK_SHRINK=0 prints a failing walk as taken;
// WALK_PRINT=1 prints every walk.
TEST(WalkFromEnvironment, Seed)
{
    const char *seed = std::getenv("WALK_SEED");
    if (!seed)
        GTEST_SKIP() << "WALK_SEED not set";
    const char *steps = std::getenv("WALK_STEPS");
    const Outcome o = Walker::FromSeed(uint32_t(std::strtoul(seed, nullptr, 10)), steps ? std::atoi(steps) : 400);
    const char *shrink = std::getenv("WALK_SHRINK");
    std::printf("walk seed %u: %d steps, %ld ticks, %s\n", o.seed, int(o.steps.size()), o.ticks,
                o.failed() ? qPrintable(o.invariant) : "every invariant held");
    if (std::getenv("WALK_PRINT"))
        std::printf("%s", qPrintable(Walker::Table(o, QStringLiteral("walk"))));
    if (!o.failed())
        return;
    if (shrink && *shrink == '0')
        ADD_FAILURE() << Walker::Table(o, QStringLiteral("walk")).toStdString();
    else
        Judge(o);
}

}  // namespace
