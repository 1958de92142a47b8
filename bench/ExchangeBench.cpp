// exchange-bench: a full read and a full programming run (nothing edited) of
// each board profile against periph-sim paced at 19200 baud, through the real
// serial port and the real 50 ms pump. Prints per run the time taken, the
// bytes on the wire both ways and the ratio of the time to the wire time
// (10 bits a byte at 19200 baud).
//
//   exchange-bench [--sim PATH] [--baud N]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>

#include "link/Port.h"
#include "params/ExchangeStates.h"
#include "params/ParamCommands.h"
#include "params/ReadExchange.h"
#include "params/WriteExchange.h"
#include "AppState.h"
#include "Launcher.h"
#include "shell/core/Pump.h"
#include "shell/core/SerialPort.h"

namespace {

struct Traffic {
    qint64 toBoard = 0;
    qint64 fromBoard = 0;
};

// Bytes on the line after log entry `from`, both ways, from the board's log.
Traffic trafficSince(const QString &logPath, int from, int *entries)
{
    Traffic t;
    QFile f(logPath);
    int i = 0;
    if (f.open(QIODevice::ReadOnly)) {
        while (!f.atEnd()) {
            const QByteArray line = f.readLine().trimmed();
            if (line.isEmpty())
                continue;
            if (i++ < from)
                continue;
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            const bool rx = o.value(QStringLiteral("dir")).toString() == QLatin1String("rx");
            const QString note = o.value(QStringLiteral("note")).toString();
            if (!rx && note.startsWith(QLatin1String("not sent")))
                continue;
            qint64 n = o.contains(QStringLiteral("text")) ? o.value(QStringLiteral("text")).toString().size()
                                                         : o.value(QStringLiteral("len")).toInt();
            (rx ? t.toBoard : t.fromBoard) += n;
        }
    }
    if (entries)
        *entries = i;
    return t;
}

class Bench {
public:
    AppState st;
    SerialPort port;
    Pump pump{st};
    simlauncher::BoardProcess sim;
    QTemporaryDir dir;
    QTimer timerAttesa;

    QString logPath() const { return dir.filePath(QStringLiteral("board.log")); }

    bool start(const QString &simPath, const QString &profile, int baud)
    {
        if (!sim.start(simPath, {QStringLiteral("--profile"), profile, QStringLiteral("--pace"), QString::number(baud),
                                 QStringLiteral("--log"), logPath()}))
            return false;
        port.setExplicitPath(sim.ptyPath());
        port.setSettings(QStringLiteral("19200,n,8,1"));
        if (!port.open())
            return false;
        port.onComm = [this](int code) { pump.onComm(code); };
        st.link.PortaSeriale = &port;
        st.shell.PortaAperta[0] = true;
        st.shell.TipoFunzione = 1;
        params::LoadExchangeState(st);
        AppState *s = &st;
        pump.hooks.ReadParamID3 = [s] { params::ReadParamID3(*s); };
        pump.hooks.WriteParamID3 = [s] { params::WriteParamID3(*s); };
        pump.hooks.cmdread_Click = [s] { params::cmdread_Click(*s); };
        // The main window's 50 ms timer, with the window's own TimerOnda after it.
        timerAttesa.setInterval(50);
        timerAttesa.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timerAttesa, &QTimer::timeout, [this] {
            pump.tick();
            if (st.ex.TimerOndaEnabled)
                params::TimerOnda_Timer(st);
        });
        timerAttesa.start();
        return true;
    }

    ~Bench()
    {
        timerAttesa.stop();
        port.close();
        sim.stop();
    }

    // Runs the event loop until done() holds; the elapsed milliseconds, -1 on time-out.
    qint64 runUntil(const std::function<bool()> &done, qint64 limitMs = 120000)
    {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > limitMs)
                return -1;
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        }
        return t.elapsed();
    }
};

void printRow(const char *profile, const char *run, qint64 ms, const Traffic &t, int baud, const QString &outcome)
{
    const qint64 bytes = t.toBoard + t.fromBoard;
    const double wireMs = double(bytes) * 10.0 * 1000.0 / double(baud);
    std::printf("%-10s %-8s %8lld %8lld %8lld %10.0f %7.2f  %s\n", profile, run, (long long)ms, (long long)t.toBoard,
                (long long)t.fromBoard, wireMs, wireMs > 0 ? double(ms) / wireMs : 0.0,
                outcome.toLocal8Bit().replace("\r\n", " / ").constData());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString simPath = QStringLiteral(PERIPH_SIM_PATH);
    int baud = 19200;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--sim"))
            simPath = args[++i];
        else if (args[i] == QLatin1String("--baud"))
            baud = args[++i].toInt();
    }

    std::printf("%-10s %-8s %8s %8s %8s %10s %7s  %s\n", "profile", "run", "ms", "to-board", "from-brd", "wire-ms",
                "ratio", "outcome");
    int failures = 0;
    for (const char *profile : {"GSM 3.0x", "GPRS 3.10", "LAN", "GSM-ID2"}) {
        Bench b;
        if (!b.start(simPath, QString::fromLatin1(profile), baud)) {
            std::printf("%-10s cannot start periph-sim\n", profile);
            ++failures;
            continue;
        }
        auto idle = [&b] {
            return b.st.ex.ExchangeState == params::ExState::Idle && !b.st.ex.ReadDone && !b.st.ex.ProgDone && !b.st.ex.TimerOndaEnabled;
        };
        // The read: from the READ command until the outcome is shown.
        int mark = 0;
        params::cmdread_Click(b.st);
        const qint64 readMs = b.runUntil(idle);
        const Traffic readTraffic = trafficSince(b.logPath(), 0, &mark);
        printRow(profile, "read", readMs, readTraffic, baud, b.st.shell.warning());
        if (readMs < 0 || !b.st.ex.EsitoOk) {
            ++failures;
            continue;
        }
        if (b.st.par.PerifericaID2) {
            std::printf("%-10s program  (not run: a GSM-ID2 board is programmed with its own tool)\n", profile);
            continue;
        }
        // Programming with nothing edited, up to the closing line.
        if (!params::cmdPROG_Click(b.st)) {
            printRow(profile, "program", 0, {}, baud, b.st.shell.warning());
            ++failures;
            continue;
        }
        const qint64 progMs = b.runUntil([&] { return idle() && b.st.ex.Cmd.cmdREAD; });
        const Traffic progTraffic = trafficSince(b.logPath(), mark, nullptr);
        printRow(profile, "program", progMs, progTraffic, baud, b.st.shell.warning());
        if (progMs < 0)
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}
