// A lock file that a program left when it ended (killed, its terminal
// closed), in a lock folder that keeps other users' files, written by root:
// a plain user may not remove it, and the serial library refuses the device
// while it is there. Every route tells it as what it is: the file, that the
// program that wrote it ended, the command an administrator runs to remove
// it; never a program to close. The file is left as it was and the device
// is never opened. A lock an earlier pseudo-terminal of the same number left
// does not stand in the way of demo mode's board, opened by a path of its own.
// Root makes the folder, the devices and the locks; the routes run in this
// program started again as the unprivileged "nobody".
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include "CaseNames.h"
#include "ChildRun.h"
#include "HeldPortRoutes.h"
#include "TestPty.h"
#include "shell/core/DeviceHold.h"

namespace {

using testsupport::fileBytes;
using testsupport::Pty;

constexpr uid_t kNobody = 65534;
constexpr char kFolderVar[] = "LEFTOVER_LOCK_FOLDER";
constexpr char kDeviceVar[] = "LEFTOVER_LOCK_DEVICE";
constexpr char kFileVar[] = "LEFTOVER_LOCK_FILE";
constexpr char kEarlierVar[] = "LEFTOVER_LOCK_EARLIER_RUN";
constexpr char kBoardVar[] = "LEFTOVER_LOCK_BOARD";
constexpr char kBoardLockVar[] = "LEFTOVER_LOCK_BOARD_LOCK";

enum class Writer { KilledRunOfThisProgram, TerminalProgram, SerialLibraryOfAnotherProgram };

struct LeftoverCase {
    const char *name;
    Writer writer;
};

// In the child: every route, as the plain user.
void checkRoutes()
{
    setDeviceLockFolders({qEnvironmentVariable(kFolderVar)});
    const QString dev = qEnvironmentVariable(kDeviceVar);
    const QString file = qEnvironmentVariable(kFileVar);
    const bool earlier = qEnvironmentVariable(kEarlierVar) == QLatin1String("1");
    ASSERT_NE(::geteuid(), 0u);
    ASSERT_TRUE(QFileInfo::exists(file));
    ASSERT_FALSE(QFile::remove(file)) << "the plain user may remove the lock";
    const QByteArray bytes = fileBytes(file);
    const auto asItWas = [&] { return fileBytes(file) == bytes && QFileInfo::exists(file); };

    const QString text = leftoverLockText(dev, file, earlier);
    EXPECT_TRUE(text.startsWith(dev + QStringLiteral(": bloccata dal file ") + file)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("sudo rm ") + file)) << text.toStdString();
    EXPECT_TRUE(text.contains(earlier ? QStringLiteral("un'esecuzione di questo programma, terminata")
                                      : QStringLiteral("un programma ora terminato")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Chiudere"))) << text.toStdString();

    EXPECT_EQ(probeDevice(dev), DeviceAccess::Leftover);
    // Listed as what stands in its way; its box says the same words.
    testsupport::openByEachRoute(dev, true, text, asItWas, QStringLiteral("  - file di blocco rimasto"), text);
    testsupport::refusedAtTheStoredStart(dev, text, asItWas);
    testsupport::refusedAfterDemoMode(dev, text, asItWas);

    // Demo mode's own board, by a path of its own, opens whatever an
    // earlier terminal of its number left.
    const QString board = qEnvironmentVariable(kBoardVar);
    const QString boardLock = qEnvironmentVariable(kBoardLockVar);
    const QByteArray boardBytes = fileBytes(boardLock);
    ASSERT_FALSE(boardBytes.isEmpty());
    SerialPort boardPort;
    boardPort.setExplicitPath(board);
    EXPECT_TRUE(boardPort.open()) << boardPort.errorString().toStdString();
    boardPort.close();
    EXPECT_EQ(fileBytes(boardLock), boardBytes);
}

// A process of this program that ended leaving the serial library's lock,
// as a run killed while it held the port.
bool killedRunsLock(const QString &file)
{
    const pid_t child = ::fork();
    if (child == 0) {
        QLockFile lock(file);
        lock.setStaleLockTime(0);
        ::_exit(lock.tryLock(0) ? 0 : 1);  // never unlocked: the file stays
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && QFileInfo::exists(file);
}

// A program that wrote `file` in `mode` and ended.
bool endedHoldersLock(const char *mode, const QString &dev, const QString &file)
{
    QProcess holder;
    holder.start(QStringLiteral(PORT_HOLDER_PATH), {QString::fromLatin1(mode), dev, file});
    if (!holder.waitForReadyRead(10000) || !holder.readLine().startsWith("held "))
        return false;
    holder.closeWriteChannel();
    return holder.waitForFinished(5000) && QFileInfo::exists(file);
}

class LeftoverLock : public ::testing::TestWithParam<LeftoverCase> {};

TEST_P(LeftoverLock, IsToldWithItsFileAndTheAdministratorsCommand)
{
    if (qEnvironmentVariableIsSet(kDeviceVar)) {
        checkRoutes();
        return;
    }
    if (::geteuid() != 0)
        GTEST_SKIP() << "the locks another user may not remove are written by root";
    const LeftoverCase &c = GetParam();
    // A lock folder as the system's: every user writes in it, none removes another's files.
    QTemporaryDir locks;
    ASSERT_TRUE(locks.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(locks.path()).constData(), 01777), 0);
    Pty pty, board;
    ASSERT_FALSE(pty.slave.isEmpty());
    ASSERT_FALSE(board.slave.isEmpty());
    for (const Pty *p : {&pty, &board}) {
        ASSERT_EQ(::chmod(QFile::encodeName(p->node).constData(), 0666), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(QFileInfo(p->slave).path()).constData(), 0755), 0);
    }
    // The terminal program names its lock after the node's name, the serial
    // library after the whole path.
    QString library = pty.slave;
    library.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString byNode = locks.filePath(QStringLiteral("LCK..") + QFileInfo(pty.slave).fileName());
    const QString byLibrary = locks.filePath(QStringLiteral("LCK..") + library);
    QString file;
    switch (c.writer) {
    case Writer::KilledRunOfThisProgram:
        file = byLibrary;
        ASSERT_TRUE(killedRunsLock(file));
        break;
    case Writer::TerminalProgram:
        file = byNode;
        ASSERT_TRUE(endedHoldersLock("hdb", pty.slave, file));
        break;
    case Writer::SerialLibraryOfAnotherProgram:
        file = byLibrary;
        ASSERT_TRUE(endedHoldersLock("library", pty.slave, file));
        break;
    }
    const QByteArray bytes = fileBytes(file);
    // A terminal of the board's number that ended an hour ago.
    const QString boardLock = locks.filePath(QStringLiteral("LCK..") + board.node.mid(5).replace(QLatin1Char('/'), QLatin1Char('_')));
    {
        QFile f(boardLock);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::number(qint64(::getpid()) + 1000000).rightJustified(10, ' ') + '\n');
    }
    const time_t hourAgo = ::time(nullptr) - 3600;
    const utimbuf times{hourAgo, hourAgo};
    ASSERT_EQ(::utime(QFile::encodeName(boardLock).constData(), &times), 0);

    QProcessEnvironment env;
    env.insert(QString::fromLatin1(kFolderVar), locks.path());
    env.insert(QString::fromLatin1(kDeviceVar), pty.slave);
    env.insert(QString::fromLatin1(kFileVar), file);
    env.insert(QString::fromLatin1(kEarlierVar), c.writer == Writer::KilledRunOfThisProgram ? "1" : "0");
    env.insert(QString::fromLatin1(kBoardVar), board.slave);
    env.insert(QString::fromLatin1(kBoardLockVar), boardLock);
    const QString name = QStringLiteral("Writers/LeftoverLock.IsToldWithItsFileAndTheAdministratorsCommand/")
                         + QString::fromLatin1(c.name);
    const testsupport::ChildRun child = testsupport::runTestInChild(name, env, [] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(97);
    });
    EXPECT_EQ(fileBytes(file), bytes) << "the lock was touched";
    QFile::remove(file);
    QFile::remove(boardLock);
    if (!child.started || child.exitCode == 97 || child.skipped())
        GTEST_SKIP() << "this test program cannot run as the unprivileged user \"nobody\": "
                     << child.output.right(400).toStdString();
    EXPECT_TRUE(child.passed()) << child.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Writers, LeftoverLock,
    ::testing::Values(LeftoverCase{"KilledRunOfThisProgram", Writer::KilledRunOfThisProgram},
                      LeftoverCase{"TerminalProgramsTextLock", Writer::TerminalProgram},
                      LeftoverCase{"SerialLibraryThreeLineFormOfAnotherProgram",
                                   Writer::SerialLibraryOfAnotherProgram}),
    testsupport::CaseName());

}  // namespace
