/*
 * Runs a list of rules over the walk's world and hands back the first one that is broken. The
 * Judge carries state from check to check: the last archive view and status text, the sets a row
 * may hold, and the ticks at which a condition was first seen. Check works out what is new in the
 * status text, then calls the rules in list order, and a rule may change the Judge for those after
 * it. FreshRead gives the read rule its reference by driving a second rig fed with copies of the
 * board's memory and status.
 */
#pragma once
// What must hold after every step of a walk, each rule in one line, judged
// against the simulated boards' memory, the archive file and the oracle's
// record of what the world did, never against what the windows show.
#include <QMap>
#include <functional>

#include "BoardRig.h"
#include "MainBoardRig.h"
#include "ParamSetDiff.h"
#include "WalkWorld.h"
#include "maintenance/LeftWaiting.h"
#include "maintenance/MaintStates.h"
#include "params/ExchangeStates.h"

namespace testsupport::walk {

// What the judge remembers between steps.
struct Judge {
    World &w;
    explicit Judge(World &world) : w(world) {}

    ArchiveView before;
    QString warning;           // the status text after the last check
    QString newText;           // the status text, when this check found it changed
    QStringList newLines;      // its lines that the text before did not have
    int edits = 0;             // the person's edits so far (typing, choices, the calendar)
    struct Source {
        BoardRecords records;
        int edits;             // the edits made before it was taken
        QString what;
    };
    QList<Source> sources;     // the sets a row may hold
    // Where the present run began in the writes each board received.
    QMap<int, int> runFrom;
    long busyFrom = -1;        // the tick an exchange began, -1 idle
    bool mainClose = false;    // the step was the main window's close box
    QStringList only;          // the invariants judged (empty: all)
    long transparentSeen = -1; // the tick the transparent mode's evidence began
    long uploadSeen = -1;      // the tick the upload mode's evidence began
    // Reference reads by board number and memory blob, so a board whose memory has changed gets a
    // new one.
    QMap<QByteArray, ParGPRS> freshReads;

    // Marks where each board's writes stand now, so a later verdict sees just the run that
    // follows. With 5 writes logged, judging starts at index 5; a board with no entry starts at 0.
    void programClicked()
    {
        runFrom.clear();
        for (auto it = w.writes.cbegin(); it != w.writes.cend(); ++it)
            runFrom[it.key()] = int(it.value().size());
    }
    void addSource(const BoardRecords &r, const QString &what) { sources << Source{r, edits, what}; }
};

// The records of a blob; empty when it is not one.
inline BoardRecords RecordsOfBlob(const QByteArray &blob)
{
    simboard::Memory m;
    QString error;
    return simboard::Memory::fromBlob(blob, m, error) ? RecordsOf(m) : BoardRecords{};
}
// A tabParam row as the view keeps it: "Codice|Ident|" then the blob.
inline int BlobAt(const QByteArray &row)
{
    // For AB|7|xyz the bars stand at 2 and 4, so the blob starts at 5. Only the first two bars
    // count, so a bar inside the blob does no harm.
    return row.indexOf('|', row.indexOf('|') + 1) + 1;
}
inline QByteArray BlobOf(const QByteArray &row) { return row.mid(BlobAt(row)); }
inline QByteArray KeyOf(const QByteArray &row) { return row.left(BlobAt(row) - 1); }
// Records of `a` that `b` holds otherwise (the board's clock apart).
inline QStringList Differing(const BoardRecords &a, const BoardRecords &b)
{
    QStringList out;
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        // The archive's VERS carries "0" after the four characters of the version.
        const int n = it.key() == "VERS" ? 12 : -1;
        if (it.key() != "TIME" && b.contains(it.key()) && b.value(it.key()).left(n) != it.value().left(n))
            out << QString::fromLatin1(it.key());
    }
    return out;
}

// What a fresh program reads of board `id` as it is now: the reference a
// read must equal (nothing of another board, nothing of before).
inline const ParGPRS *FreshRead(Judge &j, int id)
{
    World &w = j.w;
    simboard::Board &b = w.board(id);
    const QByteArray key = QByteArray::number(id) + b.memory().toBlob();
    if (j.freshReads.contains(key))
        return &j.freshReads[key];
    // Copies, so the reference run starts from the state of this moment and leaves the walk's own
    // board alone.
    const simboard::Memory mem = b.memory(), status = b.status();
    simboard::BoardOptions opt = w.optionsOf(id, &mem, &status);
    opt.faults = {};
    auto random = std::make_shared<std::mt19937>(7);
    // The fixed seed makes each reference run draw the same numbers. The remainder is at most
    // 536870909, so the value lies between 1 and 536870910 and is never 0. The generator is shared
    // because copies of the function must go on with one sequence.
    opt.random = [random] { return uint32_t((*random)() % 536870910u) + 1; };
    ParGPRS read;
    // The walk's screen as it was: the reference's own window takes the focus.
    QPointer<QWidget> focus = QApplication::focusWidget();
    QPointer<QWidget> activeWindow = QApplication::activeWindow();
    QPointer<QMdiSubWindow> active = w.main->workArea()->activeSubWindow();
    {
        // The fresh rig lives in this block alone, so it is destroyed before the walk's focus is
        // put back.
        MainBoardRig fresh;
        fresh.rig.board = simboard::Board(opt);
        fresh.rig.st.link.Clock = [&w] { return w.now(); };
        auto nonce = std::make_shared<std::mt19937>(11);
        fresh.rig.st.link.NonceSource = [nonce] { return uint32_t((*nonce)() % 536870910u) + 1; };
        if (!fresh.createArchive() || !fresh.loadMain() || !fresh.openProgrammazione())
            return nullptr;
        MainBoardRig::click(fresh.w->cmdREAD);
        // The read must end within the limit, with the button enabled again, and must have set
        // EsitoOk. A failed one is not stored, so a later call tries again.
        if (!fresh.rig.runUntil([&] { return fresh.rig.idle() && fresh.w->cmdREAD->isEnabled(); }, 3000)
            || !fresh.rig.st.ex.EsitoOk)
            return nullptr;
        read = fresh.rig.st.par.ParamSetRead;
    }
    World::settle();
    if (activeWindow) {
        activeWindow->activateWindow();
        // Keyboard focus takes effect only in an active window, so this waits up to two seconds
        // for it.
        QTest::qWaitForWindowActive(activeWindow, 2000);
    }
    if (active)
        w.main->workArea()->setActiveSubWindow(active);
    // Last, because activating a window or a work-area frame can itself move the focus.
    if (focus)
        focus->setFocus();
    QCoreApplication::processEvents();
    return &(j.freshReads[key] = read);
}

// True while an exchange, the upload or the maintenance engine is under way. Engine states count
// only with Target or Eventi open; with both closed, a leftover state does not hold this true.
inline bool Busy(const AppState &st)
{
    // The maintenance engine runs only with a window of its own to step it.
    const bool engineWindow = st.shell.FormAperti.Target || st.shell.FormAperti.Eventi;
    return st.ex.ExchangeState != params::ExState::Idle || st.maint.PassoUpLoad != maintenance::UpLoadStep::Idle
           || (engineWindow && st.maint.StatoTarget != maintenance::TargetState::Listening
               && st.maint.StatoTarget != maintenance::TargetState::None);
}

// A rule may change the Judge as well as read it: start or clear a tick count, use up a flag, add
// a source. A rule left out or not reached leaves that memory as it was.
struct Invariant {
    const char *name;
    const char *rule;
    std::function<QString(Judge &)> broken;  // empty when it holds; else what is wrong
};

// Order matters: the read and programming rules stand before the row rule, so a set read or
// programmed in this step is already a source when the rows are judged.
inline const QList<Invariant> &Invariants()
{
    static const QList<Invariant> all = {
        {"version-rules", "the GSM-ID2/4.20/4.28 rules believed are those of the set shown or of the board that last answered a version request",
         [](Judge &j) -> QString {
             // The three flags are compared as one value: a mix that matches neither the set shown
             // nor the last answer fails, even if each flag alone could be explained.
             const ParamState &p = j.w.rig.st.par;
             const VersionRules believed{p.PerifericaID2, p.AbilitaFw420, p.AbilitaFw428};
             const VersionRules shown = RulesOf(p.ParamSet.VersioneFw);
             if (believed == shown || (j.w.o.lastVersionBoard >= 0 && believed == RulesOf(j.w.o.lastVersion)))
                 return {};
             return QStringLiteral("believed %1, the set shown (%2) %3, the board last answered (%4) %5")
                 .arg(RulesText(believed), QString::fromLatin1(p.ParamSet.VersioneFw), RulesText(shown),
                      QString::fromLatin1(j.w.o.lastVersion), RulesText(RulesOf(j.w.o.lastVersion)));
         }},
        {"link", "the link is believed up only once a board's handshake reply was heard since the last loss",
         [](Judge &j) -> QString {
             return j.w.rig.st.shell.LinkUp && !j.w.o.handshakeHeard
                        ? QStringLiteral("LinkUp with no handshake reply heard since the last loss or cable move")
                        : QString();
         }},
        {"upload-mode", "a board that accepted the upload's connection and still waits in its upload mode is believed so until a loss",
         [](Judge &j) -> QString {
             World &w = j.w;
             // Both halves are needed: the board that accepted the connection is the one on the
             // cable, and its bootloader is still active.
             const bool evidence = w.o.uploadBoard == w.o.onCable && w.rig.board.bootloader().active();
             if (!evidence) {
                 j.uploadSeen = -1;
                 return {};
             }
             if (j.uploadSeen < 0)
                 j.uploadSeen = w.o.ticks;
             // The tool gets three ticks to take in the board's state, and is not judged in mid
             // exchange. Evidence first seen at tick 100 can fail from tick 103 on.
             if (w.o.ticks - j.uploadSeen < 3 || Busy(w.rig.st))
                 return {};
             return maintenance::BoardLeftIn(w.rig.st) == maintenance::LeftIn::UpLoadMode
                        ? QString()
                        : QStringLiteral("board %1 waits in its upload mode; the tool no longer believes it")
                              .arg(QString::fromLatin1(Bench()[w.o.onCable].name));
         }},
        {"transparent", "a board that passes the line to its modem is believed so until a loss",
         [](Judge &j) -> QString {
             World &w = j.w;
             if (!(w.o.transparentBoard == w.o.onCable && w.rig.board.transparent())) {
                 j.transparentSeen = -1;
                 return {};
             }
             if (j.transparentSeen < 0)
                 j.transparentSeen = w.o.ticks;
             if (w.o.ticks - j.transparentSeen < 3 || Busy(w.rig.st))
                 return {};
             // Either sign will do: the BoardTransparent flag, or the state BoardLeftIn works out.
             return w.rig.st.maint.BoardTransparent || maintenance::BoardLeftIn(w.rig.st) == maintenance::LeftIn::Transparent
                        ? QString()
                        : QStringLiteral("board %1 passes the line to its modem; the tool no longer believes it")
                              .arg(QString::fromLatin1(Bench()[w.o.onCable].name));
         }},
        {"close-asks", "the main close box asks before closing on a board left in its upload mode or transparent",
         [](Judge &j) -> QString {
             World &w = j.w;
             if (!j.mainClose)
                 return {};
             // Used up here, so one press of the close box is judged once.
             j.mainClose = false;
             const bool waiting = (w.o.uploadBoard == w.o.onCable && w.rig.board.bootloader().active())
                                  || (w.o.transparentBoard == w.o.onCable && w.rig.board.transparent());
             if (!waiting || w.boxes.join(' ').contains(QStringLiteral("Chiudere comunque il programma?")))
                 return {};
             return w.main->isVisible() ? QStringLiteral("the close box did not ask about the board left waiting")
                                        : QStringLiteral("the program closed without asking about the board left waiting");
         }},
        {"read-exact", "\"LETTURA ESEGUITA\" only with the as-read set equal to a fresh program's read of the board that answered",
         [](Judge &j) -> QString {
             if (!j.newText.startsWith(QStringLiteral("LETTURA ESEGUITA")))
                 return {};
             // The board that answered the read (the cable may have moved since).
             const int id = j.w.o.lastVersionBoard >= 0 ? j.w.o.lastVersionBoard : j.w.o.onCable;
             const ParGPRS *fresh = FreshRead(j, id);
             if (!fresh)
                 return {};
             const ParGPRS &read = j.w.rig.st.par.ParamSetRead;
             if (!(read == *fresh))
                 return QStringLiteral("read of %1 differs from a fresh read in: %2")
                     .arg(QString::fromLatin1(Bench()[id].name), DifferingFields(read, *fresh).join(' '));
             // After a read that matched, earlier sources and edits no longer explain a row. The
             // count goes to 0 before the source is added, because addSource stamps the set with
             // it.
             j.edits = 0;
             j.sources.clear();
             j.addSource(RecordsOf(j.w.board(id).memory()), QStringLiteral("read"));
             return {};
         }},
        {"program-holds", "\"PROGRAMMAZIONE ESEGUITA!\" only when the board on the cable holds every record written in the run and no other board got one",
         [](Judge &j) -> QString {
             if (!j.newText.startsWith(QStringLiteral("PROGRAMMAZIONE ESEGUITA")))
                 return {};
             const int id = j.w.o.onCable;
             QStringList wrong;
             for (auto it = j.w.writes.cbegin(); it != j.w.writes.cend(); ++it) {
                 const QList<QByteArray> &all = it.value();
                 for (int k = j.runFrom.value(it.key(), 0); k < all.size(); ++k) {
                     if (it.key() != id) {
                         wrong << QStringLiteral("board %1 got %2").arg(QString::fromLatin1(Bench()[it.key()].name),
                                                                         QString::fromLatin1(all[k].mid(7, 4)));
                         continue;
                     }
                     // Drops the 7 bytes before the record and the 4 behind it: a write of 30
                     // bytes gives a record of 19.
                     const QByteArray rec = all[k].mid(7, all[k].size() - 11);
                     simboard::Record held;
                     // The first four bytes name the record and the next two pick it out. The
                     // length test comes first, so that reading bytes 4 and 5 stays in range.
                     if (rec.size() < 9 || !j.w.rig.board.memory().recordFor(rec.left(4), uint8_t(rec[4]), uint8_t(rec[5]), held))
                         continue;
                     bool later = false;  // a later write of the same record decides
                     // The six bytes compared are the name and those two. When writes 3 and 7
                     // carry the same six, 3 is passed over and 7 is the one held against the
                     // memory.
                     for (int m = k + 1; m < all.size(); ++m)
                         later = later || all[m].mid(7, 6) == all[k].mid(7, 6);
                     if (!later && held.bytes() != rec && rec.left(4) != "TIME")  // the clock runs on
                         wrong << QStringLiteral("%1 not held").arg(QString::fromLatin1(rec.left(4)));
                 }
             }
             // Done before the verdict, so these writes are not judged again at the next success,
             // fault or not.
             j.programClicked();
             if (!wrong.isEmpty())
                 return wrong.join(QStringLiteral(", "));
             j.addSource(RecordsOf(j.w.rig.board.memory()), QStringLiteral("programmed"));
             return {};
         }},
        {"rows-legit", "no archive row holds a set that is not a board's complete read, a stored set, a programmed set, or the person's edit of one",
         [](Judge &j) -> QString {
             const ArchiveView now = j.w.archive();
             // A comparison needs two good views. If either is missing nothing is judged, and a
             // good current one becomes the base for the next check.
             if (!now.read || !j.before.read) {
                 if (now.read)
                     j.before = now;
                 return {};
             }
             QString out;
             for (auto it = now.params.cbegin(); it != now.params.cend() && out.isEmpty(); ++it) {
                 if (j.before.params.value(it.key()) == it.value())
                     continue;
                 const BoardRecords r = RecordsOfBlob(BlobOf(it.value()));
                 bool found = false;
                 QString nearest;
                 int best = 1 << 20;
                 for (const Judge::Source &s : j.sources) {
                     const QStringList d = Differing(r, s.records);
                     // Each edit made since the set was taken allows two records to differ. A set
                     // stamped 3 with the count now at 5 allows 4; with no edits since, none.
                     if (d.size() <= 2 * (j.edits - s.edits)) {
                         found = true;
                         break;
                     }
                     if (d.size() < best) {
                         best = int(d.size());
                         nearest = s.what + QStringLiteral(": ") + d.join(' ');
                         if (!d.isEmpty()) {
                             const QByteArray c = d.first().toLatin1();
                             nearest += QStringLiteral(" (%1: row %2, set %3)")
                                            .arg(d.first(), QString::fromLatin1(r.value(c).toHex().left(40)),
                                                 QString::fromLatin1(s.records.value(c).toHex().left(40)));
                         }
                     }
                 }
                 if (!found && !j.sources.isEmpty())
                     out = QStringLiteral("row %1 (%2) is no set's: nearest %3")
                               .arg(it.key())
                               .arg(QString::fromLatin1(KeyOf(it.value())), nearest);
             }
             // Each new or changed row becomes a source itself, as a stored set is a legitimate
             // origin for later rows. This runs after the judging, or a row would vouch for
             // itself.
             for (auto it = now.params.cbegin(); it != now.params.cend(); ++it)
                 if (j.before.params.value(it.key()) != it.value())
                     j.addSource(RecordsOfBlob(BlobOf(it.value())),
                                 QStringLiteral("row %1").arg(it.key()));
             for (auto it = now.events.cbegin(); it != now.events.cend() && out.isEmpty(); ++it)
                 if (!j.before.events.contains(it.key()) && it.value() != simboard::eventMemory(World::Base().date()))
                     out = QStringLiteral("event row %1 holds no board's event memory").arg(it.key());
             // Counts rows of a that b lacks or holds otherwise, then rows only b has. For a with
             // 1:x and 2:y, and b with 1:z and 3:y, that is 2 and then 1, so 3.
             auto changed = [](const QMap<qint64, QByteArray> &a, const QMap<qint64, QByteArray> &b) {
                 int n = 0;
                 for (auto it = a.cbegin(); it != a.cend(); ++it)
                     n += b.value(it.key()) != it.value();
                 for (auto it = b.cbegin(); it != b.cend(); ++it)
                     n += !a.contains(it.key());
                 return n;
             };
             // The two tables are counted apart, so one changed row in each passes.
             if (out.isEmpty() && (changed(now.params, j.before.params) > 1 || changed(now.events, j.before.events) > 1))
                 out = QStringLiteral("more than one row changed in one step");
             // Moved on after a fault as well, so the same change is not reported twice.
             j.before = now;
             return out;
         }},
        {"not-stuck", "no exchange runs more than 4000 ticks",
         [](Judge &j) -> QString {
             if (!Busy(j.w.rig.st)) {
                 j.busyFrom = -1;
                 return {};
             }
             if (j.busyFrom < 0)
                 j.busyFrom = j.w.o.ticks;
             const AppState &st = j.w.rig.st;
             // Busy first seen at tick 500 is reported from tick 4501 on. A check that finds the
             // tool idle in between starts the count afresh.
             return j.w.o.ticks - j.busyFrom > 4000
                        ? QStringLiteral("an exchange runs since tick %1 (ExchangeState %2, StatoTarget %3, PassoUpLoad %4)")
                              .arg(j.busyFrom).arg(st.ex.ExchangeState).arg(st.maint.StatoTarget).arg(st.maint.PassoUpLoad)
                        : QString();
         }},
        {"words-cause", "a text names the cable or the port only when they are the cause",
         [](Judge &j) -> QString {
             World &w = j.w;
             if (j.newText.contains(QStringLiteral("COLLEGAMENTO FALLITO")) && w.o.uploadBoard == w.o.onCable
                 && w.rig.board.bootloader().active())
                 return QStringLiteral("\"COLLEGAMENTO FALLITO\" for a board waiting in its upload mode");
             // An outcome kept above a later line is no new word about the port.
             if (j.newLines.contains(QStringLiteral("PORTA SERIALE CHIUSA!")) && w.rig.port.isOpen())
                 return QStringLiteral("\"PORTA SERIALE CHIUSA\" with the port open");
             return {};
         }},
    };
    return all;
}

// Every invariant after a step: the first broken one's name and words.
inline QString Check(Judge &j, QString *name)
{
    const QString text = j.w.rig.st.shell.warning();
    // Empty when nothing changed, so the rules that go by new words speak once for a change and
    // not at every step while the text stands.
    j.newText = text != j.warning ? text : QString();
    j.newLines.clear();
    if (!j.newText.isEmpty()) {
        const QStringList was = j.warning.split(QStringLiteral("\r\n"));
        for (const QString &line : text.split(QStringLiteral("\r\n")))
            if (!was.contains(line))
                j.newLines << line;
    }
    j.warning = text;
    // WALK_INVARIANTS=a,b judges those alone (to follow one fault past others).
    static const QStringList fromEnv = qEnvironmentVariable("WALK_INVARIANTS").split(QLatin1Char(','), Qt::SkipEmptyParts);
    // The judge's own list wins over the environment, which is read once for the whole run.
    const QStringList &only = j.only.isEmpty() ? fromEnv : j.only;
    for (const Invariant &inv : Invariants()) {
        if (!only.isEmpty() && !only.contains(QString::fromLatin1(inv.name)))
            continue;
        const QString why = inv.broken(j);
        // Stops at the first fault: the rules behind it do not run in this step, and name is
        // written only here.
        if (!why.isEmpty()) {
            *name = QString::fromLatin1(inv.name);
            return why;
        }
    }
    return {};
}

}  // namespace testsupport::walk
