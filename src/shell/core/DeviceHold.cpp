#include "shell/core/DeviceHold.h"

#include <QCoreApplication>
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
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The serial layer's name for a path: "/dev/" left out, '/' as '_'.
QString libraryLockName(const QString &path)
{
    QString library = path.startsWith(QLatin1String("/dev/")) ? path.mid(5) : path;
    library.replace(QLatin1Char('/'), QLatin1Char('_'));
    return library;
}

// The existing paths a serial layer's lock name may stand for: each '_' is
// a '/' or itself, tried only where the path so far is a folder.
void decodeLockName(const QString &name, qsizetype from, const QString &sofar, QStringList &out)
{
    const qsizetype us = name.indexOf(QLatin1Char('_'), from);
    if (us < 0) {
        const QString whole = sofar + name.mid(from);
        if (QFileInfo::exists(whole))
            out << whole;
        return;
    }
    const QString head = sofar + name.mid(from, us - from);
    if (!head.isEmpty() && QFileInfo(head).isDir())
        decodeLockName(name, us + 1, head + QLatin1Char('/'), out);
    decodeLockName(name, us + 1, head + QLatin1Char('_'), out);
}

QStringList pathsOfLockName(const QString &name)
{
    QStringList out;
    if (name.startsWith(QLatin1Char('_')))
        decodeLockName(name, 1, QStringLiteral("/"), out);
    else
        decodeLockName(name, 0, QStringLiteral("/dev/"), out);
    return out;
}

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
        const QString library = libraryLockName(p);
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

QString exeName(const QString &proc)
{
    QString target = QFileInfo(proc + QStringLiteral("/exe")).symLinkTarget();
    if (target.endsWith(QLatin1String(" (deleted)")))
        target.chop(10);
    return QFileInfo(target).fileName();
}

// The name the serial layer writes in its lock for this program.
QString ownProgramName()
{
    return exeName(QStringLiteral("/proc/self"));
}

// A lock names this program: the serial layer writes the program's file
// name; the name the program gives itself is taken too.
bool isOwnProgram(const QString &program)
{
    return !program.isEmpty()
           && (program == ownProgramName() || program == QCoreApplication::applicationName());
}

// The live process `pid` runs the program a lock names; true when the lock
// names none or the process's name cannot be read (its hold is respected).
bool runsLockProgram(qint64 pid, const QString &program)
{
    if (program.isEmpty())
        return true;
    const QString proc = QStringLiteral("/proc/%1").arg(pid);
    QFile commFile(proc + QStringLiteral("/comm"));
    const QString comm =
        commFile.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(commFile.readAll()).trimmed() : QString();
    const QString exe = exeName(proc);  // another user's process: not readable
    if (comm.isEmpty() && exe.isEmpty())
        return true;
    const QString base = QFileInfo(program).fileName();
    // The kernel keeps the first 15 bytes of a program's name.
    const bool same = (!exe.isEmpty() && (base == exe || program == exe))
                      || (!comm.isEmpty() && (base.left(15) == comm || program.left(15) == comm));
    // The name this program gives itself, written for a process of this program.
    return same || (program == QCoreApplication::applicationName() && !exe.isEmpty() && exe == ownProgramName());
}

// This user may remove the file: a folder it may write, and where the folder
// keeps other users' files (the sticky bit) a file of its own or a folder of its own.
bool mayRemove(const QString &file)
{
    const QByteArray dir = QFile::encodeName(QFileInfo(file).absolutePath());
    struct stat d {}, f {};
    if (::stat(dir.constData(), &d) != 0 || ::lstat(QFile::encodeName(file).constData(), &f) != 0)
        return false;
    if (::access(dir.constData(), W_OK | X_OK) != 0)
        return false;
    const uid_t me = ::geteuid();
    return !(d.st_mode & S_ISVTX) || me == 0 || f.st_uid == me || d.st_uid == me;
}

// A pseudo-terminal's number is given again once its maker ends: a lock
// written before the node was made names an earlier device of that number.
bool writtenBeforeNode(const QString &file, const QString &node)
{
    if (!node.startsWith(QLatin1String("/dev/pts/")))
        return false;
    struct stat f {}, n {};
    if (::stat(QFile::encodeName(file).constData(), &f) != 0 || ::stat(QFile::encodeName(node).constData(), &n) != 0)
        return false;
    return f.st_mtim.tv_sec < n.st_ctim.tv_sec
           || (f.st_mtim.tv_sec == n.st_ctim.tv_sec && f.st_mtim.tv_nsec < n.st_ctim.tv_nsec);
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
    // A run that opened the device by another path (a link) named its lock
    // after that path: found whichever name this run opens.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return files;
    for (const QString &dir : deviceLockFolders()) {
        const QFileInfoList locks =
            QDir(dir).entryInfoList({QStringLiteral("LCK..*")}, QDir::Files | QDir::System | QDir::Hidden);
        for (const QFileInfo &fi : locks) {
            const QString key = fi.canonicalFilePath();
            if (seen.contains(key))
                continue;
            for (const QString &p : pathsOfLockName(fi.fileName().mid(5))) {
                if (QFileInfo(p).canonicalFilePath() == canonical) {
                    seen.insert(key);
                    files << fi.filePath();
                    break;
                }
            }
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
    if (lines.isEmpty() || lockFilePid(lines.at(0)) == 0)
        return {};
    // The serial layer's: the pid alone on its line, then at least the
    // program's and the host's lines (a pid and a host alone name no program).
    if (lines.at(0).trimmed().size() == lines.at(0).size())
        return lines.size() >= 4 ? QString::fromUtf8(lines.at(1)) : QString();
    // A text lock: the word after the pid on its line.
    const QList<QByteArray> words = lines.at(0).simplified().split(' ');
    return words.size() >= 2 ? QString::fromUtf8(words.at(1)) : QString();
}

DeviceHoldCheck::DeviceHoldCheck(const QString &path)
{
#ifdef Q_OS_UNIX
    // Nothing holds a node that is not there (nor does its lock file say so).
    if (!QFileInfo::exists(path))
        return;
    const qint64 self = qint64(::getpid());
    const QString library = libraryLockName(path);
    const QString node = QFileInfo(path).canonicalFilePath();
    struct Stale {
        QString file;
        bool earlierRun;  // left by a run of this program that ended without closing
    };
    QList<Stale> stale;
    bool earlierRun = false;
    for (const QString &f : deviceLockFiles(path)) {
        QFile file(f);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.read(512) : QByteArray();
        file.close();
        const qint64 pid = lockFilePid(bytes);
        if (pid == self)
            continue;
        const QString program = lockFileProgram(bytes);
        // A live process is the lock's only while it runs the program the
        // lock names (a pid given again since, pid 1 in a container).
        if (pid > 0 && processAlive(pid) && runsLockProgram(pid, program)) {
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
        const bool ours = pid > 0 && isOwnProgram(program);
        earlierRun = earlierRun || ours;
        stale.push_back({f, ours});
    }
    // The stale locks this user may not take over. One of an earlier
    // pseudo-terminal of the same number, under a name other than the one
    // the serial layer uses for this path, is no lock of this device.
    const auto kept = [&](const Stale &s) {
        if (mayRemove(s.file))
            return false;
        return !(QFileInfo(s.file).fileName() != QStringLiteral("LCK..") + library && writtenBeforeNode(s.file, node));
    };
    const auto keepLeftover = [&] {
        for (const Stale &s : stale) {
            if (kept(s)) {
                leftover_ = s.file;
                leftoverOfEarlierRun_ = s.earlierRun;
                return;
            }
        }
    };
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        // Refused for its exclusive use to anyone but root.
        held_ = errno == EBUSY;
        markedByEarlierRun_ = held_ && earlierRun;
        if (markedByEarlierRun_)
            keepLeftover();  // told with the mark: both must go
        return;
    }
    // A program that holds the device by an exclusive flock on its own open
    // of it (some terminal programs write no lock file). A lock taken here is
    // this open's own, and let go at once.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            held_ = true;
            return;
        }
    } else {
        ::flock(fd_, LOCK_UN);
    }
#ifdef TIOCGEXCL
    int exclusive = 0;
    if (::ioctl(fd_, TIOCGEXCL, &exclusive) == 0 && exclusive) {
        // A killed run of this program leaves its mark as long as the
        // line's other side lives; no other program holds it.
        held_ = !(earlierRun && ::ioctl(fd_, TIOCNXCL) == 0);
        if (held_)
            return;
    }
#endif
    // The locks of programs that have ended are taken over, as the serial
    // layer takes over its own (it cannot read every form); while the device
    // stays held, nothing is touched. One this user may not remove is told.
    keepLeftover();
    if (!leftover_.isEmpty())
        return;
    for (const Stale &s : stale)
        QFile::remove(s.file);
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
