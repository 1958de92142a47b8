// periph-sim: the simulated peripheral on a pseudo-terminal.
//
//   periph-sim [--profile NAME] [--blob FILE] [--code N] [--ident HEX8]
//              [--log FILE] [--fault NAME[=ARG]]... [--pace BAUD]
//              [--boot-ms MS] [--ignore-stdin] [--spont-every MS]
//
// Prints the path of the tool's end as its first line and serves until
// standard input closes (or, with --ignore-stdin, until killed). Lines on
// standard input make the board send frames of its own: "spont" (a status
// message), "spont-long", "hello" (its own handshake), "sync", "busy" (six
// single "K"); "reset" presses its reset button.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <QString>
#include <QStringList>

#include "Arguments.h"
#include "Board.h"
#include "LinePacer.h"

namespace {

void usage(FILE *to)
{
    std::fprintf(to,
                 "usage: periph-sim [--profile NAME] [--blob FILE] [--code N] [--ident HEX8]\n"
                 "                  [--log FILE] [--fault NAME[=ARG]]... [--pace BAUD]\n"
                 "                  [--boot-ms MS] [--ignore-stdin] [--spont-every MS] [--modem NAME[=N]]...\n"
                 "profiles: GSM-ID2, \"GSM 3.0x\", \"GPRS 3.10\" (default), LAN, \"GPRS 3.10 MAX\", \"GPRS 4.20\"\n"
                 "faults: %s\n"
                 "modem: %s\n",
                 simboard::Faults::names().join(QStringLiteral(", ")).toLocal8Bit().constData(),
                 simboard::ModemOptions::names().join(QStringLiteral(", ")).toLocal8Bit().constData());
}

[[noreturn]] void fail(const QString &msg)
{
    std::fprintf(stderr, "periph-sim: %s\n", msg.toLocal8Bit().constData());
    std::exit(2);
}

qint64 monoUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

bool makeRaw(int fd)
{
    termios t{};
    if (tcgetattr(fd, &t) != 0)
        return false;
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    cfsetispeed(&t, B19200);
    cfsetospeed(&t, B19200);
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    signal(SIGPIPE, SIG_IGN);
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    simboard::Setup setup;
    QString error;
    bool badUsage = false;
    if (!simboard::parseArguments(args, setup, error, &badUsage)) {
        if (badUsage)
            usage(stderr);
        fail(error);
    }
    if (setup.help) {
        usage(stdout);
        return 0;
    }
    const simboard::BoardOptions &opt = setup.options;
    const QString &logPath = setup.logPath;
    const bool ignoreStdin = setup.ignoreStdin;

    FILE *logFile = nullptr;
    if (!logPath.isEmpty()) {
        logFile = std::fopen(logPath.toLocal8Bit().constData(), "a");
        if (!logFile)
            fail(QStringLiteral("cannot write %1").arg(logPath));
    }

    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        fail(QStringLiteral("no pseudo-terminal: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    const char *slaveName = ptsname(master);
    if (!slaveName)
        fail(QStringLiteral("no pseudo-terminal name"));
    const QByteArray slavePath(slaveName);
    // Our own hold on the tool's end, so the master never sees EIO when the
    // tool closes and reopens the port.
    const int slave = open(slavePath.constData(), O_RDWR | O_NOCTTY);
    if (slave < 0 || !makeRaw(slave))
        fail(QStringLiteral("cannot set up %1").arg(QString::fromLatin1(slavePath)));
    makeRaw(master);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

    const qint64 t0 = monoUs();
    simboard::Board board(opt);
    board.onLog = [logFile](const simboard::LogEntry &e) {
        if (!logFile)
            return;
        const QByteArray line = e.toJson();
        std::fwrite(line.constData(), 1, size_t(line.size()), logFile);
        std::fputc('\n', logFile);
        std::fflush(logFile);
    };

    std::printf("%s\n", slavePath.constData());
    std::fflush(stdout);

    QByteArray pendingOut;
    QByteArray stdinLine;
    bool stdinOpen = !ignoreStdin;
    // --pace holds the tool's bytes to the line's speed as well as ours.
    simboard::LinePacer intake(opt.paceBaud);
    // --spont-every: a status message of its own now and then, as a board
    // whose inputs change does, while a link stands.
    const qint64 spontEveryUs = qint64(setup.spontEveryMs) * 1000;
    qint64 nextSpontUs = spontEveryUs > 0 ? spontEveryUs : -1;
    for (;;) {
        const qint64 now = monoUs() - t0;
        simboard::deliverDue(intake, board, now);
        board.setNowUs(now);
        if (nextSpontUs >= 0 && now >= nextSpontUs) {
            // Not while its modem has the line.
            if (board.linked() && !board.transparent())
                board.sendStatusMessage(false);
            nextSpontUs = now + spontEveryUs;
        }
        pendingOut.append(board.takeDue());
        if (board.closeRequested())
            break;
        while (!pendingOut.isEmpty()) {
            const ssize_t w = write(master, pendingOut.constData(), size_t(pendingOut.size()));
            if (w > 0) {
                pendingOut.remove(0, qsizetype(w));
                continue;
            }
            if (w < 0 && errno == EINTR)
                continue;
            break;   // EAGAIN: the tool is not reading; try again later
        }

        int timeoutMs = 1000;
        qint64 wake = board.nextWakeUs();
        if (const qint64 in = intake.nextDueUs(); in >= 0 && (wake < 0 || in < wake))
            wake = in;
        if (nextSpontUs >= 0 && (wake < 0 || nextSpontUs < wake))
            wake = nextSpontUs;
        if (wake >= 0) {
            const qint64 d = wake - (monoUs() - t0);
            timeoutMs = d <= 0 ? 0 : int(std::min<qint64>(1000, (d + 999) / 1000));
        }
        pollfd fds[2] = {{master, short(POLLIN | (pendingOut.isEmpty() ? 0 : POLLOUT)), 0},
                         {STDIN_FILENO, POLLIN, 0}};
        const int nfds = stdinOpen ? 2 : 1;
        const int r = poll(fds, nfds, pendingOut.isEmpty() ? timeoutMs : std::min(timeoutMs, 5));
        if (r < 0 && errno != EINTR)
            break;
        if (r <= 0)
            continue;
        if (fds[0].revents & POLLIN) {
            char buf[4096];
            const ssize_t n = read(master, buf, sizeof buf);
            if (n > 0)
                intake.arrive(QByteArray(buf, qsizetype(n)), monoUs() - t0);
        }
        if (stdinOpen && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            char buf[256];
            const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
            if (n <= 0)
                break;   // standard input closed: stop serving
            // Lines on standard input make the board send frames of its own.
            stdinLine.append(buf, qsizetype(n));
            for (qsizetype nl; (nl = stdinLine.indexOf('\n')) >= 0;) {
                const QByteArray cmd = stdinLine.left(nl).trimmed();
                stdinLine.remove(0, nl + 1);
                board.setNowUs(monoUs() - t0);
                if (cmd == "spont" || cmd == "spont-long")
                    board.sendStatusMessage(cmd == "spont-long");
                else if (cmd == "hello")
                    board.sendOwnHandshake();
                else if (cmd == "sync")
                    board.sendSync();
                else if (cmd == "busy")
                    board.sendBusy();
                else if (cmd == "reset")
                    board.reset();
            }
        }
    }
    close(master);
    close(slave);
    if (logFile)
        std::fclose(logFile);
    return 0;
}
