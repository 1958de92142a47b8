/*
 * Joins the tool's state and pump to a simulated board through a fake port, and steps both on one
 * counted clock. What the tool writes goes straight into the board; the board's answers wait there
 * until deliver() or, after start(), the next tick feeds them to the port. The run helpers press a
 * command and then tick until a condition holds or the ticks run out. The board logs each frame
 * into log, and the query methods at the end read their answers from it.
 */
#include "BoardRig.h"
#include "params/ExchangeStates.h"
#include "maintenance/MaintStates.h"
#include "maintenance/UpLoad.h"

#include <QFile>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include "Arguments.h"

namespace testsupport {

namespace {

simboard::BoardOptions optionsOf(const QString &profile)
{
    simboard::ProfileInfo info;
    simboard::profileByName(profile, info);
    return simboard::optionsForProfile(info);
}

} // namespace

// Only pointers and references are stored, so st, port, beeper, ui and labels must outlive the
// hooks. The warning callback is set before LoadExchangeState(), so a warning raised by the load
// would be collected as well.
void plugParameterWindow(AppState &st, Pump &pump, Port &port, Beeper &beeper, ExchangeUi &ui, QStringList &labels)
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
    pump.hooks.cmdread_Click = [s] { params::PutOffReadDue(*s); };
}

// Changes only the function, the window flags and the upload hook; port, beeper and the other
// hooks stay as they were plugged before.
void plugUpLoadWindow(AppState &st, Pump &pump)
{
    st.shell.TipoFunzione = 3;
    st.shell.FormAperti.ProgGPRS = false;
    st.shell.FormAperti.Target = true;
    st.shell.FormAperti.UpLoad = true;
    st.maint.StatoTarget = maintenance::TargetState::Listening;
    AppState *s = &st;
    pump.hooks.UpLoad = [s] { maintenance::UpLoad(*s); };
}

void plugTargetWindow(AppState &st, Pump &pump, maintenance::TargetUi &ui)
{
    st.shell.TipoFunzione = 3;
    st.shell.FormAperti.ProgGPRS = false;
    st.maint.ui = &ui;
    maintenance::LoadTarget(st);
    AppState *s = &st;
    pump.hooks.InputOutput = [s] { maintenance::InputOutput(*s); };
    pump.hooks.Spontanea = [s] { maintenance::Spontanea(*s); };
    pump.hooks.portChanged = [s](bool open) { maintenance::Ui(*s).scanPortChanged(open); };
}

bool BoardRig::runTarget(int index, int maxTicks)
{
    // If the engine is still Listening after the click, runUntil() returns true without a tick.
    maintenance::cmdread_Click(st, index);
    return runUntil([this] { return st.maint.StatoTarget == maintenance::TargetState::Listening; }, maxTicks);
}

// The callbacks capture this and reach the board through the member, so they go on working when
// start() assigns another board to it.
BoardRig::BoardRig(const QString &profile) : board(optionsOf(profile))
{
    port.opened = true;
    port.onWrite = [this](const QByteArray &b) { board.receive(b); };
    port.onComm = [this](int code) { pump.onComm(code); };
    wire();
    plugParameterWindow(st, pump, port, beeper, ui, labels);
}

// The log callback and the clock belong to the Board object, so this must run again whenever board
// is replaced. The new board takes over the present time and does not begin at 0.
void BoardRig::wire()
{
    board.onLog = [this](const simboard::LogEntry &e) { log << e; };
    board.setNowUs(nowUs_);
    // The tool's steady clock is the board's: ticks and passTime move both.
    st.link.Steady = [this] { return nowUs_ / 1000; };
}

bool BoardRig::start(const QStringList &args)
{
    simboard::Setup setup;
    QString error;
    // On bad arguments the test is marked as failed, and the old board, its log and the way of
    // delivery stay as they were.
    if (!simboard::parseArguments(args, setup, error)) {
        ADD_FAILURE() << "board arguments: " << error.toStdString();
        return false;
    }
    board = simboard::Board(setup.options);
    // Indexes into the log taken before this no longer fit as `from` values.
    log.clear();
    wire();
    line_ = true;
    return true;
}

bool BoardRig::startWithMemory(const QString &profile, const simboard::Memory &mem)
{
    QFile f(dir.filePath(QStringLiteral("memory.blob")));
    if (!f.open(QIODevice::WriteOnly) || f.write(mem.toBlob()) < 0)
        return false;
    // Closing flushes the buffered bytes, so the blob is complete before start() has it read by
    // name.
    f.close();
    return start({QStringLiteral("--profile"), profile, QStringLiteral("--blob"), f.fileName()});
}

void BoardRig::feed(const QByteArray &bytes)
{
    // An empty answer must not raise a receive event.
    if (!bytes.isEmpty())
        port.receive(bytes);
}

void BoardRig::tickPump()
{
    // The clock moves first, so an answer that falls due within these 50 ms reaches the port
    // before the pump steps, in this same tick.
    nowUs_ += kTickUs;
    board.setNowUs(nowUs_);
    if (line_)
        feed(board.takeDue());
    ticked->tick();
}

void BoardRig::passTime(qint64 us)
{
    if (!toolNow_.isValid()) {
        toolNow_ = QDateTime::currentDateTime();
        st.link.Clock = [this] { return toolNow_; };
    }
    // The tool's clock gets whole milliseconds: 1500 us moves it by 1 ms and the board's by 1500
    // us. Once pinned it stands still during ticks; only passTime() moves it.
    toolNow_ = toolNow_.addMSecs(us / 1000);
    nowUs_ += us;
    board.setNowUs(nowUs_);
}

void BoardRig::tick()
{
    // The pump goes first, so a timer it switches on already runs in this tick.
    tickPump();
    if (st.ex.TimerOndaEnabled)
        params::TimerOnda_Timer(st);
    if (st.upl.Timer3Enabled)
        maintenance::Timer3_Timer(st);
    ++ticks;
}

bool BoardRig::runUntil(const std::function<bool()> &done, int maxTicks)
{
    // done() is asked before every tick, again after a delivery, and once more for the result, so
    // it must bear repeated calls. With maxTicks at 0 nothing is delivered or ticked.
    for (int i = 0; i < maxTicks && !done(); ++i) {
        if (!line_) {
            deliver();
            if (done())
                break;
        }
        tick();
    }
    return done();
}

bool BoardRig::idle() const
{
    // ReadDone and ProgDone keep this false after the state is back at Idle, until the finished
    // exchange has been dealt with.
    return st.ex.ExchangeState == params::ExState::Idle && !st.ex.ReadDone && !st.ex.ProgDone && !st.ex.TimerOndaEnabled;
}

bool BoardRig::fullRead(int maxTicks)
{
    params::cmdread_Click(st);
    return runUntil([this] { return idle(); }, maxTicks);
}

bool BoardRig::program(int maxTicks)
{
    // A refused click returns at once, without a tick.
    if (!params::cmdPROG_Click(st))
        return false;
    // Being idle is not enough here: the READ command must be enabled again too.
    return runUntil([this] { return idle() && st.ex.Cmd.cmdREAD; }, maxTicks);
}

int BoardRig::received(char letter, const QByteArray &code) const
{
    int n = 0;
    // "rx" is seen from the board, so these are frames the tool sent; an empty code matches any.
    for (const auto &e : log)
        if (e.dir == QLatin1String("rx") && e.letter == letter && (code.isEmpty() || e.code == code))
            ++n;
    return n;
}

QByteArray BoardRig::boardFrame(char letter, const QByteArray &body, uint32_t nonce) const
{
    QByteArray plain;
    plain.append(char(simboard::kSync));
    plain.append(char(board.address()));
    for (int i = 0; i < 4; ++i)
        plain.append(char((board.code() >> (8 * i)) & 0xFF));
    plain.append(letter);
    plain.append(body);
    // The CRC covers the plain bytes and is then scrambled with them. The keys are those of the
    // link at this moment, so build the frame after the handshake it belongs to; handing it over
    // is left to feed().
    simboard::appendCrc(plain);
    return simboard::boardScramble(plain, nonce, board.keys());
}

// One object per log entry in the same order, so log.size() noted before a step serves as `from`
// afterwards.
QList<QJsonObject> BoardRig::boardLog() const
{
    QList<QJsonObject> out;
    for (const auto &e : log)
        out << QJsonDocument::fromJson(e.toJson()).object();
    return out;
}

QStringList BoardRig::boardTextLines() const
{
    QStringList out;
    for (const auto &o : boardLog())
        if (o.value(QStringLiteral("dir")).toString() == QLatin1String("rx") && o.contains(QStringLiteral("text")))
            out << o.value(QStringLiteral("text")).toString();
    return out;
}

QStringList BoardRig::writesReceived(int from) const
{
    QStringList codes;
    const auto all = boardLog();
    for (int i = from; i < all.size(); ++i) {
        const auto &o = all[i];
        if (o.value(QStringLiteral("dir")).toString() == QLatin1String("rx")
            && o.value(QStringLiteral("letter")).toString() == QLatin1String("W")) {
            QString code = o.value(QStringLiteral("code")).toString();
            // In the plain frame the code follows sync, address, four code bytes and the letter: 1
            // + 1 + 4 + 1 = 7.
            if (code.isEmpty())  // logged before the board parsed it
                code = QString::fromLatin1(
                    QByteArray::fromHex(o.value(QStringLiteral("plain")).toString().toLatin1()).mid(7, 4));
            codes << code;
        }
    }
    return codes;
}

// Picks the same entries as writesReceived(), so with an equal `from` both lists match index by
// index.
QList<QByteArray> BoardRig::writeFrames(int from) const
{
    QList<QByteArray> out;
    const auto all = boardLog();
    for (int i = from; i < all.size(); ++i) {
        const auto &o = all[i];
        if (o.value(QStringLiteral("dir")).toString() == QLatin1String("rx")
            && o.value(QStringLiteral("letter")).toString() == QLatin1String("W"))
            out << QByteArray::fromHex(o.value(QStringLiteral("plain")).toString().toLatin1());
    }
    return out;
}

// Counts from the last start(), which empties the log.
int BoardRig::countHandshakesSent() const
{
    int n = 0;
    for (const auto &o : boardLog())
        if (o.value(QStringLiteral("dir")).toString() == QLatin1String("rx")
            && o.value(QStringLiteral("letter")).toString() == QLatin1String("@"))
            ++n;
    return n;
}

} // namespace testsupport
