#include "shell/core/DeviceHold.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cstring>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace {

// The names a lock file of the device may carry: the node's own name
// ("ttyUSB0", as terminal programs write it) and its path under /dev with
// '/' as '_' ("pts_3", as the serial layer writes it), for the path given
// and for the node a link leads to.
QStringList lockNames(const QString &path)
{
    QStringList names;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    for (const QString &p : {path, canonical}) {
        if (p.isEmpty())
            continue;
        const QString base = QFileInfo(p).fileName();
        if (!base.isEmpty() && !names.contains(base))
            names << base;
        if (p.startsWith(QLatin1String("/dev/"))) {
            QString under = p.mid(5);
            under.replace(QLatin1Char('/'), QLatin1Char('_'));
            if (!names.contains(under))
                names << under;
        }
    }
    return names;
}

bool isTextByte(char c)
{
    return (c >= '0' && c <= '9') || c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

#ifdef Q_OS_UNIX
bool processAlive(qint64 pid)
{
    if (pid <= 0 || pid > 0x7fffffff)
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

bool liveOtherProcess(qint64 pid)
{
    return pid != qint64(::getpid()) && processAlive(pid);
}
#endif

} // namespace

QStringList deviceLockFiles(const QString &path)
{
    // The folders in the order the serial layer looks for a writable one,
    // and the one terminal programs use.
    static const char *const kDirs[] = {"/run/lock",  "/var/lock", "/etc/locks",        "/var/spool/locks",
                                        "/var/spool/uucp", "/tmp",  "/var/tmp", "/var/lock/lockdev"};
    QStringList files;
    QSet<QString> seen;
    for (const char *d : kDirs) {
        const QString dir = QString::fromLatin1(d);
        if (!QFileInfo(dir).isDir())
            continue;
        for (const QString &name : lockNames(path)) {
            const QString f = dir + QStringLiteral("/LCK..") + name;
            const QFileInfo fi(f);
            if (!fi.isFile())
                continue;
            const QString key = fi.canonicalFilePath();
            if (seen.contains(key))
                continue;
            seen.insert(key);
            files << f;
        }
    }
    return files;
}

qint64 lockFilePid(const QByteArray &bytes)
{
    // The binary form: the number as the machine holds it, four bytes.
    if (bytes.size() == 4 && !std::all_of(bytes.begin(), bytes.end(), isTextByte)) {
        qint32 pid = 0;
        std::memcpy(&pid, bytes.constData(), sizeof pid);
        return pid > 0 ? pid : 0;
    }
    bool ok = false;
    const qint64 pid = bytes.left(bytes.indexOf('\n') < 0 ? bytes.size() : bytes.indexOf('\n')).trimmed().toLongLong(&ok);
    return ok && pid > 0 ? pid : 0;
}

DeviceHoldCheck::DeviceHoldCheck(const QString &path)
{
#ifdef Q_OS_UNIX
    // Nothing holds a node that is not there (nor does its lock file say so).
    if (!QFileInfo::exists(path))
        return;
    for (const QString &f : deviceLockFiles(path)) {
        QFile file(f);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const qint64 pid = lockFilePid(file.read(256));
        file.close();
        if (liveOtherProcess(pid)) {
            held_ = true;
            return;
        }
        // The lock of a program that has ended is stale: taken over, as the
        // serial layer takes over its own (it cannot read the binary form).
        if (pid > 0 && pid != qint64(::getpid()) && !processAlive(pid))
            QFile::remove(f);
    }
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        // Refused for its exclusive use to anyone but root.
        held_ = errno == EBUSY;
        return;
    }
#ifdef TIOCGEXCL
    int exclusive = 0;
    if (::ioctl(fd_, TIOCGEXCL, &exclusive) == 0 && exclusive)
        held_ = true;
#endif
#else
    Q_UNUSED(path);
#endif
}

DeviceHoldCheck::~DeviceHoldCheck()
{
#ifdef Q_OS_UNIX
    if (fd_ >= 0)
        ::close(fd_);
#endif
}
