#include "editor/pages/EntryBinder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QToolTip>

#include "AppState.h"
#include "editor/pages/EditorPage.h"
#include "editor/pages/PageWidgets.h"
#include "editor/rules/EntryEdits.h"
#include "editor/rules/HelpTexts.h"
#include "link/Send.h"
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
    Bound b;
    b.rule = rule;
    b.index = index;
    b.last = field->text();
    b.seen = {b.last};
    bound_.insert(field, b);
    // The binder keeps the width on what an edit brings, once the key filter
    // has cleaned it; the box itself would cut first, and would cut a longer
    // value the board holds when it is shown.
    field->setMaxLength(32767);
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

int EntryBinder::held(QLineEdit *field) const
{
    return int(bound_.value(field).shown.size());
}

void EntryBinder::showRoom(QLineEdit *field)
{
    // Only while a held value gives more room than the designed tip names;
    // a tip a page sets itself is left alone otherwise.
    Bound &b = bound_[field];
    if (!b.rule || !*b.rule->toolTip)
        return;
    const bool more = RoomOf(b.rule->width, int(b.shown.size())) > b.rule->width;
    if (!more && !b.roomTip)
        return;
    b.roomTip = more;
    field->setToolTip(RoomToolTip(QString::fromUtf8(b.rule->toolTip), b.rule->width, int(b.shown.size())));
}

void EntryBinder::tellNoRoom(QLineEdit *field)
{
    Beeps(st_.link, 1);
    // A box designed without a tip has the beep alone.
    if (!field->toolTip().isEmpty())
        QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), field->toolTip(), field);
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
        if (field->isReadOnly())
            break;
        if (k->matches(QKeySequence::Undo) && field->echoMode() != QLineEdit::Normal) {
            // A hidden text has no undo in Qt, which empties the box without
            // telling it: the undo gives back the text the box was given.
            undoHidden(field);
            return true;
        }
        if (k->matches(QKeySequence::Paste)) {
            // Ctrl+V, Shift+Insert: filtered before the width cuts it, as if typed key by key.
            insertFiltered(field, QApplication::clipboard()->text());
            return true;
        }
        const QString t = k->text();
        if (t.size() != 1 || t.at(0).unicode() < 32 || t.at(0).unicode() == 127
            || (k->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
            break;
        QChar c = t.at(0);
        if (!EntryKeyPasses(rule.filter, c))
            return true;
        if (EntryRoom(rule.width, int(field->text().size()), field->selectionLength(), held(field)) < 1) {
            tellNoRoom(field);
            return true;
        }
        if (c != t.at(0)) {
            field->insert(QString(c));
            return true;
        }
        break;
    }
    case QEvent::InputMethod: {
        // What an input method commits is typed text all the same.
        auto *im = static_cast<QInputMethodEvent *>(e);
        if (field->isReadOnly() || im->commitString().isEmpty())
            break;
        const int length = int(field->text().size());
        const int replaced = int(field->selectionLength() + im->replacementLength());
        const QString kept =
            CleanInsertion(rule.filter, rule.width, length, replaced, im->commitString(), held(field));
        if (OverRoom(rule.filter, rule.width, length, replaced, im->commitString(), held(field)))
            tellNoRoom(field);
        if (kept != im->commitString())
            im->setCommitString(kept, im->replacementStart(), im->replacementLength());
        break;
    }
    case QEvent::MouseButtonRelease: {
        // The middle button pastes the X selection where it was pressed.
        const auto *m = static_cast<QMouseEvent *>(e);
        QClipboard *clip = QApplication::clipboard();
        if (m->button() != Qt::MiddleButton || !clip->supportsSelection() || field->isReadOnly())
            break;
        field->deselect();
        insertFiltered(field, clip->text(QClipboard::Selection));
        return true;
    }
    case QEvent::FocusOut:
        // Judged once the focus has settled elsewhere, outside the focus
        // change; not when a refusal takes the focus back from it.
        if (!busy_ && Leaves(static_cast<QFocusEvent *>(e)->reason())) {
            if (!pending_.contains(field))
                pending_.append(field);
            QTimer::singleShot(0, this, [this] {
                if (!busy_)
                    judgeLeft();
            });
        }
        break;
    case QEvent::Drop: {
        // A text dropped on a field is an edit of it: the field takes the
        // focus, so that leaving it judges what was dropped.
        field->setFocus(Qt::MouseFocusReason);
        auto *d = static_cast<QDropEvent *>(e);
        if (!d->mimeData()->hasText() || field->isReadOnly())
            break;
        // Filtered before the width cuts it, as a paste is.
        field->deselect();
        field->setCursorPosition(field->cursorPositionAt(d->position().toPoint()));
        insertFiltered(field, d->mimeData()->text());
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
            connect(filtered, &QAction::triggered, field, [this, field] {
                if (bound_.contains(field))
                    insertFiltered(field, QApplication::clipboard()->text());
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

bool EntryBinder::judgeLeft()
{
    // Each field left, in the order left; those a command or the tab strip
    // judged already are no longer here. One refused keeps the focus, and
    // the rest wait for the next leave or command.
    while (!pending_.isEmpty()) {
        QPointer<QLineEdit> f = pending_.takeFirst();
        // The focus came back before the check: the field is judged when it
        // is left again, or by the next command.
        if (!f || focusedField() == f)
            continue;
        if (!commit(f))
            return false;
    }
    return true;
}

bool EntryBinder::commitPending()
{
    if (busy_)
        return false;  // a refusal of this page is still being shown
    // The fields just left, when their check has not run yet, then the one
    // that has the focus.
    if (!judgeLeft())
        return false;
    QLineEdit *focused = focusedField();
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
        showRoom(field);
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

void EntryBinder::insertFiltered(QLineEdit *field, const QString &text)
{
    const EntryRule &rule = *bound_.value(field).rule;
    const int length = int(field->text().size());
    const QString kept = CleanInsertion(rule.filter, rule.width, length, field->selectionLength(), text, held(field));
    if (OverRoom(rule.filter, rule.width, length, field->selectionLength(), text, held(field)))
        tellNoRoom(field);
    if (kept.isEmpty() && !field->hasSelectedText())
        return;
    field->insert(kept);
}

void EntryBinder::undoHidden(QLineEdit *field)
{
    Bound &b = bound_[field];
    if (field->text() == b.shown)
        return;
    ownCleanup_ = true;
    field->setText(b.shown);
    ownCleanup_ = false;
    // Judged when left, as an undo back to the text read is in a plain box.
    b.edited = true;
}

void EntryBinder::filterEdited(QLineEdit *field)
{
    // The routes of a person's hands are filtered as the text lands; an edit
    // that came another way (QLineEdit::paste() from code, say) is cleaned
    // here, on what it brought only.
    if (ownCleanup_)
        return;
    const Bound b = bound_.value(field);
    const QString text = field->text();
    // An undo or a redo gives back a text the box has shown: it stands.
    if (b.seen.contains(text))
        return;
    const CleanedEdit c =
        CleanEntryEdit(b.rule->filter, b.rule->width, b.last, text, field->cursorPosition(), int(b.shown.size()));
    if (c.overRoom)
        tellNoRoom(field);
    if (!c.changed)
        return;
    // Still the user's text: the field is judged when it is left.
    ownCleanup_ = true;
    bool redone = false;
    if (field->echoMode() == QLineEdit::Normal && field->isUndoAvailable()) {
        // In the edit's place, so that Ctrl+Z still steps back over it.
        field->undo();
        if (field->text() == b.last) {
            field->setSelection(c.edit.head, int(b.last.size()) - c.edit.head - c.edit.tail);
            field->insert(c.kept);
            redone = field->text() == c.text;
        }
    }
    if (!redone) {
        field->setText(c.text);
        field->setCursorPosition(c.cursor);
    }
    ownCleanup_ = false;
}

void EntryBinder::textChanged(QLineEdit *field)
{
    Bound &b = bound_[field];
    b.last = field->text();
    if (ownCleanup_ || userEdit_) {
        // The user's text, or the binder's cleaning of it: a text an undo
        // may give back.
        userEdit_ = false;
        if (!b.seen.contains(b.last)) {
            if (b.seen.size() >= kSeenTexts)
                b.seen.removeAt(1);  // the first is the text the program wrote
            b.seen.append(b.last);
        }
        return;
    }
    // Written by the program: the field shows the set again.
    b.shown = b.last;
    b.seen = {b.last};
    b.edited = b.refused = false;
    showRoom(field);
}

void EntryBinder::showApnHelp()
{
    if (gate_.NoEventi())
        return;
    EventGate::Scope quiet(gate_);
    pages::ShowHelp(page_, ApnHelpText());
}

bool EntryBinder::editUnderWay() const
{
    auto edited = [this](QLineEdit *f) {
        if (!f || !bound_.contains(f))
            return false;
        const Bound &b = bound_.value(f);
        return b.refused || b.edited || f->text() != b.shown;
    };
    for (const QPointer<QLineEdit> &f : pending_)
        if (edited(f.data()))
            return true;
    return edited(focusedField());
}

bool editor::pages::EntryFieldsEdited(QWidget *page)
{
    auto *b = page->findChild<EntryBinder *>(QStringLiteral("EntryBinder"), Qt::FindDirectChildrenOnly);
    return b && b->editUnderWay();
}

bool editor::pages::CommitEntryFields(QWidget *page)
{
    auto *b = page->findChild<EntryBinder *>(QStringLiteral("EntryBinder"), Qt::FindDirectChildrenOnly);
    return !b || b->commitPending();
}
