/*
 * Filters what is typed into a numeric line edit and runs the caller's check on Enter or when the
 * focus leaves; true means the event stops here.
 */
#include "shell/ui/NumericField.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include "link/KeyFilters.h"

bool NumericFieldEvent(QLineEdit *field, QEvent *e, const std::function<bool()> &validate)
{
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // Tab and Shift+Tab move the focus on, as in every field; leaving
        // checks the value.
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab)
            return false;
        int key = 0;
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
            key = 13;
        else if (!k->text().isEmpty())
            key = k->text().at(0).unicode() < 256 ? k->text().at(0).unicode() : 1;
        else
            return false;  // arrows, delete: the field's own
        bool enter = false;
        NumKeyFilter(key, enter, false);
        // The filter zeroes a key it rejects, so the field never sees it.
        if (key == 0)
            return true;
        // Enter is consumed whether or not the value passes, so it can't also press a dialog's
        // default button.
        if (enter) {
            validate();
            return true;
        }
    } else if (e->type() == QEvent::FocusOut) {
        const Qt::FocusReason r = static_cast<QFocusEvent *>(e)->reason();
        // Switching windows or opening a popup skips the check. After a failed one, focus returns
        // through the event loop, once the current change is over.
        if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason && !validate())
            QTimer::singleShot(0, field, [b = QPointer<QLineEdit>(field)] {
                if (b)
                    b->setFocus();
            });
    }
    return false;
}
