#pragma once
// The ways a person brings text into an entry field: typed key by key, Ctrl+V,
// Shift+Insert, "Incolla" from the field's own menu, a drop from another
// program, the middle button (the X selection, where the platform has one),
// QLineEdit::paste() and an input method's commit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>

namespace testsupport {

enum class EntryRoute { Typed, CtrlV, ShiftInsert, Menu, Dropped, MiddleButton, PasteSlot, InputMethod };

inline const char *EntryRouteName(EntryRoute r)
{
    switch (r) {
    case EntryRoute::Typed: return "typed";
    case EntryRoute::CtrlV: return "Ctrl+V";
    case EntryRoute::ShiftInsert: return "Shift+Insert";
    case EntryRoute::Menu: return "pasted from the menu";
    case EntryRoute::Dropped: return "dropped";
    case EntryRoute::MiddleButton: return "middle button";
    case EntryRoute::PasteSlot: return "QLineEdit::paste()";
    case EntryRoute::InputMethod: return "input method";
    }
    return "?";
}

// Keys as a keyboard sends them, characters beyond Latin-1 included.
inline void TypeText(QLineEdit *f, const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(f, char(c.unicode()));
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(f, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(f, &release);
    }
}

// A text dragged from elsewhere and dropped on the middle of the box.
inline void DropText(QLineEdit *f, const QString &text)
{
    QMimeData data;
    data.setText(text);
    const QPointF at = f->rect().center();
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f, &enter);
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f, &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f, &drop);
    QCoreApplication::processEvents();
}

// "Incolla" chosen from the box's own menu, opened by a right click.
inline void PasteFromMenu(QLineEdit *f, const QString &text)
{
    QApplication::clipboard()->setText(text);
    const QPoint at = f->rect().center();
    QContextMenuEvent open(QContextMenuEvent::Mouse, at, f->mapToGlobal(at));
    QApplication::sendEvent(f, &open);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    QAction *paste = nullptr;
    for (QAction *a : menu->actions())
        if (a->text().remove(QLatin1Char('&')).startsWith(QStringLiteral("Incolla")))
            paste = a;
    ASSERT_TRUE(paste && paste->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(paste).center());
    QCoreApplication::processEvents();
    // The platform of the tests does not give the activation back when a menu closes.
    f->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f->window()));
    ASSERT_EQ(QApplication::focusWidget(), f);
}

// How many characters the box takes of a long paste of digits (which every
// key filter lets through): its width, whatever the board's mode has made of
// the box; it is given its text and state back after.
inline int WidthTaken(QLineEdit *f, int most = 60)
{
    const QString text = f->text();
    const bool readOnly = f->isReadOnly();
    f->setReadOnly(false);
    f->setText(QString());
    QApplication::clipboard()->setText(QString(most, QLatin1Char('1')));
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    QApplication::sendEvent(f, &paste);
    const int taken = int(f->text().size());
    f->setText(text);
    f->setReadOnly(readOnly);
    return taken;
}

// Whether the platform keeps an X selection that the middle button pastes.
inline bool HasSelection()
{
    return QApplication::clipboard()->supportsSelection();
}

// `text` brought into the box by `route`, where the cursor is; the middle
// button is pressed and let go at the end of the text.
inline void BringText(QLineEdit *f, EntryRoute route, const QString &text)
{
    QClipboard *clip = QApplication::clipboard();
    switch (route) {
    case EntryRoute::Typed:
        TypeText(f, text);
        break;
    case EntryRoute::CtrlV:
        clip->setText(text);
        QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
        break;
    case EntryRoute::ShiftInsert:
        clip->setText(text);
        QTest::keyClick(f, Qt::Key_Insert, Qt::ShiftModifier);
        break;
    case EntryRoute::Menu:
        PasteFromMenu(f, text);
        break;
    case EntryRoute::Dropped:
        DropText(f, text);
        break;
    case EntryRoute::MiddleButton: {
        ASSERT_TRUE(HasSelection());
        clip->setText(text, QClipboard::Selection);
        // Past the text's end: the press puts the cursor there.
        QTest::mouseClick(f, Qt::MiddleButton, Qt::NoModifier, QPoint(f->width() - 3, f->height() / 2));
        break;
    }
    case EntryRoute::PasteSlot:
        clip->setText(text);
        f->paste();
        break;
    case EntryRoute::InputMethod: {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(f, &commit);
        break;
    }
    }
    QCoreApplication::processEvents();
}

}  // namespace testsupport
