// A program that holds a device by an exclusive flock(2) on it, with no
// lock file or with one beside it, is told busy on every route by which a
// person opens a device, and the device is never opened. This program's own
// hold takes the same form while its port is open, so such programs (and a
// second copy of this one) see it; it is let go when the port closes.
// The devices are pseudo-terminals of the test, by paths of its own; lock
// files lie in the run's own lock folder.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "CaseNames.h"
#include "HeldPortRoutes.h"
#include "TestPty.h"
#include "shell/core/DeviceHold.h"

namespace {

using testsupport::fileBytes;
using testsupport::Pty;

struct FlockCase {
    const char *name;
    const char *mode;  // port-holder's
    bool lockFile;     // a terminal program's lock file beside the flock
};

class FlockHeld : public ::testing::TestWithParam<FlockCase> {};

TEST_P(FlockHeld, IsToldBusyOnEveryRouteAndNeverOpened)
{
    const FlockCase &c = GetParam();
    clearSettings();
    Pty pty;
    ASSERT_FALSE(pty.slave.isEmpty());
    const QString dev = pty.slave;
    const QString lockFile = deviceLockFolders().value(0) + QStringLiteral("/LCK..") + QFileInfo(dev).fileName();
    const struct Cleanup {
        QString file;
        ~Cleanup() { QFile::remove(file); }
    } cleanup{lockFile};

    QProcess holder;
    const auto hold = [&] {
        QStringList args{QString::fromLatin1(c.mode), dev};
        if (c.lockFile)
            args << lockFile;
        holder.start(QStringLiteral(PORT_HOLDER_PATH), args);
        ASSERT_TRUE(holder.waitForReadyRead(10000)) << holder.errorString().toStdString();
        ASSERT_EQ(holder.readLine().trimmed(), "held " + dev.toLocal8Bit());
    };
    const auto letGo = [&] {
        holder.closeWriteChannel();
        holder.waitForFinished(5000);
        QFile::remove(lockFile);  // the holder leaves its file behind
    };
    // Its lock file (where it writes one) as the holder wrote it, never replaced.
    const auto asItWas = [&] {
        return c.lockFile ? lockFilePid(fileBytes(lockFile)) == holder.processId() : !QFileInfo::exists(lockFile);
    };
    const QString busy = busyDeviceText({dev});

    hold();
    testsupport::openByEachRoute(dev, true, busy, asItWas);
    testsupport::refusedAtTheStoredStart(dev, busy, asItWas);
    testsupport::refusedAfterDemoMode(dev, busy, asItWas);
    letGo();
    testsupport::refusedAfterALoss(pty, hold, busy, asItWas);
    letGo();
    clearSettings();
}

INSTANTIATE_TEST_SUITE_P(Forms, FlockHeld,
                         ::testing::Values(FlockCase{"FlockAlone", "flock", false},
                                           FlockCase{"FlockAndATerminalProgramsLockFile", "hdb-flock", true}),
                         testsupport::CaseName());

// The flock goes with the program that took it: the device opens.
TEST(FlockHeld, TheFlockOfAnEndedProgramHoldsNothing)
{
    clearSettings();
    Pty pty;
    ASSERT_FALSE(pty.slave.isEmpty());
    QProcess holder;
    holder.start(QStringLiteral(PORT_HOLDER_PATH), {QStringLiteral("flock"), pty.slave});
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_EQ(holder.readLine().trimmed(), "held " + pty.slave.toLocal8Bit());
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(5000));
    testsupport::openByEachRoute(pty.slave, false, {}, [] { return true; });
    clearSettings();
}

// Whether another open of the device may take an exclusive flock now.
bool flockFree(const QString &node)
{
    const int fd = ::open(QFile::encodeName(node).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        ADD_FAILURE() << "cannot open " << node.toStdString();
        return false;
    }
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

// While the port is open this program holds an exclusive flock on the
// device; a second copy of it, opening the same adapter by another name
// (so that neither the serial library's lock nor its exclusive mark stands
// in the way), is told busy by that flock alone. Closed, the flock goes.
TEST(OwnFlock, IsHeldWhileThePortIsOpenAndTellsASecondCopyBusy)
{
    Pty pty;
    ASSERT_FALSE(pty.slave.isEmpty());
    ASSERT_TRUE(flockFree(pty.node));
    SerialPort first;
    first.setExplicitPath(pty.slave);
    ASSERT_TRUE(first.open()) << first.errorString().toStdString();
    // The serial library's exclusive mark cleared, as only the flock is meant here.
    {
        const int fd = ::open(QFile::encodeName(pty.node).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            GTEST_SKIP() << "the exclusive mark lets only root open the device again";
        ASSERT_EQ(::ioctl(fd, TIOCNXCL), 0);
        ::close(fd);
    }
    EXPECT_FALSE(flockFree(pty.node)) << "the open port's hold is not visible as a flock";

    SerialPort second;
    second.setExplicitPath(pty.node);
    EXPECT_FALSE(second.open());
    EXPECT_EQ(second.errorString(), busyDeviceText({pty.node}));
    EXPECT_EQ(probeDevice(pty.node), DeviceAccess::Busy);

    first.close();
    EXPECT_TRUE(flockFree(pty.node)) << "the flock outlived the port's close";
    EXPECT_TRUE(second.open()) << second.errorString().toStdString();
    second.close();
}

}  // namespace
