// soak-bench: the tool's windows (offscreen) and engines in one process
// against periph-sim (unpaced), cycle after cycle as a technician works:
// "PROGRAMMAZIONE" in the main window, the read button, "Sì" to the archive
// question, PROGRAM with no edit, the window's close button. Every tenth
// cycle the board plays a fault from its list, chosen by a seed that is
// printed; a fault is set when the board starts, so such a cycle talks to a
// board process of its own and the port goes back to the first board after it.
// The board is attached as demo mode attaches it (the board is its process).
// Every 25th cycle the board's process ends in the middle of an exchange (the
// read, or PROGRAM, in turn): the tool must tell it within two ticks; the
// next cycle opens the port again through the COM window, "COM" and "Apri
// porta": the first time in four as a person meets it, on the
// window's own probe and listing, where "Periferica simulata (da riavviare)"
// is chosen and starts the board; the other three on a new board started
// for it, its path listed (a re-plugged adapter). The read after a loss must end with the
// status of a clean read, whole, and its records must be the new board's
// memory.
//
// Prints per 20 cycles the resident memory and how many of them ended with
// their outcome texts; at the end the cycles run, the cycles that hung (a
// read or a programming run with no outcome within the longest its waits
// allow), whether the board's archive row holds the set last stored (the
// programmed set of the last cycle that completed, or the set a later
// faulted cycle read and saved with "Sì"), the losses told in time and the
// reads right after them, and the growth of resident memory from cycle 25 to
// the last. Goal: no hang, the row right, every loss told within two ticks
// and the read after it right, growth under 5 MB; the exit code is 1 when
// the goal is missed.
//
// The test drives the 50 ms tick as the e2e tests do: between ticks only the
// board's bytes are let in, and a wait about to run out gets ample real time
// first, so only a board that is really silent times out.
//
//   soak-bench [--cycles N] [--seed S] [--fault NAME] [--loss-every N] [--sim PATH]
//
// --fault names one fault of the list for every tenth cycle (to play one again);
// --loss-every N loses the board every N-th cycle instead of every 25th (0: never).
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QMdiArea>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "AppState.h"
#include "DemoBoard.h"
#include "Launcher.h"
#include "Memory.h"
#include "archive/ArchiveStore.h"
#include "archive/tool/CreateArchive.h"
#include "controls/QxButton.h"
#include "editor/FormProgGPRS.h"
#include "link/Port.h"
#include "params/ExchangeStates.h"
#include "params/WriteExchange.h"
#include "shell/core/SerialPort.h"
#include "shell/ui/FormContainer.h"
#include "shell/ui/FormPropComm.h"
#include "shell/ui/MsgBox.h"

namespace {

namespace X = params::ExState;

// The faults a tenth cycle plays: periph-sim's own, with what they stand for.
struct Fault {
    const char *arg;
    const char *what;
};
const Fault kFaults[] = {
    {"silence", "the board answers nothing"},
    {"ignore-handshakes=3", "three handshakes unanswered"},
    {"bad-handshakes=2", "two damaged handshake replies"},
    {"zero-ident=2", "the modem has no identity yet"},
    {"bad-crc-once=3", "a damaged frame"},
    {"missing-block=2", "a block read never answered"},
    {"missing-record=GPap", "a record left out"},
    {"close-after=3", "the line gone mid-read"},
    {"refuse-write=TIME", "a write refused"},
    {"unsolicited-on-write=TIME", "a status message instead of an acknowledgement"},
};

// Ten handshakes with their pauses, then four requests of three sends each
// with their grace: no read reaches its outcome later (2228 ticks); nor does
// a programming run whose every entry needs all its sends but the last's.
constexpr int kHangTicks = 2400;
constexpr int kReportEvery = 20;
constexpr int kLossEvery = 25;
constexpr int kGrowthFrom = 25;  // resident memory is compared from this cycle on
constexpr double kGrowthGoalMb = 5.0;

const char *const kReadOutcomes[] = {"LETTURA ESEGUITA", "LETTURA FALLITA!", "LETTURA INCOMPLETA!",
                                     "COLLEGAMENTO FALLITO!", "PROBLEMI SUL MODEM GSM-GPRS.",
                                     "LETTURA PARAMETRI INTERROTTA!"};
const char *const kProgramOutcomes[] = {"PROGRAMMAZIONE ESEGUITA!", "PROGRAMMAZIONE FALLITA!",
                                        "PROGRAMMAZIONE INTERROTTA"};

template <size_t N>
bool startsWithOneOf(const QString &text, const char *const (&list)[N])
{
    for (const char *p : list)
        if (text.startsWith(QLatin1String(p)))
            return true;
    return false;
}

double residentMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

class SilentBeeper : public Beeper {
public:
    void beep() override {}
};

class Soak {
public:
    Soak(const QString &simPath, const QString &archivePath) : simPath_(simPath)
    {
        st_.link.beeper = &beeper_;
        st_.arc.DbPathOverride = archivePath;
    }

    bool start()
    {
        if (!simlauncher::attachDemoBoard(st_.shell, main_, simPath_,
                                          {QStringLiteral("--profile"), QStringLiteral("GPRS 3.10")})) {
            std::fprintf(stderr, "soak-bench: periph-sim did not start: %s\n",
                         qPrintable(st_.shell.SimulatedBoardFailure));
            return false;
        }
        port_.setExplicitPath(main_.ptyPath());
        fc_ = std::make_unique<FormContainer>(st_, &port_);
        fc_->setFunctionFactory(FormContainer::Programmazione, [this](FormContainer &f) -> QWidget * {
            return new FormProgGPRS(st_, &f.pump());
        });
        fc_->Form_Load();
        fc_->TimerAttesa().stop();  // the bench ticks
        fc_->show();
        if (!port_.isOpen()) {
            std::fprintf(stderr, "soak-bench: the port did not open: %s\n", qPrintable(port_.errorString()));
            return false;
        }
        return true;
    }

    ~Soak()
    {
        fc_.reset();
        port_.close();
        main_.stop();
    }

    // One cycle; false when it hung. `fault` null for a cycle on the first
    // board; `loss` loses that board in the middle of an exchange.
    bool cycle(int n, const Fault *fault, bool loss, bool &withOutcomes, bool &completed)
    {
        cycle_ = n;
        outcome_.clear();
        withOutcomes = false;
        completed = false;
        // The board went away in the cycle before: plugged back, a new board.
        const bool afterLoss = !port_.isOpen();
        if (afterLoss && !reopenThroughComWindow()) {
            std::fprintf(stderr, "soak-bench: cycle %d: the port did not open again: %s\n", n,
                         qPrintable(st_.shell.warning()));
            return false;
        }
        if (loss)
            return runLossCycle(withOutcomes);
        simlauncher::BoardProcess faulted;
        if (fault) {
            if (!faulted.start(simPath_, {QStringLiteral("--profile"), QStringLiteral("GPRS 3.10"),
                                          QStringLiteral("--fault"), QString::fromLatin1(fault->arg)})) {
                std::fprintf(stderr, "soak-bench: periph-sim --fault %s did not start\n", fault->arg);
                return false;
            }
            switchPort(faulted.ptyPath());
        }
        const bool ok = runCycle(withOutcomes, completed);
        if (afterLoss && !readRightAfterLoss()) {
            ++readsWrongAfterLoss_;
            std::fprintf(stderr, "soak-bench: cycle %d: the read after a loss: \"%s\", %s\n", n,
                         qPrintable(readText_), readRecordsRight() ? "its records the board's" : "RECORDS NOT THE BOARD'S");
        }
        if (fault) {
            switchPort(main_.ptyPath());
            faulted.stop(500);
        }
        return ok;
    }

    // The board's row holds the set last stored.
    bool rowRight()
    {
        if (expectedRow_.isEmpty() || code_.isEmpty())
            return false;
        ArchiveState other;
        other.DbPathOverride = st_.arc.DbPathOverride;
        QByteArray stored;
        bool found = false;
        const ArchiveResult r = ReadArchiveRow(other, ArchiveTable::Param, std::nullopt, code_, ident_, stored, found);
        ReleaseArchive(other);
        return r.ok() && found && stored == expectedRow_;
    }

    int clicksNotTaken() const { return clicksNotTaken_; }
    int losses() const { return losses_; }
    int lossesToldInTime() const { return lossesToldInTime_; }
    int readsWrongAfterLoss() const { return readsWrongAfterLoss_; }
    int reopensAsMet() const { return reopensAsMet_; }
    // The cycle whose save the row should hold, and the last that completed.
    int storedBy() const { return storedBy_; }
    int lastCompleted() const { return lastCompleted_; }
    // The outcome texts of the last cycle, one line.
    QString outcome() const { return QString(outcome_).replace(QLatin1String("\r\n"), QLatin1String(" ")); }

private:
    // The mouse on a button, as a person presses it. Should the owner-drawn
    // button not turn the press into its Click, the Click is given and counted.
    void press(qxButtons_H *b)
    {
        int clicks = 0;
        const auto c = QObject::connect(b, &qxButtons_H::Click, [&clicks] { ++clicks; });
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        QObject::disconnect(c);
        if (clicks == 0) {
            ++clicksNotTaken_;
            emit b->Click();
        }
        QCoreApplication::processEvents();
    }

    void deliver(int ms)
    {
        QElapsedTimer t;
        t.start();
        const int s = st_.ex.ExchangeState;
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                            std::max(1, ms - int(t.elapsed())));
        } while (t.elapsed() < ms && st_.ex.ExchangeState == s);
    }

    void tick()
    {
        const int s = st_.ex.ExchangeState;
        const bool awaiting = (s >= X::EntryReply && s <= X::ReplyLast) || s == X::HandshakeReply
                              || s == X::AfterAck || s == X::RestartReply || (s >= X::WriteAck && s <= X::WriteLast);
        deliver(awaiting && st_.shell.WaitTicks == 1 ? 500 : 2);
        fc_->pump().tick();
        if (st_.ex.TimerOndaEnabled)
            params::TimerOnda_Timer(st_);
    }

    bool runUntil(const std::function<bool()> &done, int maxTicks)
    {
        for (int i = 0; i < maxTicks && !done(); ++i)
            tick();
        return done();
    }

    bool idle(const FormProgGPRS *w) const
    {
        return st_.ex.ExchangeState == X::Idle && !st_.ex.ReadDone && !st_.ex.ProgDone && !st_.ex.TimerOndaEnabled
               && w->cmdREAD->isEnabled();
    }

    void switchPort(const QString &path)
    {
        port_.close();
        port_.setExplicitPath(path);
        port_.open();
        st_.shell.PortaAperta[0] = port_.isOpen();
    }

    bool runCycle(bool &withOutcomes, bool &completed)
    {
        FormProgGPRS *w = openParameterWindow();
        if (!w)
            return false;

        press(w->cmdREAD);
        if (!runUntil([&] { return idle(w); }, kHangTicks)) {
            closeWindow(w);
            return false;
        }
        const QString readText = st_.shell.warning();
        outcome_ = readText;
        readText_ = readText;
        readSet_ = st_.rec.ParamText;
        const bool readOk = readText.startsWith(QLatin1String("LETTURA ESEGUITA"));
        // The first clean read is what every read after a loss must say, whole.
        if (readOk && cleanReadText_.isEmpty() && readRecordsRight())
            cleanReadText_ = readText;
        withOutcomes = startsWithOneOf(readText, kReadOutcomes);
        bool programmed = false;
        if (readOk) {
            code_ = st_.ex.tbMyCode;
            ident_ = st_.ex.tbOmissis;
            answerYes(w);
            press(w->cmdPROG);
            programmed = params::ExState::IsWriteState(st_.ex.ExchangeState);
            if (programmed && !runUntil([&] { return idle(w); }, kHangTicks)) {
                closeWindow(w);
                return false;
            }
            const QString progText = st_.shell.warning();
            outcome_ += QStringLiteral(" / ") + progText;
            withOutcomes = withOutcomes && programmed && startsWithOneOf(progText, kProgramOutcomes);
            completed = programmed && progText == QLatin1String("PROGRAMMAZIONE ESEGUITA!");
            if (completed)
                lastCompleted_ = cycle_;
            if (completed && st_.arc.Panel.WarnQuestion == archive::kWarnNone) {
                expectedRow_ = st_.rec.ParamText;
                storedBy_ = cycle_;
            } else if (st_.arc.Panel.WarnQuestion != archive::kWarnNone)
                dismissNotice(w);
        }
        closeWindow(w);
        return true;
    }

    // The board's far end goes away in the middle of the read (or, every
    // other loss, of PROGRAM); true when the window came back idle. The loss
    // counts as told when the status says so within two ticks of the port's
    // closing.
    bool runLossCycle(bool &withOutcomes)
    {
        const bool atProgram = losses_ % 2 == 1;
        ++losses_;
        FormProgGPRS *w = openParameterWindow();
        if (!w)
            return false;
        press(w->cmdREAD);
        bool cut = false;
        if (atProgram) {
            if (runUntil([&] { return idle(w); }, kHangTicks) && st_.ex.EsitoOk) {
                answerYes(w);
                press(w->cmdPROG);
                cut = runUntil([&] { return st_.ex.ExchangeState >= X::WriteRequest + 3 && X::IsWriteState(st_.ex.ExchangeState); }, kHangTicks);
            }
        } else {
            cut = runUntil([&] { return st_.ex.ExchangeState >= X::BlockReply1 && st_.ex.ExchangeState <= X::BlockReplyRest; },
                           kHangTicks);
        }
        if (!cut) {
            closeWindow(w);
            return false;
        }
        main_.stop(500);
        QElapsedTimer t;
        t.start();
        while (port_.isOpen() && t.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        int ticks = 0;
        while (ticks < 2 && !st_.shell.warning().contains(QLatin1String("SCOLLEGATO"))) {
            fc_->pump().tick();
            if (st_.ex.TimerOndaEnabled)
                params::TimerOnda_Timer(st_);
            ++ticks;
        }
        if (!port_.isOpen() && st_.shell.warning().contains(QLatin1String("SCOLLEGATO")))
            ++lossesToldInTime_;
        const bool back = runUntil([&] { return idle(w); }, kHangTicks);
        outcome_ = st_.shell.warning();
        withOutcomes = outcome_.contains(QLatin1String("SCOLLEGATO"));
        closeWindow(w);
        return back;
    }

    // The read's records are the board's memory (a new board's: the
    // profile's), record for record; the board's clock (TIME) has run on.
    bool readRecordsRight() const
    {
        simboard::ProfileInfo info;
        if (!simboard::profileByName(QStringLiteral("GPRS 3.10"), info))
            return false;
        QByteArray want = simboard::profileMemory(info.profile).toBlob();
        const QByteArray timeHead("TIME\0\1\7\0", 8);
        const qsizetype at = want.indexOf(timeHead);
        if (at < 0 || readSet_.indexOf(timeHead) != at)
            return false;
        want.replace(at + 8, 7, readSet_.mid(at + 8, 7));
        return readSet_ == want;
    }
    bool readRightAfterLoss() const
    {
        return !cleanReadText_.isEmpty() && readText_ == cleanReadText_ && readRecordsRight();
    }

    // The port opened again through the COM window as a person does: "COM",
    // the line, "Apri porta". Once in four the window's own probe and
    // listing offer to start the board; otherwise it is started again first
    // and its path is listed (a re-plugged adapter).
    bool reopenThroughComWindow()
    {
        const bool asMet = reopens_++ % 4 == 0;
        QString path;
        if (asMet) {
            fc_->setPortProbe({});
        } else {
            path = st_.shell.restartSimulatedBoard();
            if (path.isEmpty())
                return false;
            PortProbe probe;
            probe.probe = [path](const QString &p) { return p == path ? DeviceAccess::Free : DeviceAccess::Absent; };
            probe.devices = [path] { return QStringList{path}; };
            fc_->setPortProbe(probe);
        }
        press(fc_->cmdComm());
        FormPropComm *f = nullptr;
        for (FormPropComm *c : fc_->findChildren<FormPropComm *>())
            if (!c->unloaded())
                f = c;
        if (!f)
            return false;
        QListWidget *l = f->lstPorte();
        const QString line = asMet ? QStringLiteral("Periferica simulata (da riavviare)") : path;
        int row = -1;
        for (int i = 0; i < l->count() && row < 0; ++i)
            if (l->item(i)->text().contains(line))
                row = i;
        if (row < 0 || (asMet && l->currentRow() != row)) {
            std::fprintf(stderr, "soak-bench: the COM window does not offer \"%s\" (chosen: row %d of %d)\n",
                         qPrintable(line), l->currentRow(), int(l->count()));
            press(f->cmdCancel());
            return false;
        }
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(row)).center());
        press(f->cmdOK(0));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (asMet) {
            // The board is opened by the path demo mode gives it (a link of the run's own).
            path = st_.shell.SimulatedBoardPath;
            ++reopensAsMet_;
        }
        return port_.isOpen() && port_.path() == path && st_.shell.simulatedBoardAlive();
    }

    // "PROGRAMMAZIONE" pressed: the parameter window it opened.
    FormProgGPRS *openParameterWindow()
    {
        qxButtons_H *programmazione = fc_->qxButtons(FormContainer::Programmazione);
        if (!runUntil([programmazione] { return programmazione->isEnabled(); }, 10))
            return nullptr;
        press(programmazione);
        FormProgGPRS *w = nullptr;
        for (FormProgGPRS *f : fc_->findChildren<FormProgGPRS *>())
            if (f->isVisible())
                w = f;
        return w;
    }

    // "Sì" to the archive question after a read; the set it stores is the row's now.
    void answerYes(FormProgGPRS *w)
    {
        if (st_.arc.Panel.WarnQuestion != archive::kWarnSaveRead || w->cmdResponse[0]->isHidden())
            return;
        const QByteArray readSet = st_.rec.ParamText;
        press(w->cmdResponse[0]);  // "Sì"
        if (st_.arc.Panel.WarnQuestion == archive::kWarnNone) {
            expectedRow_ = readSet;
            storedBy_ = cycle_;
        } else {
            dismissNotice(w);
        }
    }

    void dismissNotice(FormProgGPRS *w)
    {
        for (qxButtons_H *b : w->cmdResponse)
            if (!b->isHidden()) {
                press(b);
                break;
            }
    }

    void closeWindow(FormProgGPRS *w)
    {
        press(w->qxButtons_close);
        // No event loop runs here: what the closed window left for deletion goes now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Closed while linked: the main buttons come back two ticks later.
        runUntil([this] { return fc_->qxButtons(FormContainer::Programmazione)->isEnabled(); }, 10);
    }

    QString simPath_;
    simlauncher::BoardProcess main_;
    AppState st_;
    SerialPort port_;
    SilentBeeper beeper_;
    std::unique_ptr<FormContainer> fc_;
    QByteArray expectedRow_;
    QString code_;
    QString ident_;
    int clicksNotTaken_ = 0;
    int losses_ = 0;
    int lossesToldInTime_ = 0;
    int readsWrongAfterLoss_ = 0;
    int reopens_ = 0;
    int reopensAsMet_ = 0;  // through the window's own probe and listing
    QString readText_;      // the status after the cycle's read
    QByteArray readSet_;    // the records it read
    QString cleanReadText_;
    int cycle_ = 0;
    QString outcome_;
    int storedBy_ = 0;
    int lastCompleted_ = 0;
};

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    // The user's own settings and folders stay untouched.
    QTemporaryDir home;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());
    MsgBox::setDelayOverrideForTests(0);

    QString simPath = QStringLiteral(PERIPH_SIM_PATH);
    int cycles = 200;
    quint32 seed = QRandomGenerator::system()->generate();
    QString only;  // --fault NAME: every tenth cycle plays this one of the list
    int lossEvery = kLossEvery;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--cycles"))
            cycles = args[++i].toInt();
        else if (args[i] == QLatin1String("--seed"))
            seed = args[++i].toUInt();
        else if (args[i] == QLatin1String("--sim"))
            simPath = args[++i];
        else if (args[i] == QLatin1String("--fault"))
            only = args[++i];
        else if (args[i] == QLatin1String("--loss-every"))
            lossEvery = args[++i].toInt();
    }
    if (cycles < 1) {
        std::fprintf(stderr, "soak-bench: --cycles wants a positive number\n");
        return 2;
    }
    if (!only.isEmpty()
        && std::none_of(std::begin(kFaults), std::end(kFaults), [&only](const Fault &f) { return only == QLatin1String(f.arg); })) {
        std::fprintf(stderr, "soak-bench: --fault takes one of:");
        for (const Fault &f : kFaults)
            std::fprintf(stderr, " %s", f.arg);
        std::fprintf(stderr, "\n");
        return 2;
    }
    std::printf("soak-bench: %d cycles, seed %u, the board lost every %d cycles\n", cycles, seed, lossEvery);
    std::fflush(stdout);
    QRandomGenerator rng(seed);

    const QString archivePath = home.filePath(QStringLiteral("DBZorlLocal.mdb"));
    QString error;
    if (!CreateEmptyArchive(archivePath, &error)) {
        std::fprintf(stderr, "soak-bench: %s\n", qPrintable(error));
        return 2;
    }

    QElapsedTimer clock;
    clock.start();
    int hung = 0;
    int run = 0;
    int withOutcomes = 0;
    int completed = 0;
    double rssAtFrom = 0;
    double rssLast = 0;
    {
        Soak soak(simPath, archivePath);
        if (!soak.start())
            return 2;
        for (int c = 1; c <= cycles; ++c) {
            const bool loss = lossEvery > 0 && c % lossEvery == 0;
            const Fault *fault = c % 10 == 0 ? &kFaults[rng.bounded(int(std::size(kFaults)))] : nullptr;
            if (fault && !only.isEmpty()) {
                for (const Fault &f : kFaults)
                    if (only == QLatin1String(f.arg))
                        fault = &f;
            }
            if (loss)
                fault = nullptr;  // the loss is this cycle's fault
            bool outcomes = false;
            bool done = false;
            const bool ok = soak.cycle(c, fault, loss, outcomes, done);
            ++run;
            if (!ok) {
                ++hung;
                std::printf("cycle %d hung%s%s\n", c, fault ? ", fault " : "", fault ? fault->arg : "");
            }
            withOutcomes += outcomes ? 1 : 0;
            completed += done ? 1 : 0;
            if (loss)
                std::printf("cycle %d: the board lost (%s)\n", c, soak.outcome().toLocal8Bit().constData());
            else if (fault || !done)
                std::printf("cycle %d: %s%s%s: %s\n", c, fault ? "fault " : "no fault", fault ? fault->arg : "",
                            done ? "" : (QStringLiteral(" (") + soak.outcome() + QLatin1Char(')')).toLocal8Bit().constData(),
                            done ? "completed" : outcomes ? "ended with its outcome texts" : "NO OUTCOME TEXT");
            if (c == kGrowthFrom)
                rssAtFrom = residentMb();
            if (c % kReportEvery == 0 || c == cycles) {
                rssLast = residentMb();
                std::printf("after cycle %4d: resident %7.1f MB, with their outcome texts %d of %d, completed %d, "
                            "%.0f s\n",
                            c, rssLast, withOutcomes, run, completed, clock.elapsed() / 1000.0);
            }
            std::fflush(stdout);
        }
        const bool rowOk = soak.rowRight();
        const double growth = rssAtFrom > 0 ? rssLast - rssAtFrom : 0.0;
        std::printf("cycles run %d, hung %d, completed %d, with their outcome texts %d\n", run, hung, completed,
                    withOutcomes);
        // A faulted cycle whose read was saved with "Sì" but whose programming
        // failed stores after the last cycle that completed.
        std::printf("the board's archive row holds the set stored by cycle %d (the last that completed: %d): %s\n",
                    soak.storedBy(), soak.lastCompleted(), rowOk ? "yes" : "NO");
        std::printf("board lost %d times, told within two ticks %d, reopened through the window's own listing %d, "
                    "reads after a loss not right %d\n",
                    soak.losses(), soak.lossesToldInTime(), soak.reopensAsMet(), soak.readsWrongAfterLoss());
        if (run > kGrowthFrom)
            std::printf("resident memory growth from cycle %d to %d: %.2f MB (goal under %.0f MB)\n", kGrowthFrom,
                        run, growth, kGrowthGoalMb);
        if (soak.clicksNotTaken() > 0)
            std::printf("button presses the owner-drawn buttons did not turn into a click: %d\n",
                        soak.clicksNotTaken());
        const bool met = hung == 0 && rowOk && growth < kGrowthGoalMb && soak.lossesToldInTime() == soak.losses()
                         && soak.readsWrongAfterLoss() == 0;
        std::printf("%s (%.0f s)\n", met ? "goal met" : "GOAL MISSED", clock.elapsed() / 1000.0);
        return met ? 0 : 1;
    }
}
