#pragma once
// Another process's hold on a serial device, looked at before the serial
// layer opens it. That layer's own check takes a lock file it did not write
// (the text one terminal programs write) for stale, replaces it and deletes
// it at close; and a root process opens a line another one holds for its
// exclusive use. A lock whose process has ended is stale and taken over.
#include <QByteArray>
#include <QString>
#include <QStringList>

// The lock files that may name the device, in the lock folders serial programs use.
QStringList deviceLockFiles(const QString &path);

// The process id a lock file names, whatever its form: text ("%10d\n", or
// the serial layer's "pid\nprogram\nhost\n") or the old 4-byte binary
// number; 0 when it names none.
qint64 lockFilePid(const QByteArray &bytes);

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
    // or by an exclusive open that the system reports.
    bool heldElsewhere() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};
