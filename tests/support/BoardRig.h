#pragma once
// The tool's exchanges against the simulated board in the same process: the
// tool's state, the shell's pump and the engines of the params library, the
// fake port, and a simboard::Board behind it. No pseudo-terminal and no real
// time: the test calls the tick itself, and each tick is 50 ms on the
// board's clock.
//
// Two ways to use it. Built with a profile, the board's answers wait in the
// board until the test hands them over (deliver, feed), so split replies,
// noise and lateness can be counted step by step. After start(args), with
// periph-sim's own arguments, every tick hands over what the board has sent
// by then, as the line does.
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

#include "AppState.h"
#include "Board.h"
#include "FakePort.h"
#include "Memory.h"
#include "Printers.h"
#include "maintenance/TargetEngine.h"
#include "maintenance/TargetUi.h"
#include "params/ParamCommands.h"
#include "params/PutOffRead.h"
#include "params/ReadExchange.h"
#include "params/WriteExchange.h"
#include "shell/core/Pump.h"

namespace testsupport {

// Counts what the parameter window would have been asked to do.
class RecordingUi : public ExchangeUi {
public:
    int archiveQuestions = 0;
    int savedSets = 0;
    int refreshes = 0;
    void askArchiveSave() override { ++archiveQuestions; }
    std::function<void()> onSave;  // what the window would read as it saves
    void saveProgrammedSet() override
    {
        ++savedSets;
        if (onSave)
            onSave();
    }
    void AggiornaGsm() override { ++refreshes; }
};

// What the parameter window's load step does for the exchanges: the port,
// the beeper, function 1, the status texts collected, the steps in the pump.
void plugParameterWindow(AppState &st, Pump &pump, Port &port, Beeper &beeper, ExchangeUi &ui, QStringList &labels);

// What the upload window's load step does for the upload engine: function 3
// with the maintenance and upload windows loaded, the upload step in the pump.
void plugUpLoadWindow(AppState &st, Pump &pump);

// Counts what the maintenance window would have been asked to do.
class RecordingTargetUi : public maintenance::TargetUi {
public:
    QList<maintenance::StatusReply> replies;
    QList<int> resets;
    QList<int> eventiCodes;  // formEventi.WaitEndFunction
    void resetStatusLabels(int group) override { resets << group; }
    void statusReply(const maintenance::StatusReply &r) override { replies << r; }
    void WaitEndFunction(int code) override { eventiCodes << code; }
};

// What the maintenance window's load step does for its engine: function 3,
// the window's controls in their first state, the engine's steps in the pump.
void plugTargetWindow(AppState &st, Pump &pump, maintenance::TargetUi &ui);

class BoardRig {
public:
    static constexpr qint64 kTickUs = 50'000;

    simboard::Board board;
    FakePort port;
    AppState st;
    Pump pump{st};
    // The pump tick() steps: the rig's own, or that of a main window that
    // has taken the port over.
    Pump *ticked = &pump;
    CountingBeeper beeper;
    RecordingUi ui;
    RecordingTargetUi targetUi;
    QStringList labels;
    QList<simboard::LogEntry> log;  // what the board received and sent
    QTemporaryDir dir;
    long ticks = 0;

    explicit BoardRig(const QString &profile = QStringLiteral("GPRS 3.10"));
    BoardRig(const BoardRig &) = delete;
    BoardRig &operator=(const BoardRig &) = delete;

    // A board set up from periph-sim's arguments (profile, faults, blob,
    // code, Ident) in place of the first one; from now on every tick hands
    // over what it has sent.
    bool start(const QStringList &args);
    // start() for the board of `profile` with `mem` as its parameter memory.
    bool startWithMemory(const QString &profile, const simboard::Memory &mem);

    // Bytes from the line as one receive event.
    void feed(const QByteArray &bytes);
    // What the board has answered so far, as one receive event.
    void deliver() { feed(board.takeAll()); }
    // The upload window instead of the parameter window.
    void plugUpLoad() { plugUpLoadWindow(st, pump); }
    // One tick of the main window's timer, then one of the window's TimerOnda
    // (and of the upload window's Timer3 while it runs).
    void tick();
    // One tick of the main window's timer alone, 50 ms on, with what the
    // line has brought by then: a test that runs the window's own timers
    // apart from it.
    void tickPump();
    // Time passes on the board's clock and the tool's without a tick: a
    // wait the test does not step through (the tool's LinkState::Clock is
    // pinned from the first call on, and moved with the board's; its steady
    // clock is the board's from the start, each tick 50 ms on).
    void passTime(qint64 us);
    // Ticks until done() or maxTicks; true when done() held. Built with a
    // profile, what the board has answered is handed over before each tick.
    bool runUntil(const std::function<bool()> &done, int maxTicks);
    bool idle() const;
    // READ, then ticks until the exchange is idle again and the outcome shown.
    bool fullRead(int maxTicks = 3000);
    // PROGRAM, then ticks until the closing line has gone and all is idle.
    bool program(int maxTicks = 6000);

    // Frames the board received with this letter (and request code, when given).
    int received(char letter, const QByteArray &code = {}) const;
    // A frame of the board's own (header, letter, body, CRC), scrambled as
    // the board scrambles what it sends on the present link.
    QByteArray boardFrame(char letter, const QByteArray &body, uint32_t nonce = 0x1234567u) const;

    // The board's log as periph-sim's --log writes it: one object per frame or line.
    QList<QJsonObject> boardLog() const;
    // The text lines (closing lines) the board has received.
    QStringList boardTextLines() const;
    // Codes of the write requests the board received since log entry `from`.
    QStringList writesReceived(int from = 0) const;
    // The plain bytes of the write requests the board received since `from`.
    QList<QByteArray> writeFrames(int from = 0) const;
    int countHandshakesSent() const;

    // The maintenance window in place of the parameter window.
    void openTarget() { plugTargetWindow(st, pump, targetUi); }
    // Command `index` of the maintenance window, then ticks until the engine
    // is idle again; true when it is.
    bool runTarget(int index, int maxTicks = 2000);

private:
    void wire();

    qint64 nowUs_ = 0;
    bool line_ = false;  // every tick hands over what is due
    QDateTime toolNow_;  // the tool's clock once passTime has pinned it
};

// The board's parameter memory, record by record: what a run changed at the
// board is the difference of two of these.
using BoardRecords = QMap<QByteArray, QByteArray>;
inline BoardRecords RecordsOf(const simboard::Memory &m)
{
    BoardRecords out;
    for (const simboard::Record &r : m.records)
        out.insert(r.code, r.bytes());
    return out;
}

// The texts of a record of texts at the board, each closed by a 0 byte.
inline QList<QByteArray> TextsOf(const simboard::Memory &m, const char *code)
{
    const simboard::Record *r = m.find(code);
    QList<QByteArray> out = r ? r->data.split('\0') : QList<QByteArray>{};
    if (!out.isEmpty())
        out.removeLast();
    return out;
}

} // namespace testsupport
