// port-holder: another program on a serial device, as a terminal or a modem
// program holds one, for the tests of the COM window.
//
//   port-holder MODE PATH
//     MODE lock    opens PATH as serial programs do (a lock file, exclusive use)
//          plain   opens PATH and keeps it open, with no lock
//     PATH an existing device; or "pty:" + a path: makes pseudo-terminals
//          until it gets that one (a terminal window taking the lowest free
//          number), then holds its device in MODE
//
// Prints "held PATH" once it holds the device (or "failed ..." and exits 1),
// and lets go when its standard input closes.
#include <QCoreApplication>
#include <QSerialPort>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

[[noreturn]] void failed(const QByteArray &why)
{
    std::printf("failed %s\n", why.constData());
    std::fflush(stdout);
    std::exit(1);
}

// The pseudo-terminal named `want`, made as any program makes one; the
// masters of the others it got on the way are closed again.
int takePty(const QByteArray &want)
{
    std::vector<int> others;
    int found = -1;
    for (int i = 0; i < 64 && found < 0; ++i) {
        const int m = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m < 0 || ::grantpt(m) != 0 || ::unlockpt(m) != 0)
            break;
        if (want == ::ptsname(m))
            found = m;
        else
            others.push_back(m);
    }
    for (int m : others)
        ::close(m);
    return found;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        failed("usage: port-holder lock|plain PATH");
    const QByteArray mode = argv[1];
    QByteArray path = argv[2];
    int master = -1;
    if (path.startsWith("pty:")) {
        path = path.mid(4);
        master = takePty(path);
        if (master < 0)
            failed("pty " + path + " taken by another program");
    }
    QSerialPort port;
    int fd = -1;
    if (mode == "lock") {
        port.setPortName(QString::fromLocal8Bit(path));
        if (!port.open(QIODevice::ReadWrite))
            failed(port.errorString().toLocal8Bit());
    } else {
        fd = ::open(path.constData(), O_RDWR | O_NOCTTY);
        if (fd < 0)
            failed("open " + path);
    }
    std::printf("held %s\n", path.constData());
    std::fflush(stdout);
    char buf[256];
    while (::read(0, buf, sizeof buf) > 0) {
    }
    if (fd >= 0)
        ::close(fd);
    if (master >= 0)
        ::close(master);
    return 0;
}
