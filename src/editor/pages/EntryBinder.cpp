#include "editor/pages/EntryBinder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTimer>

#include "AppState.h"
#include "editor/pages/EditorPage.h"
#include "editor/pages/PageWidgets.h"
#include "editor/rules/HelpTexts.h"
#include "shell/ui/MsgBox.h"

using namespace editor;

namespace {

// The paste entry of a field's standard menu: named in newer Qt, known by
// its shortcut in older ones.
QAction *PasteAction(QMenu *menu)
{
    const QString keys = QLatin1Char('\t') + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QAction *a : menu->actions())
        if (a->objectName() == QLatin1String("edit-paste") || a->text().endsWith(keys))
            return a;
    return nullptr;
}

QMessageBox::StandardButton AskWithBox(QWidget *parent, const EntryOutcome &o)
{
    switch (o.box) {
    case RefusalBox::SelfClosing:
        return MsgBox::temporary(parent, o.message, QMessageBox::Warning, MsgBox::RefusalDelayMs);
    case RefusalBox::OkCancel:
        // Left alone it answers OK: the user corrects the value.
        return MsgBox::temporary(parent, o.message, QMessageBox::Warning, MsgBox::RefusalDelayMs,
                                 QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    case RefusalBox::Stays:
        break;
    }
    return MsgBox::plain(parent, o.message, QMessageBox::Warning);
}

// Focus changes that judge the field left: the user moving on, or code
// moving the focus. A box or another window taking the focus does not.
bool Leaves(Qt::FocusReason r)
{
    return r == Qt::MouseFocusReason || r == Qt::TabFocusReason || r == Qt::BacktabFocusReason
           || r == Qt::ShortcutFocusReason || r == Qt::OtherFocusReason;
}

}  // namespace

EntryBinder::EntryBinder(AppState &st, EventGate &gate, EditorPage *page)
    : QObject(page), st_(st), gate_(gate), page_(page)
{
    ask = AskWithBox;
    setObjectName(QStringLiteral("EntryBinder"));
    for (QLineEdit *f : page->findChildren<QLineEdit *>()) {
        int index = 0;
        if (const EntryRule *r = FindEntryRule(f->objectName(), index))
            bind(f, r, index);
    }
}

void EntryBinder::bind(QLineEdit *field, const EntryRule *rule, int index)
{
    bound_.insert(field, {rule, index});
    field->setMaxLength(rule->width > 0 ? rule->width : 32767);
    if (*rule->toolTip)
        field->setToolTip(QString::fromUtf8(rule->toolTip));
    field->installEventFilter(this);
    // Qt tells a user's edit (textEdited) just before the change itself
    // (textChanged); every other change is a write of the program's.
    connect(field, &QLineEdit::textEdited, this, [this, field] {
        filterEdited(field);
        bound_[field].edited = true;
        userEdit_ = true;
    });
    connect(field, &QLineEdit::textChanged, this, [this, field] { textChanged(field); });
    if (rule->enterCommits)
        connect(field, &QLineEdit::returnPressed, this, [this, field] {
            if (!busy_)
                commit(field);
        });
}

const EntryRule *EntryBinder::ruleOf(QLineEdit *field) const
{
    return bound_.value(field).rule;
}

QLineEdit *EntryBinder::focusedField() const
{
    auto *f = qobject_cast<QLineEdit *>(page_->window()->focusWidget());
    return bound_.contains(f) ? f : nullptr;
}

bool EntryBinder::eventFilter(QObject *o, QEvent *e)
{
    auto *field = qobject_cast<QLineEdit *>(o);
    if (!field || !bound_.contains(field))
        return QObject::eventFilter(o, e);
    const EntryRule &rule = *bound_.value(field).rule;
    switch (e->type()) {
    case QEvent::KeyPress: {
        // Printable characters go through the field's key filter; editing
        // keys and shortcuts (a paste is filtered as it lands) are the field's own.
        const auto *k = static_cast<QKeyEvent *>(e);
        if (k->matches(QKeySequence::Paste)) {
            // Filtered before the width cuts it, as if typed key by key.
            field->insert(FilterEntryText(rule.filter, QApplication::clipboard()->text()));
            return true;
        }
        const QString t = k->text();
        if (t.size() != 1 || t.at(0).unicode() < 32 || t.at(0).unicode() == 127
            || (k->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
            break;
        QChar c = t.at(0);
        if (!EntryKeyPasses(rule.filter, c))
            return true;
        if (c != t.at(0)) {
            field->insert(QString(c));
            return true;
        }
        break;
    }
    case QEvent::FocusOut:
        // Judged once the focus has settled elsewhere, outside the focus
        // change; not when a refusal takes the focus back from it.
        if (!busy_ && Leaves(static_cast<QFocusEvent *>(e)->reason())) {
            if (!pending_)
                pending_ = field;
            QPointer<QLineEdit> f(field);
            QTimer::singleShot(0, this, [this, f] {
                if (f)
                    left(f);
            });
        }
        break;
    case QEvent::Drop: {
        // A text dropped on a field is an edit of it: the field takes the
        // focus, so that leaving it judges what was dropped.
        field->setFocus(Qt::MouseFocusReason);
        auto *d = static_cast<QDropEvent *>(e);
        if (!d->mimeData()->hasText())
            break;
        // Filtered before the width cuts it, as a paste is.
        const QString dropped = d->mimeData()->text();
        const QString kept = FilterEntryText(rule.filter, dropped);
        if (kept == dropped)
            break;
        field->deselect();
        field->setCursorPosition(field->cursorPositionAt(d->position().toPoint()));
        field->insert(kept);
        d->acceptProposedAction();
        return true;
    }
    case QEvent::ContextMenu: {
        // The menu's "Incolla" lands as Ctrl+V does: filtered first.
        QMenu *menu = field->createStandardContextMenu();
        if (QAction *paste = PasteAction(menu)) {
            // In the standard entry's place, which pastes unfiltered.
            auto *filtered = new QAction(paste->icon(), paste->text(), menu);
            filtered->setEnabled(paste->isEnabled());
            const EntryFilter filter = rule.filter;
            connect(filtered, &QAction::triggered, field, [field, filter] {
                field->insert(FilterEntryText(filter, QApplication::clipboard()->text()));
            });
            menu->insertAction(paste, filtered);
            menu->removeAction(paste);
        }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(static_cast<QContextMenuEvent *>(e)->globalPos());
        return true;
    }
    case QEvent::MouseButtonDblClick:
        if (qstrcmp(rule.name, "tbAPN") == 0)
            showApnHelp();
        break;
    default:
        break;
    }
    return QObject::eventFilter(o, e);
}

void EntryBinder::left(QLineEdit *field)
{
    // Already judged (by a command or the tab strip), or being judged.
    if (busy_ || pending_ != field)
        return;
    pending_ = nullptr;
    // The focus came back before the check: the field is judged when it is
    // left again, or by the next command.
    if (focusedField() == field)
        return;
    commit(field);
}

bool EntryBinder::commitPending()
{
    if (busy_)
        return false;  // a refusal of this page is still being shown
    // The field just left, when its check has not run yet, then the one
    // that has the focus.
    QLineEdit *focused = focusedField();
    if (QLineEdit *left = pending_) {
        pending_ = nullptr;
        if (left != focused && !commit(left))
            return false;
    }
    return !focused || commit(focused);
}

bool EntryBinder::commit(QLineEdit *field)
{
    // A field that its tab or its page took out of reach was left by code:
    // there is nothing the user can correct, so nothing is judged.
    if (!field->isVisible() || !field->isEnabled())
        return true;
    // A text as the program last wrote it says nothing new: it may be a
    // stand-in ("-"), a value another field shows, or what was shown before a
    // read ended. Only an edit reaches ParamSet; a refused text is judged
    // again each time it is left, until it is accepted.
    Bound &bound = bound_[field];
    if (!bound.refused && !bound.edited && field->text() == bound.shown)
        return true;
    const Bound b = bound;
    busy_ = true;
    const EntryOutcome o = CommitEntry(st_.par, *b.rule, b.index, field->text());
    if (o.setsFieldText) {
        ownCleanup_ = true;
        field->setText(o.fieldText);
        ownCleanup_ = false;
    }
    apply(o);
    bool accepted = o.accepted;
    // A refusal without a message (an address box over its length) only
    // puts the stored text back.
    if (!accepted && !o.message.isEmpty() && ask(field->window(), o) == QMessageBox::Cancel
        && o.box == RefusalBox::OkCancel) {
        // The output is not to be pulsed after all: the focus may leave.
        apply(DropPulse(st_.par, b.index));
        accepted = true;
    }
    if (!o.notice.isEmpty())
        MsgBox::plain(field->window(), o.notice, QMessageBox::Information);
    // The handlers above may have written the field: what it shows now is
    // what the set holds once accepted.
    Bound &after = bound_[field];
    after.refused = !accepted;
    if (accepted) {
        after.shown = field->text();
        after.edited = false;
    }
    if (!accepted)
        field->setFocus(Qt::OtherFocusReason);
    busy_ = false;
    if (accepted)
        page_->entryCommitted(field);
    if (accepted && o.refillPage && !gate_.NoEventi()) {
        EventGate::Scope quiet(gate_);
        page_->fill();
    }
    return accepted;
}

void EntryBinder::apply(const EntryOutcome &o)
{
    QWidget *root = page_->window();
    for (const ControlChange &c : o.changes) {
        QWidget *w = root->findChild<QWidget *>(c.control);
        if (!w)
            continue;
        switch (c.kind) {
        case ControlChange::SetText:
            if (auto *e = qobject_cast<QLineEdit *>(w))
                e->setText(c.text);
            else if (auto *l = qobject_cast<QLabel *>(w))
                l->setText(c.text);
            break;
        case ControlChange::Hide:
            w->hide();
            break;
        case ControlChange::Uncheck:
            if (auto *box = qobject_cast<QAbstractButton *>(w))
                box->setChecked(false);
            break;
        case ControlChange::Disable:
            w->setEnabled(false);
            break;
        case ControlChange::SelectQuietly:
            if (auto *list = qobject_cast<QComboBox *>(w)) {
                EventGate::Scope quiet(gate_);
                list->setCurrentIndex(c.entry);
            }
            break;
        }
    }
}

void EntryBinder::filterEdited(QLineEdit *field)
{
    // A paste, a drop or an undo brings whole texts: each character passes
    // the key filter as if it had been typed.
    const EntryFilter filter = bound_.value(field).rule->filter;
    const QString text = field->text();
    const QString kept = FilterEntryText(filter, text);
    if (kept == text)
        return;
    const int cursor = FilterEntryText(filter, text.left(field->cursorPosition())).size();
    // Still the user's text: the field is judged when it is left.
    ownCleanup_ = true;
    field->setText(kept);
    ownCleanup_ = false;
    field->setCursorPosition(cursor);
}

void EntryBinder::textChanged(QLineEdit *field)
{
    if (ownCleanup_)
        return;
    if (userEdit_) {
        userEdit_ = false;
        return;
    }
    // Written by the program: the field shows the set again.
    Bound &b = bound_[field];
    b.shown = field->text();
    b.edited = b.refused = false;
}

void EntryBinder::showApnHelp()
{
    if (gate_.NoEventi())
        return;
    EventGate::Scope quiet(gate_);
    pages::ShowHelp(page_, ApnHelpText());
}

bool editor::pages::CommitEntryFields(QWidget *page)
{
    auto *b = page->findChild<EntryBinder *>(QStringLiteral("EntryBinder"), Qt::FindDirectChildrenOnly);
    return !b || b->commitPending();
}
