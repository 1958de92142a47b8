#pragma once
// The value checks of the editor's entry fields, one rule per field (or per
// run of elements of a control array that behave alike): its key filter, its
// width, its designed tool tip, and what leaving it does to ParamSet: the
// accepted values, the refusal message and its box, the conversion into the
// unit ParamSet keeps, and the parameter marked for programming.
// The pages only bind their fields to these rules (editor/pages/EntryBinder).
#include <QString>
#include <cstdint>
#include <vector>

#include "params/ParamState.h"

namespace editor {

// Which key filter of link/KeyFilters a field runs on each character.
enum class EntryFilter {
    Number,    // NumKeyFilter without decimals
    Digits,    // DigitKeyFilter (phone numbers)
    Apn,       // TextKeyFilter, no specials, dot
    MailText,  // TextKeyFilter, specials and dot
    Hex,       // HexKeyFilter, letters made upper case
};

// How a refusal is told.
enum class RefusalBox {
    SelfClosing,  // closes by itself after 4 s
    Stays,        // waits for the user
    OkCancel,     // OK / Cancel, closes by itself after 4 s answering OK
};

// A change that leaving a field makes to another control, named as the code
// names it ("tbMAXCONN(0)", "labelTraffico(1)").
struct ControlChange {
    enum Kind { SetText, Hide, Uncheck, Disable, SelectQuietly };
    Kind kind = SetText;
    QString control;
    QString text;   // SetText
    int entry = 0;  // SelectQuietly: the list entry, chosen with the handlers held back
};

// What leaving a field did.
struct EntryOutcome {
    bool accepted = true;
    QString message;                     // the refusal, when not accepted
    RefusalBox box = RefusalBox::SelfClosing;
    bool setsFieldText = false;          // the field shows fieldText afterwards
    QString fieldText;
    std::vector<ControlChange> changes;  // other controls, in this order
    QString notice;                      // a notice that stays, shown after any refusal
    bool refillPage = false;             // the field's page is filled again
};

struct EntryRule;
using EntryCommit = EntryOutcome (*)(ParamState &par, const EntryRule &rule, int index, const QString &text);

struct EntryRule {
    const char *name;   // the control; a control array's elements are "name(i)"
    int first;          // elements first..last; -1 for a control without index
    int last;
    int tab;            // 1..7
    EntryFilter filter;
    int width;          // maximum length in characters; 0 = no limit
    bool enterCommits;  // Enter runs the check at once
    const char *toolTip;
    EntryCommit commit;
};

// Every rule, in tab order.
const std::vector<EntryRule> &EntryRules();
// The rule of a control by its name ("tbCoda(2)", "tbPIN"), with the element
// index (0 for a control without index); null when no rule has it.
const EntryRule *FindEntryRule(const QString &controlName, int &index);
QString ControlName(const EntryRule &rule, int index);

// Leaving field `index` of `rule` with `text`: checks it, and stores and
// marks on acceptance; on refusal ParamSet keeps its value.
EntryOutcome CommitEntry(ParamState &par, const EntryRule &rule, int index, const QString &text);
// A refused pulse time answered with Cancel: the output is no longer pulsed.
EntryOutcome DropPulse(ParamState &par, int output);

// The key filter of a field on one character: false when it is swallowed;
// c may be changed. Editing keys (backspace, Enter) are not characters here.
bool EntryKeyPasses(EntryFilter filter, QChar &c);
// A whole text through the key filter, character by character, as if typed:
// what a paste or a drop may bring into a field.
QString FilterEntryText(EntryFilter filter, const QString &text);


}  // namespace editor
