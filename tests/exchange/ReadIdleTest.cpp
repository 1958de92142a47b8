// The idle state after a read: status messages the board sends on its own are
// acknowledged, or dropped when the firmware's long form is not the 79-byte one.
#include <gtest/gtest.h>

#include "BoardRig.h"
#include "params/ExchangeStates.h"

using testsupport::BoardRig;

namespace {

int acksSent(const BoardRig &rig)
{
    int n = 0;
    for (const auto &o : rig.boardLog())
        if (o.value(QStringLiteral("dir")).toString() == QLatin1String("rx")
            && o.value(QStringLiteral("letter")).toString() == QLatin1String("+"))
            ++n;
    return n;
}

bool spontaneousSent(const BoardRig &rig)
{
    for (const auto &o : rig.boardLog())
        if (o.value(QStringLiteral("dir")).toString() == QLatin1String("tx")
            && o.value(QStringLiteral("letter")).toString() == QLatin1String("-"))
            return true;
    return false;
}

struct IdleCase {
    const char *name;
    const char *profile;
    const char *fault;
    int acks;
};

class ReadIdle : public ::testing::TestWithParam<IdleCase> {};

TEST_P(ReadIdle, UnsolicitedStatusMessage)
{
    const IdleCase c = GetParam();
    BoardRig rig;
    ASSERT_TRUE(rig.start({QStringLiteral("--profile"), QString::fromLatin1(c.profile), QStringLiteral("--fault"),
                           QString::fromLatin1(c.fault)}));
    ASSERT_TRUE(rig.fullRead());
    ASSERT_TRUE(rig.st.ex.EsitoOk);
    ASSERT_TRUE(rig.runUntil([&] { return spontaneousSent(rig) && rig.st.shell.BufferRx.isEmpty()
                                          && rig.st.ex.ExchangeState == params::ExState::Idle; },
                             2000));
    for (int i = 0; i < 100; ++i)  // past the acknowledgement's wait
        rig.tick();
    EXPECT_EQ(acksSent(rig), c.acks);
    EXPECT_EQ(rig.st.ex.ExchangeState, params::ExState::Idle);
    EXPECT_TRUE(rig.st.shell.BufferRx.isEmpty());
    // The read's outcome stays on the label.
    EXPECT_TRUE(rig.labels.last().startsWith(QStringLiteral("LETTURA ESEGUITA.")));
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ReadIdle,
    ::testing::Values(IdleCase{"Short", "GPRS 3.10", "unsolicited=100", 1},
                      IdleCase{"LongOnOlderFirmware", "GSM 3.0x", "unsolicited-long=100", 1},
                      // From firmware 3.10 the long message is 91 bytes: 79 are not one.
                      IdleCase{"LongOn310Dropped", "GPRS 3.10", "unsolicited-long=100", 0}),
    [](const ::testing::TestParamInfo<IdleCase> &i) { return std::string(i.param.name); });

}  // namespace
