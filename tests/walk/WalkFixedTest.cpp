// Walks that once broke an invariant, each as the table its failing walk
// printed (shrunk): replayed step by step, every invariant holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CaseNames.h"
#include "WalkRunner.h"

using testsupport::walk::Outcome;
using testsupport::walk::Step;
using testsupport::walk::Walker;

namespace {

struct FixedWalk {
    std::string name;
    uint32_t seed;  // the board on the cable at the start and the nonces
    QStringList invariants;  // the rules the walk broke (judged alone)
    std::vector<const char *> steps;
};

const std::vector<FixedWalk> &Walks()
{
    static const std::vector<FixedWalk> w = {
        // The outcome of a read shown after the cable moved: judged against the board that answered.
        {"ReadOutcomeAfterTheCableMoved", 133, {QStringLiteral("read-exact")},
         {"world pull adapter | 0 |  | ", "world plug adapter | 0 |  | ",
          "person click FormContainer/QWidget/QWidget/QWidget/qxButtons_H | 0 |  | COM",
          "person click [FormPropComm]/FormPropComm/qxButtons_H | 0 |  | Apri porta",
          "person click FormContainer/QWidget/QWidget/qxButtons_H | 0 |  | PROGRAMMAZIONE",
          "world silent line | 146 |  | ",
          "person click [FormProgGPRS]/FormProgGPRS/frameParTop/qxButtons_H | 0 |  | Leggi parametri",
          "world tick clock | 42 |  | ", "world silent line | 44 |  | ", "world tick clock | 85 |  | ",
          "world cable MAX | 0 |  | "}},
    };
    return w;
}

class WalkFixed : public ::testing::TestWithParam<FixedWalk> {};

TEST_P(WalkFixed, EveryInvariantHolds)
{
    QList<Step> steps;
    for (const char *line : GetParam().steps)
        steps << Walker::ParseRecord(QString::fromUtf8(line));
    const Outcome o = Walker::FromRecords(GetParam().seed, steps, GetParam().invariants);
    EXPECT_TRUE(o.skipped.isEmpty()) << "not offered: " << Walker::RecordLine(o.skipped.value(0)).toStdString();
    EXPECT_FALSE(o.failed()) << Walker::Table(o, QStringLiteral("fixed walk")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Tables, WalkFixed, ::testing::ValuesIn(Walks()), testsupport::CaseName{});

}  // namespace
