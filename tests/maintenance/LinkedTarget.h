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
