#pragma once
// Another process's hold on a serial device, looked at before the serial
// layer opens it. That layer's own check takes a lock file it cannot read
// (the text one terminal programs write) for stale once it is 30 s old,
// replaces it and deletes it at close; and a root process opens a line
// another one holds for its exclusive use. A lock whose process has ended
// is stale and taken over; one this user may not remove is told as left
// behind. A program may also hold the device by an exclusive flock(2) on it,
// with no lock file at all.
#include <QByteArray>
#include <QString>
#include <QStringList>

// The folders the lock files are looked for in: those serial programs use,
// or the ones set below.
QStringList deviceLockFolders();
// Points the check at other folders (a test's own); empty: the system's.
void setDeviceLockFolders(const QStringList &folders);

// The lock files that may name the device, in the lock folders.
QStringList deviceLockFiles(const QString &path);

// The process id a lock file names, whatever its form: text (the first
// number after any spaces, whatever follows it on its line or on further
// lines: "%10d\n", "      5971 minicom tecnico", the serial layer's
// "pid\nprogram\nhost\n...") or the old 4-byte binary number; 0 when it
// names none.
qint64 lockFilePid(const QByteArray &bytes);

// The program a lock names: the serial layer's own lock's second line, or
// the word after the pid on a text lock's line ("5971 minicom tecnico");
// empty for the forms that name none.
QString lockFileProgram(const QByteArray &bytes);

// Looks at the device's holders once. While it lives it keeps the device
// open, so that the look is never the device's last close (which would drop
// its modem lines just before the port opens it).
class DeviceHoldCheck {
public:
    explicit DeviceHoldCheck(const QString &path);
    ~DeviceHoldCheck();
    DeviceHoldCheck(const DeviceHoldCheck &) = delete;
    DeviceHoldCheck &operator=(const DeviceHoldCheck &) = delete;

    // A live process other than this one holds the device: by a lock file,
    // by an exclusive flock on the device, or by an exclusive open that the
    // system reports.
    bool heldElsewhere() const { return held_; }
    // The exclusive-use mark a run of this program left when it was killed,
    // which this user may not clear; nothing else holds the device.
    bool markedByEarlierRun() const { return markedByEarlierRun_; }
    // A lock file of a program that has ended, which this user may not
    // remove (a lock folder that keeps other users' files): the serial layer
    // and other programs refuse the device while it is there. Empty: none.
    QString leftoverLock() const { return leftover_; }
    // That lock was written by a run of this program.
    bool leftoverOfEarlierRun() const { return leftoverOfEarlierRun_; }

private:
    int fd_ = -1;
    bool held_ = false;
    bool markedByEarlierRun_ = false;
    QString leftover_;
    bool leftoverOfEarlierRun_ = false;
};
