#include "Launcher.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace simlauncher {

namespace {
// How long a program that printed a line and serves on is given to say why on its standard error.
constexpr int kErrorLineMs = 500;
}  // namespace

BoardProcess::BoardProcess()
{
    // Read as it comes, so that the first line is kept whether or not it is passed on.
    QObject::connect(&proc_, &QProcess::readyReadStandardError, &proc_, [this] { takeErrors(); });
}

void BoardProcess::takeErrors()
{
    const QByteArray bytes = proc_.readAllStandardError();
    if (bytes.isEmpty())
        return;
    if (forwardErrors_) {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fflush(stderr);
    } else {
        kept_ += bytes;
    }
    // Enough of the start to find the board's own line after a usage text.
    if (errorHead_.size() < 8192)
        errorHead_ += bytes.left(8192 - errorHead_.size());
}

QString BoardProcess::namedErrorLine() const
{
    // "periph-sim: unknown profile ...", after a usage text or not.
    const QString named = QFileInfo(program_).fileName() + QLatin1Char(':');
    for (const QByteArray &l : errorHead_.split('\n')) {
        const QString t = QString::fromLocal8Bit(l).trimmed();
        if (t.startsWith(named))
            return t;
    }
    return {};
}

QString BoardProcess::firstErrorLine() const
{
    // The line that names the board, else the first one.
    if (QString named = namedErrorLine(); !named.isEmpty())
        return named;
    for (const QByteArray &l : errorHead_.split('\n'))
        if (const QString t = QString::fromLocal8Bit(l).trimmed(); !t.isEmpty())
            return t;
    return {};
}

QByteArray BoardProcess::errorOutput()
{
    takeErrors();
    return std::exchange(kept_, {});
}

QString BoardProcess::failureText() const
{
    switch (failure_) {
    case Failure::None:
        return {};
    case Failure::NotFound:
        return QStringLiteral("programma %1 non trovato").arg(program_);
    case Failure::NotStarted:
        return proc_.errorString();
    case Failure::NoPath:
        break;
    }
    // The board's own word on what it refused, else the first line it printed.
    if (const QString named = namedErrorLine(); !named.isEmpty())
        return named;
    if (!firstLine_.isEmpty())
        return firstLine_;
    if (const QString line = firstErrorLine(); !line.isEmpty())
        return line;
    return QStringLiteral("la periferica non ha indicato la sua porta");
}

bool BoardProcess::isTerminalDevice(const QString &path)
{
    struct stat st {};
    if (!path.startsWith(QLatin1Char('/')) || ::stat(QFile::encodeName(path).constData(), &st) != 0
        || !S_ISCHR(st.st_mode))
        return false;
    // Any character device is not a line ("/dev/null" is one): only a
    // terminal is. The look takes no controlling terminal and waits for no
    // carrier; the board keeps its own hold on its end, so this close hangs
    // nothing up.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool terminal = ::isatty(fd) == 1;
    ::close(fd);
    return terminal;
}

bool BoardProcess::holdsPty()
{
    // A zero wait only looks: it tells an end the event loop has not seen yet.
    return proc_.state() == QProcess::Running && !proc_.waitForFinished(0);
}

BoardProcess::~BoardProcess()
{
    stop();
}

bool BoardProcess::start(const QString &program, const QStringList &args, int timeoutMs)
{
    path_.clear();
    firstLine_.clear();
    failure_ = Failure::None;
    program_ = program;
    kept_.clear();
    errorHead_.clear();
    if (program.isEmpty() || !QFileInfo(program).isExecutable()) {
        failure_ = Failure::NotFound;
        return false;
    }
    proc_.setProgram(program);
    proc_.setArguments(args);
    proc_.setProcessChannelMode(QProcess::SeparateChannels);
    proc_.start();
    if (!proc_.waitForStarted(timeoutMs)) {
        failure_ = Failure::NotStarted;
        return false;
    }
    QElapsedTimer t;
    t.start();
    while (!proc_.canReadLine() && t.elapsed() < timeoutMs && proc_.state() == QProcess::Running)
        proc_.waitForReadyRead(50);
    if (proc_.canReadLine())
        path_ = QString::fromLocal8Bit(proc_.readLine()).trimmed();
    // A board that printed its line and ended (its usage text, a message)
    // has started nothing, whatever the line says; nor has one whose line
    // names no terminal device.
    if (!path_.isEmpty() && (!holdsPty() || !isTerminalDevice(path_))) {
        firstLine_ = std::exchange(path_, {});
    }
    if (path_.isEmpty()) {
        failure_ = Failure::NoPath;
        // A board that refused its arguments has ended: its reason is on its
        // standard error. One that printed a line naming no device and serves
        // on is not waited for any longer than its error line takes.
        proc_.waitForFinished(firstLine_.isEmpty() ? timeoutMs : std::min(timeoutMs, kErrorLineMs));
        takeErrors();
        stop(1000);  // one that printed something else and serves on is not the board
        return false;
    }
    return true;
}

bool BoardProcess::stop(int graceMs)
{
    if (proc_.state() == QProcess::NotRunning)
        return true;
    proc_.closeWriteChannel();
    if (proc_.waitForFinished(graceMs))
        return true;
    proc_.terminate();
    if (!proc_.waitForFinished(graceMs)) {
        proc_.kill();
        proc_.waitForFinished(graceMs);
    }
    return false;
}

bool BoardProcess::waitForExit(int timeoutMs)
{
    // waitForFinished is false for a process the event loop has already reaped.
    return proc_.state() == QProcess::NotRunning || proc_.waitForFinished(timeoutMs);
}

} // namespace simlauncher
