// archive-bench: the archive window (offscreen) over archives of 1 000,
// 10 000, 100 000 and 1 000 000 rows in each table, built as a long-lived
// archive looks: copies of a real row with varied codes (some written
// without their leading zeros, some boards stored many times) and dates over
// ten years. Each step a technician takes is timed through the window, three
// times in each process, and the median printed:
//   params: "Apri Archivio" until the grid shows, a click and an arrow key
//           in the grid, "Leggi" until the set is handed over, "Salva" + "Sì"
//           on a stored row, "Cancella" + "Sì", "Chiudi";
//   events: "Ricerca eventi in archivio locale" until the grid shows, typing
//           a board's code into the grid (and whether it landed on that
//           board), "Leggi eventi", storing one event read.
// The archives are built as an earlier version left them (none of the
// indexes the program adds) and kept untouched: every process works on a
// fresh copy of its own, so its first opening is a real first opening (the
// indexes added), printed apart, on every run of the bench, kept files or
// not; before it, the first opening while another program writes to the
// file (the index build refused by the lock, without waiting, the rows
// walked once), held to the goal of a walk. The same archives marked read-only (they cannot take the indexes)
// are timed as rows of their own: the first opening (the one walk over the
// file, against a plain count over the same table), opening again in the
// same run (the walk kept), the window drawn with its word, typing the
// board's code, the grid's bottom.
// Each table and size runs in a process of its own (so that the peak memory
// printed is that step list's own), in rounds: every round runs every size
// once, one after the other, so that a load on the machine falls on the
// sizes of a round alike. A step's figure is the median over the rounds; its
// growth from 1 000 to 100 000 rows is the median of the rounds' own
// ratios, a step under a few milliseconds at 1 000 rows measured against
// that floor (below it the machine's noise is larger than the step). The goal:
// every step under 300 ms at 100 000 sets and at 1 000 000 event rows,
// growth under 2x but for typing a code, which counts the rows before it and
// grows by design, peak under 100 MB at 1 000 000 event rows; the first
// opening of a read-only earlier archive, and of a writable one while
// another program writes, under 3x a plain count over its table. The exit code is 0 when it holds, 1 when it does not.
//
//   archive-bench [--sizes 1000,10000,...] [--rounds N] [--dir DIR]
//
// --dir keeps the archives built there (one folder per table and size) and
// uses them again on the next run; without it they go into a temporary folder.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>   // the grid of earlier versions, for runs against them
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <sys/resource.h>

#include "AppState.h"
#include "archive/ArchiveSchema.h"
#include "archive/ArchiveStore.h"
#include "archive/tool/CreateArchive.h"
#include "archive/ui/FormDBMSH.h"
#include "controls/QxButton.h"

namespace {

constexpr double kGoalMs = 300.0;
constexpr double kGoalGrowth = 2.0;
// A step of a few milliseconds is measured in the noise of a shared machine
// (a disk sync, the scheduler): its growth is taken against this floor.
constexpr double kGrowthFloorMs = 5.0;
constexpr int kRounds = 3;
constexpr double kGoalPeakMb = 100.0;
// Steps whose growth the design keeps by nature, held to the time goal only
// (see the note printed with the tables).
const QStringList kGrowByDesign{QStringLiteral("digita")};
// An archive without indexes is read in its order once at opening: that walk
// is held to a multiple of a plain count over the same file (the least any
// walk over it costs), the window being drawn before it.
constexpr double kGoalWalkRatio = 3.0;
// The board that is typed into the events grid and read back.
const QString kTypedCode = QStringLiteral("596316");

struct Caller : ArchiveCaller {
    int reads = 0;
    void WaitReadDataBase(int16_t) override { ++reads; }
};

double peakMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

QString identOf(quint32 i)
{
    // Distinct for every row, spread over the hexadecimal range.
    return QStringLiteral("%1").arg((i * 2654435761u) ^ 0x5A5A5A5Au, 8, 16, QLatin1Char('0')).toUpper();
}

// One archive of `rows` rows in the table `events` names (the other table
// gets a handful), in one transaction with one prepared insert.
bool fill(const QString &path, bool events, int rows)
{
    if (QFileInfo::exists(path))
        return true;
    QString err;
    if (!CreateEmptyArchive(path, &err)) {
        std::fprintf(stderr, "archive-bench: %s\n", qPrintable(err));
        return false;
    }
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-fill"));
        db.setDatabaseName(path);
        if (!db.open())
            return false;
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA journal_mode = OFF"));
        q.exec(QStringLiteral("PRAGMA synchronous = OFF"));
        q.exec(QStringLiteral("BEGIN"));
        QSqlQuery ins(db);
        ins.prepare(events ? QStringLiteral("INSERT INTO tabEventi (Codice, Ident, Data, Eventi) VALUES (?, ?, ?, ?)")
                           : QStringLiteral("INSERT INTO tabParam (Codice, Ident, Data, Versione, Parametri) "
                                            "VALUES (?, ?, ?, ?, ?)"));
        QByteArray blob(events ? 1600 : 3073, '\0');
        for (int i = 0; i < blob.size(); ++i)
            blob[i] = char((i * 13 + 5) & 0xFF);
        QRandomGenerator rng(46);
        const QDateTime first(QDate(2016, 1, 1), QTime(8, 0));
        ok = true;
        for (int i = 0; i < rows && ok; ++i) {
            // A board is read again and again: in the events table one code
            // in five repeats an earlier one; the typed board is stored a few times.
            int code = int(rng.bounded(1, 999999));
            if (events && i % 5 == 4)
                code = int(rng.bounded(1, 999999)) % 50000 + 1;
            if (i % (rows / 4 + 1) == 7)
                code = kTypedCode.toInt();
            QString text = QString::number(code);
            if (i % 10 != 3)   // one row in ten as the maintenance link wrote it, without zeros
                text = text.rightJustified(6, QLatin1Char('0'));
            const QDateTime when = first.addSecs(qint64(rng.bounded(3650 * 86400)));
            ins.addBindValue(text);
            ins.addBindValue(events && i % 5 == 4 ? identOf(quint32(code)) : identOf(quint32(i)));
            ins.addBindValue(when.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
            if (!events)
                ins.addBindValue(QByteArray("3.10"));
            blob[0] = char(i & 0xFF);
            ins.addBindValue(blob);
            ok = ins.exec();
            if (!ok)
                std::fprintf(stderr, "archive-bench: %s\n", qPrintable(ins.lastError().text()));
        }
        ok = ok && q.exec(QStringLiteral("COMMIT"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-fill"));
    return ok;
}

// A fresh copy of the archive at `path` (as an earlier version left it: no
// indexes of ours) at `copy`, marked read-only when `readOnly`.
bool freshCopy(const QString &path, const QString &copy, bool readOnly)
{
    if (QFileInfo::exists(copy)) {
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (!QFile::remove(copy))
            return false;
    }
    QFile::remove(copy + QStringLiteral("-journal"));
    if (!QFile::copy(path, copy))
        return false;
    const QFileDevice::Permissions read = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    return QFile::setPermissions(copy, readOnly ? read : read | QFileDevice::WriteOwner);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

class Child {
public:
    Child(const QString &path, bool events, bool readOnly) : events_(events), readOnly_(readOnly)
    {
        st_.arc.DbPathOverride = path;
        st_.par.CodiceCorrente = 4711;
        st_.par.IdentText = QStringLiteral("0A1B2C3D");
        st_.par.ParamSet.VersioneFw = "3.10";
    }

    // Opens the window as its opener does and lets it show the grid.
    double open()
    {
        w_.reset();
        QElapsedTimer t;
        t.start();
        st_.arc.ChiamanteArchivio = events_ ? 3 : 1;
        w_ = std::make_unique<FormDBMSH>(st_, &caller_, nullptr);
        w_->resize(1024, 728);
        w_->show();
        QApplication::processEvents();
        drawn_ = double(t.nsecsElapsed()) / 1e6;   // drawn, before the rows of an earlier archive
        if (w_->Timer1->isActive())
            w_->Timer1_Timer();
        QApplication::processEvents();
        return double(t.nsecsElapsed()) / 1e6;
    }

    QTableView *grid() const { return w_->msFlex; }

    template <typename Act>
    static double timed(Act act)
    {
        QElapsedTimer t;
        t.start();
        act();
        QApplication::processEvents();
        return double(t.nsecsElapsed()) / 1e6;
    }

    void print(const char *step, std::vector<double> runs)
    {
        std::printf("STEP %s %.1f\n", step, median(std::move(runs)));
        std::fflush(stdout);
    }

    // Typing the board's code into the grid; whether it landed on that board.
    bool typeCode(std::vector<double> &typed)
    {
        QTableView *g = grid();
        g->setFocus();
        typed.push_back(timed([&] { QTest::keyClicks(g, kTypedCode); }));
        return w_->cell(w_->currentRow(), 2).rightJustified(6, QLatin1Char('0')) == kTypedCode;
    }

    // The grid's last row made current and shown (Ctrl+End), from its first
    // row (the parameters archive chooses no row at opening).
    bool toBottom(std::vector<double> &bottom)
    {
        QTableView *g = grid();
        if (w_->currentRow() == 0)
            w_->clickRow(1);
        g->setFocus();
        bottom.push_back(timed([&] { QTest::keyClick(g, Qt::Key_End, Qt::ControlModifier); }));
        return w_->currentRow() == w_->dataRows() && !w_->cell(w_->currentRow(), 2).isEmpty();
    }

    // A plain count over the table, as the engine walks it (the reference
    // for the one walk an archive without indexes needs).
    double plainCount() const
    {
        double ms = 0;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-count"));
            db.setDatabaseName(st_.arc.DbPathOverride);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (db.open()) {
                QSqlQuery q(db);
                ms = timed([&] {
                    // Over the table's own pages, as the walk goes (never a smaller index).
                    q.exec(events_ ? QStringLiteral("SELECT count(*) FROM tabEventi NOT INDEXED")
                                   : QStringLiteral("SELECT count(*) FROM tabParam NOT INDEXED"));
                    q.next();
                });
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench-count"));
        return ms;
    }

    void runReadOnly()
    {
        std::vector<double> open, drawn, typed, bottom, count;
        bool landed = true;
        // The first opening in the process: the one walk over the file.
        count.push_back(plainCount());
        const double first = this->open();
        w_.reset();
        for (int run = 0; run < 3; ++run) {
            count.push_back(plainCount());
            open.push_back(this->open());
            drawn.push_back(drawn_);
            landed = typeCode(typed) && landed;
            landed = toBottom(bottom) && landed;
            w_.reset();
        }
        // Opened again in the same run: the walk kept.
        print(events_ ? "ricerca" : "apri", open);
        print("disegno", drawn);
        print("digita", typed);
        print("fondo", bottom);
        std::printf("COUNT %.1f\n", median(count));
        std::printf("FIRST %.1f\nLANDED %d\nPEAK %.1f\n", first, landed ? 1 : 0, peakMb());
    }

    void run()
    {
        if (readOnly_)
            return runReadOnly();
        std::vector<double> open, click, arrow, leggi, salva, cancella, chiudi, typed, store, bottom;
        bool landed = true;
        // The fresh copy opened first while another program writes to it:
        // the index build the lock refuses is tried without waiting, and
        // the rows are walked once, as in a file that cannot take them.
        const double count = plainCount();
        double heldFirst = 0;
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-writer"));
            other.setDatabaseName(st_.arc.DbPathOverride);
            if (other.open()) {
                QSqlQuery q(other);
                q.exec(QStringLiteral("BEGIN IMMEDIATE"));
                heldFirst = this->open();
                w_.reset();
                q.exec(QStringLiteral("ROLLBACK"));
            }
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench-writer"));
        // Then its first opening with the file free: its indexes added, once.
        const double first = this->open();
        w_.reset();
        for (int run = 0; run < 3; ++run) {
            open.push_back(this->open());
            if (!events_) {
                QTableView *g = grid();
                const QRect r = g->visualRect(g->model()->index(3, 2));
                click.push_back(timed([&] { QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center()); }));
                g->setFocus();
                arrow.push_back(timed([&] { QTest::keyClick(g, Qt::Key_Down); }));
                // "Salva" on the row chosen, "Sì" to the overwrite.
                w_->clickRow(5 + run);
                salva.push_back(timed([&] {
                    w_->cmdSavePar->setEnabled(true);
                    QTest::mouseClick(w_->cmdSavePar, Qt::LeftButton);
                    QTest::mouseClick(w_->cmdYesNo[0], Qt::LeftButton);
                }));
                w_->clickRow(2);
                cancella.push_back(timed([&] {
                    QTest::mouseClick(w_->cmdClear, Qt::LeftButton);
                    QTest::mouseClick(w_->cmdYesNo[0], Qt::LeftButton);
                }));
                chiudi.push_back(timed([&] {
                    QTest::mouseClick(w_->Command1, Qt::LeftButton);
                    w_.reset();
                }));
                this->open();
                w_->clickRow(4);
                const int before = caller_.reads;
                leggi.push_back(timed([&] { QTest::mouseClick(w_->cmdReadDB, Qt::LeftButton); }));
                landed = landed && caller_.reads == before + 1;
                w_.reset();
            } else {
                QTableView *g = grid();
                g->setFocus();
                typed.push_back(timed([&] { QTest::keyClicks(g, kTypedCode); }));
                const int row = w_->currentRow();
                QString code = w_->cell(row, 2);
                code = code.rightJustified(6, QLatin1Char('0'));
                if (code != kTypedCode)
                    landed = false;
                const int before = caller_.reads;
                leggi.push_back(timed([&] { QTest::mouseClick(w_->cmdReadDB, Qt::LeftButton); }));
                landed = landed && caller_.reads == before + 1;
                w_.reset();
                ArchiveState a;
                a.DbPathOverride = st_.arc.DbPathOverride;
                store.push_back(timed([&] { InsertEventRow(a, kTypedCode, identOf(1), QByteArray(1600, 'E')); }));
            }
            this->open();
            landed = toBottom(bottom) && landed;
            w_.reset();
        }
        if (!events_) {
            print("apri", open);
            print("click", click);
            print("freccia", arrow);
            print("leggi", leggi);
            print("salva", salva);
            print("cancella", cancella);
            print("chiudi", chiudi);
            print("fondo", bottom);
        } else {
            print("ricerca", open);
            print("digita", typed);
            print("leggi-eventi", leggi);
            print("salva-evento", store);
            print("fondo", bottom);
        }
        // The first opening of an archive of an earlier version also adds its
        // indexes, once: told apart, outside the goal.
        std::printf("FIRST %.1f\nHELDFIRST %.1f\nCOUNT %.1f\nLANDED %d\nPEAK %.1f\n", first, heldFirst, count,
                    landed ? 1 : 0, peakMb());
    }

private:
    bool events_;
    bool readOnly_;
    double drawn_ = 0;
    AppState st_;
    Caller caller_;
    std::unique_ptr<FormDBMSH> w_;
};

struct Result {
    QMap<QString, double> ms;
    double peak = 0;
    double first = 0;
    double heldFirst = 0;   // the first opening while another program writes
    double count = 0;       // a plain count over the table
    bool landed = true;
};

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    QString dir;
    QList<int> sizes{1000, 10000, 100000, 1000000};
    int one = 0;
    int rounds = kRounds;
    bool events = false;
    bool readOnly = false;
    bool skipIndexed = false;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--dir") && i + 1 < args.size())
            dir = args[++i];
        else if (args[i] == QLatin1String("--sizes") && i + 1 < args.size()) {
            sizes.clear();
            for (const QString &s : args[++i].split(QLatin1Char(',')))
                sizes << s.toInt();
        } else if (args[i] == QLatin1String("--rounds") && i + 1 < args.size())
            rounds = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--one") && i + 1 < args.size())
            one = args[++i].toInt();
        else if (args[i] == QLatin1String("--events"))
            events = true;
        else if (args[i] == QLatin1String("--readonly"))
            readOnly = true;
        else if (args[i] == QLatin1String("--only-readonly"))   // the earlier archives' rows alone
            skipIndexed = true;
    }
    QTemporaryDir tmp;
    if (dir.isEmpty())
        dir = tmp.path();
    if (one > 0) {
        const QString folder = QDir(dir).filePath(QStringLiteral("%1-%2").arg(events ? "eventi" : "param").arg(one));
        QDir().mkpath(folder);
        // Kept as an earlier version made it: never opened by the window.
        const QString origin = QDir(folder).filePath(QStringLiteral("origine.mdb"));
        if (!fill(origin, events, one))
            return 2;
        const QString work = folder + (readOnly ? QStringLiteral("-sola-lettura") : QStringLiteral("-lavoro"));
        QDir().mkpath(work);
        const QString path = QDir(work).filePath(QString::fromLatin1(ArchiveSchema::kFileName));
        if (!freshCopy(origin, path, readOnly))
            return 2;
        Child(path, events, readOnly).run();
        return 0;
    }

    // Every round runs each table and size once, in a process of its own.
    QMap<int, QVector<Result>> param, eventi, paramRo, eventiRo;
    for (int round = 0; round < rounds; ++round)
        for (int n : sizes)
            for (int run = 0; run < 4; ++run) {
                const bool ev = run % 2 == 1, ro = run >= 2;
                if (skipIndexed && !ro)
                    continue;
                QProcess p;
                p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
                QStringList a{QStringLiteral("--one"), QString::number(n), QStringLiteral("--dir"), dir};
                if (ev)
                    a << QStringLiteral("--events");
                if (ro)
                    a << QStringLiteral("--readonly");
                p.start(QCoreApplication::applicationFilePath(), a);
                p.waitForFinished(-1);
                Result r;
                for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
                    const QList<QByteArray> f = line.split(' ');
                    if (f.size() == 3 && f[0] == "STEP")
                        r.ms[QString::fromLatin1(f[1])] = f[2].toDouble();
                    else if (f.size() == 2 && f[0] == "FIRST")
                        r.first = f[1].toDouble();
                    else if (f.size() == 2 && f[0] == "HELDFIRST")
                        r.heldFirst = f[1].toDouble();
                    else if (f.size() == 2 && f[0] == "COUNT")
                        r.count = f[1].toDouble();
                    else if (f.size() == 2 && f[0] == "PEAK")
                        r.peak = f[1].toDouble();
                    else if (f.size() == 2 && f[0] == "LANDED")
                        r.landed = f[1] == "1";
                }
                if (p.exitCode() != 0) {
                    r.landed = false;
                    std::printf("%s%s %d: the run failed (exit %d)\n", ev ? "eventi" : "param",
                                ro ? " (sola lettura)" : "", n, p.exitCode());
                }
                (ro ? (ev ? eventiRo : paramRo) : (ev ? eventi : param))[n].push_back(r);
            }

    // The median over the rounds of what `of` takes from a round's result.
    const auto over = [](const QVector<Result> &rs, const std::function<double(const Result &)> &of) {
        std::vector<double> v;
        for (const Result &r : rs)
            v.push_back(of(r));
        return v.empty() ? 0.0 : median(v);
    };
    bool goal = true;
    auto table = [&](const char *title, const QMap<int, QVector<Result>> &res, int goalSize, bool peakGoal,
                     bool readOnlyRows = false) {
        if (res.isEmpty())
            return;
        std::printf("\n%s (ms, median of %d rounds; peak MB)\n%-14s", title, rounds, "step");
        for (int n : sizes)
            std::printf("%12d", n);
        std::printf("%10s%11s\n", "1k->100k", sizes.contains(1000000) ? "100k->1M" : "");
        const QStringList steps = res.first().isEmpty() ? QStringList() : res.first().first().ms.keys();
        const auto step = [&](int n, const QString &s) {
            return over(res.value(n), [&](const Result &r) { return r.ms.value(s); });
        };
        for (const QString &s : steps) {
            std::printf("%-14s", qPrintable(s));
            for (int n : sizes)
                std::printf("%12.1f", step(n, s));
            if (res.contains(1000) && res.contains(100000)) {
                // Each round's own ratio (its sizes ran one after the other), then their median.
                std::vector<double> ratios;
                const QVector<Result> &lo = res[1000], &hi = res[100000];
                for (int i = 0; i < std::min(lo.size(), hi.size()); ++i)
                    ratios.push_back(hi[i].ms.value(s) / std::max(lo[i].ms.value(s), kGrowthFloorMs));
                const double g = ratios.empty() ? 0.0 : median(ratios);
                const bool byDesign = kGrowByDesign.contains(s);
                std::printf("%9.2fx%s", g, byDesign ? "*" : " ");
                goal = goal && (byDesign || g < kGoalGrowth);
                if (res.contains(1000000))
                    std::printf("%9.2fx", step(1000000, s) / std::max(step(100000, s), kGrowthFloorMs));
            }
            if (res.contains(goalSize))
                goal = goal && step(goalSize, s) < kGoalMs;
            std::printf("\n");
        }
        std::printf("%-14s", "first opening");
        for (int n : sizes)
            std::printf("%12.1f", over(res.value(n), [](const Result &r) { return r.first; }));
        std::printf(readOnlyRows ? "   (the one walk over the file)\n%-14s"
                                 : "   (adds the indexes; outside the goal)\n%-14s",
                    "peak MB");
        for (int n : sizes)
            std::printf("%12.1f", over(res.value(n), [](const Result &r) { return r.peak; }));
        if (!readOnlyRows) {
            // The first opening while another program writes: a walk like
            // that of a file that cannot take the indexes, no busy wait on top.
            std::printf("\n%-14s", "first, writer");
            for (int n : sizes)
                std::printf("%12.1f", over(res.value(n), [](const Result &r) { return r.heldFirst; }));
            std::printf("\n%-14s", "writer/count");
            for (int n : sizes)
                std::printf("%11.1fx", over(res.value(n), [](const Result &r) {
                                return r.heldFirst / std::max(r.count, 0.1);
                            }));
            if (res.contains(goalSize))
                goal = goal && over(res[goalSize], [](const Result &r) {
                                   return r.heldFirst / std::max(r.count, 0.1);
                               }) < kGoalWalkRatio;
        }
        if (readOnlyRows) {
            // The one walk of an archive without indexes against a plain
            // count over the same file (the least any walk over it costs).
            std::printf("\n%-14s", "plain count");
            for (int n : sizes)
                std::printf("%12.1f", over(res.value(n), [](const Result &r) { return r.count; }));
            std::printf("\n%-14s", "first/count");
            for (int n : sizes)
                std::printf("%11.1fx", over(res.value(n), [](const Result &r) {
                                return r.first / std::max(r.count, 0.1);
                            }));
            if (res.contains(goalSize))
                goal = goal && over(res[goalSize], [](const Result &r) { return r.first / std::max(r.count, 0.1); })
                                   < kGoalWalkRatio;
        }
        std::printf("\n%-14s", "right row");
        for (int n : sizes) {
            const QVector<Result> rs = res.value(n);
            const bool landed = std::all_of(rs.begin(), rs.end(), [](const Result &r) { return r.landed; });
            std::printf("%12s", landed ? "yes" : "NO");
            goal = goal && landed;
        }
        std::printf("\n");
        if (peakGoal && res.contains(goalSize))
            goal = goal && over(res[goalSize], [](const Result &r) { return r.peak; }) < kGoalPeakMb;
    };
    table("tabParam", param, 100000, false);
    table("tabEventi", eventi, 1000000, true);
    // Without the indexes the order is read once at the first opening; the
    // openings after it in the same run reuse that walk.
    table("tabParam, earlier version, read-only", paramRo, 100000, false, true);
    table("tabEventi, earlier version, read-only", eventiRo, 1000000, true, true);
    std::printf("\nGrowth: the median of each round's 100k / max(1k, %.0f ms).\n", kGrowthFloorMs);
    std::printf("* typing a code finds the place of its first row: the rows before it are counted once per\n"
                "  listing, through the order's index (the engine keeps no counts, so the count walks the index's\n"
                "  entries, not the rows). It grows with the table by design; its goal is the time goal.\n"
                "  Read-only earlier archives: \"apri\"/\"ricerca\" open again in the same run (the walk kept);\n"
                "  \"disegno\" is the window drawn with its word, before the listing; \"first/count\" is the first\n"
                "  opening (the one walk over the file) against a plain count over the same table's pages: that\n"
                "  walk is the least an archive without indexes can cost, so its goal is a ratio to the count.\n");
    std::printf("\ngoal (under %.0f ms at 100 000 sets and 1 000 000 events, growth under %.0fx, "
                "peak under %.0f MB at 1 000 000 events; an earlier read-only archive's first opening under %.0fx "
                "its plain count there): %s\n",
                kGoalMs, kGoalGrowth, kGoalPeakMb, kGoalWalkRatio, goal ? "met" : "MISSED");
    return goal ? 0 : 1;
}
