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

    BoardProcess();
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
    QByteArray errorOutput();
    // The board's first error line on its standard error (forwarded or not):
    // a board that refuses its arguments says why there.
    QString firstErrorLine() const;
    qint64 processId() const { return proc_.processId(); }
    // Why start() failed, for the user: the board's own reason where it gave one.
    QString failureText() const;

    // A command line on the board's standard input ("spont", "hello", "sync").
    bool sendLine(const QByteArray &line) { return proc_.write(line + '\n') == line.size() + 1; }

    bool isRunning() const { return proc_.state() != QProcess::NotRunning; }
    // Running, and not ended meanwhile: the event loop may not have told the
    // process's end yet when its pseudo-terminal has already gone.
    bool holdsPty();
    // The board serves until its standard input closes: closes it and waits
    // up to graceMs, then terminates it, then kills it. True when it ended
    // by itself (or was not running).
    bool stop(int graceMs = 2000);
    // True once the board has ended by itself (bounded wait).
    bool waitForExit(int timeoutMs);
    int exitCode() const { return proc_.exitCode(); }

private:
    void takeErrors();
    QString namedErrorLine() const;
    static bool isTerminalDevice(const QString &path);

    QProcess proc_;
    QString program_;
    QByteArray kept_;       // standard error not forwarded, for errorOutput()
    QByteArray errorHead_;  // the start of standard error, for firstErrorLine()
    QString path_;
    QString firstLine_;  // what a board that did not start printed first
    Failure failure_ = Failure::None;
    bool forwardErrors_ = false;
};

} // namespace simlauncher
