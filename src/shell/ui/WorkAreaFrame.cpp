#include "shell/ui/WorkAreaFrame.h"

#include <QEvent>
#include <QMdiArea>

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

}  // namespace

// The frame stops watching its window before its own destruction deletes
// that window, so the watch never reaches a frame that is half destroyed.
WorkAreaFrame::WorkAreaFrame(QWidget *w, TitleBoxes boxes)
{
    setWidget(w);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(FlagsOf(boxes));
    watch_ = connect(w, &QObject::destroyed, this, &QObject::deleteLater);
    w->installEventFilter(this);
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
