// The parameter window's restart after programming ends the link whether
// or not its acknowledgement came: the next exchange links first, waiting
// for the board's handshake as any link does, and is carried out.
#include <gtest/gtest.h>

#include "BoardRig.h"
#include "params/ExchangeStates.h"
#include "params/LinkOwner.h"

using testsupport::BoardRig;

namespace {

// The frames the board received from log entry `from` on, by their letter.
QString lettersFrom(const BoardRig &rig, int from)
{
    QString out;
    for (int i = from; i < rig.log.size(); ++i)
        if (rig.log[i].dir == QLatin1String("rx") && rig.log[i].letter)
            out += QLatin1Char(rig.log[i].letter);
    return out;
}

struct RestartCase {
    const char *name;
    bool acknowledgementLost;
    const char *restartText;  // the status once the restart has ended
};

class RestartAfterProgramming : public ::testing::TestWithParam<RestartCase> {};

TEST_P(RestartAfterProgramming, TheNextExchangeLinksFirstAndIsCarriedOut)
{
    const RestartCase &c = GetParam();
    BoardRig rig(QStringLiteral("GPRS 4.20"));
    ASSERT_TRUE(rig.fullRead());
    ASSERT_TRUE(rig.program());
    ASSERT_TRUE(rig.st.ex.Cmd.cmdBOOT) << "the restart is offered to a 4.20 board";
    params::cmdBOOT_Click(rig.st);
    for (int i = 0; i < 40 && rig.received('X', "BOOT") == 0; ++i)
        rig.tick();
    ASSERT_EQ(rig.received('X', "BOOT"), 1);
    ASSERT_TRUE(rig.board.restarting());
    if (c.acknowledgementLost)
        rig.board.takeAll();
    ASSERT_TRUE(rig.runUntil([&] { return rig.idle() && rig.st.ex.Cmd.cmdREAD; }, 400));
    EXPECT_TRUE(rig.labels.last().startsWith(QLatin1String(c.restartText))) << rig.labels.last().toStdString();
    EXPECT_FALSE(params::LinkKnownUp(rig.st)) << "the link ended with the restart";

    const int mark = int(rig.log.size());
    if (c.acknowledgementLost) {
        // The set read stands for the board: PROGRAM links first, then writes.
        rig.st.par.ParamSet.ASTO = uint8_t(rig.st.par.ParamSetRead.ASTO + 1);
        ASSERT_TRUE(rig.program());
        EXPECT_EQ(rig.labels.last(), QStringLiteral("PROGRAMMAZIONE ESEGUITA!")) << rig.labels.last().toStdString();
        EXPECT_EQ(rig.received('W', "ASTO"), 1);
    } else {
        ASSERT_TRUE(rig.fullRead());
        EXPECT_TRUE(rig.labels.last().startsWith(QStringLiteral("LETTURA ESEGUITA"))) << rig.labels.last().toStdString();
    }
    const QString letters = lettersFrom(rig, mark);
    ASSERT_FALSE(letters.isEmpty());
    EXPECT_EQ(letters.at(0), QLatin1Char('@')) << letters.toStdString();
    EXPECT_TRUE(params::LinkKnownUp(rig.st));
}

INSTANTIATE_TEST_SUITE_P(
    Restarts, RestartAfterProgramming,
    ::testing::Values(RestartCase{"AcknowledgedThenRead", false, "FINE CONNESSIONE"},
                      RestartCase{"AcknowledgementLostThenProgram", true, "TIME OUT O RISPOSTA ERRATA!"}),
    testsupport::CaseName());

}  // namespace
