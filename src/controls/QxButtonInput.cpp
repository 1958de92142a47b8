// Input of the button: mouse, keys, access key and focus, the hover poll and
// the option groups of a container.
#include "controls/QxButton.h"

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// The option group of one container: the members in the order they joined.
// Guarded pointers, so a member that ends without leaving is simply skipped.
class QxOptionGroup : public QObject {
public:
    // The container owns the group and deletes it with itself. The class has no Q_OBJECT, so
    // findChild tells it from other children by this name alone; of must search for the same
    // string.
    explicit QxOptionGroup(QWidget *container) : QObject(container) { setObjectName(QStringLiteral("qx_OptGroup")); }
    QList<QPointer<qxButtons_H>> members;

    void prune()
    {
        members.removeIf([](const QPointer<qxButtons_H> &m) { return m.isNull(); });
    }
    static QxOptionGroup *of(const QWidget *container)
    {
        if (!container)
            return nullptr;
        return container->findChild<QxOptionGroup *>(QStringLiteral("qx_OptGroup"), Qt::FindDirectChildrenOnly);
    }
};

int vbMouseButton(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

int vbShift(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

int vbKeyCode(int key)
{
    switch (key) {
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    // Space, digits and capital letters have the same number in both sets, so they pass unchanged.
    // 0 means no code, and the key handlers then emit neither KeyDown nor KeyUp.
    default: return key > 0 && key < 0x80 ? key : 0;
    }
}

bool isArrow(int vk)
{
    return vk >= 37 && vk <= 40;
}

} // namespace

bool qxButtons_H::cursorOver() const
{
    // A probe, when set, replaces the real cursor. widgetAt gives the topmost widget, so a button
    // covered at that point does not count.
    if (cursorProbe_)
        return cursorProbe_();
    return QApplication::widgetAt(QCursor::pos()) == this;
}

void qxButtons_H::MouseDownHandler(int button, int shift, float x, float y)
{
    lastButton_ = button;
    if (button == 1) {
        stateBits_ |= IsDown;
        heldDown_ = true;
        drawingDelayed_ = false;
        RedrawButton();
    }
    emit MouseDown(button, shift, x, y);
}

void qxButtons_H::MouseMoveHandler(int button, int shift, float x, float y)
{
    // Hover begins with a move but ends in HoverTimerTick, which polls the cursor. hoverTimerOn_
    // doubles as the hover flag the painter reads and keeps later moves from starting it again.
    if (!hoverTimerOn_ && cursorOver()) {
        stateBits_ |= IsOver;
        emit MouseOnButton(true);
        hoverTimer_.start();
        hoverTimerOn_ = true;
        drawingDelayed_ = false;
        if (button == 1)
            heldDown_ = true;
        RedrawButton();
    }
    emit MouseMove(button, shift, x, y);
}

void qxButtons_H::HoverTimerTick()
{
    if (cursorOver())
        return;
    hoverTimer_.stop();
    stateBits_ &= ~IsOver;
    hoverTimerOn_ = false;
    drawingDelayed_ = false;
    emit MouseOnButton(false);
    heldDown_ = false;
    RedrawButton();
}

void qxButtons_H::MouseUpHandler(int button, int shift, float x, float y)
{
    heldDown_ = false;
    if (button == 1) {
        stateBits_ &= ~IsDown;
        drawingDelayed_ = false;
        if (mode_ == 0)
            RedrawButton();
    }
    emit MouseUp(button, shift, x, y);
    // mouseReleaseEvent may call ClickHandler next, which must see the button just released. After
    // a double click this also replaces the -1.
    lastButton_ = button;
}

void qxButtons_H::ClickHandler()
{
    if (lastButton_ != 1 || !isEnabled())
        return;
    if (mode_ > 0) {
        // An option that is on stays on and says nothing.
        if (mode_ == 2 && value_)
            return;
        // Comes before clicked and Click go out, so that their receivers meet the new value.
        setValue(!value_);
    }
    // A person's click says clicked too, so a window may connect either.
    if (!clickFromCode_) {
        raisingClicked_ = true;
        emit clicked(value_);
        raisingClicked_ = false;
    }
    emit Click();
}

void qxButtons_H::DblClickHandler(int, float x, float y)
{
    emit DoubleClick(lastButton_);
    if (lastButton_ == 1) {
        MouseDownHandler(1, 0, x, y);
        // Has to follow MouseDownHandler, which sets lastButton_ to 1. The -1 keeps ClickHandler
        // from acting until a release or a key sets the field again.
        lastButton_ = -1;
    } else {
        emit MouseDown(lastButton_, 0, x, y);
    }
}

void qxButtons_H::GotFocusHandler()
{
    // Focus turns an option on only when no member of its group is on, so tabbing into a group
    // with a choice made leaves that choice alone.
    if (mode_ == 2 && !value_ && !OptionToggle(2)) {
        lastButton_ = 1;
        ClickHandler();
    }
}

void qxButtons_H::AccessKeyPress(int keyAscii)
{
    // Return and Escape act on mode 0 only; a button that holds a value must not change through
    // them.
    if ((keyAscii == 13 || keyAscii == 27) && mode_ > 0)
        return;
    if (!(stateBits_ & IsDefault))
        RedrawButton();
    lastButton_ = 1;
    ClickHandler();
}

// op -1 leaves the container's group, 1 joins it and 2 asks whether a member is on; only 2 can
// return true. Whichever it is, a button that is on first turns the other members of an existing
// group off.
bool qxButtons_H::OptionToggle(int op)
{
    QxOptionGroup *g = QxOptionGroup::of(container_);
    if (g)
        g->prune();
    const int n = g ? int(g->members.size()) : 0;
    if ((op == 1 || n > 0) && value_ && g) {
        // Works on a copy, so the loop holds even if a setValue call changes the group.
        const auto members = g->members;
        for (const auto &m : members)
            if (m && m != this)
                m->setValue(false);
    }
    bool found = false;
    switch (op) {
    case -1:
        if (g) {
            g->members.removeAll(QPointer<qxButtons_H>(this));
            if (g->members.isEmpty()) {
                // An invalid QVariant removes the property. The last member takes the group with
                // it, and g is cleared so that the count below does not use the deleted object.
                container_->setProperty("qx_OptCount", QVariant());
                delete g;
                g = nullptr;
            }
        }
        break;
    case 1:
        if (!container_)
            break;
        if (!g)
            g = new QxOptionGroup(container_);
        if (!g->members.contains(this))
            g->members.append(this);
        break;
    case 2:
        if (g)
            for (const auto &m : g->members)
                if (m && m->value_) {
                    found = true;
                    break;
                }
        break;
    default:
        break;
    }
    if (g && container_)
        container_->setProperty("qx_OptCount", int(g->members.size()));
    return found;
}

QList<qxButtons_H *> qxButtons_H::OptionGroup(const QWidget *container)
{
    QList<qxButtons_H *> out;
    if (QxOptionGroup *g = QxOptionGroup::of(container))
        for (const auto &m : g->members)
            if (m)
                out.append(m.data());
    return out;
}

void qxButtons_H::mousePressEvent(QMouseEvent *e)
{
    afterDoubleClick_ = false;
    pressInside_ = hitButton(e->position().toPoint());
    MouseDownHandler(vbMouseButton(e->button()), vbShift(e->modifiers()), float(e->position().x()),
                     float(e->position().y()));
    e->accept();
}

void qxButtons_H::mouseReleaseEvent(QMouseEvent *e)
{
    // MouseUp goes out before Click. Press and release must both pass hitButton to count as a
    // click; which button it was is checked in ClickHandler.
    MouseUpHandler(vbMouseButton(e->button()), vbShift(e->modifiers()), float(e->position().x()),
                   float(e->position().y()));
    // The second release of a double click is not a click of its own.
    const bool click = pressInside_ && !afterDoubleClick_ && hitButton(e->position().toPoint());
    afterDoubleClick_ = false;
    pressInside_ = false;
    if (click)
        ClickHandler();
    e->accept();
}

void qxButtons_H::mouseMoveEvent(QMouseEvent *e)
{
    int held = 0;
    if (e->buttons() & Qt::LeftButton)
        held = 1;
    else if (e->buttons() & Qt::RightButton)
        held = 2;
    else if (e->buttons() & Qt::MiddleButton)
        held = 4;
    MouseMoveHandler(held, vbShift(e->modifiers()), float(e->position().x()), float(e->position().y()));
    e->accept();
}

void qxButtons_H::mouseDoubleClickEvent(QMouseEvent *e)
{
    // Qt sends a double click in place of the second press, so mousePressEvent does not run for it
    // and DblClickHandler replays the press.
    afterDoubleClick_ = true;
    DblClickHandler(vbMouseButton(e->button()), float(e->position().x()), float(e->position().y()));
    e->accept();
}

void qxButtons_H::keyPressEvent(QKeyEvent *e)
{
    const int vk = vbKeyCode(e->key());
    const int shift = vbShift(e->modifiers());
    if (isArrow(vk)) {
        // The container moves the focus, not the button.
        if (container_)
            QCoreApplication::postEvent(container_, new QKeyEvent(QEvent::KeyPress, e->key(), e->modifiers()));
        e->accept();
        return;
    }
    if (vk == 32) {
        // Skips the repeats of a held Space, which arrive with IsDown already set. IsOver is lent
        // for this redraw and taken back unless the button is in hover.
        if (!(stateBits_ & IsDown)) {
            stateBits_ |= IsOver | IsDown;
            heldDown_ = true;
            RedrawButton();
            if (!hoverTimerOn_)
                stateBits_ &= ~IsOver;
        }
        e->accept();
    } else {
        // Other keys go on to the window too (Esc closes a dialog).
        e->ignore();
    }
    if (vk != 0)
        emit KeyDown(vk, shift);
    if (!e->text().isEmpty() && e->text()[0].unicode() < 0x100)
        emit KeyPress(e->text()[0].unicode());
}

void qxButtons_H::keyReleaseEvent(QKeyEvent *e)
{
    // A held key repeats its release too; letting those through would make a held Space click
    // again and again.
    if (e->isAutoRepeat()) {
        e->accept();
        return;
    }
    int vk = vbKeyCode(e->key());
    const int shift = vbShift(e->modifiers());
    heldDown_ = false;
    if (vk == 32 && (stateBits_ & IsDown)) {
        stateBits_ &= ~IsDown;
        lastButton_ = 1;
        // Mode 0 emits Click before KeyUp, the other modes KeyUp before Click; clearing vk stops a
        // second KeyUp below.
        if (mode_ == 0) {
            RedrawButton();
        } else {
            emit KeyUp(vk, shift);
            vk = 0;
        }
        ClickHandler();
    } else if (isArrow(vk)) {
        vk = 0;
        // The release reaches whichever button holds the focus by then, so an option that the
        // arrow key led to turns itself on here.
        if (mode_ == 2 && !value_) {
            lastButton_ = 1;
            ClickHandler();
        }
    } else if (vk == 16) {
        vk = 0;
    }
    if (vk != 0)
        emit KeyUp(vk, shift);
    e->accept();
}

void qxButtons_H::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    AmbientChanged(QStringLiteral("DisplayAsDefault"));
    GotFocusHandler();
}

void qxButtons_H::focusOutEvent(QFocusEvent *e)
{
    QWidget::focusOutEvent(e);
    AmbientChanged(QStringLiteral("DisplayAsDefault"));
}

bool qxButtons_H::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::Shortcut: {
        // The access key clicks at once.
        if (isEnabled() && isVisible()) {
            const QString k = accessKey_.toUpper();
            // Without an access key 0 is passed, which AccessKeyPress still treats as a click.
            AccessKeyPress(k.isEmpty() ? 0 : k[0].unicode());
        }
        return true;
    }
    case QEvent::ParentChange: {
        // The old group must be left before takeContainer, because OptionToggle finds the group
        // through container_. Joining while on turns off the other members of a group already
        // there.
        const bool option = mode_ == 2;
        if (option)
            OptionToggle(-1);
        takeContainer();
        if (option)
            OptionToggle(1);
        break;
    }
    default:
        break;
    }
    return QAbstractButton::event(e);
}

