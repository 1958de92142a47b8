// Programming runs against a board that refuses, interrupts or goes away.
#include <gtest/gtest.h>

#include <functional>

#include "BoardRig.h"
#include "params/ExchangeStates.h"
#include "params/ParamTable.h"

using testsupport::BoardRig;

namespace {

const QString CRLF = QStringLiteral("\r\n");

int framesReceivedByBoard(const BoardRig &rig)
{
    int n = 0;
    for (const auto &o : rig.boardLog())
        if (o.value(QStringLiteral("dir")).toString() == QLatin1String("rx") && !o.contains(QStringLiteral("text")))
            ++n;
    return n;
}

bool closingLineSent(const BoardRig &rig)
{
    for (const auto &o : rig.boardLog())
        if (o.value(QStringLiteral("dir")).toString() == QLatin1String("rx") && o.contains(QStringLiteral("text")))
            return true;
    return false;
}

struct ProgramFault {
    const char *name;
    // Faults given to the board; "close-after=+N" counts from the end of the read.
    QStringList faults;
    QString finalText;
    QStringList writes;  // what reached the board during the run
    std::function<void(BoardRig &)> check;
};

class ProgramWithFault : public ::testing::TestWithParam<ProgramFault> {};

// The GPRS 3.10 board with nothing edited sends SYNT, YRLP, TIME, ISSW, JAMM, ALsm.
TEST_P(ProgramWithFault, StopsWithItsTextAndTheCommandsBack)
{
    const ProgramFault c = GetParam();
    QStringList args{QStringLiteral("--profile"), QStringLiteral("GPRS 3.10")};
    int closeAfter = 0;
    for (const QString &f : c.faults) {
        if (f.startsWith(QStringLiteral("close-after=+")))
            closeAfter = f.mid(13).toInt();
        else
            args << QStringLiteral("--fault") << f;
    }
    if (closeAfter) {
        // The read takes five frames (handshake, version, three blocks).
        args << QStringLiteral("--fault") << QStringLiteral("close-after=%1").arg(5 + closeAfter);
    }
    BoardRig rig;
    ASSERT_TRUE(rig.start(args));
    ASSERT_TRUE(rig.fullRead());
    ASSERT_TRUE(rig.st.ex.EsitoOk);
    ASSERT_EQ(framesReceivedByBoard(rig), 5);
    const int mark = rig.boardLog().size();
    const int beepsBefore = rig.beeper.count;

    ASSERT_TRUE(params::cmdPROG_Click(rig.st));
    ASSERT_TRUE(rig.runUntil([&] { return rig.st.ex.ExchangeState == params::ExState::Idle && rig.st.ex.Cmd.cmdREAD; }, 3000));

    EXPECT_EQ(rig.labels.last(), c.finalText);
    EXPECT_EQ(rig.writesReceived(mark), c.writes);
    EXPECT_FALSE(closingLineSent(rig));
    EXPECT_TRUE(rig.st.ex.Cmd.cmdPROG);
    EXPECT_FALSE(rig.st.shell.AttesaInCorso);
    EXPECT_EQ(rig.beeper.count - beepsBefore, 3);
    // Nothing more happens afterwards: no outcome text replaces the failure.
    for (int i = 0; i < 50; ++i)
        rig.tick();
    EXPECT_EQ(rig.labels.last(), c.finalText);
    if (c.check)
        c.check(rig);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ProgramWithFault,
    ::testing::Values(
        ProgramFault{"RefusedWrite", {"refuse-write=YRLP"}, QStringLiteral("PROGRAMMAZIONE FALLITA!"),
                     {"SYNT", "YRLP", "YRLP", "YRLP"},
                     [](BoardRig &r) {
                         // SYNT was acknowledged and committed; YRLP stays to be sent.
                         EXPECT_EQ(r.st.par.ParamSetRead.SYNT, r.st.par.ParamSet.SYNT);
                         EXPECT_TRUE(r.st.par.ParamTable[ParIdx::YRLP].Modified);
                     }},
        ProgramFault{"RefusedWriteUnknown", {"refuse-write=TIME:U"}, QStringLiteral("PROGRAMMAZIONE FALLITA!"),
                     {"SYNT", "YRLP", "TIME", "TIME", "TIME"}, nullptr},
        // The board answers a write with a status message of its own.
        ProgramFault{"UnsolicitedDuringRun", {"unsolicited-on-write=TIME"},
                     QStringLiteral("PROGRAMMAZIONE INTERROTTA: MESSAGGIO SPONTANEO DALLA PERIFERICA!") + CRLF
                         + QStringLiteral("Ripetere la programmazione."),
                     {"SYNT", "YRLP", "TIME"},
                     [](BoardRig &r) {
                         // A second run sends what the first did not confirm, and ends well.
                         const int mark = r.boardLog().size();
                         ASSERT_TRUE(r.program());
                         EXPECT_EQ(r.writesReceived(mark),
                                   (QStringList{"SYNT", "YRLP", "TIME", "ISSW", "JAMM", "ALsm"}));
                         EXPECT_EQ(r.labels.last(), QStringLiteral("PROGRAMMAZIONE ESEGUITA!"));
                     }},
        // The board closes the line on receiving the second write.
        ProgramFault{"BoardGoneMidRun", {"close-after=+2"}, QStringLiteral("PROGRAMMAZIONE FALLITA!"),
                     {"SYNT", "YRLP"}, nullptr}),
    [](const ::testing::TestParamInfo<ProgramFault> &i) { return std::string(i.param.name); });

}  // namespace
