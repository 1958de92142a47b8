#include "shell/core/DeviceHold.h"

#include <QDateTime>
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
// ("ttyUSB0", as terminal programs write it) and the serial layer's, the
// path with "/dev/" left out and '/' as '_' ("pts_3", "_tmp_x_board"), for
// the path given and for the node a link leads to.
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
        QString library = p.startsWith(QLatin1String("/dev/")) ? p.mid(5) : p;
        library.replace(QLatin1Char('/'), QLatin1Char('_'));
        if (!names.contains(library))
            names << library;
    }
    return names;
}

bool isTextByte(char c)
{
    return (c >= '0' && c <= '9') || c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A lock that names no process (empty, unreadable, no number) is a program
// writing it while it is this young, as the serial layer holds; older, it is
// stale.
constexpr qint64 kNamelessLockFreshMs = 30 * 1000;

QStringList &lockFolderOverride()
{
    static QStringList folders;
    return folders;
}

#ifdef Q_OS_UNIX
bool processAlive(qint64 pid)
{
    if (pid <= 0 || pid > 0x7fffffff)
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// The name the serial layer writes in its lock for this program.
QString ownProgramName()
{
    QString target = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (target.endsWith(QLatin1String(" (deleted)")))
        target.chop(10);
    return QFileInfo(target).fileName();
}
#endif

} // namespace

QStringList deviceLockFolders()
{
    if (!lockFolderOverride().isEmpty())
        return lockFolderOverride();
    // The folders in the order the serial layer looks for a writable one,
    // and the one terminal programs use.
    return {QStringLiteral("/run/lock"),  QStringLiteral("/var/lock"),         QStringLiteral("/etc/locks"),
            QStringLiteral("/var/spool/locks"), QStringLiteral("/var/spool/uucp"), QStringLiteral("/tmp"),
            QStringLiteral("/var/tmp"),   QStringLiteral("/var/lock/lockdev")};
}

void setDeviceLockFolders(const QStringList &folders)
{
    lockFolderOverride() = folders;
}

QStringList deviceLockFiles(const QString &path)
{
    QStringList files;
    QSet<QString> seen;
    for (const QString &dir : deviceLockFolders()) {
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
    // Text: the first number after any spaces, ended by a space, a line's
    // end or the file's.
    qsizetype i = 0;
    while (i < bytes.size() && isSpace(bytes.at(i)))
        ++i;
    const qsizetype first = i;
    while (i < bytes.size() && bytes.at(i) >= '0' && bytes.at(i) <= '9')
        ++i;
    if (i == first || i - first > 10 || (i < bytes.size() && !isSpace(bytes.at(i))))
        return 0;
    const qint64 pid = bytes.mid(first, i - first).toLongLong();
    return pid > 0 && pid <= 0x7fffffff ? pid : 0;
}

QString lockFileProgram(const QByteArray &bytes)
{
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.size() < 3 || lockFilePid(lines.at(0)) == 0 || lines.at(0).trimmed().size() != lines.at(0).size())
        return {};
    return QString::fromUtf8(lines.at(1));
}

DeviceHoldCheck::DeviceHoldCheck(const QString &path)
{
#ifdef Q_OS_UNIX
    // Nothing holds a node that is not there (nor does its lock file say so).
    if (!QFileInfo::exists(path))
        return;
    const qint64 self = qint64(::getpid());
    const QString program = ownProgramName();
    QStringList stale;
    bool earlierRun = false;  // a lock this program left when a run of it ended without closing
    for (const QString &f : deviceLockFiles(path)) {
        QFile file(f);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.read(512) : QByteArray();
        file.close();
        const qint64 pid = lockFilePid(bytes);
        if (pid == self)
            continue;
        if (pid > 0 && processAlive(pid)) {
            held_ = true;  // never opened, its lock never touched
            return;
        }
        if (pid == 0) {
            // One written in the future (a clock set back) is no program writing it now.
            const QDateTime written = QFileInfo(f).fileTime(QFileDevice::FileModificationTime);
            const qint64 age = written.isValid() ? written.msecsTo(QDateTime::currentDateTimeUtc()) : 0;
            if (age > -2000 && age < kNamelessLockFreshMs) {
                held_ = true;
                return;
            }
        }
        if (pid > 0 && !program.isEmpty() && lockFileProgram(bytes) == program)
            earlierRun = true;
        stale << f;
    }
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        // Refused for its exclusive use to anyone but root.
        held_ = errno == EBUSY;
        markedByEarlierRun_ = held_ && earlierRun;
    }
#ifdef TIOCGEXCL
    int exclusive = 0;
    if (fd_ >= 0 && ::ioctl(fd_, TIOCGEXCL, &exclusive) == 0 && exclusive) {
        // A killed run of this program leaves its mark as long as the
        // line's other side lives; no other program holds it.
        held_ = !(earlierRun && ::ioctl(fd_, TIOCNXCL) == 0);
    }
#endif
    // The locks of programs that have ended are taken over, as the serial
    // layer takes over its own (it cannot read every form); while the device
    // stays held, nothing is touched.
    if (!held_) {
        for (const QString &f : stale)
            QFile::remove(f);
    }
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
