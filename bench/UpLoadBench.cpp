// upload-bench: a firmware upload of the largest file (128001 bytes) to
// periph-sim's bootloader paced at 19200 baud both ways, through the real
// serial port and the real 50 ms pump. Prints the transfer's time (from
// "Avvio Up Load" to the accepted X), the bytes on the wire both ways, their
// wire time (10 bits a byte), the ratio of the time to the wire time, and
// the longest time the tool took between an acknowledgement and the next
// block on top of the line's own time. Goals:
//   time <= 1.15 x wire time
//   no tick's wait between an acknowledgement and the next block (< 50 ms)
//
//   upload-bench [--sim PATH] [--baud N] [--size BYTES] [--block BYTES]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "AppState.h"
#include "Launcher.h"
#include "link/Crc.h"
#include "maintenance/FirmwareFile.h"
#include "maintenance/MaintStates.h"
#include "maintenance/UpLoad.h"
#include "shell/core/Pump.h"
#include "shell/core/SerialPort.h"

namespace {

namespace S = maintenance::UpLoadStep;

constexpr double kWireFactor = 1.15;
constexpr double kTickMs = 50.0;

// A file of `size` bytes with the CRC it must carry in front.
QByteArray firmwareFile(int size)
{
    QByteArray f(size, '\0');
    uint32_t x = 0x2545F491u;
    for (int i = 4; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        f[i] = char(x);
    }
    QByteArray image(FirmwareState::FwMaxSize + 1, char(0xFF));
    std::copy_n(f.constData(), std::min<qsizetype>(size, image.size()), image.data());
    const uint32_t crc = Id3Crc(reinterpret_cast<const uint8_t *>(image.constData()) + 4, FirmwareState::CrcLastIndex - 3);
    for (int i = 0; i < 4 && i < size; ++i)
        f[i] = char(crc >> (8 * i));
    return f;
}

class DialogAnswer : public maintenance::UpLoadUi {
public:
    QString path;
    QString chooseFile(const QString &, const QString &, const QString &) override { return path; }
    void messageBox(const QString &text, const QString &) override
    {
        std::fprintf(stderr, "upload-bench: message box \"%s\"\n", text.toLocal8Bit().constData());
    }
};

struct LogLine {
    double tMs;
    bool rx;
    QString letter;
    int len;
};

QList<LogLine> readLog(const QString &path)
{
    QList<LogLine> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    while (!f.atEnd()) {
        const QJsonObject o = QJsonDocument::fromJson(f.readLine()).object();
        const QString dir = o.value(QStringLiteral("dir")).toString();
        if (dir != QLatin1String("rx") && dir != QLatin1String("tx"))
            continue;
        out.append({o.value(QStringLiteral("t_ms")).toDouble(), dir == QLatin1String("rx"),
                    o.value(QStringLiteral("letter")).toString(), o.value(QStringLiteral("len")).toInt()});
    }
    return out;
}

qint64 runUntil(const std::function<bool()> &done, qint64 limitMs)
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString simPath = QStringLiteral(PERIPH_SIM_PATH);
    int baud = 19200;
    int size = 128001;
    int block = 1000;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--sim"))
            simPath = args[++i];
        else if (args[i] == QLatin1String("--baud"))
            baud = args[++i].toInt();
        else if (args[i] == QLatin1String("--size"))
            size = args[++i].toInt();
        else if (args[i] == QLatin1String("--block"))
            block = args[++i].toInt();
    }
    if (baud <= 0 || size < 4 || size > 128001) {
        std::fprintf(stderr, "upload-bench: --baud wants a positive rate, --size 4..128001\n");
        return 2;
    }

    QTemporaryDir dir;
    const QString logPath = dir.filePath(QStringLiteral("board.log"));
    const QString filePath = dir.filePath(QStringLiteral("FW-GPRS-BENCH.BIN"));
    {
        QFile f(filePath);
        const QByteArray bytes = firmwareFile(size);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "upload-bench: cannot write %s\n", filePath.toLocal8Bit().constData());
            return 2;
        }
    }

    simlauncher::BoardProcess sim;
    if (!sim.start(simPath, {QStringLiteral("--pace"), QString::number(baud), QStringLiteral("--log"), logPath})) {
        std::fprintf(stderr, "upload-bench: cannot start periph-sim\n");
        return 2;
    }
    AppState st;
    SerialPort port;
    Pump pump{st};
    DialogAnswer ui;
    port.setExplicitPath(sim.ptyPath());
    port.setSettings(QStringLiteral("19200,n,8,1"));
    if (!port.open()) {
        std::fprintf(stderr, "upload-bench: %s\n", port.errorString().toLocal8Bit().constData());
        return 2;
    }
    port.onComm = [&pump](int code) { pump.onComm(code); };
    st.link.PortaSeriale = &port;
    st.shell.PortaAperta[0] = true;
    // The maintenance window with the upload window over it.
    st.shell.TipoFunzione = 3;
    st.shell.FormAperti.Target = true;
    st.shell.FormAperti.UpLoad = true;
    st.maint.StatoTarget = maintenance::TargetState::Listening;
    st.upl.ui = &ui;
    st.upl.UpLoadBlockSize = block;
    pump.hooks.UpLoad = [&st] { maintenance::UpLoad(st); };
    QTimer timerAttesa;
    timerAttesa.setInterval(50);
    timerAttesa.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timerAttesa, &QTimer::timeout, [&] {
        pump.tick();
        if (st.upl.Timer3Enabled)
            maintenance::Timer3_Timer(st);
    });
    timerAttesa.start();

    ui.path = filePath;
    if (!maintenance::SelectFile(st) || !maintenance::LoadSelectedFile(st)) {
        std::fprintf(stderr, "upload-bench: the file was refused\n");
        return 1;
    }
    maintenance::StartConnection(st);
    if (runUntil([&] { return st.upl.cmdUpLoad[2] && st.maint.ContaAttesaUpLoad == 0; }, 30000) < 0) {
        std::fprintf(stderr, "upload-bench: no connection\n");
        return 1;
    }
    const int before = int(readLog(logPath).size());
    maintenance::StartTransfer(st);
    const qint64 ms = runUntil([&] { return st.maint.PassoUpLoad == S::Idle; }, 600000);
    const bool done = ms >= 0 && st.upl.lablUpLoad.startsWith(QStringLiteral("UP LOAD PERIFERICA COMPLETATO!"));
    timerAttesa.stop();
    port.close();
    sim.stop();

    const QList<LogLine> log = readLog(logPath).mid(before);
    qint64 toBoard = 0, fromBoard = 0;
    int blocks = 0;
    double worstGapMs = 0.0, sumGapMs = 0.0;
    const double msPerByte = 10.0 * 1000.0 / double(baud);
    for (int i = 0; i < log.size(); ++i) {
        (log[i].rx ? toBoard : fromBoard) += log[i].len;
        blocks += log[i].rx && log[i].letter == QLatin1String("W");
        // An acknowledgement and the block that follows it: what the tool
        // added to the line's own time for the six reply bytes and the block.
        if (!log[i].rx && log[i].letter == QLatin1String("W") && i + 1 < log.size() && log[i + 1].rx
            && log[i + 1].letter == QLatin1String("W")) {
            const double gap = log[i + 1].tMs - log[i].tMs - double(6 + log[i + 1].len) * msPerByte;
            worstGapMs = std::max(worstGapMs, gap);
            sumGapMs += gap;
        }
    }
    const qint64 bytes = toBoard + fromBoard;
    const double wireMs = double(bytes) * msPerByte;
    const double ratio = wireMs > 0 ? double(ms) / wireMs : 0.0;
    const bool timeOk = done && ratio <= kWireFactor;
    const bool gapOk = done && worstGapMs < kTickMs;
    std::printf("upload of %d bytes in blocks of %d at %d baud\n", size, block, baud);
    std::printf("  transfer        %8lld ms (%s)\n", (long long)ms, done ? "completed" : "NOT completed");
    std::printf("  blocks          %8d\n", blocks);
    std::printf("  wire bytes      %8lld to the board, %lld from it, %lld in all\n", (long long)toBoard,
                (long long)fromBoard, (long long)bytes);
    std::printf("  wire time       %8.0f ms\n", wireMs);
    std::printf("  ratio           %8.3f   goal <= %.2f  %s\n", ratio, kWireFactor, timeOk ? "ok" : "MISSED");
    std::printf("  ack to block    %8.1f ms worst, %.1f ms mean, beyond the line's time   goal < %.0f  %s\n",
                worstGapMs, blocks > 1 ? sumGapMs / double(blocks - 1) : 0.0, kTickMs, gapOk ? "ok" : "MISSED");
    return timeOk && gapOk ? 0 : 1;
}
