#include "shell/ui/MsgBox.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPushButton>

namespace {
int g_override = -1;
std::function<void(const MsgBox::Shown &)> g_observer;

void tell(const QString &title, const QString &text, QMessageBox::Icon icon, int delayMs)
{
    if (g_observer)
        g_observer({title, text, icon, delayMs});
}

// Some window managers draw a minimise box whatever the hints say (openbox
// does) and minimise the main window with its modal box; with no task bar
// nothing brings them back and the program stays blocked. So while the box is
// shown, a minimised box or window it belongs to is put back at once, the box
// on top and active.
class ComeBack : public QObject {
public:
    explicit ComeBack(QMessageBox &box) : QObject(&box), box_(box)
    {
        box.installEventFilter(this);
        for (QWidget *w = box.parentWidget(); w; w = w->window()->parentWidget())
            w->window()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::WindowStateChange && static_cast<QWidget *>(o)->isMinimized()
            && box_.isVisible())
            // Out of the state change first: the platform may still be in it.
            QMetaObject::invokeMethod(this, &ComeBack::restore, Qt::QueuedConnection);
        return false;
    }

private:
    static void unminimise(QWidget *w)
    {
        if (w->isMinimized())
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    }

    void restore()
    {
        if (!box_.isVisible())
            return;
        for (QWidget *w = box_.parentWidget(); w; w = w->window()->parentWidget())
            unminimise(w->window());
        unminimise(&box_);
        box_.raise();
        box_.activateWindow();
    }

    QMessageBox &box_;
};

void comeBackWhenMinimised(QMessageBox &box)
{
    new ComeBack(box);
}

// A title and a close box, no minimise or maximise box: a modal box
// minimised takes the main window with it. These are the whole set, so the
// platform adds none of its defaults; where a window manager draws a
// minimise box all the same, the box comes back.
void frameOnlyClose(QMessageBox &box)
{
    box.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                       | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    comeBackWhenMinimised(box);
}
} // namespace

void centreOnOwner(QWidget &box)
{
    // Qt centres a dialog on its owner's top-level window; a box of a
    // window inside the work area belongs over that window instead, not
    // over the main window's controls.
    QWidget *owner = box.parentWidget();
    if (!owner || owner->isWindow() || !owner->isVisible())
        return;
    const QRect over(owner->mapToGlobal(QPoint(0, 0)), owner->size());
    // The frame the window manager will draw, as it drew the main window's.
    const QWidget *top = owner->window();
    const QSize frame = top->frameGeometry().size() - top->size();
    const QSize outer = box.size() + frame;
    box.move(over.center().x() - outer.width() / 2, over.center().y() - outer.height() / 2);
}

SelfClosingBox::SelfClosingBox(QWidget *parent, const QString &title, const QString &text, Icon icon,
                               int delayMs, StandardButtons buttons, StandardButton defaultButton)
    : PlacedBox(icon, title, text, buttons, parent), delay_(delayMs)
{
    frameOnlyClose(*this);
    setTextFormat(Qt::PlainText);  // a path or a board's text is shown as it is
    setDefaultButton(defaultButton);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &SelfClosingBox::expire);
}

void PlacedBox::showEvent(QShowEvent *e)
{
    QMessageBox::showEvent(e);  // the box takes its final size here
    centreOnOwner(*this);
}

void SelfClosingBox::showEvent(QShowEvent *e)
{
    PlacedBox::showEvent(e);
    if (!timer_.isActive() && !expired_ && delay_ >= 0)
        timer_.start(delay_);
}

void SelfClosingBox::done(int r)
{
    timer_.stop();
    QMessageBox::done(r);
}

void SelfClosingBox::expire()
{
    if (!isVisible())
        return;
    expired_ = true;
    // As if Enter had been pressed on this box.
    if (QAbstractButton *b = defaultButton())
        b->click();
    else
        done(QMessageBox::Ok);
}

QString MsgBox::title()
{
    return QStringLiteral(" Attenzione");
}

void MsgBox::setDelayOverrideForTests(int ms)
{
    g_override = ms;
}

int MsgBox::delayOverrideForTests()
{
    return g_override;
}

void MsgBox::setObserverForTests(std::function<void(const Shown &)> observer)
{
    g_observer = std::move(observer);
}

QMessageBox::StandardButton MsgBox::temporary(QWidget *parent, const QString &text, QMessageBox::Icon icon,
                                              int delayMs, QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton)
{
    tell(title(), text, icon, delayMs);
    const int d = g_override >= 0 ? g_override : delayMs;
    SelfClosingBox box(parent, title(), text, icon, d, buttons, defaultButton);
    box.exec();
    return box.standardButton(box.clickedButton());
}

QMessageBox::StandardButton MsgBox::plain(QWidget *parent, const QString &text, QMessageBox::Icon icon,
                                          QMessageBox::StandardButtons buttons,
                                          QMessageBox::StandardButton defaultButton, const QString &t)
{
    tell(t.isEmpty() ? title() : t, text, icon, -1);
    if (g_override >= 0) {
        // Under test nobody is there to answer: behave like the default answer.
        SelfClosingBox box(parent, t.isEmpty() ? title() : t, text, icon, 0, buttons, defaultButton);
        box.exec();
        return box.standardButton(box.clickedButton());
    }
    PlacedBox box(icon, t.isEmpty() ? title() : t, text, buttons, parent);
    frameOnlyClose(box);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    box.exec();
    return box.standardButton(box.clickedButton());
}

QMessageBox *MsgBox::child(const QString &text, QMessageBox::Icon icon, const QString &t)
{
    const QString boxTitle = t.isEmpty() ? title() : t;
    tell(boxTitle, text, icon, -1);
    if (g_override >= 0)
        return nullptr;
    auto *box = new QMessageBox(icon, boxTitle, text, QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(boxTitle);
    return box;
}
