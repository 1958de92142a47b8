// A device another program holds is told busy whatever form its hold
// takes: the text lock file terminal programs write (whatever follows the
// pid), the old binary one, the serial library's own, an exclusive open.
// The tool never opens it and never replaces or deletes the other program's
// lock file. The lock of a program that has ended is taken over as stale,
// and the device opens; so is a lock that names no process, once it is old.
// The devices are pseudo-terminals of the test, by paths of its own, and the
// lock files lie in the run's own lock folder: no real device's lock, nor
// another test's, is read or touched.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QProcess>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include "CaseNames.h"
#include "HeldPortRoutes.h"
#include "TestPty.h"
#include "shell/core/DeviceHold.h"

namespace {

using testsupport::fileBytes;
using testsupport::Pty;

// How the other program names its lock file of the device.
enum class Naming { NodeName, SerialLibrary };  // "LCK..tty-x", "LCK..pts_N"

struct HoldCase {
    const char *name;
    const char *mode;  // port-holder's
    Naming naming;
    bool ended;        // the program ended, leaving its lock file behind
};

QString lockFolder()
{
    return deviceLockFolders().value(0);
}

QString lockFileFor(const Pty &pty, Naming naming)
{
    QString name = naming == Naming::NodeName ? QFileInfo(pty.slave).fileName() : pty.node.mid(5);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return lockFolder() + QStringLiteral("/LCK..") + name;
}

// The lock files a test writes for its device, gone before the device goes.
struct LocksOf {
    const Pty &pty;
    ~LocksOf()
    {
        for (Naming n : {Naming::NodeName, Naming::SerialLibrary})
            QFile::remove(lockFileFor(pty, n));
    }
};

class HeldDevice : public ::testing::TestWithParam<HoldCase> {};

TEST_P(HeldDevice, IsToldBusyAndItsLockIsLeftAsItWas)
{
    const HoldCase &c = GetParam();
    clearSettings();
    Pty pty;
    ASSERT_FALSE(pty.slave.isEmpty());
    const QString dev = pty.slave;
    const bool withFile = QByteArray(c.mode) != "exclusive";
    const QString lockFile = lockFileFor(pty, c.naming);
    ASSERT_TRUE(lockFile.startsWith(QDir::tempPath())) << "the run's own lock folder: " << lockFile.toStdString();
    const LocksOf locks{pty};

    QProcess holder;
    QStringList args{QString::fromLatin1(c.mode), dev};
    if (withFile)
        args << lockFile;
    holder.start(QStringLiteral(PORT_HOLDER_PATH), args);
    ASSERT_TRUE(holder.waitForReadyRead(10000)) << holder.errorString().toStdString();
    ASSERT_EQ(holder.readLine().trimmed(), "held " + dev.toLocal8Bit());
    const QByteArray lockBytes = fileBytes(lockFile);
    if (withFile) {
        ASSERT_FALSE(lockBytes.isEmpty());
        ASSERT_EQ(lockFilePid(lockBytes), holder.processId()) << lockBytes.toHex().toStdString();
    }
    if (c.ended) {
        holder.closeWriteChannel();
        ASSERT_TRUE(holder.waitForFinished(5000));
        ASSERT_EQ(fileBytes(lockFile), lockBytes) << "the ended program's lock stays behind";
    }
    const bool busy = !c.ended;
    testsupport::openByEachRoute(dev, busy, busyDeviceText({dev}),
                                 [&] { return !withFile || !busy || fileBytes(lockFile) == lockBytes; });
    holder.closeWriteChannel();
    holder.waitForFinished(5000);
    clearSettings();
}

INSTANTIATE_TEST_SUITE_P(
    Forms, HeldDevice,
    ::testing::Values(HoldCase{"TextLockOfATerminalProgram", "hdb", Naming::NodeName, false},
                      HoldCase{"TextLockNamedAsTheSerialLibraryDoes", "hdb", Naming::SerialLibrary, false},
                      HoldCase{"BinaryLock", "binary", Naming::SerialLibrary, false},
                      HoldCase{"SerialLibraryLock", "library", Naming::SerialLibrary, false},
                      HoldCase{"ExclusiveOpen", "exclusive", Naming::SerialLibrary, false},
                      HoldCase{"TextLockOfAnEndedProgram", "hdb", Naming::NodeName, true},
                      HoldCase{"TextLockOfAnEndedProgramNamedAsTheSerialLibraryDoes", "hdb",
                               Naming::SerialLibrary, true},
                      HoldCase{"BinaryLockOfAnEndedProgram", "binary", Naming::SerialLibrary, true},
                      HoldCase{"SerialLibraryLockOfAnEndedProgram", "library", Naming::SerialLibrary, true}),
    testsupport::CaseName());

// Every form a lock takes, at every age, for every owner: the device of a
// live other program is told busy and its lock left byte for byte; an ended
// program's lock (this program's own earlier run too) is taken over and the
// device opens, and so is one whose pid now runs another program than the
// one it names (a pid given again, pid 1 in a container), where the form
// names its program; a lock that names no process is a program writing it
// while it is young, stale once it is old.
enum class Form { PidAlone, PidNameAndUser, SerialLibraryLines, Binary, LeadingZeros, Empty, Garbage };
enum class Age { JustWritten, FiveMinutes, TwoDays };
enum class Owner { Alive, AliveRunningAnotherProgram, Ended, EarlierRunOfThisProgram };

struct LockCase {
    std::string name;
    Form form;
    Age age;
    Owner owner;
};

bool namesAProcess(Form f)
{
    return f != Form::Empty && f != Form::Garbage;
}

bool namesItsProgram(Form f)
{
    return f == Form::PidNameAndUser || f == Form::SerialLibraryLines;
}

QByteArray lockBytesOf(Form f, qint64 pid, const QByteArray &program)
{
    const QByteArray n = QByteArray::number(pid);
    switch (f) {
    case Form::PidAlone: return n.rightJustified(10, ' ') + '\n';
    case Form::PidNameAndUser: return n.rightJustified(10, ' ') + ' ' + program + " tecnico\n";
    case Form::SerialLibraryLines: return n + '\n' + program + '\n' + QSysInfo::machineHostName().toUtf8() + '\n';
    case Form::Binary: {
        const qint32 p = qint32(pid);
        return QByteArray(reinterpret_cast<const char *>(&p), sizeof p);
    }
    case Form::LeadingZeros: return n.rightJustified(10, '0') + '\n';
    case Form::Empty: return {};
    case Form::Garbage: return "LCK in uso 4321\n";  // a number, but not the first word
    }
    return {};
}

qint64 ageSeconds(Age a)
{
    switch (a) {
    case Age::JustWritten: return 0;
    case Age::FiveMinutes: return 5 * 60;
    case Age::TwoDays: return 2 * 24 * 3600;
    }
    return 0;
}

// A process of this program that has ended, as a run that was killed.
qint64 endedRunOfThisProgram()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

class LockForms : public ::testing::TestWithParam<LockCase> {};

TEST_P(LockForms, BusyOnlyForALiveOtherProgramOrAYoungNamelessLock)
{
    clearSettings();
    Pty pty;
    ASSERT_FALSE(pty.slave.isEmpty());
    const QString lockFile = lockFileFor(pty, Naming::NodeName);  // as terminal programs name it
    const LocksOf locks{pty};
    const QString dev = pty.slave;
    const LockCase &c = GetParam();

    // The owner: another program holding the device, one that has ended, or
    // an earlier run of this program.
    QProcess holder;
    qint64 pid = 0;
    QByteArray program = "port-holder";
    switch (c.owner) {
    case Owner::Alive:
    case Owner::AliveRunningAnotherProgram:
        if (c.owner == Owner::AliveRunningAnotherProgram)
            program = "minicom";
        holder.start(QStringLiteral(PORT_HOLDER_PATH), {QStringLiteral("plain"), dev});
        ASSERT_TRUE(holder.waitForReadyRead(10000)) << holder.errorString().toStdString();
        ASSERT_EQ(holder.readLine().trimmed(), "held " + dev.toLocal8Bit());
        pid = holder.processId();
        break;
    case Owner::Ended:
        holder.start(QStringLiteral(PORT_HOLDER_PATH), {});  // its usage, then it ends
        ASSERT_TRUE(holder.waitForStarted(10000));
        pid = holder.processId();
        ASSERT_TRUE(holder.waitForFinished(10000));
        break;
    case Owner::EarlierRunOfThisProgram:
        pid = endedRunOfThisProgram();
        program = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8();
        break;
    }
    ASSERT_GT(pid, 0);
    const QByteArray bytes = lockBytesOf(c.form, pid, program);
    {
        QFile f(lockFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    const qint64 when = QDateTime::currentSecsSinceEpoch() - ageSeconds(c.age);
    const utimbuf times{time_t(when), time_t(when)};
    ASSERT_EQ(::utime(QFile::encodeName(lockFile).constData(), &times), 0);
    if (namesAProcess(c.form)) {
        ASSERT_EQ(lockFilePid(bytes), pid) << bytes.toHex().toStdString();
    }

    const bool busy = namesAProcess(c.form) ? c.owner == Owner::Alive
                                                  || (c.owner == Owner::AliveRunningAnotherProgram && !namesItsProgram(c.form))
                                            : c.age == Age::JustWritten;
    // Busy: the lock as it was, byte for byte. Free: taken over (the serial
    // library keeps its own lock in its own folder), none left here.
    testsupport::openByEachRoute(dev, busy, busyDeviceText({dev}), [&] {
        return busy ? QFileInfo(lockFile).isFile() && fileBytes(lockFile) == bytes : !QFileInfo::exists(lockFile);
    });
    holder.closeWriteChannel();
    holder.waitForFinished(5000);
    clearSettings();
}

std::vector<LockCase> lockCases()
{
    const std::pair<Form, const char *> forms[] = {
        {Form::PidAlone, "PidAlone"},          {Form::PidNameAndUser, "PidNameAndUser"},
        {Form::SerialLibraryLines, "SerialLibraryLines"}, {Form::Binary, "Binary"},
        {Form::LeadingZeros, "LeadingZeros"},  {Form::Empty, "Empty"},
        {Form::Garbage, "Garbage"}};
    const std::pair<Age, const char *> ages[] = {
        {Age::JustWritten, "JustWritten"}, {Age::FiveMinutes, "FiveMinutesOld"}, {Age::TwoDays, "TwoDaysOld"}};
    const std::pair<Owner, const char *> owners[] = {
        {Owner::Alive, "OfALiveProgram"}, {Owner::AliveRunningAnotherProgram, "OfAPidNowRunningAnotherProgram"},
        {Owner::Ended, "OfAnEndedProgram"},
        {Owner::EarlierRunOfThisProgram, "OfAnEarlierRunOfThisProgram"}};
    std::vector<LockCase> rows;
    for (const auto &f : forms)
        for (const auto &a : ages)
            for (const auto &o : owners) {
                // A lock that names no process has no owner to tell.
                if (!namesAProcess(f.first) && o.first != Owner::Alive)
                    continue;
                const std::string owner = namesAProcess(f.first) ? std::string("_") + o.second : std::string();
                rows.push_back({std::string(f.second) + "_" + a.second + owner, f.first, a.first, o.first});
            }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(EachFormAgeAndOwner, LockForms, ::testing::ValuesIn(lockCases()), testsupport::CaseName());

// The process id of every form a lock file takes.
struct PidCase {
    const char *name;
    QByteArray bytes;
    qint64 pid;
};

class LockFilePid : public ::testing::TestWithParam<PidCase> {};

TEST_P(LockFilePid, IsReadFromEachForm)
{
    EXPECT_EQ(lockFilePid(GetParam().bytes), GetParam().pid);
}

const qint32 kBinaryPid = 4321;

INSTANTIATE_TEST_SUITE_P(
    Forms, LockFilePid,
    ::testing::Values(PidCase{"TenCharactersAndANewline", QByteArray("      4321\n"), 4321},
                      PidCase{"SerialLibrary", QByteArray("4321\nport-holder\nhost\n"), 4321},
                      PidCase{"Binary", QByteArray(reinterpret_cast<const char *>(&kBinaryPid), 4), 4321},
                      PidCase{"FourDigitsOfText", QByteArray("4321"), 4321},
                      PidCase{"NameAndUserOnItsLine", QByteArray("      5971 minicom tecnico\n"), 5971},
                      PidCase{"HostOnTheNextLine", QByteArray("5971\nofficina-3\n"), 5971},
                      PidCase{"TabsBeforeIt", QByteArray("\t 5971\tcu\n"), 5971},
                      PidCase{"LeadingZeros", QByteArray("0000005971\n"), 5971},
                      PidCase{"Zero", QByteArray("         0\n"), 0},
                      PidCase{"NumberGluedToAWord", QByteArray("5971minicom\n"), 0},
                      PidCase{"TooLongForAProcess", QByteArray("99999999999\n"), 0},
                      PidCase{"Empty", QByteArray(), 0},
                      PidCase{"OnlySpaces", QByteArray("   \n"), 0},
                      PidCase{"NoNumber", QByteArray("busy\n"), 0},
                      PidCase{"NumberNotFirst", QByteArray("LCK in uso 4321\n"), 0}),
    testsupport::CaseName());

// The program a lock names, in the forms that name one; none where a host
// could be taken for it.
struct ProgramCase {
    const char *name;
    QByteArray bytes;
    const char *program;
};

class LockFileProgram : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(LockFileProgram, IsReadWhereTheFormNamesIt)
{
    EXPECT_EQ(lockFileProgram(GetParam().bytes).toStdString(), GetParam().program);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, LockFileProgram,
    ::testing::Values(ProgramCase{"SerialLibrary", QByteArray("4321\nport-holder\nhost\n"), "port-holder"},
                      ProgramCase{"SerialLibraryWithItsMachineLines", QByteArray("4321\ncu\nhost\nabc\ndef\n"), "cu"},
                      ProgramCase{"NameAndUserOnItsLine", QByteArray("      5971 minicom tecnico\n"), "minicom"},
                      ProgramCase{"TabsBeforeIt", QByteArray("\t 5971\tcu\n"), "cu"},
                      ProgramCase{"PidAlone", QByteArray("      5971\n"), ""},
                      ProgramCase{"HostOnTheNextLine", QByteArray("5971\nofficina-3\n"), ""},
                      ProgramCase{"Binary", QByteArray(reinterpret_cast<const char *>(&kBinaryPid), 4), ""},
                      ProgramCase{"NoNumber", QByteArray("busy minicom\n"), ""}),
    testsupport::CaseName());

}  // namespace
