#pragma once
// Starts periph-sim as a process, reads the path of its pseudo-terminal (the
// first line it prints) and stops it. Qt Core only, so the tool and the
// programs that talk to the board over the line do not link the board.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace simlauncher {

class BoardProcess {
public:
    enum class Failure { None, NotFound, NotStarted, NoPath };

    BoardProcess() = default;
    ~BoardProcess();
    BoardProcess(const BoardProcess &) = delete;
    BoardProcess &operator=(const BoardProcess &) = delete;

    // The board's standard error goes to ours instead of being kept for errorOutput().
    void setForwardErrors(bool on) { forwardErrors_ = on; }

    // Starts program with args and waits, at most timeoutMs each, for the
    // process to start and for the path; false with failure() set otherwise.
    bool start(const QString &program, const QStringList &args, int timeoutMs = 5000);
    QString ptyPath() const { return path_; }
    Failure failure() const { return failure_; }
    QString errorString() const { return proc_.errorString(); }
    // What the board has written on its standard error (not forwarded).
    QByteArray errorOutput() { return proc_.readAllStandardError(); }

    // A command line on the board's standard input ("spont", "hello", "sync").
    bool sendLine(const QByteArray &line) { return proc_.write(line + '\n') == line.size() + 1; }

    bool isRunning() const { return proc_.state() != QProcess::NotRunning; }
    // The board serves until its standard input closes: closes it and waits
    // up to graceMs, then terminates it, then kills it. True when it ended
    // by itself (or was not running).
    bool stop(int graceMs = 2000);
    // True once the board has ended by itself (bounded wait).
    bool waitForExit(int timeoutMs);
    int exitCode() const { return proc_.exitCode(); }

private:
    QProcess proc_;
    QString path_;
    Failure failure_ = Failure::None;
    bool forwardErrors_ = false;
};

} // namespace simlauncher
