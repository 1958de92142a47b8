// The machine's own lock folders, read as the tool reads them outside the
// tests: a terminal program's lock there is respected, and a run of this
// program that was killed while it held the device leaves the serial
// library's lock there and the device marked for its exclusive use (a
// pseudo-terminal keeps the mark while its other side lives). The next run
// takes both back and opens the device. Each test holds its device for its
// whole life, by a path of its own, so the locks it reads and writes there
// name nothing of another test's.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdio>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "ChildRun.h"
#include "HeldPortRoutes.h"
#include "TestPty.h"
#include "shell/core/DeviceHold.h"

namespace {

using testsupport::fileBytes;
using testsupport::Pty;

constexpr const char *kDeviceVar = "KILLED_RUN_DEVICE";
constexpr const char *kMarkedDeviceVar = "KILLED_RUN_MARKED_DEVICE";
constexpr uid_t kNobody = 65534;

// The machine's lock folders while it lives, the run's own again after.
struct RealLockFolders {
    QStringList own = deviceLockFolders();
    RealLockFolders() { setDeviceLockFolders({}); }
    ~RealLockFolders() { setDeviceLockFolders(own); }
};

TEST(RealLockFolder, ATerminalProgramsLockThereIsRespected)
{
    clearSettings();
    Pty pty;
    ASSERT_FALSE(pty.slave.isEmpty());
    const RealLockFolders real;
    const QString lockFile = deviceLockFolders().value(0) + QStringLiteral("/LCK..") + QFileInfo(pty.slave).fileName();
    ASSERT_FALSE(lockFile.startsWith(QDir::tempPath())) << lockFile.toStdString();
    ASSERT_FALSE(QFileInfo::exists(lockFile)) << "a path of this test's own";
    const struct Cleanup {
        QString file;
        ~Cleanup() { QFile::remove(file); }  // before the device goes
    } cleanup{lockFile};
    QProcess holder;
    holder.start(QStringLiteral(PORT_HOLDER_PATH), {QStringLiteral("hdb"), pty.slave, lockFile});
    ASSERT_TRUE(holder.waitForReadyRead(10000)) << holder.errorString().toStdString();
    ASSERT_EQ(holder.readLine().trimmed(), "held " + pty.slave.toLocal8Bit());
    const QByteArray bytes = fileBytes(lockFile);
    ASSERT_EQ(lockFilePid(bytes), holder.processId());
    testsupport::openByEachRoute(pty.slave, true, busyDeviceText({pty.slave}),
                                 [&] { return fileBytes(lockFile) == bytes; });
    holder.closeWriteChannel();
    holder.waitForFinished(5000);
    clearSettings();
}

// This test run again in a child: opens the port on the device and waits,
// holding it, until it is killed.
void holdUntilKilled(const QString &dev)
{
    SerialPort port;
    port.setExplicitPath(dev);
    ASSERT_TRUE(port.open()) << port.errorString().toStdString();
    std::printf("opened\n");
    std::fflush(stdout);
    char buf[64];
    while (::read(0, buf, sizeof buf) > 0) {
    }
}

// A run of this program on `dev`, killed while it holds it; the lock it leaves.
QString killedRun(const QString &dev)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kDeviceVar), dev);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=RealLockFolder.AKilledRunsMarkIsTakenBackAndThePortOpens")});
    QByteArray said;
    while (!said.contains("opened\n") && run.waitForReadyRead(20000))
        said += run.readAll();
    const qint64 pid = run.processId();
    if (!said.contains("opened\n") || pid <= 0) {
        ADD_FAILURE() << "the earlier run did not open the port: " << said.toStdString();
        return {};
    }
    ::kill(pid_t(pid), SIGKILL);
    run.waitForFinished(10000);
    for (const QString &f : deviceLockFiles(dev))
        if (lockFilePid(fileBytes(f)) == pid)
            return f;
    ADD_FAILURE() << "the killed run left no lock";
    return {};
}

bool markedExclusive(const QString &node)
{
    const int fd = ::open(QFile::encodeName(node).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return errno == EBUSY;
    int exclusive = 0;
    ::ioctl(fd, TIOCGEXCL, &exclusive);
    ::close(fd);
    return exclusive != 0;
}

TEST(RealLockFolder, AKilledRunsMarkIsTakenBackAndThePortOpens)
{
    const QByteArray given = qgetenv(kDeviceVar);
    if (!given.isEmpty()) {
        holdUntilKilled(QString::fromLocal8Bit(given));
        return;
    }
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may take back an exclusive mark; others are told what holds the device";
    clearSettings();
    Pty pty;
    ASSERT_FALSE(pty.slave.isEmpty());
    const RealLockFolders real;
    const QString left = killedRun(pty.slave);
    ASSERT_FALSE(left.isEmpty());
    const QByteArray leftBytes = fileBytes(left);
    ASSERT_TRUE(markedExclusive(pty.node)) << "the killed run's mark stays while the other side lives";

    // `--port` at the next start opens it, and so does the COM window; the
    // killed run's lock is taken over, and none is left once the port closes.
    testsupport::openByEachRoute(pty.slave, false, {}, [&] {
        return !QFileInfo::exists(left) || lockFilePid(fileBytes(left)) == qint64(::getpid());
    });
    EXPECT_FALSE(QFileInfo::exists(left)) << leftBytes.toStdString();
    EXPECT_FALSE(markedExclusive(pty.node));

    // The COM window's probe after another killed run: free.
    const QString again = killedRun(pty.slave);
    ASSERT_FALSE(again.isEmpty());
    ASSERT_TRUE(markedExclusive(pty.node));
    EXPECT_EQ(probeDevice(pty.slave), DeviceAccess::Free);
    EXPECT_FALSE(QFileInfo::exists(again));
    clearSettings();
}

// A run killed while it used a link to the device named its lock after the
// link: the next run that opens the device by its own name finds it, takes
// it back with the mark, and opens the device.
TEST(RealLockFolder, AKilledRunsLockIsFoundByTheDevicesOwnNameToo)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may take back an exclusive mark";
    clearSettings();
    Pty pty;
    ASSERT_FALSE(pty.slave.isEmpty());
    const RealLockFolders real;
    const QString left = killedRun(pty.slave);
    ASSERT_FALSE(left.isEmpty());
    ASSERT_FALSE(left.endsWith(pty.node.mid(5).replace(QLatin1Char('/'), QLatin1Char('_')))) << "named after the link";
    ASSERT_TRUE(markedExclusive(pty.node));
    SerialPort port;
    port.setExplicitPath(pty.node);
    EXPECT_TRUE(port.open()) << port.errorString().toStdString();
    EXPECT_FALSE(QFileInfo::exists(left));
    port.close();
    EXPECT_FALSE(markedExclusive(pty.node));
    clearSettings();
}

// A user who may not clear the mark (only root may) is told it is this
// program's own, left by a run that ended without closing the device, and
// what mends it; nothing names another program.
TEST(RealLockFolder, AKilledRunsMarkIsToldAsSuchToAUserWhoMayNotClearIt)
{
    const QByteArray given = qgetenv(kMarkedDeviceVar);
    if (!given.isEmpty()) {
        setDeviceLockFolders({});
        const QString dev = QString::fromLocal8Bit(given);
        SerialPort port;
        port.setExplicitPath(dev);
        EXPECT_FALSE(port.open());
        // The lock it left is root's, in a folder that keeps other users' files: named too.
        const QString left = qEnvironmentVariable("KILLED_RUN_LEFT_LOCK");
        EXPECT_EQ(port.errorString().toStdString(), markedByEarlierRunText(dev, left).toStdString());
        EXPECT_TRUE(port.errorString().contains(QStringLiteral("sudo rm ") + left));
        // Every route says so; the lock stays as it was.
        const QByteArray bytes = fileBytes(left);
        const QString text = markedByEarlierRunText(dev, left);
        testsupport::openByEachRoute(dev, true, text, [&] { return fileBytes(left) == bytes; },
                                     QStringLiteral("  - in uso"), text);
        return;
    }
    if (::geteuid() != 0)
        GTEST_SKIP() << "the killed run and the other user are made by root";
    Pty pty;
    ASSERT_FALSE(pty.slave.isEmpty());
    // The device and its path open to every user.
    ASSERT_EQ(::chmod(QFile::encodeName(pty.node).constData(), 0666), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(QFileInfo(pty.slave).path()).constData(), 0755), 0);
    const RealLockFolders real;
    const QString left = killedRun(pty.slave);
    ASSERT_FALSE(left.isEmpty());
    ASSERT_TRUE(markedExclusive(pty.node));

    QProcessEnvironment env;
    env.insert(QString::fromLatin1(kMarkedDeviceVar), pty.slave);
    env.insert(QStringLiteral("KILLED_RUN_LEFT_LOCK"), left);
    const testsupport::ChildRun child = testsupport::runTestInChild(
        QStringLiteral("RealLockFolder.AKilledRunsMarkIsToldAsSuchToAUserWhoMayNotClearIt"), env, [] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                ::_exit(97);
        });
    const bool ran = child.started && child.exitCode != 97 && !child.skipped();
    // Root takes the mark back, whatever the child said.
    EXPECT_EQ(probeDevice(pty.slave), DeviceAccess::Free);
    EXPECT_FALSE(QFileInfo::exists(left));
    if (!ran)
        GTEST_SKIP() << "this test program cannot run as the unprivileged user \"nobody\": "
                     << child.output.right(400).toStdString();
    EXPECT_TRUE(child.passed()) << child.output.toStdString();
}

}  // namespace
