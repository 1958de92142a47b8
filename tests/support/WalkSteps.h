#pragma once
// The steps of a walk: what the screen offers a person (read off the
// windows as they stand: every enabled button, the close boxes, Esc and
// Enter on the focused control, typing into a field, a date or time
// stepped, a tab, a list row, a combo's next choice) and what the world can
// do (the cable moved, the adapter pulled and put back, the board busy,
// silent, restarted with a fault, a status message of its own, a slow
// line, another program on the archive, time passing).
//
// A step is a record (who, kind, target, argument) so a walk can be
// printed, and replayed from its records: the target is the control's path
// of object names and classes, found again on the screen of the replay.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <functional>

#include "WalkWorld.h"
#include "controls/QxButton.h"

namespace testsupport::walk {

struct Step {
    QString who;     // "person" or "world"
    QString kind;    // "click", "type", "tick", ...
    QString target;  // the control's path, or the world's object
    int arg = 0;     // a count, an index, a board
    QString text;    // what is typed
    QString label;   // what the control said (for the table only)
};

// A candidate: a step record, its weight, and how to take it (from the
// record's argument and text, so a replay takes it alike).
struct Offer {
    Step step;
    int weight = 1;
    std::function<void(const Step &)> take;
};

// A control's path from its window: class or object name at each level,
// with the index among same-named siblings.
inline QString PathOf(QWidget *w)
{
    QStringList parts;
    for (QObject *o = w; o; o = o->parent()) {
        if (auto *f = qobject_cast<QMdiSubWindow *>(o)) {
            // A window of the work area by what it holds, whatever opened before it.
            parts.prepend(QLatin1Char('[') + (f->widget() ? QString::fromLatin1(f->widget()->metaObject()->className())
                                                          : QStringLiteral("frame")) + QLatin1Char(']'));
            break;
        }
        const QString name = o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className())
                                                       : o->objectName();
        int index = 0;
        if (QObject *p = o->parent())
            for (QObject *s : p->children()) {
                if (s == o)
                    break;
                const QString sn = s->objectName().isEmpty() ? QString::fromLatin1(s->metaObject()->className())
                                                             : s->objectName();
                if (sn == name)
                    ++index;
            }
        parts.prepend(index ? name + QLatin1Char('#') + QString::number(index) : name);
        if (qobject_cast<QMdiSubWindow *>(o) || o->isWidgetType() && static_cast<QWidget *>(o)->isWindow())
            break;
    }
    return parts.join(QLatin1Char('/'));
}

inline QString Short(const QString &s)
{
    QString t = s;
    t.replace(QLatin1String("||"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t.left(28);
}

inline bool Offered(QWidget *w)
{
    return w->isVisible() && w->isEnabled() && w->window()->isVisible();
}

// A frame of the work area drawn with a close box.
inline bool HasCloseBox(QMdiSubWindow *f)
{
    const Qt::WindowFlags flags = f->widget() ? f->widget()->windowFlags() : f->windowFlags();
    return !flags.testFlag(Qt::CustomizeWindowHint) || flags.testFlag(Qt::WindowCloseButtonHint);
}

inline void Click(QWidget *w, QPoint at = {})
{
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at.isNull() ? w->rect().center() : at);
    QCoreApplication::processEvents();
}

// What the person may do on the screen as it stands. rng picks the
// argument of a step whose argument is free (the text typed, the row).
inline QList<Offer> PersonOffers(World &w, std::mt19937 &rng)
{
    QList<Offer> out;
    auto add = [&](const QString &kind, QWidget *c, int weight, int arg, const QString &text,
                   std::function<void(const Step &)> take, const QString &label = {}) {
        out << Offer{{QStringLiteral("person"), kind, PathOf(c), arg, text, label}, weight, std::move(take)};
    };
    static const char *const kAlphabets[] = {"0123456789", "0123456789", "0123456789.", "ABCabc.-_@ 0123"};
    // A person works mostly in the window in front.
    QMdiSubWindow *front = w.main->workArea()->activeSubWindow();
    for (QWidget *root : w.roots()) {
        for (QWidget *c : root->findChildren<QWidget *>()) {
            if (!Offered(c) || c == w.main->cmdDoc())  // the manuals' file dialog is the desktop's
                continue;
            const int inFront = front && front->isAncestorOf(c)           ? 6
                                : w.main->workArea()->isAncestorOf(c) ? 2
                                                                      : 1;  // the main window's own buttons
            QPointer<QWidget> p = c;
            if (auto *b = qobject_cast<QAbstractButton *>(c)) {
                if (qobject_cast<QTabBar *>(b->parentWidget()) || qobject_cast<QMdiSubWindow *>(b->parentWidget())
                    || qobject_cast<QScrollBar *>(b->parentWidget()))
                    continue;
                const QString cap = Short(b->text());
                if (auto *box = qobject_cast<QCheckBox *>(b))
                    add(QStringLiteral("check"), c, inFront, 0, {}, [box](const Step &) { MainBoardRig::click(box); }, cap);
                else
                    add(QStringLiteral("click"), c, qobject_cast<QRadioButton *>(b) ? inFront : 2 * inFront, 0, {},
                        [p](const Step &) { if (p) Click(p); }, cap);
            } else if (auto *e = qobject_cast<QLineEdit *>(c)) {
                if (e->isReadOnly() || qobject_cast<QComboBox *>(e->parentWidget())
                    || qobject_cast<QAbstractSpinBox *>(e->parentWidget()))
                    continue;
                const char *alpha = kAlphabets[rng() % 4];
                const int len = int(rng() % 9), n = int(strlen(alpha));
                QString text;
                for (int i = 0; i < len; ++i)
                    text += QLatin1Char(alpha[rng() % n]);
                const bool enter = rng() % 3 == 0;
                add(QStringLiteral("type"), c, inFront, enter, text, [p](const Step &s) {
                    const QString text = s.text;
                    const bool enter = s.arg;
                    if (!p)
                        return;
                    Click(p);
                    if (!p)
                        return;
                    QTest::keyClick(p, Qt::Key_A, Qt::ControlModifier);
                    if (p)
                        QTest::keyClicks(p, text);
                    if (p)
                        QTest::keyClick(p, enter ? Qt::Key_Return : Qt::Key_Tab);
                    QCoreApplication::processEvents();
                });
            } else if (auto *t = qobject_cast<QTabBar *>(c)) {
                if (t->count() < 2)
                    continue;
                const int k = (std::max(0, t->currentIndex()) + 1 + int(rng() % (t->count() - 1))) % t->count();
                QPointer<QTabBar> tp = t;
                add(QStringLiteral("tab"), c, inFront, k, {}, [tp](const Step &s) {
                    if (tp && s.arg < tp->count() && tp->isTabEnabled(s.arg))
                        Click(tp, tp->tabRect(s.arg).center());
                },
                    Short(t->tabText(k)));
            } else if (auto *cb = qobject_cast<QComboBox *>(c)) {
                const bool down = rng() % 2;
                add(QStringLiteral("combo"), c, inFront, down, {}, [p](const Step &s) {
                    if (p)
                        QTest::keyClick(p, s.arg ? Qt::Key_Down : Qt::Key_Up);
                    QCoreApplication::processEvents();
                });
                Q_UNUSED(cb);
            } else if (auto *d = qobject_cast<QDateTimeEdit *>(c)) {
                const int steps = int(rng() % 5) + 1;
                const bool up = rng() % 2;
                Q_UNUSED(d);
                add(QStringLiteral("date"), c, inFront, up ? steps : -steps, {}, [p](const Step &s) {
                    const bool up = s.arg > 0;
                    const int steps = std::abs(s.arg);
                    if (!p)
                        return;
                    Click(p);
                    for (int i = 0; i < steps && p; ++i)
                        QTest::keyClick(p, up ? Qt::Key_Up : Qt::Key_Down);
                    if (p)
                        QTest::keyClick(p, Qt::Key_Tab);
                    QCoreApplication::processEvents();
                });
            } else if (auto *v = qobject_cast<QAbstractItemView *>(c)) {
                const int rows = v->model() ? v->model()->rowCount() : 0;
                if (rows == 0)
                    continue;
                const int r = int(rng() % rows);
                QPointer<QAbstractItemView> vp = v;
                add(QStringLiteral("row"), c, inFront, r, {}, [vp](const Step &s) {
                    const int r = s.arg;
                    if (!vp || !vp->model() || r >= vp->model()->rowCount())
                        return;
                    const QModelIndex i = vp->model()->index(r, 0);
                    vp->scrollTo(i);
                    Click(vp->viewport(), vp->visualRect(i).center());
                });
            }
        }
    }
    // The close boxes of the windows in the work area.
    for (QMdiSubWindow *f : w.main->workArea()->subWindowList()) {
        if (!f->isVisible() || !HasCloseBox(f))
            continue;
        QPointer<QMdiSubWindow> fp = f;
        add(QStringLiteral("closebox"), f, 1, 0, {}, [fp](const Step &) {
            if (fp)
                fp->close();
            QCoreApplication::processEvents();
        }, Short(f->widget() ? QString::fromLatin1(f->widget()->metaObject()->className()) : QString()));
    }
    // The port opened again from the COM window (its button, the device's
    // line, "Apri porta"), once the adapter is back.
    if (w.o.adapterIn && !w.rig.port.isOpen()) {
        World *wp = &w;
        add(QStringLiteral("reopen"), w.main->cmdComm(), 1, 0, {}, [wp](const Step &) { wp->reopenFromCom(); },
            QStringLiteral("COM, Apri porta"));
    }
    // The main window's close box (the walk ends if the program closes).
    {
        QPointer<FormContainer> mp = w.main.get();
        add(QStringLiteral("mainclose"), w.main.get(), 1, 0, {}, [mp](const Step &) {
            if (mp)
                mp->close();
            QCoreApplication::processEvents();
        }, QStringLiteral("close box"));
    }
    // Esc and Enter on the focused control.
    if (QWidget *f = QApplication::focusWidget(); f && Offered(f)) {
        QPointer<QWidget> fp = f;
        add(QStringLiteral("esc"), f, 1, 0, {}, [fp](const Step &) { if (fp) QTest::keyClick(fp, Qt::Key_Escape); });
        add(QStringLiteral("enter"), f, 1, 0, {}, [fp](const Step &) { if (fp) QTest::keyClick(fp, Qt::Key_Return); });
    }
    return out;
}

// What the world may do now.
inline QList<Offer> WorldOffers(World &w, std::mt19937 &rng)
{
    QList<Offer> out;
    auto add = [&](const QString &kind, const QString &target, int weight, int arg,
                   std::function<void(const Step &)> take, const QString &text = {}) {
        out << Offer{{QStringLiteral("world"), kind, target, arg, text, {}}, weight, std::move(take)};
    };
    World *wp = &w;
    add(QStringLiteral("tick"), QStringLiteral("clock"), 60, 1, [wp](const Step &) { wp->tick(); });
    const int many = 5 + int(rng() % 60);
    add(QStringLiteral("tick"), QStringLiteral("clock"), 20, many, {});  // run by the walk, checked each tick
    const int n = int(Bench().size());
    const int to = (w.o.onCable + 1 + int(rng() % (n - 1))) % n;
    add(QStringLiteral("cable"), QString::fromLatin1(Bench()[to].name), 3, to, [wp](const Step &s) { wp->moveCable(s.arg); });
    if (w.o.adapterIn)
        add(QStringLiteral("pull"), QStringLiteral("adapter"), 2, 0, [wp](const Step &) { wp->pullAdapter(); });
    else
        add(QStringLiteral("plug"), QStringLiteral("adapter"), 6, 0, [wp](const Step &) { wp->plugAdapter(); });
    add(QStringLiteral("busy"), QStringLiteral("board"), 1, 0, [wp](const Step &) { wp->rig.board.sendBusy(); });
    const int deaf = 10 + int(rng() % 200);
    add(QStringLiteral("silent"), QStringLiteral("line"), 1, deaf, [wp](const Step &s) { wp->o.deafTicks = s.arg; });
    const int slow = 1 + int(rng() % 16), slowFor = 20 + int(rng() % 100);
    add(QStringLiteral("slow"), QStringLiteral("line"), 1, slow, [wp](const Step &s) {
        wp->o.slowRate = s.arg;
        wp->o.slowTicks = s.text.toInt();
    }, QString::number(slowFor));
    const int f = int(rng() % BoardFaults().size());
    if (w.faultOf[w.o.onCable].isEmpty())
        add(QStringLiteral("fault"), BoardFaults()[f], 2, f, [wp](const Step &s) { wp->restartWithFault(BoardFaults()[s.arg]); });
    else
        add(QStringLiteral("mended"), QStringLiteral("board"), 2, 0, [wp](const Step &) { wp->restartWithFault({}); });
    if (w.rig.board.linked()) {
        const bool longForm = rng() % 2, ahead = rng() % 2;
        add(QStringLiteral("status"), ahead ? QStringLiteral("ahead") : QStringLiteral("behind"), 2, longForm,
            [wp](const Step &s) { wp->statusMessage(s.arg, s.target == QLatin1String("ahead")); });
    }
    if (!w.holder) {
        const int steps = 2 + int(rng() % 10);
        const bool excl = rng() % 2;
        add(QStringLiteral("hold"), QStringLiteral("archive"), 1, steps,
            [wp](const Step &s) { wp->holdArchive(s.arg, s.text == QLatin1String("exclusive")); },
            excl ? QStringLiteral("exclusive") : QStringLiteral("writes"));
    }
    return out;
}

}  // namespace testsupport::walk
