#pragma once
// Binds the entry fields of a page to their value rules (editor/rules/
// FieldRules): width, tool tip, the key filter on every character typed,
// pasted or dropped, and the check when the field is left.
//
// Qt cannot cancel a focus change, so leaving a field is judged in one
// place, commitPending(): a field that lost the focus to another control is
// checked once the focus has settled there (every field left, in the order
// left, however many were left before the event loop ran), and the tab strip and the
// window's command buttons ask for the same check before they act. A refused value keeps the focus in its
// field and leaves ParamSet as it was; the tab or the command then does not
// go ahead.
#include <QHash>
#include <QLineEdit>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

#include "editor/rules/EventGate.h"
#include "editor/rules/FieldRules.h"

class EditorPage;
struct AppState;

class EntryBinder : public QObject {
    Q_OBJECT
public:
    // Binds every field of the page that a rule names.
    EntryBinder(AppState &st, editor::EventGate &gate, EditorPage *page);

    // Checks the fields just left, when their check has not run yet, and the
    // field that has the focus; false when a value is refused (the focus is
    // back in its field).
    bool commitPending();

    // A field left or in the focus holds an edit that has not reached
    // ParamSet yet (typed, pasted or refused).
    bool editUnderWay() const;

    // The rule a field of this page is bound to, or null.
    const editor::EntryRule *ruleOf(QLineEdit *field) const;

    // Shows a refusal and returns the answer; tests answer it themselves.
    std::function<QMessageBox::StandardButton(QWidget *, const editor::EntryOutcome &)> ask;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    struct Bound {
        const editor::EntryRule *rule = nullptr;
        int index = 0;
        // The text the program last wrote into the field (a fill, a value
        // accepted): a field is judged when the user has edited it since, or
        // its text differs from it, however the user got there (typing, a
        // paste, a drop, an undo back to an earlier text).
        QString shown;
        bool edited = false;
        // Refused when last left: judged again on every leave until accepted.
        bool refused = false;
        // The text before the change under way, and the texts the box has
        // shown since the program wrote it (an undo or a redo gives one back).
        QString last;
        QStringList seen;
        // The tip names the room a held value gives, not the designed width.
        bool roomTip = false;
    };
    static constexpr int kSeenTexts = 200;
    void bind(QLineEdit *field, const editor::EntryRule *rule, int index);
    bool commit(QLineEdit *field);
    // Judges the fields left, in order; false at the first refused.
    bool judgeLeft();
    // The room a field has: its width, or the value the program gave it.
    int held(QLineEdit *field) const;
    void showRoom(QLineEdit *field);
    // An edit went past the room: a beep, and the tip naming the room.
    void tellNoRoom(QLineEdit *field);
    void filterEdited(QLineEdit *field);
    void insertFiltered(QLineEdit *field, const QString &text);
    void undoHidden(QLineEdit *field);
    void textChanged(QLineEdit *field);
    void apply(const editor::EntryOutcome &o);
    void showApnHelp();
    QLineEdit *focusedField() const;

    AppState &st_;
    editor::EventGate &gate_;
    EditorPage *page_;
    QHash<QLineEdit *, Bound> bound_;
    QList<QPointer<QLineEdit>> pending_;  // left, not judged yet, in the order left
    bool busy_ = false;
    bool userEdit_ = false;    // the text change under way is the user's
    bool ownCleanup_ = false;  // the binder rewrites what the user brought
};

namespace editor::pages {

// The commit of a page's entry fields (EditorPage::commitFocused): true when
// the page has no binder or nothing is pending or the value is accepted.
bool CommitEntryFields(QWidget *page);
// EntryBinder::editUnderWay of the page's binder; false without one.
bool EntryFieldsEdited(QWidget *page);

}  // namespace editor::pages
