#pragma once
// What the parameter window does with the local archive: the question after a
// complete read, the save of the set just read or just programmed, the notices
// of a failed save and the answers of the question panel (frameWARN). No
// widgets here: the window shows and hides the panel through ArchivePanelUi.
#include <array>
#include <cstdint>
#include <QString>

struct AppState;
struct ArchiveResult;

namespace archive {

// WarnQuestion values: which question or notice frameWARN shows.
inline constexpr int16_t kWarnNone = 0;
inline constexpr int16_t kWarnSaveRead = 1;     // save the set just read
inline constexpr int16_t kWarnCopyCode = 2;     // archive load: the stored set does not decode
inline constexpr int16_t kWarnCopyCodeAlt = 3;  // archive load: copy a set of another code
inline constexpr int16_t kWarnNotice = 4;       // archive failure notice
inline constexpr int16_t kWarnDuplicate = 5;    // Ident already held by another code
// The archive load's two: the stored set does not decode, and the copy of a
// set of another board's code.
inline constexpr int16_t kWarnLoadNotValid = 2;
inline constexpr int16_t kWarnLoadCopy = 3;

// One question or notice of the panel.
struct WarnPanel {
    int16_t question = kWarnNone;     // the WarnQuestion it stands for
    QString text;                     // labelWarn, lines joined by CR LF
    std::array<QString, 3> captions;  // cmdResponse 0..2; empty = button hidden
};

// The window's side of the panel.
class ArchivePanelUi {
public:
    virtual ~ArchivePanelUi() = default;
    // Hide the three buttons, caption and show the non-empty ones, write the
    // text, show frameWARN in front of every control. Called only while
    // WarnQuestion is 0, just before it takes p.question.
    virtual void showWarnPanel(const WarnPanel & /*p*/) {}
    // Hide frameWARN (every answer does).
    virtual void hideWarnPanel() {}
    // What the archive button does: the archive window on tabParam, the
    // parameter window disabled until it closes.
    virtual void openArchiveWindow() {}
    // formProgGPRS.MostraGenerali: tab 1 shows code, Ident and the loaded values.
    virtual void MostraGenerali() {}
    // tbMyCode's background: kForeignCodeColor for another board's code, else tbPIN's.
    virtual void codeBoxForeign(bool /*foreign*/) {}
};

// Shows p when no other question is open: WarnQuestion = p.question. False
// (nothing shown, nothing changed) while WarnQuestion is not 0.
bool ShowWarn(AppState &st, ArchivePanelUi &ui, const WarnPanel &p);

// The question after a read: save (no row yet for this code and Ident) or
// overwrite (a row exists). Buttons "Sì" (0) and "No" (2).
WarnPanel ArchiveQuestionPanel(const QString &code, const QString &ident, bool rowExists);

// The question after a read while another program holds the archive (`why`
// says so): whether a row exists is not known, so its words say that "Sì"
// stores or overwrites once the file is free.
WarnPanel ArchiveHeldQuestionPanel(const QString &code, const QString &ident, const QString &why);

// The same question again after "Sì" was refused (the archive held by
// another program, read-only, full, removed, damaged; `why` says which and
// what to do): the set is kept, "Sì" tries again.
WarnPanel ArchiveRetryPanel(const QString &code, const QString &ident, const QString &why);
// Why "Sì" on the question after a read was refused, and what to do before
// answering it again: the retry panel's `why`.
QString RefusedYesWords(const ArchiveResult &r);

// The notice for a failed archive operation: duplicate Ident (WarnQuestion 5,
// "Ok"/"Annulla") only for a uniqueness refusal; every other failure is the
// error text with its number (WarnQuestion 4, "Ok" on button 1), ending in
// what to do (`redo`).
WarnPanel ArchiveFailurePanel(const ArchiveResult &r, const QString &redo = QStringLiteral("ripetere l'operazione."));

// After a complete read of an ID3 set: looks the code and Ident of tab 1
// (tbMyCode, tbOmissis) up in the archive and asks whether to save or
// overwrite; what the question names (code, Ident, version, ParamText) is
// kept in Panel for its answer, with the archive file it was asked on. Asks nothing for an ID2 set or an
// empty ParamText. An archive failure shows its notice and ends the exchange
// step (idle, commands enabled). True when the question is shown.
bool AskArchiveQuestion(AppState &st, ArchivePanelUi &ui);

// A PROGRAM run that closed the question after a read did not end well:
// the same question, for the same set, code, Ident and archive file, asked
// again. False when nothing was set aside or another question is open.
bool AskAgainAfterRun(AppState &st, ArchivePanelUi &ui);

// formProgGPRS.SalvaParametriArchivio: ParamText saved under tbMyCode and
// tbOmissis with ParamSet.VersioneFw and the present date and time, the row
// of that code and Ident overwritten or a row added (one transaction). A
// failure shows its notice (ArchiveFailure). True when saved.
bool SalvaParametriArchivio(AppState &st, ArchivePanelUi &ui);

// State 305: the programmed set (ParamText, already in archive form) copied
// into the archive. A failure shows its notice and ends the exchange step
// (ExchangeState 99, not 306); a file another program holds keeps the set
// asked about instead ("Sì" stores it once the file is free). True when saved.
bool SaveProgrammedSet(AppState &st, ArchivePanelUi &ui);

// The archive failure handling: the notice shown when no other question is
// open, and with it the duplicate-Ident mode set (IdentDuplicato,
// IdentDuplicatoValore = tbOmissis, CodiceDuplicato = ParamSet.PeriphCode,
// txtCodeLista = that code as six digits) or cleared. With another question
// open the mode is cleared and the status line says the set was not saved.
void ArchiveFailure(AppState &st, ArchivePanelUi &ui, const ArchiveResult &r);

// How an exchange step ends after an archive failure: connection released,
// ExchangeState 99, ReadDone set, RxWork emptied, ProgTabIndex 1 when 0,
// commands enabled.
void EndStepAfterArchiveFailure(AppState &st);

// The commands that meet what the parameter window's panel has pending:
// its own buttons, and the archive window's over its set.
enum class PanelCommand {
    Read,           // READ, when the read starts (a refused READ replaces nothing)
    Program,        // PROGRAM
    OpenArchive,    // "Apri Archivio"
    ArchiveLoad,    // "Leggi" in the archive window: a stored set into the editor
    ArchiveSave,    // "Salva" in the archive window: the editor's set stored
    ArchiveDelete,  // "Cancella" in the archive window
    Calendar,       // the calendar button
    TabStrip,       // another tab
    Leave,          // "Fine", the close box: the window unloads
    PutOffRead,     // the read a busy board put off, when due
};

enum class PanelAct {
    Allow,   // the command runs, the panel stays as it is
    Refuse,  // nothing runs, nothing is sent or stored; the words say why
    Close,   // every question and notice closes and the duplicate-Ident mode ends, then the command runs
    Answer,  // the command answers the notice shown (the duplicate notice's "Ok"): the panel
             // closes, the duplicate-Ident mode stays for the archive window
};

struct PanelVerdict {
    PanelAct act = PanelAct::Allow;
    QString words;  // for Refuse
};

// The one rule: what command `c` may do with what the panel has pending. A
// question (save or overwrite, copy, duplicate Ident) refuses whatever would
// send or store the set it asks about; READ, a stored set loaded and the
// window's close replace or leave that set, so they close everything.
PanelVerdict PanelRule(const AppState &st, PanelCommand c);

// PanelRule applied: Close and Answer are carried out here; false for
// Refuse, with its words in `words` (the caller shows them where its window
// shows messages).
bool AskPanel(AppState &st, ArchivePanelUi &ui, PanelCommand c, QString *words = nullptr);

// Every question and notice closed and the duplicate-Ident mode ended: the
// panel's one reset, frameWARN hidden.
void ClosePanel(AppState &st, ArchivePanelUi &ui);

// The Click of cmdResponse(index), caption = that button's caption: the
// panel closes (WarnQuestion 0, frameWARN hidden) and the question that was
// shown is acted on: 1 with "Sì" saves the set, code and Ident the question
// named (Panel; nothing for an empty set), into the file it was asked on,
// and asks again with the cause and what to do when the file refuses it
// (the duplicate-Ident notice when another board holds the Ident); 5 with "Ok" opens the
// archive window keeping the duplicate-Ident mode, otherwise clears it; 4
// nothing more.
// 2 and 3 (the archive load's copy question) only close the panel here.
void cmdResponse(AppState &st, ArchivePanelUi &ui, int index, const QString &caption);

}  // namespace archive
