// exchange-bench: a full read and a full programming run (nothing edited) of
// each board profile against periph-sim paced at 19200 baud both ways, through
// the real serial port and the real 50 ms pump. Prints per run the time taken,
// the bytes on the wire both ways, their wire time (10 bits a byte), the ratio
// of the time to the wire time, and whether the run meets its goal:
//   read      time <= 1.3 x wire time
//   program   time <= 1.3 x wire time + 50 ms x frames written + 2 x 50 ms
// (a programming run waits one tick before each write, and two more for the
// outcome timer and the closing line; its time runs from PROGRAM until the
// closing line has gone out, and the pause after it is shown apart). A
// profile the board does not know is skipped with a message.
//
//   exchange-bench [--sim PATH] [--baud N] [--profile NAME]...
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
#include <vector>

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
    int writes = 0;  // write frames the board received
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
            if (rx && o.value(QStringLiteral("letter")).toString() == QLatin1String("W"))
                ++t.writes;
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

    // False when periph-sim did not come up; refused is then set when it
    // does not know the profile.
    bool start(const QString &simPath, const QString &profile, int baud, bool &refused)
    {
        refused = false;
        if (!sim.start(simPath, {QStringLiteral("--profile"), profile, QStringLiteral("--pace"), QString::number(baud),
                                 QStringLiteral("--log"), logPath()})) {
            sim.waitForExit(2000);
            refused = sim.errorOutput().contains("unknown profile");
            return false;
        }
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

constexpr double kWireFactor = 1.3;
constexpr int kTickMs = 50;

// Ticks a programming run waits besides one per write: the outcome timer's
// and the closing line's.
constexpr int kProgramExtraTicks = 2;

// One run's figures; program false for a read. A failed run misses its goal.
bool printRow(const QString &profile, const char *run, qint64 ms, const Traffic &t, int baud, bool program,
              bool ran, const QString &outcome)
{
    const qint64 bytes = t.toBoard + t.fromBoard;
    const double wireMs = double(bytes) * 10.0 * 1000.0 / double(baud);
    const double goalMs =
        kWireFactor * wireMs + (program ? double(t.writes + kProgramExtraTicks) * kTickMs : 0.0);
    const bool met = ran && ms >= 0 && double(ms) <= goalMs;
    std::printf("%-14s %-8s %7lld %8lld %8lld %8lld %8.0f %6.2f %6s %8.0f  %-6s %s\n",
                profile.toLocal8Bit().constData(), run, (long long)ms, (long long)t.toBoard, (long long)t.fromBoard,
                (long long)bytes, wireMs, wireMs > 0 ? double(ms) / wireMs : 0.0,
                program ? QByteArray::number(t.writes).constData() : "-", goalMs, met ? "ok" : "MISSED",
                outcome.toLocal8Bit().replace("\r\n", " / ").constData());
    std::fflush(stdout);
    return met;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString simPath = QStringLiteral(PERIPH_SIM_PATH);
    int baud = 19200;
    // The long-text profile reads the longest replies; a board without it is skipped.
    QStringList profiles = {QStringLiteral("GSM 3.0x"), QStringLiteral("GPRS 3.10"), QStringLiteral("GPRS 3.10 MAX"),
                            QStringLiteral("LAN"), QStringLiteral("GSM-ID2")};
    bool ownList = false;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--sim")) {
            simPath = args[++i];
        } else if (args[i] == QLatin1String("--baud")) {
            baud = args[++i].toInt();
        } else if (args[i] == QLatin1String("--profile")) {
            if (!ownList)
                profiles.clear();
            ownList = true;
            profiles << args[++i];
        }
    }
    if (baud <= 0) {
        std::fprintf(stderr, "exchange-bench: --baud wants a positive rate\n");
        return 2;
    }

    std::printf("%-14s %-8s %7s %8s %8s %8s %8s %6s %6s %8s  %-6s %s\n", "profile", "run", "ms", "to-board",
                "from-brd", "wire-b", "wire-ms", "ratio", "writes", "goal-ms", "goal", "outcome");
    int failures = 0;
    for (const QString &profile : profiles) {
        const QByteArray name = profile.toLocal8Bit();
        Bench b;
        bool refused = false;
        if (!b.start(simPath, profile, baud, refused)) {
            if (refused) {
                std::printf("%-14s skipped: periph-sim does not know this profile\n", name.constData());
            } else {
                std::printf("%-14s cannot start periph-sim\n", name.constData());
                ++failures;
            }
            continue;
        }
        auto idle = [&b] {
            return b.st.ex.ExchangeState == params::ExState::Idle && !b.st.ex.ReadDone && !b.st.ex.ProgDone
                && !b.st.ex.TimerOndaEnabled;
        };
        // The read: from the READ command until the outcome is shown.
        int mark = 0;
        params::cmdread_Click(b.st);
        const qint64 readMs = b.runUntil(idle);
        const Traffic readTraffic = trafficSince(b.logPath(), 0, &mark);
        const bool readOk = readMs >= 0 && b.st.ex.EsitoOk;
        if (!printRow(profile, "read", readMs, readTraffic, baud, false, readOk, b.st.shell.warning()))
            ++failures;
        if (!readOk)
            continue;
        if (b.st.par.PerifericaID2) {
            std::printf("%-14s program  (not run: a GSM-ID2 board is programmed with its own tool)\n",
                        name.constData());
            continue;
        }
        // Programming with nothing edited, up to the closing line.
        if (!params::cmdPROG_Click(b.st)) {
            printRow(profile, "program", -1, {}, baud, true, false, b.st.shell.warning());
            ++failures;
            continue;
        }
        // Timed until the closing line has gone out; the pause after it (fixed
        // ticks of its own) is shown beside it.
        const qint64 progMs = b.runUntil([&] {
            const int s = b.st.ex.ExchangeState;
            return s == params::ExState::ClosingPause || (s == params::ExState::Idle && !b.st.ex.ProgDone);
        });
        const qint64 closingMs = progMs < 0 ? -1 : b.runUntil([&] { return idle() && b.st.ex.Cmd.cmdREAD; });
        const Traffic progTraffic = trafficSince(b.logPath(), mark, nullptr);
        const bool progOk = closingMs >= 0 && b.st.shell.warning().contains(QLatin1String("ESEGUITA"));
        const QString outcome = b.st.shell.warning() + QStringLiteral(" (pausa dopo la chiusura %1 ms)").arg(closingMs);
        if (!printRow(profile, "program", progMs, progTraffic, baud, true, progOk, outcome))
            ++failures;
    }
    std::printf("%s\n", failures == 0 ? "every run meets its goal" : "some runs miss their goal or failed");
    return failures == 0 ? 0 : 1;
}
