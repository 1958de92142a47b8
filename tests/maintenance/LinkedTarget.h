#pragma once
// A rig with the maintenance window's engine open and the board linked; what
// the link itself left in the logs and counters is cleared, so a test sees
// only its own command.
#include <gtest/gtest.h>

#include <QList>
#include <QStringList>

#include "BoardRig.h"
#include "maintenance/TargetEngine.h"

namespace testsupport {

// A command of the maintenance window, by its button's index.
struct TargetCommandCase {
    const char *name;
    int index;
};

// The commands that speak frames to a linked board (the restart aside: the
// profile's firmware does not offer it).
inline const TargetCommandCase kFrameCommands[] = {
    {"Inputs", maintenance::Cmd::Inputs},           {"Analog", maintenance::Cmd::Analog},
    {"Outputs", maintenance::Cmd::Outputs},         {"Events", maintenance::Cmd::Events},
    {"SwitchOutputs", maintenance::Cmd::SwitchOutputs}, {"Plants", maintenance::Cmd::Plants},
    {"SetClock", maintenance::Cmd::SetClock},       {"SetControl", maintenance::Cmd::SetControl},
    {"ReadControl", maintenance::Cmd::ReadControl}, {"General", maintenance::Cmd::General},
    {"Diagnostics", maintenance::Cmd::Diagnostics},
};

struct LinkedTarget : BoardRig {
    LinkedTarget()
    {
        openTarget();
        EXPECT_TRUE(runTarget(maintenance::Cmd::Link));
        log.clear();
        beeper.count = 0;
        targetUi.replies.clear();
        targetUi.resets.clear();
    }
    // The wire lengths of the frames the board sent since the link.
    QList<int> replyLengths() const
    {
        QList<int> n;
        for (const auto &e : log)
            if (e.dir == QLatin1String("tx"))
                n << int(e.wire.size());
        return n;
    }
    // Letter and code of each frame the board received since the link.
    QStringList requested() const
    {
        QStringList c;
        for (const auto &e : log)
            if (e.dir == QLatin1String("rx"))
                c << QString(QLatin1Char(e.letter)) + QString::fromLatin1(e.code);
        return c;
    }
    // The plain bytes of the last write the board received.
    QByteArray lastWrite() const
    {
        const auto w = writeFrames();
        return w.isEmpty() ? QByteArray() : w.last();
    }
    // The data of the last record of `code` the engine kept.
    QByteArray record(const char *code) const { return st.maint.StatusRecords.value(code).mid(8); }
};

}  // namespace testsupport
