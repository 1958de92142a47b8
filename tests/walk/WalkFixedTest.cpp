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
    std::vector<const char *> steps;
};

const std::vector<FixedWalk> &Walks()
{
    static const std::vector<FixedWalk> w = {
        // A second READ of a GSM-ID2 board: its rules stay until a board answers.
        {"ReadAgainKeepsTheBoardsRules", 14,
         {"person click FormContainer/QWidget/QWidget/qxButtons_H | 0 |  | PROGRAMMAZIONE",
          "person click [FormProgGPRS]/FormProgGPRS/frameParTop/qxButtons_H | 0 |  | Leggi parametri",
          "world tick clock | 63 |  | ",
          "person click [FormProgGPRS]/FormProgGPRS/frameParTop/qxButtons_H | 0 |  | Leggi parametri"}},
        // The maintenance window's Link on a LAN board, to its end.
        {"LinkLearnsTheBoardsRules", 1,
         {"person click FormContainer/QWidget/QWidget/qxButtons_H#2 | 0 |  | TEST E UP LOAD FW",
          "person click [maintenance::ui::FormTarget]/formTarget/cmdread(5) | 0 |  | Link",
          "world tick clock | 60 |  | "}},
        // The upload window's connection accepted, the window gone: the board waits in its upload mode.
        {"UpLoadModeOutlivesItsWindow", 1,
         {"person click FormContainer/QWidget/QWidget/qxButtons_H#2 | 0 |  | TEST E UP LOAD FW",
          "person click [maintenance::ui::FormTarget]/formTarget/cmdread(10) | 0 |  | Aggiornamento FW",
          "person click [FormUpLoad]/formUpLoad/cmdUpLoad3 | 0 |  | Reinit procedura",
          "world tick clock | 37 |  | ",
          "person click [FormUpLoad]/formUpLoad/cmdUpLoad1 | 0 |  | Collegamento con la Periferi",
          "world tick clock | 20 |  | "}},
        // The outcome of a read shown after the cable moved: judged against the board that answered.
        {"ReadOutcomeAfterTheCableMoved", 133,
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
    const Outcome o = Walker::FromRecords(GetParam().seed, steps);
    EXPECT_TRUE(o.skipped.isEmpty()) << "not offered: " << Walker::RecordLine(o.skipped.value(0)).toStdString();
    EXPECT_FALSE(o.failed()) << Walker::Table(o, QStringLiteral("fixed walk")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Tables, WalkFixed, ::testing::ValuesIn(Walks()), testsupport::CaseName{});

}  // namespace
