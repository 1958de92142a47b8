#pragma once
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A path of the test's own for a device: a link in a folder of the test's
// own. The serial library names its lock file after the path it opens, so no
// other test's lock names it; removed, the path names nothing, whichever
// program is given the device's number next.
class OwnPath {
public:
    OwnPath() : path_(dir_.filePath(QStringLiteral("tty-") + QFileInfo(dir_.path()).fileName())) {}
    explicit OwnPath(const QString &device) : OwnPath() { pointAt(device); }
    OwnPath(const OwnPath &) = delete;
    OwnPath &operator=(const OwnPath &) = delete;

    // The path, now leading to `device`.
    QString pointAt(const QString &device)
    {
        QFile::remove(path_);
        return QFile::link(device, path_) ? path_ : QString();
    }
    QString path() const { return path_; }
    // The device goes away by this path (a pulled adapter).
    void remove() { QFile::remove(path_); }

private:
    QTemporaryDir dir_;
    QString path_;
};

// A pseudo-terminal of the test's own; the tool is given its device by a
// path of the test's own (`slave`), `node` is the device itself.
struct Pty {
    int master = -1;
    QString node;
    QString slave;
    OwnPath own;
    Pty()
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0) {
            node = QString::fromLocal8Bit(::ptsname(master));
            slave = own.pointAt(node);
        }
    }
    ~Pty() { pull(); }
    // The adapter pulled: its path goes first, then the device.
    void pull()
    {
        own.remove();
        if (master >= 0)
            ::close(master);
        master = -1;
    }
    Pty(const Pty &) = delete;
    Pty &operator=(const Pty &) = delete;
};

}  // namespace testsupport
