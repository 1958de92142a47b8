// A device another program holds is told busy whatever form its hold
// takes: the text lock file terminal programs write, the old binary one,
// the serial library's own, an exclusive open. The tool never opens it and
// never replaces or deletes the other program's lock file. The lock of a
// program that has ended is taken over as stale, and the device opens.
// The devices are pseudo-terminals of the test, so no real device's lock
// is touched.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QProcess>
#include <QTest>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "CaseNames.h"
#include "TestPty.h"
#include "TestSupport.h"
#include "AppState.h"
#include "controls/QxButton.h"
#include "shell/core/DeviceHold.h"
#include "shell/core/SerialPort.h"
#include "shell/ui/FormContainer.h"
#include "shell/ui/FormPropComm.h"

namespace {

void click(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    QCoreApplication::processEvents();
}

using testsupport::Pty;

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// How the other program names its lock file of /dev/pts/N.
enum class Naming { NodeName, SerialLibrary };  // "LCK..N", "LCK..pts_N"

struct HoldCase {
    const char *name;
    const char *mode;  // port-holder's
    Naming naming;
    bool ended;        // the program ended, leaving its lock file behind
};

QString lockFileFor(const QString &dev, Naming naming)
{
    QString name = naming == Naming::NodeName ? QFileInfo(dev).fileName() : dev.mid(5);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("/run/lock/LCK..") + name;
}

class HeldDevice : public ::testing::TestWithParam<HoldCase> {};

TEST_P(HeldDevice, IsToldBusyAndItsLockIsLeftAsItWas)
{
    const HoldCase &c = GetParam();
    clearSettings();
    Pty pty;
    ASSERT_FALSE(pty.slave.isEmpty());
    const QString dev = pty.slave;
    const bool withFile = QByteArray(c.mode) != "exclusive";
    const QString lockFile = lockFileFor(dev, c.naming);
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("/run/lock")));
    // Whatever an earlier holder of this pseudo-terminal's number left.
    for (Naming n : {Naming::NodeName, Naming::SerialLibrary})
        QFile::remove(lockFileFor(dev, n));
    const struct Cleanup {
        QString dev;
        ~Cleanup()
        {
            for (Naming n : {Naming::NodeName, Naming::SerialLibrary})
                QFile::remove(lockFileFor(dev, n));
        }
    } cleanup{dev};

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
    auto lockAsItWas = [&] { return !withFile || !busy || fileBytes(lockFile) == lockBytes; };

    // `--port` names the device: the main window's load opens it, or leaves it closed.
    BoxRecorder boxes;
    SerialPort port;
    port.setExplicitPath(dev);
    PortProbe probe;
    probe.devices = [] { return QStringList(); };
    probe.probe = [dev](const QString &p) { return p == dev ? probeDevice(p) : DeviceAccess::Absent; };
    AppState st;
    FormContainer main(st, &port);
    main.setPortProbe(probe);
    main.Form_Load();
    main.TimerAttesa().stop();
    main.show();
    EXPECT_EQ(port.isOpen(), !busy) << port.errorString().toStdString();
    EXPECT_EQ(main.lampColor(), busy ? FormContainer::LampClosed : FormContainer::LampOpen);
    EXPECT_TRUE(lockAsItWas());
    if (busy) {
        EXPECT_EQ(port.errorString(), busyDeviceText({dev}));
    }

    // The COM window lists it as in use, says so, and "Apri porta" does not open it.
    click(main.cmdComm());
    auto *w = main.workArea()->findChild<FormPropComm *>();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->lstPorte()->count(), 1);
    EXPECT_EQ(w->lstPorte()->item(0)->text(), dev + (busy ? QStringLiteral("  - in uso") : QString()));
    EXPECT_TRUE(lockAsItWas());
    if (busy) {
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, busyDeviceText({dev}));
        click(w->cmdOK(0));
        EXPECT_FALSE(port.isOpen());
        EXPECT_FALSE(w->unloaded());
        EXPECT_TRUE(w->lablFailure()->text().endsWith(busyDeviceText({dev}))) << w->lablFailure()->text().toStdString();
        EXPECT_TRUE(lockAsItWas());
        click(w->cmdCancel());
        EXPECT_FALSE(port.isOpen());
        EXPECT_EQ(main.lampColor(), FormContainer::LampClosed);
    } else {
        EXPECT_TRUE(boxes.shown.empty()) << boxes.shown[0].text.toStdString();
        click(w->cmdOK(0));
        EXPECT_TRUE(port.isOpen()) << port.errorString().toStdString();
        EXPECT_TRUE(w->unloaded());
        EXPECT_EQ(main.lampColor(), FormContainer::LampOpen);
    }
    main.close();
    port.close();
    EXPECT_TRUE(lockAsItWas()) << "after the port closed";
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
                      PidCase{"Empty", QByteArray(), 0},
                      PidCase{"NoNumber", QByteArray("busy\n"), 0}),
    testsupport::CaseName());

}  // namespace
