// A board whose frames carry bit 3 in their address byte: the reply waits
// tell its frames from the line by a header that leaves that bit aside, so
// its read and its programming run go through the waits as any board's,
// each request answered once.
#include <gtest/gtest.h>

#include "BoardRig.h"

using testsupport::BoardRig;

namespace {

TEST(AddressBit3, ReadAndProgrammedThroughTheReplyWaits)
{
    BoardRig rig;
    ASSERT_TRUE(rig.start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10"), QStringLiteral("--fault"),
                           QStringLiteral("addr-bit3")}));
    ASSERT_TRUE(rig.fullRead());
    ASSERT_TRUE(rig.labels.last().startsWith(QStringLiteral("LETTURA ESEGUITA"))) << rig.labels.last().toStdString();
    EXPECT_EQ(rig.received('R'), 4) << "the version and the three blocks, once each";
    EXPECT_EQ(rig.st.par.ParamSetRead.PeriphAddr, rig.board.address());

    const uint8_t edited = uint8_t(rig.st.par.ParamSetRead.ASTO + 1);
    rig.st.par.ParamSet.ASTO = edited;
    const int mark = int(rig.boardLog().size());
    ASSERT_TRUE(rig.program());
    EXPECT_EQ(rig.labels.last(), QStringLiteral("PROGRAMMAZIONE ESEGUITA!")) << rig.labels.last().toStdString();
    EXPECT_EQ(rig.writesReceived(mark),
              (QStringList{"ASTO", "SYNT", "YRLP", "TIME", "ISSW", "JAMM", "ALsm"}))
        << "each entry once";
    EXPECT_EQ(uint8_t(rig.board.memory().find("ASTO")->data.at(0)), edited);
    EXPECT_EQ(rig.st.par.ParamSetRead, rig.st.par.ParamSet);
}

}  // namespace
