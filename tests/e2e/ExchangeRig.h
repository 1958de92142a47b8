#pragma once
// End-to-end rig for the parameter exchanges: the engines of the params
// library, the real serial port on the pseudo-terminal of a periph-sim
// process, and the shell's pump. The test decides when the 50 ms tick
// happens: between two ticks it only lets the event loop deliver what the
// board has sent (bounded waits, no sleeps).
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "link/Port.h"
#include "params/ParamCommands.h"
#include "params/ReadExchange.h"
#include "params/WriteExchange.h"
#include "AppState.h"
#include "shell/core/Pump.h"
#include "shell/core/SerialPort.h"
#include "Board.h"
#include "Memory.h"

namespace e2e {

inline void ensureApp()
{
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "e2e_tests";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

class CountingBeeper : public Beeper {
public:
    void beep() override { ++count; }
    int count = 0;
};

// Records every text the status label shows, in order.
class RecordingUi : public ExchangeUi {
public:
    int archiveQuestions = 0;
    int savedSets = 0;
    int refreshes = 0;
    void askArchiveSave() override { ++archiveQuestions; }
    void saveProgrammedSet() override { ++savedSets; }
    void AggiornaGsm() override { ++refreshes; }
};

// What the parameter window's load step does for the exchanges: the port,
// the beeper, function 1, the status texts collected, the steps in the pump.
inline void plugParameterWindow(AppState &st, Pump &pump, Port &port, Beeper &beeper, ExchangeUi &ui,
                                QStringList &labels)
{
    st.link.PortaSeriale = &port;
    st.link.beeper = &beeper;
    st.shell.PortaAperta[0] = true;
    st.shell.TipoFunzione = 1;
    st.shell.onWarningChanged = [&st, &labels] { labels << st.shell.lablWarning; };
    st.ex.ui = &ui;
    params::LoadExchangeState(st);
    AppState *s = &st;
    pump.hooks.ReadParamID3 = [s] { params::ReadParamID3(*s); };
    pump.hooks.WriteParamID3 = [s] { params::WriteParamID3(*s); };
    pump.hooks.cmdread_Click = [s] { params::cmdread_Click(*s); };
}

class ExchangeRig {
public:
    AppState st;
    SerialPort port;
    Pump pump{st};
    CountingBeeper beeper;
    RecordingUi ui;
    QProcess sim;
    QTemporaryDir dir;
    QStringList labels;
    QString ptyPath;
    int tickWaitMs = 2;  // real time the board gets between two ticks
    long ticks = 0;

    ExchangeRig() { ensureApp(); }
    ~ExchangeRig()
    {
        port.close();
        if (sim.state() != QProcess::NotRunning) {
            sim.closeWriteChannel();
            if (!sim.waitForFinished(2000)) {
                sim.kill();
                sim.waitForFinished(2000);
            }
        }
    }

    QString logPath() const { return dir.filePath(QStringLiteral("board.log")); }

    // Starts the board with these arguments (profile, faults), opens the port
    // on its pseudo-terminal and loads the parameter window's state.
    bool start(const QStringList &args)
    {
        QStringList all = args;
        all << QStringLiteral("--log") << logPath();
        sim.start(QStringLiteral(PERIPH_SIM_PATH), all);
        if (!sim.waitForStarted(5000)) {
            ADD_FAILURE() << "periph-sim did not start: " << sim.errorString().toStdString();
            return false;
        }
        QElapsedTimer t;
        t.start();
        while (!sim.canReadLine() && t.elapsed() < 5000)
            sim.waitForReadyRead(100);
        if (!sim.canReadLine()) {
            ADD_FAILURE() << "periph-sim gave no port: " << sim.readAllStandardError().toStdString();
            return false;
        }
        ptyPath = QString::fromLocal8Bit(sim.readLine()).trimmed();
        port.setExplicitPath(ptyPath);
        port.setSettings(QStringLiteral("19200,n,8,1"));
        if (!port.open()) {
            ADD_FAILURE() << "port open: " << port.errorString().toStdString();
            return false;
        }
        port.onComm = [this](int code) { pump.onComm(code); };
        plugParameterWindow(st, pump, port, beeper, ui, labels);
        return true;
    }

    // Starts the board of `profile` with `mem` as its parameter memory.
    bool startWithMemory(const QString &profile, const simboard::Memory &mem)
    {
        QFile f(dir.filePath(QStringLiteral("memory.blob")));
        if (!f.open(QIODevice::WriteOnly) || f.write(mem.toBlob()) < 0)
            return false;
        f.close();
        return start({QStringLiteral("--profile"), profile, QStringLiteral("--blob"), f.fileName()});
    }

    // Lets the board's bytes arrive for a bounded time.
    void deliver(int ms)
    {
        QElapsedTimer t;
        t.start();
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                            std::max(1, ms - int(t.elapsed())));
        } while (t.elapsed() < ms);
    }

    // One tick of the main window's timer, then one of the window's TimerOnda.
    void tick()
    {
        // Before the tick that would end a reply's wait, give a busy machine's
        // board ample real time, so only a board that is really silent times out.
        const int s = st.ex.ExchangeState;
        const bool awaiting = (s >= 200 && s <= 299) || s == 301 || s == 302 || s == 313 || (s >= 500 && s <= 599);
        deliver(awaiting && st.shell.WaitTicks == 1 ? 500 : tickWaitMs);
        pump.tick();
        if (st.ex.TimerOndaEnabled)
            params::TimerOnda_Timer(st);
        ++ticks;
    }

    // Ticks until done() or maxTicks; true when done() held.
    bool runUntil(const std::function<bool()> &done, int maxTicks)
    {
        for (int i = 0; i < maxTicks; ++i) {
            if (done())
                return true;
            tick();
        }
        return done();
    }

    bool idle() const
    {
        return st.ex.ExchangeState == 99 && !st.ex.ReadDone && !st.ex.ProgDone && !st.ex.TimerOndaEnabled;
    }

    // A whole read: READ, then ticks until the exchange is idle again and the
    // outcome has been shown.
    bool fullRead(int maxTicks = 3000)
    {
        params::cmdread_Click(st);
        return runUntil([this] { return idle(); }, maxTicks);
    }

    // PROGRAM, then ticks until the closing line has gone and all is idle.
    bool program(int maxTicks = 6000)
    {
        if (!params::cmdPROG_Click(st))
            return false;
        return runUntil([this] { return idle() && st.ex.Cmd.cmdREAD; }, maxTicks);
    }

    // The board's log: one object per frame or line.
    QList<QJsonObject> boardLog() const
    {
        // The board logs a frame when it handles it, and nothing answers some
        // frames (an acknowledgement, a text line): let the log go quiet
        // first, so what the tool has just sent is in it.
        QElapsedTimer total, quiet;
        total.start();
        quiet.start();
        qint64 last = -1;
        while (total.elapsed() < 1000) {
            const qint64 size = QFileInfo(logPath()).size();
            if (size != last) {
                last = size;
                quiet.restart();
            } else if (quiet.elapsed() >= 60) {
                break;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        }
        QList<QJsonObject> out;
        QFile f(logPath());
        if (!f.open(QIODevice::ReadOnly))
            return out;
        while (!f.atEnd()) {
            const QByteArray line = f.readLine().trimmed();
            if (!line.isEmpty())
                out << QJsonDocument::fromJson(line).object();
        }
        return out;
    }

    // The text lines (closing lines) the board has logged. Nothing answers a
    // text line, so the board may log it a moment after the tool wrote it:
    // wait, bounded, until `atLeast` are there.
    QStringList boardTextLines(int atLeast = 0, int maxMs = 3000)
    {
        QElapsedTimer t;
        t.start();
        for (;;) {
            QStringList out;
            for (const auto &o : boardLog())
                if (o.value(QStringLiteral("dir")).toString() == QLatin1String("rx") && o.contains(QStringLiteral("text")))
                    out << o.value(QStringLiteral("text")).toString();
            if (out.size() >= atLeast || t.elapsed() >= maxMs)
                return out;
            deliver(10);
        }
    }

    // Codes of the write requests the board received since entry `from`.
    QStringList writesReceived(int from = 0) const
    {
        QStringList codes;
        const auto log = boardLog();
        for (int i = from; i < log.size(); ++i) {
            const auto &o = log[i];
            if (o.value(QStringLiteral("dir")).toString() == QLatin1String("rx")
                && o.value(QStringLiteral("letter")).toString() == QLatin1String("W")) {
                QString code = o.value(QStringLiteral("code")).toString();
                if (code.isEmpty())  // logged before the board parsed it
                    code = QString::fromLatin1(
                        QByteArray::fromHex(o.value(QStringLiteral("plain")).toString().toLatin1()).mid(7, 4));
                codes << code;
            }
        }
        return codes;
    }

    // The plain bytes of the write requests the board received since `from`.
    QList<QByteArray> writeFrames(int from = 0) const
    {
        QList<QByteArray> out;
        const auto log = boardLog();
        for (int i = from; i < log.size(); ++i) {
            const auto &o = log[i];
            if (o.value(QStringLiteral("dir")).toString() == QLatin1String("rx")
                && o.value(QStringLiteral("letter")).toString() == QLatin1String("W"))
                out << QByteArray::fromHex(o.value(QStringLiteral("plain")).toString().toLatin1());
        }
        return out;
    }

    int countHandshakesSent() const
    {
        int n = 0;
        for (const auto &o : boardLog())
            if (o.value(QStringLiteral("dir")).toString() == QLatin1String("rx")
                && o.value(QStringLiteral("letter")).toString() == QLatin1String("@"))
                ++n;
        return n;
    }
};

// A port with nothing behind its line settings: the in-process rigs only
// need to say what is written and what arrives.
class StubPort : public Port {
public:
    bool setSettings(const QString &) override { return true; }
    QString settings() const override { return QStringLiteral("19200,n,8,1"); }
    bool setHandshaking(int) override { return true; }
    int handshaking() const override { return 0; }
    void setPortNumber(int) override {}
    int portNumber() const override { return 1; }
    QString path() const override { return {}; }
    void setThreshold(int) override {}
    int threshold() const override { return 1; }
};

// A port wired straight to an in-process board: what the tool writes reaches
// the board at once, and what the board answers waits until the test hands it
// over (whole, in pieces, or changed) as one receive event.
class BoardPort : public StubPort {
public:
    explicit BoardPort(simboard::Board &b) : board_(b) {}
    bool open() override { return open_ = true; }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    qint64 write(const QByteArray &bytes) override
    {
        if (!open_)
            return -1;
        board_.receive(bytes);
        return bytes.size();
    }
    QByteArray readAll() override
    {
        QByteArray r = pending;
        pending.clear();
        return r;
    }

    QByteArray pending;

private:
    simboard::Board &board_;
    bool open_ = true;
};

// Step-level rig: the engines and the pump over an in-process board, no
// pseudo-terminal and no real time. The test decides what arrives when.
class BoardRig {
public:
    simboard::Board board;
    BoardPort port{board};
    AppState st;
    Pump pump{st};
    CountingBeeper beeper;
    RecordingUi ui;
    QStringList labels;
    QList<simboard::LogEntry> log;

    explicit BoardRig(const QString &profile = QStringLiteral("GPRS 3.10")) : board(options(profile))
    {
        ensureApp();
        board.onLog = [this](const simboard::LogEntry &e) { log << e; };
        plugParameterWindow(st, pump, port, beeper, ui, labels);
    }

    static simboard::BoardOptions options(const QString &profile)
    {
        simboard::ProfileInfo info;
        simboard::profileByName(profile, info);
        return simboard::optionsForProfile(info);
    }

    // Bytes from the line as one receive event.
    void feed(const QByteArray &bytes)
    {
        if (bytes.isEmpty())
            return;
        port.pending = bytes;
        pump.onComm(Pump::EventReceive);
    }
    // What the board has answered so far, as one receive event.
    void deliver() { feed(board.takeAll()); }
    void tick()
    {
        pump.tick();
        if (st.ex.TimerOndaEnabled)
            params::TimerOnda_Timer(st);
    }
    // Delivers and ticks until done() or maxTicks.
    bool runUntil(const std::function<bool()> &done, int maxTicks)
    {
        for (int i = 0; i < maxTicks && !done(); ++i) {
            deliver();
            if (done())
                break;
            tick();
        }
        return done();
    }
    bool idle() const
    {
        return st.ex.ExchangeState == 99 && !st.ex.ReadDone && !st.ex.ProgDone && !st.ex.TimerOndaEnabled;
    }
    // Frames the board received with this letter (and request code, when given).
    int received(char letter, const QByteArray &code = {}) const
    {
        int n = 0;
        for (const auto &e : log)
            if (e.dir == QLatin1String("rx") && e.letter == letter && (code.isEmpty() || e.code == code))
                ++n;
        return n;
    }
    // A frame of the board's own (header, letter, body, CRC), scrambled as
    // the board scrambles what it sends on the present link.
    QByteArray boardFrame(char letter, const QByteArray &body, uint32_t nonce = 0x1234567u) const
    {
        QByteArray plain;
        plain.append(char(simboard::kSync));
        plain.append(char(board.address()));
        for (int i = 0; i < 4; ++i)
            plain.append(char((board.code() >> (8 * i)) & 0xFF));
        plain.append(letter);
        plain.append(body);
        simboard::appendCrc(plain);
        return simboard::boardScramble(plain, nonce, board.keys());
    }
};

}  // namespace e2e

// Readable failure output for the Qt texts the tests compare.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '[';
    for (const QString &s : l)
        *os << '"' << s.toStdString() << "\" ";
    *os << ']';
}
