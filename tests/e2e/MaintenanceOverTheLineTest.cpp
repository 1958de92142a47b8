// The maintenance engine over the real serial port on periph-sim's
// pseudo-terminal: link, general status, and a status message the board
// sends when told to on its standard input.
#include <gtest/gtest.h>

#include "OverTheLine.h"
#include "maintenance/TargetEngine.h"

namespace {

using namespace maintenance;
namespace TS = TargetState;

struct TargetLine : e2e::LineRig {
    testsupport::RecordingTargetUi targetUi;

    bool open(const QStringList &args)
    {
        if (!start(args))
            return false;
        testsupport::plugTargetWindow(st, pump, targetUi);
        return true;
    }
    // One tick; before the tick that would end a reply's wait the board gets
    // ample real time, so only a silent board times out.
    void tick()
    {
        const bool lastTick = TS::IsRequest(st.maint.StatoTarget) && st.maint.ContaAttesaTarget == 1;
        e2e::deliver(lastTick ? 500 : 2);
        pump.tick();
    }
    bool runUntil(const std::function<bool()> &done, int maxTicks)
    {
        for (int i = 0; i < maxTicks && !done(); ++i)
            tick();
        return done();
    }
    bool command(int index)
    {
        cmdread_Click(st, index);
        return runUntil([this] { return st.maint.StatoTarget == TS::Listening; }, 1000);
    }
};

TEST(MaintenanceOverTheLine, LinkThenGeneralStatusThenAStatusMessage)
{
    TargetLine rig;
    ASSERT_TRUE(rig.open({QStringLiteral("--profile"), QStringLiteral("LAN")}));
    AppState &st = rig.st;

    ASSERT_TRUE(rig.command(Cmd::Link));
    EXPECT_EQ(st.maint.TestoStatoTarget, QStringLiteral("Lettura versione fw: OK!"));
    EXPECT_EQ(st.maint.Target.tbMyCode, QStringLiteral("654321"));
    EXPECT_EQ(st.maint.Target.tbOmissis, QStringLiteral("5E6F7A8B"));
    EXPECT_TRUE(st.par.ParamSet.PerifericaLAN);

    ASSERT_TRUE(rig.command(Cmd::General));
    EXPECT_EQ(st.maint.TestoStatoTarget, QStringLiteral("LETTURA STATO GENERALE COMPLETATA"));
    EXPECT_EQ(st.shell.lablWarning, st.maint.TestoStatoTarget);
    EXPECT_EQ(st.maint.LenRicevuta, 144);
    EXPECT_EQ(st.maint.StatusRecords.size(), 12);  // the version and the eleven items
    EXPECT_EQ(st.maint.StatusRecords.value("OTst").mid(8), QByteArray::fromHex("00ff000000000000"));
    EXPECT_EQ(rig.beeper.count, 0);

    ASSERT_TRUE(rig.sim.sendLine("spont"));
    ASSERT_TRUE(rig.runUntil([&] { return st.maint.StatoTarget == TS::AckSent; }, 200));
    EXPECT_EQ(st.maint.ContaSpontanee, 1);
    EXPECT_EQ(rig.beeper.count, 3);
    ASSERT_TRUE(rig.runUntil([&] { return st.maint.StatoTarget == TS::Listening; }, 200));
    // The acknowledgement reached the board: the link still carries requests.
    ASSERT_TRUE(rig.command(Cmd::Outputs));
    EXPECT_EQ(st.maint.TestoStatoTarget, QStringLiteral("Richiesta stato uscite: OK!"));
}

}  // namespace
