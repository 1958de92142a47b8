#include "Launcher.h"

#include <QElapsedTimer>
#include <QFileInfo>

namespace simlauncher {

BoardProcess::~BoardProcess()
{
    stop();
}

bool BoardProcess::start(const QString &program, const QStringList &args, int timeoutMs)
{
    path_.clear();
    failure_ = Failure::None;
    if (program.isEmpty() || !QFileInfo(program).isExecutable()) {
        failure_ = Failure::NotFound;
        return false;
    }
    proc_.setProgram(program);
    proc_.setArguments(args);
    proc_.setProcessChannelMode(forwardErrors_ ? QProcess::ForwardedErrorChannel : QProcess::SeparateChannels);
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
    if (path_.isEmpty()) {
        failure_ = Failure::NoPath;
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
