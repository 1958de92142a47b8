#pragma once
// One tab of the parameter window: its controls, its filler and its change
// handlers. The value rules a handler applies (conversions, corrections,
// checks, what a choice stores and marks) live in editor/rules, without
// widgets; a page only binds them to its controls.
#include <QFrame>

#include "editor/rules/EventGate.h"

struct AppState;

namespace editor::pages {
bool CommitEntryFields(QWidget *page);  // editor/pages/EntryBinder
}

class EditorPage : public QFrame {
    Q_OBJECT
public:
    EditorPage(AppState &st, editor::EventGate &gate, QWidget *parent = nullptr)
        : QFrame(parent), st_(st), gate_(gate)
    {
        setFrameShape(QFrame::NoFrame);
    }

    // Shows ParamSet in the tab's controls; the handlers stay silent meanwhile.
    virtual void fill() = 0;
    // Enabling and layout that follow the board (ID2/ID3, LAN-only, firmware).
    virtual void adapt() {}
    // Commits the field that has the focus; false when its value is refused
    // (the focus then stays in it). The tab bar and every command button
    // call this first.
    virtual bool commitFocused() { return editor::pages::CommitEntryFields(this); }
    // An entry field's value was accepted and stored: what follows it on the
    // page (the address verdicts of tab 1).
    virtual void entryCommitted(QWidget *field) { Q_UNUSED(field); }

protected:
    // True while a fill runs: handlers return at once.
    bool silent() const { return gate_.NoEventi(); }

    AppState &st_;
    editor::EventGate &gate_;
};
