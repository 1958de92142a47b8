// port-holder: another program on a serial device, as a terminal or a modem
// program holds one, for the tests of the COM window.
//
//   port-holder MODE PATH [LOCKFILE]
//     MODE lock      opens PATH as serial programs do (a lock file, exclusive use)
//          plain     opens PATH and keeps it open, with no lock
//          exclusive opens PATH for its exclusive use (TIOCEXCL), with no lock file
//          hdb       writes LOCKFILE as terminal programs do (its pid as ten
//                    characters and a newline), then opens PATH as plain does
//          binary    the same with the old binary lock (the pid's four bytes)
//          library   the same with the serial library's own lock file
//                    (QLockFile); the three lock modes leave their file behind
//                    when they end, as a program that was killed does
//          flock     opens PATH and takes an exclusive flock(2) on it, with no
//                    lock file (as some terminal programs hold a device)
//          hdb-flock both: the terminal programs' lock file and the flock
//     PATH an existing device
//
// Prints "held PATH" once it holds the device (or "failed ..." and exits 1),
// and lets go when its standard input closes.
#include <QCoreApplication>
#include <QLockFile>
#include <QSerialPort>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

[[noreturn]] void failed(const QByteArray &why)
{
    std::printf("failed %s\n", why.constData());
    std::fflush(stdout);
    std::exit(1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3 && argc != 4)
        failed("usage: port-holder lock|plain|exclusive|hdb|binary|library|flock|hdb-flock PATH [LOCKFILE]");
    QByteArray mode = argv[1];
    const bool takeFlock = mode == "flock" || mode.endsWith("-flock");
    if (mode.endsWith("-flock"))
        mode.chop(6);
    const bool lockFileMode = mode == "hdb" || mode == "binary" || mode == "library";
    if (lockFileMode != (argc == 4))
        failed("a lock file goes with hdb, binary and library only");
    const QByteArray path = argv[2];
    QSerialPort port;
    int fd = -1;
    // Never unlocked: the file stays behind when this program ends.
    auto *libraryLock = mode == "library" ? new QLockFile(QString::fromLocal8Bit(argv[3])) : nullptr;
    if (libraryLock) {
        libraryLock->setStaleLockTime(0);
        if (!libraryLock->tryLock(0))
            failed("lock " + QByteArray(argv[3]));
    } else if (lockFileMode) {
        QByteArray bytes;
        const int pid = int(::getpid());
        if (mode == "hdb")
            bytes = QByteArray::number(pid).rightJustified(10, ' ') + '\n';
        else
            bytes = QByteArray(reinterpret_cast<const char *>(&pid), sizeof pid);
        const int lf = ::open(argv[3], O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (lf < 0 || ::write(lf, bytes.constData(), size_t(bytes.size())) != bytes.size())
            failed("lock " + QByteArray(argv[3]));
        ::close(lf);
    }
    if (mode == "lock") {
        port.setPortName(QString::fromLocal8Bit(path));
        if (!port.open(QIODevice::ReadWrite))
            failed(port.errorString().toLocal8Bit());
    } else {
        fd = ::open(path.constData(), O_RDWR | O_NOCTTY);
        if (fd < 0)
            failed("open " + path);
        if (mode == "exclusive" && ::ioctl(fd, TIOCEXCL) != 0)
            failed("exclusive " + path);
        if (takeFlock && ::flock(fd, LOCK_EX | LOCK_NB) != 0)
            failed("flock " + path);
    }
    std::printf("held %s\n", path.constData());
    std::fflush(stdout);
    char buf[256];
    while (::read(0, buf, sizeof buf) > 0) {
    }
    if (fd >= 0)
        ::close(fd);
    if (lockFileMode)
        std::_Exit(0);  // the lock file left behind
    return 0;
}
