#pragma once
// A walk: from a seed, or from the records of an earlier walk. Each step is
// picked from what the screen and the world offer, taken, and judged; the
// first broken invariant ends the walk. A failing walk is shrunk (steps left
// out while it still fails) and printed as a table of its steps with the
// seed that replays it.
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTextStream>
#include <optional>
#include <sstream>

#include "WalkInvariants.h"
#include "WalkSteps.h"

namespace testsupport::walk {

struct Outcome {
    uint32_t seed = 0;
    QList<Step> steps;     // as taken (a tick of N counts as one step)
    long ticks = 0;
    QString invariant;     // empty: every invariant held
    QString why;
    QList<Step> skipped;   // recorded steps the replay's screen did not offer
    bool failed() const { return !invariant.isEmpty(); }
};

// Steps that change the set on screen by the person's hand.
inline bool IsEdit(const Step &s)
{
    static const QStringList kinds = {QStringLiteral("type"), QStringLiteral("check"), QStringLiteral("combo"),
                                      QStringLiteral("date"), QStringLiteral("enter"), QStringLiteral("esc")};
    return s.who == QLatin1String("person")
           && (kinds.contains(s.kind) || s.target.startsWith(QLatin1String("[FormFASCE]")));
}

class Walker {
public:
    // The board on the cable at the start.
    static int FirstBoard(uint32_t seed) { return int(seed % Bench().size()); }

    // From `seed`, at most `maxSteps` steps.
    static Outcome FromSeed(uint32_t seed, int maxSteps) { return Walker(seed).run(maxSteps, nullptr); }
    // The steps of `records` in order, each found again on the screen (a
    // step the screen no longer offers is passed over).
    static Outcome FromRecords(uint32_t seed, const QList<Step> &records, const QStringList &only = {})
    {
        Walker w(seed);
        w.only_ = only;
        return w.run(int(records.size()), &records);
    }

    // A failing walk cut to its failing prefix, then steps left out while
    // the same invariant still breaks (within a budget of replays).
    static Outcome Shrink(const Outcome &failing, int budgetMs = 60000)
    {
        QList<Step> best = Merged(failing.steps);
        Outcome bestOutcome = failing;
        QElapsedTimer spent;  // bounds the search only; the outcome of each replay is stepped
        spent.start();
        for (int chunk = int(best.size()) / 2; chunk >= 1 && spent.elapsed() < budgetMs; chunk /= 2) {
            for (int at = 0; at < best.size() && spent.elapsed() < budgetMs;) {
                QList<Step> trial = best.mid(0, at) + best.mid(at + chunk);
                Outcome o = FromRecords(failing.seed, trial);
                if (o.invariant == failing.invariant) {
                    best = Merged(o.steps);
                    bestOutcome = o;
                } else {
                    at += chunk;
                }
            }
        }
        bestOutcome.steps = best;
        return bestOutcome;
    }

    // Consecutive ticks as one step of their sum.
    static QList<Step> Merged(const QList<Step> &steps)
    {
        QList<Step> out;
        for (const Step &s : steps) {
            if (s.kind == QLatin1String("tick") && !out.isEmpty() && out.last().kind == QLatin1String("tick"))
                out.last().arg += s.arg;
            else
                out << s;
        }
        return out;
    }

    // The table a developer turns into a fixed test.
    static QString Table(const Outcome &o, const QString &title)
    {
        QString t;
        QTextStream s(&t);
        s << title << ": seed " << o.seed << ", " << o.steps.size() << " steps, " << o.ticks << " ticks";
        if (o.failed())
            s << "; broke \"" << o.invariant << "\": " << o.why;
        s << "\n  replay: WALK_SEED=" << o.seed << " WALK_STEPS=" << o.steps.size()
          << " (the seed's own walk; the table below replays as records)\n";
        s << "  #   who     kind      target | arg | text | label\n";
        int n = 0;
        for (const Step &st : o.steps)
            s << "  " << qSetFieldWidth(3) << ++n << qSetFieldWidth(0) << " " << RecordLine(st) << "\n";
        return t;
    }
    // One step as a line of a fixed test's table; read back by ParseRecord.
    static QString RecordLine(const Step &s)
    {
        return s.who + QLatin1Char(' ') + s.kind + QLatin1Char(' ') + s.target + QStringLiteral(" | ")
               + QString::number(s.arg) + QStringLiteral(" | ") + s.text + QStringLiteral(" | ") + s.label;
    }
    static Step ParseRecord(const QString &line)
    {
        const QStringList parts = line.split(QStringLiteral(" | "));
        const QStringList head = parts.value(0).split(QLatin1Char(' '));
        Step s;
        s.who = head.value(0);
        s.kind = head.value(1);
        s.target = head.mid(2).join(QLatin1Char(' '));
        s.arg = parts.value(1).toInt();
        s.text = parts.value(2);
        s.label = parts.value(3);
        return s;
    }

private:
    explicit Walker(uint32_t seed) : seed_(seed), rng_(seed) {}

    Outcome run(int maxSteps, const QList<Step> *records)
    {
        Outcome out;
        out.seed = seed_;
        const testsupport::QuietMessageBoxes quiet;
        World w;
        if (!w.build(seed_, FirstBoard(seed_))) {
            out.invariant = QStringLiteral("setup");
            out.why = QStringLiteral("the main window did not load");
            return out;
        }
        Judge j(w);
        j.only = only_;
        QString name;
        j.before = w.archive();
        const QString first = Check(j, &name);
        for (int i = 0; i < maxSteps && !out.failed(); ++i) {
            std::optional<Offer> pick = records ? find(w, (*records)[i]) : choose(w);
            if (!pick) {
                out.skipped << (*records)[i];  // a recorded step the screen no longer offers
                continue;
            }
            Step step = records ? (*records)[i] : pick->step;
            out.steps << step;
            if (step.kind == QLatin1String("tick") && step.arg > 1) {
                for (int k = 0; k < step.arg && !out.failed(); ++k) {
                    w.tick();
                    judge(w, j, out);
                }
            } else {
                if (IsProgram(w, step))
                    j.programClicked();
                if (IsEdit(step))
                    ++j.edits;
                w.boxes.clear();
                j.mainClose = step.kind == QLatin1String("mainclose");
                pick->take(step);
                World::settle();
                afterStep(w);
                judge(w, j, out);
            }
            w.stepHold();
            if (!w.main->isVisible())
                break;  // the program closed: the walk ends with it
        }
        if (!out.failed() && w.main->isVisible())
            wayOut(w, j, out);
        out.ticks = w.o.ticks;
        Q_UNUSED(first);
        return out;
    }

    void judge(World &w, Judge &j, Outcome &out)
    {
        QString name;
        const QString why = Check(j, &name);
        // WALK_TRACE=1: the status text each time it changes, with its tick.
        static const bool trace = qEnvironmentVariableIsSet("WALK_TRACE");
        if (trace && !j.newText.isEmpty())
            std::printf("  tick %ld, step %d: %s\n", w.o.ticks, int(out.steps.size()),
                        qPrintable(j.newText.replace(QStringLiteral("\r\n"), QStringLiteral(" / "))));
        if (!why.isEmpty() && !out.failed()) {
            out.invariant = name;
            out.why = why + QStringLiteral(" [status: ") + w.rig.st.shell.warning().left(120).replace(QStringLiteral("\r\n"), QStringLiteral(" / ")) + QLatin1Char(']');
        }
    }

    // The step presses PROGRAM: a run begins.
    static bool IsProgram(World &w, const Step &s)
    {
        if (s.who != QLatin1String("person") || s.kind != QLatin1String("click"))
            return false;
        for (FormProgGPRS *f : w.main->findChildren<FormProgGPRS *>())
            if (f->cmdPROG && PathOf(f->cmdPROG) == s.target)
                return true;
        return false;
    }

    // Windows opened by the step get what the desktop would give them.
    static void afterStep(World &w)
    {
        for (FormUpLoad *u : w.main->findChildren<FormUpLoad *>())
            if (!u->fileChooser) {
                const QString f = w.firmwarePath;
                u->fileChooser = [f](const QString &, const QString &, const QString &) { return f; };
            }
    }

    QList<Offer> offers(World &w, std::mt19937 &rng)
    {
        afterStep(w);
        return PersonOffers(w, rng) + WorldOffers(w, rng);
    }
    // How often a person or the world does each kind of thing (out of about
    // a thousand), whatever the number of controls of that kind on the screen.
    static int KindWeight(const QString &kind)
    {
        static const QMap<QString, int> k = {
            {QStringLiteral("click"), 170}, {QStringLiteral("check"), 25},   {QStringLiteral("type"), 40},
            {QStringLiteral("tab"), 25},    {QStringLiteral("combo"), 15},   {QStringLiteral("date"), 15},
            {QStringLiteral("row"), 25},    {QStringLiteral("closebox"), 20}, {QStringLiteral("esc"), 5},
            {QStringLiteral("enter"), 5},  {QStringLiteral("tick"), 150},   {QStringLiteral("tickN"), 100},
            {QStringLiteral("cable"), 15},  {QStringLiteral("pull"), 10},    {QStringLiteral("plug"), 40},
            {QStringLiteral("busy"), 5},   {QStringLiteral("silent"), 5},  {QStringLiteral("slow"), 5},
            {QStringLiteral("fault"), 10},  {QStringLiteral("mended"), 10},  {QStringLiteral("status"), 10},
            {QStringLiteral("hold"), 5},   {QStringLiteral("reopen"), 50}, {QStringLiteral("mainclose"), 1}};
        return k.value(kind, 1);
    }
    static QString KindOf(const Offer &o)
    {
        return o.step.kind == QLatin1String("tick") && o.step.arg > 1 ? QStringLiteral("tickN") : o.step.kind;
    }
    std::optional<Offer> choose(World &w)
    {
        const QList<Offer> all = offers(w, rng_);
        static const int dump = qEnvironmentVariableIntValue("WALK_DUMP_OFFERS");
        if (dump && std::abs(dump - w.o.ticks) <= 70)
            for (const Offer &o : all)
                std::printf("  offer %s\n", qPrintable(RecordLine(o.step)));
        QMap<QString, long> sum;
        for (const Offer &o : all)
            sum[KindOf(o)] += o.weight;
        QList<long> weights;
        long total = 0;
        for (const Offer &o : all) {
            weights << std::max(1L, KindWeight(KindOf(o)) * 200L * o.weight / sum[KindOf(o)]);
            total += weights.last();
        }
        long r = long(rng_() % uint32_t(total));
        for (int i = 0; i < all.size(); ++i) {
            if (r < weights[i])
                return all[i];
            r -= weights[i];
        }
        return all.last();
    }
    std::optional<Offer> find(World &w, const Step &s)
    {
        std::mt19937 scratch(1);
        for (const Offer &o : offers(w, scratch))
            if (o.step.who == s.who && o.step.kind == s.kind && (o.step.target == s.target || s.who == QLatin1String("world")))
                return o;
        return std::nullopt;
    }

    // Every refusal leaves a way out: the exchanges end within their
    // bounds, and the close boxes close every window.
    void wayOut(World &w, Judge &j, Outcome &out)
    {
        w.o.deafTicks = 0;
        for (int i = 0; i < 4000 && Busy(w.rig.st) && !out.failed(); ++i) {
            w.tick();
            judge(w, j, out);
        }
        for (int round = 0; round < 6 && !out.failed(); ++round) {
            const QList<QMdiSubWindow *> open = w.main->workArea()->subWindowList();
            if (open.isEmpty())
                break;
            for (int k = int(open.size()) - 1; k >= 0; --k) {
                if (!open[k]->isVisible())
                    continue;
                if (HasCloseBox(open[k])) {
                    open[k]->close();
                    continue;
                }
                // A window without a close box closes by a button of its own.
                for (QAbstractButton *b : open[k]->findChildren<QAbstractButton *>())
                    if (Offered(b) && QRegularExpression(QStringLiteral("^(Chiudi|Annulla|Fine|Esci)"))
                                          .match(b->text()).hasMatch()) {
                        Click(b);
                        break;
                    }
            }
            World::settle();
            for (int i = 0; i < 60 && !out.failed(); ++i) {
                w.tick();
                judge(w, j, out);
            }
        }
        if (out.failed())
            return;
        QStringList left;
        for (QMdiSubWindow *f : w.main->workArea()->subWindowList())
            if (f->isVisible())
                left << QString::fromLatin1(f->widget() ? f->widget()->metaObject()->className() : "?");
        if (!left.isEmpty()) {
            out.invariant = QStringLiteral("way-out");
            out.why = QStringLiteral("windows that the close boxes do not close: ") + left.join(' ')
                      + QStringLiteral(" [status: ") + w.rig.st.shell.warning().left(120) + QLatin1Char(']');
        }
    }

    uint32_t seed_;
    std::mt19937 rng_;
    QStringList only_;
};

}  // namespace testsupport::walk
