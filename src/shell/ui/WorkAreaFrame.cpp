#include "shell/ui/WorkAreaFrame.h"

#include <QEvent>
#include <QMdiArea>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>

#include <algorithm>

namespace {

Qt::WindowFlags FlagsOf(TitleBoxes boxes)
{
    Qt::WindowFlags f = Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    switch (boxes) {
    case TitleBoxes::MinMaxClose:
        f |= Qt::WindowMaximizeButtonHint;
        [[fallthrough]];
    case TitleBoxes::MinClose:
        f |= Qt::WindowMinimizeButtonHint;
        [[fallthrough]];
    case TitleBoxes::Close:
        f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        break;
    case TitleBoxes::None:
        break;
    }
    return f;
}

// 0 a window, 1 a window kept in front of the others, 2 a box.
int FrontLevel(const QMdiSubWindow *s)
{
    const QWidget *w = s->widget();
    if (!w)
        return 0;
    if (qobject_cast<const QMessageBox *>(w))
        return 2;
    return w->property(WorkAreaFrame::kKeepsInFront).toBool() ? 1 : 0;
}

}  // namespace

// The frame stops watching its window, and its own state, before its
// destruction deletes that window and the base class signals a last state
// change, so neither watch reaches a frame that is half destroyed.
WorkAreaFrame::WorkAreaFrame(QWidget *w, TitleBoxes boxes)
{
    setWidget(w);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(FlagsOf(boxes));
    watch_ = connect(w, &QObject::destroyed, this, &QObject::deleteLater);
    w->installEventFilter(this);
    stateWatch_ = connect(this, &QMdiSubWindow::windowStateChanged, this, &WorkAreaFrame::activationChanged);
}

bool WorkAreaFrame::waiting() const
{
    const QWidget *w = widget();
    return w && !w->isEnabled();
}

QList<WorkAreaFrame *> WorkAreaFrame::waitedFor() const
{
    QList<WorkAreaFrame *> out;
    QMdiArea *area = mdiArea();
    if (!area)
        return out;
    bool after = false;
    for (QMdiSubWindow *s : area->subWindowList(QMdiArea::CreationOrder)) {
        auto *f = dynamic_cast<WorkAreaFrame *>(s);
        if (f == this)
            after = true;
        else if (after && f && f->widget() && f->isVisible() && !f->waiting() && FrontLevel(f) == 0)
            out.append(f);
    }
    return out;
}

void WorkAreaFrame::bringWaitedToFront()
{
    const QList<WorkAreaFrame *> front = waitedFor();
    for (WorkAreaFrame *f : front) {
        if (f->isMinimized())
            f->showNormal();
        f->raise();
    }
    if (!front.isEmpty())
        mdiArea()->setActiveSubWindow(front.last());
    RestackWorkArea(mdiArea());
}

void RestackWorkArea(QMdiArea *area)
{
    if (!area)
        return;
    QList<WorkAreaFrame *> now;
    for (QMdiSubWindow *s : area->subWindowList(QMdiArea::StackingOrder))
        if (auto *f = dynamic_cast<WorkAreaFrame *>(s); f && f->isVisible())
            now.append(f);
    // From the bottom up: each waiting window moves down under the lowest
    // of the windows it waits for (a chain of waits settles in a few passes).
    QList<WorkAreaFrame *> order = now;
    for (int pass = 0; pass <= order.size(); ++pass) {
        bool moved = false;
        for (int i = 0; i < order.size(); ++i) {
            if (!order[i]->waiting())
                continue;
            int lowest = i;
            for (WorkAreaFrame *f : order[i]->waitedFor())
                if (const int j = int(order.indexOf(f)); j >= 0 && j < lowest)
                    lowest = j;
            if (lowest < i) {
                order.move(i, lowest);
                moved = true;
            }
        }
        if (!moved)
            break;
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const WorkAreaFrame *a, const WorkAreaFrame *b) { return FrontLevel(a) < FrontLevel(b); });
    if (order == now)
        return;
    for (WorkAreaFrame *f : order)
        f->raise();
}

void WorkAreaFrame::activationChanged(Qt::WindowStates oldState, Qt::WindowStates newState)
{
    if (!(newState & Qt::WindowActive) || (oldState & Qt::WindowActive))
        return;
    // Activated by the focus it took (a click, the keyboard, the focus given
    // back when the main window is activated again): the window it waits
    // for, the one every window waits for and the boxes go back over it once
    // the work area has finished activating it. The work area raises a
    // window on its own when it passes the activation on, so the order is
    // put back whichever window is active by then.
    QPointer<WorkAreaFrame> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self || !self->mdiArea())
                return;
            if (self->mdiArea()->activeSubWindow() == self && self->waiting())
                self->bringWaitedToFront();
            else
                RestackWorkArea(self->mdiArea());
        },
        Qt::QueuedConnection);
}

// A window that waits takes no click: not on its contents (disabled), not on
// its frame or title bar (no move, no close box, no rise over the window it
// waits for).
void WorkAreaFrame::mousePressEvent(QMouseEvent *e)
{
    if (waiting()) {
        e->accept();
        bringWaitedToFront();
        return;
    }
    QMdiSubWindow::mousePressEvent(e);
}

void WorkAreaFrame::mouseReleaseEvent(QMouseEvent *e)
{
    if (waiting()) {
        e->accept();
        return;
    }
    QMdiSubWindow::mouseReleaseEvent(e);
}

void WorkAreaFrame::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (waiting()) {
        e->accept();
        bringWaitedToFront();
        return;
    }
    QMdiSubWindow::mouseDoubleClickEvent(e);
}

void WorkAreaFrame::mouseMoveEvent(QMouseEvent *e)
{
    if (waiting()) {
        e->accept();
        return;
    }
    QMdiSubWindow::mouseMoveEvent(e);
}

void WorkAreaFrame::moveEvent(QMoveEvent *e)
{
    QMdiSubWindow::moveEvent(e);
    keepInside();
}

void WorkAreaFrame::keepInside()
{
    QMdiArea *area = mdiArea();
    if (!area || isMinimized() || isMaximized())
        return;
    // A window larger than the area keeps its top-left corner in it.
    const QSize room = area->viewport()->size();
    const QPoint at(qBound(0, x(), qMax(0, room.width() - width())), qBound(0, y(), qMax(0, room.height() - height())));
    if (at != pos())
        move(at);
}

bool WorkAreaFrame::eventFilter(QObject *o, QEvent *e)
{
    if (o == widget() && e->type() == QEvent::LayoutRequest)
        QMetaObject::invokeMethod(this, &WorkAreaFrame::fitWidget, Qt::QueuedConnection);
    return QMdiSubWindow::eventFilter(o, e);
}

void WorkAreaFrame::fitWidget()
{
    QWidget *w = widget();
    if (!w)
        return;
    const QSize need = w->sizeHint().expandedTo(w->minimumSizeHint());
    const QSize grow = (need - w->size()).expandedTo(QSize(0, 0));
    if (grow.isNull())
        return;
    resize(size() + grow);
    if (QMdiArea *area = mdiArea()) {
        const QSize room = area->viewport()->size();
        QPoint at = pos();
        if (at.x() + width() > room.width())
            at.setX(qMax(0, room.width() - width()));
        if (at.y() + height() > room.height())
            at.setY(qMax(0, room.height() - height()));
        move(at);
    }
}

WorkAreaFrame::~WorkAreaFrame()
{
    disconnect(watch_);
    disconnect(stateWatch_);
}

QMdiArea *WorkAreaOf(const QWidget *w)
{
    for (const QWidget *p = w; p; p = p->parentWidget())
        if (auto *sub = qobject_cast<const QMdiSubWindow *>(p))
            return sub->mdiArea();
    return nullptr;
}

QMdiSubWindow *ShowInWorkArea(QMdiArea *area, QWidget *w, TitleBoxes boxes)
{
    const QSize wanted = w->testAttribute(Qt::WA_Resized) ? w->size() : QSize();
    QMdiSubWindow *sub = area->addSubWindow(new WorkAreaFrame(w, boxes));
    sub->adjustSize();
    if (wanted.isValid())
        sub->resize(wanted + (sub->size() - w->size()));
    const QSize room = area->viewport()->size();
    sub->move(qMax(0, (room.width() - sub->width()) / 2), qMax(0, (room.height() - sub->height()) / 2));
    sub->show();
    return sub;
}

QMdiSubWindow *ShowBeside(const QWidget *opener, QWidget *w, TitleBoxes boxes)
{
    if (QMdiArea *area = WorkAreaOf(opener))
        return ShowInWorkArea(area, w, boxes);
    w->show();
    return nullptr;
}
