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
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "link/Port.h"
#include "params/ParamCommands.h"
#include "params/ReadExchange.h"
#include "params/WriteExchange.h"
#include "shell/AppState.h"
#include "shell/core/Pump.h"
#include "shell/core/SerialPort.h"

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
    void askArchiveSave() override { ++archiveQuestions; }
    void saveProgrammedSet() override { ++savedSets; }
};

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
        st.link.PortaSeriale = &port;
        st.link.beeper = &beeper;
        st.shell.PortaAperta[0] = true;
        st.shell.TipoFunzione = 1;
        st.shell.onWarningChanged = [this] { labels << st.shell.lablWarning; };
        st.ex.ui = &ui;
        formProgGPRS::LoadExchangeState(st);
        AppState *s = &st;
        pump.hooks.ReadParamID3 = [s] { formProgGPRS::ReadParamID3(*s); };
        pump.hooks.WriteParamID3 = [s] { formProgGPRS::WriteParamID3(*s); };
        pump.hooks.cmdread_Click = [s] { formProgGPRS::cmdread_Click(*s); };
        return true;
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
        deliver(awaiting && st.shell.WaitTicks == 1 ? 150 : tickWaitMs);
        pump.tick();
        if (st.ex.TimerOndaEnabled)
            formProgGPRS::TimerOnda_Timer(st);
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
        formProgGPRS::cmdread_Click(st);
        return runUntil([this] { return idle(); }, maxTicks);
    }

    // PROGRAM, then ticks until the closing line has gone and all is idle.
    bool program(int maxTicks = 6000)
    {
        if (!formProgGPRS::cmdPROG_Click(st))
            return false;
        return runUntil([this] { return idle() && st.ex.Cmd.cmdREAD; }, maxTicks);
    }

    // The board's log: one object per frame or line.
    QList<QJsonObject> boardLog() const
    {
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
