#include "archive/ParamArchiving.h"

#include "archive/ArchiveLoad.h"
#include "archive/ArchiveStore.h"
#include "link/Conversions.h"
#include "params/ReadExchange.h"
#include "params/ExchangeStates.h"
#include "AppState.h"

#include <QFileInfo>
#include <utility>

namespace archive {

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString kYes = QStringLiteral("Sì");
const QString kNo = QStringLiteral("No");
const QString kOk = QStringLiteral("Ok");
const QString kCancel = QStringLiteral("Annulla");

// The engine's number for a file another connection holds.
constexpr int kHeldByAnother = 5;

}  // namespace

bool ShowWarn(AppState &st, ArchivePanelUi &ui, const WarnPanel &p)
{
    if (st.arc.Panel.WarnQuestion != kWarnNone)
        return false;
    ui.showWarnPanel(p);
    st.arc.Panel.WarnQuestion = p.question;
    st.arc.Panel.Words = p.text;
    return true;
}

WarnPanel ArchiveQuestionPanel(const QString &code, const QString &ident, bool rowExists)
{
    WarnPanel p;
    p.question = kWarnSaveRead;
    const QString who = QStringLiteral("CODICE: ") + code + CRLF + QStringLiteral("IDENT: ") + ident + CRLF + CRLF;
    if (rowExists)
        p.text = who + QStringLiteral("SOVRASCRIVERE I PARAMETRI GIA' PRESENTI IN ")
                 + QStringLiteral("ARCHIVIO CON I NUOVI PARAMETRI APPENA LETTI?");
    else
        p.text = CRLF + who + QStringLiteral("VUOI SALVARE NELL'ARCHIVIO LOCALE I") + CRLF
                 + QStringLiteral("PARAMETRI APPENA LETTI?");
    p.captions = {kYes, QString(), kNo};
    return p;
}

WarnPanel ArchiveHeldQuestionPanel(const QString &code, const QString &ident, const QString &why)
{
    WarnPanel p;
    p.question = kWarnSaveRead;
    p.text = QStringLiteral("CODICE: ") + code + CRLF + QStringLiteral("IDENT: ") + ident + CRLF + CRLF + why + CRLF
             + QStringLiteral("VUOI SALVARE NELL'ARCHIVIO LOCALE I PARAMETRI APPENA LETTI?") + CRLF
             + QStringLiteral("Rispondere <Sì> quando l'altro programma ha lasciato l'archivio:") + CRLF
             + QStringLiteral("i parametri già archiviati per questa periferica saranno sovrascritti.");
    p.captions = {kYes, QString(), kNo};
    return p;
}

WarnPanel ArchiveRetryPanel(const QString &code, const QString &ident, const QString &why)
{
    WarnPanel p;
    p.question = kWarnSaveRead;
    p.text = why + CRLF + CRLF + QStringLiteral("CODICE: ") + code + CRLF + QStringLiteral("IDENT: ") + ident + CRLF
             + CRLF + QStringLiteral("RIPROVARE A SALVARE NELL'ARCHIVIO LOCALE I") + CRLF
             + QStringLiteral("PARAMETRI APPENA LETTI?");
    p.captions = {kYes, QString(), kNo};
    return p;
}

QString RefusedYesWords(const ArchiveResult &r)
{
    if (ArchiveHeldByAnother(r))
        return ArchiveFailureDescription(kHeldByAnother, QString());
    return ArchiveFailureWords(r, QStringLiteral("ATTENZIONE: PARAMETRI NON SALVATI."),
                               QStringLiteral("rispondere <Sì>."));
}

WarnPanel ArchiveFailurePanel(const ArchiveResult &r, const QString &redo)
{
    WarnPanel p;
    // Only the unique index's refusal means another peripheral holds the
    // Ident: any other failure is reported as itself, so the user is never
    // invited to delete a good row because the file could not be written.
    if (r.duplicate()) {
        p.question = kWarnDuplicate;
        p.text = IdentDuplicatoTextParam();
        p.captions = {kOk, QString(), kCancel};
    } else {
        p.question = kWarnNotice;
        p.text = ArchiveErrorText(r, redo);
        p.captions = {QString(), kOk, QString()};
    }
    return p;
}

namespace {

// The archive failure handling for a save under `ident` and `code`. The
// duplicate-Ident mode is set only together with its notice: set unseen, it
// would turn the next opening of the archive window into a deletion nobody
// asked for. A notice that cannot be shown (another question is open) is said
// on the status line, so no failed save goes untold.
void failureOf(AppState &st, ArchivePanelUi &ui, const ArchiveResult &r, const QString &ident, int32_t code,
               const QString &redo = QStringLiteral("ripetere l'operazione."))
{
    if (!ShowWarn(st, ui, ArchiveFailurePanel(r, redo))) {
        st.arc.Panel.IdentDuplicato = false;
        const QString why = r.duplicate() ? QStringLiteral("IDENT DUPLICATO!")
                                          : r.Description;
        st.shell.setWarning(st.shell.warning() + CRLF
                            + QStringLiteral("PARAMETRI NON SALVATI NELL'ARCHIVIO LOCALE: ") + why);
        return;
    }
    ArchiveState::PanelPending &pn = st.arc.Panel;
    if (r.duplicate()) {
        pn.IdentDuplicato = true;
        pn.IdentDuplicatoValore = ident;
        pn.CodiceDuplicato = code;
        pn.DbPath = st.arc.DbPath;   // the file whose row holds the Ident
        QString text = QString::number(code);
        PadCode6(text);
        st.ex.txtCodeLista = text;
    } else {
        pn.IdentDuplicato = false;
    }
}

}  // namespace

void ArchiveFailure(AppState &st, ArchivePanelUi &ui, const ArchiveResult &r)
{
    failureOf(st, ui, r, st.ex.tbOmissis, int32_t(st.par.ParamSet.PeriphCode));
}

void EndStepAfterArchiveFailure(AppState &st)
{
    ReleaseArchive(st.arc);
    st.ex.ExchangeState = params::ExState::Idle;
    st.ex.ReadDone = true;
    st.shell.RxWork.clear();
    if (st.ex.ProgTabIndex == 0)
        st.ex.ProgTabIndex = 1;
    params::AbilitaComandi(st);
}

bool AskArchiveQuestion(AppState &st, ArchivePanelUi &ui)
{
    if (st.par.ParamSet.Protocollo != 0 || st.rec.ParamText.isEmpty())
        return false;
    bool exists = false;
    const ArchiveResult r = ParamRowExists(st.arc, st.ex.tbMyCode, st.ex.tbOmissis, exists);
    // Another program holding the file for a moment does not lose the set:
    // the question is asked all the same, saying so ("Sì" tries then, and
    // asks again while the file is still held).
    const bool held = !r.ok() && ArchiveHeldByAnother(r);
    if (!r.ok() && !held) {
        // The read itself went well: what helps is the cause removed and
        // the board read again, never the same step repeated as it is.
        failureOf(st, ui, r, st.ex.tbOmissis, int32_t(st.par.ParamSet.PeriphCode),
                  QStringLiteral("leggere di nuovo la periferica per archiviarne i parametri."));
        EndStepAfterArchiveFailure(st);
        return false;
    }
    const WarnPanel question =
        held ? ArchiveHeldQuestionPanel(st.ex.tbMyCode, st.ex.tbOmissis, ArchiveFailureDescription(kHeldByAnother, {}))
             : ArchiveQuestionPanel(st.ex.tbMyCode, st.ex.tbOmissis, exists);
    if (!ShowWarn(st, ui, question))
        return false;
    // What the question names, kept for its answer, and the file it was
    // asked on (ParamRowExists has just rebuilt DbPath).
    ArchiveState::PanelPending &pn = st.arc.Panel;
    pn.Codice = st.ex.tbMyCode;
    pn.Ident = st.ex.tbOmissis;
    pn.Versione = st.par.ParamSet.VersioneFw;
    pn.Parametri = st.rec.ParamText;
    pn.DbPath = st.arc.DbPath;
    return true;
}

bool AskAgainAfterRun(AppState &st, ArchivePanelUi &ui)
{
    const ArchiveState::PanelPending asked = std::exchange(st.arc.QuestionBeforeRun, {});
    if (asked.WarnQuestion != kWarnSaveRead)
        return false;
    // In the words it stood in as the run began: "Sì" says what the archive
    // says now, as it did then.
    WarnPanel again = ArchiveQuestionPanel(asked.Codice, asked.Ident, false);
    again.text = asked.Words;
    if (!ShowWarn(st, ui, again))
        return false;
    st.arc.Panel = asked;
    return true;
}

bool SalvaParametriArchivio(AppState &st, ArchivePanelUi &ui)
{
    const ArchiveResult r =
        SaveParamRow(st.arc, st.ex.tbMyCode, st.ex.tbOmissis, st.par.ParamSet.VersioneFw, st.rec.ParamText);
    if (r.ok())
        return true;
    ArchiveFailure(st, ui, r);
    return false;
}

namespace {

// The copy after a run that another program's hold refused: the programmed
// set is kept and asked about as the set after a read is, so that "Sì"
// stores it once the file is free (and asks again while it is still held).
bool askHeldCopy(AppState &st, ArchivePanelUi &ui)
{
    WarnPanel p;
    p.question = kWarnSaveRead;
    p.text = QStringLiteral("CODICE: ") + st.ex.tbMyCode + CRLF + QStringLiteral("IDENT: ") + st.ex.tbOmissis + CRLF
             + CRLF + ArchiveFailureDescription(kHeldByAnother, QString()) + CRLF
             + QStringLiteral("I PARAMETRI PROGRAMMATI NON SONO ANCORA NELL'ARCHIVIO LOCALE.") + CRLF
             + QStringLiteral("Rispondere <Sì> quando l'altro programma ha lasciato l'archivio") + CRLF
             + QStringLiteral("per salvarli, <No> per non salvarli.");
    p.captions = {kYes, QString(), kNo};
    if (!ShowWarn(st, ui, p))
        return false;
    ArchiveState::PanelPending &pn = st.arc.Panel;
    pn.Codice = st.ex.tbMyCode;
    pn.Ident = st.ex.tbOmissis;
    pn.Versione = st.par.ParamSet.VersioneFw;
    pn.Parametri = st.rec.ParamText;
    pn.DbPath = st.arc.DbPath;   // SaveParamRow has just rebuilt it
    return true;
}

}  // namespace

bool SaveProgrammedSet(AppState &st, ArchivePanelUi &ui)
{
    const ArchiveResult r =
        SaveParamRow(st.arc, st.ex.tbMyCode, st.ex.tbOmissis, st.par.ParamSet.VersioneFw, st.rec.ParamText);
    if (r.ok())
        return true;
    if (!ArchiveHeldByAnother(r) || !askHeldCopy(st, ui))
        ArchiveFailure(st, ui, r);
    EndStepAfterArchiveFailure(st);
    return false;
}

namespace {

// "Sì" on the question after a read: the set, code and Ident it named, into
// the file it was asked on, even when the editor, the identity boxes,
// ParamText or the archive in use have changed since. Another program's
// hold on the file asks again with the same set, so that trying again a
// moment later needs no new read.
void saveAskedSet(AppState &st, ArchivePanelUi &ui, const ArchiveState::PanelPending &asked)
{
    // An empty set is no set: saving it would add an empty row or call the
    // board's own row a duplicate.
    if (asked.Parametri.isEmpty())
        return;
    const ArchiveResult r =
        asked.DbPath.isEmpty()
            ? SaveParamRow(st.arc, asked.Codice, asked.Ident, asked.Versione, asked.Parametri)
            : SaveParamRowIn(st.arc, asked.DbPath, asked.Codice, asked.Ident, asked.Versione, asked.Parametri);
    if (r.ok())
        return;
    // Refused for any cause but a duplicate Ident (which has its own way
    // out): the question stays with its set, saying what to do before "Sì".
    if (!r.duplicate()) {
        if (ShowWarn(st, ui, ArchiveRetryPanel(asked.Codice, asked.Ident, RefusedYesWords(r)))) {
            ArchiveState::PanelPending &pn = st.arc.Panel;
            const int16_t q = pn.WarnQuestion;
            const QString words = pn.Words;
            pn = asked;
            pn.WarnQuestion = q;
            pn.Words = words;
            return;
        }
    }
    failureOf(st, ui, r, asked.Ident, int32_t(asked.Codice.toInt()));
}

// What a question concerns is forgotten with it; the duplicate-Ident mode
// (and the file it was found in) stays for the archive window.
void forgetQuestion(ArchiveState::PanelPending &pn)
{
    const ArchiveState::PanelPending mode = pn;
    pn = {};
    if (!mode.IdentDuplicato)
        return;
    pn.IdentDuplicato = true;
    pn.IdentDuplicatoValore = mode.IdentDuplicatoValore;
    pn.CodiceDuplicato = mode.CodiceDuplicato;
    pn.DbPath = mode.DbPath;
}

bool sameFile(const QString &a, const QString &b)
{
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

bool isQuestion(int16_t q)
{
    return q == kWarnSaveRead || q == kWarnLoadCopy || q == kWarnDuplicate;
}

QString answerFirst()
{
    return QStringLiteral("RISPONDERE PRIMA ALLA DOMANDA SUI PARAMETRI DELL'ARCHIVIO.");
}

QString answerFirstFromArchive()
{
    return answerFirst() + CRLF + QStringLiteral("Chiudere l'archivio e rispondere") + CRLF
           + QStringLiteral("nella finestra dei parametri.");
}

}  // namespace

void ClosePanel(AppState &st, ArchivePanelUi &ui)
{
    const bool shown = st.arc.Panel.WarnQuestion != kWarnNone;
    st.arc.Panel = {};
    if (shown)
        ui.hideWarnPanel();
}

PanelVerdict PanelRule(const AppState &st, PanelCommand c)
{
    const int16_t q = st.arc.Panel.WarnQuestion;
    const bool question = isQuestion(q);
    const bool notice = q != kWarnNone && !question;
    switch (c) {
    case PanelCommand::Read:
    case PanelCommand::Leave:
        // The set the panel speaks of is replaced or left.
        return {PanelAct::Close, {}};
    case PanelCommand::Program:
        // The board would get, and the copy after the run would store, a
        // set that a question is still asking about: a stored set of another
        // board, or one whose Ident another board holds. The question after
        // a read asks about the set as read, which the run replaces at the
        // board and archives itself: it closes.
        if (question && q != kWarnSaveRead)
            return {PanelAct::Refuse, answerFirst() + CRLF + QStringLiteral("PROGRAMMAZIONE NON ESEGUITA.")};
        return {PanelAct::Close, {}};
    case PanelCommand::OpenArchive:
        // Opening the archive is the duplicate notice's first step: its
        // "Ok". A notice is read and done with. Either way the archive
        // window opens in the mode it is left with. A question stays open
        // over the browsing; "Leggi" and "Salva" wait for its answer.
        // The deletion mode is for the file whose row holds the Ident: on
        // another archive (demo mode left, another file in use) it would
        // delete a row of a board nobody named.
        if (st.arc.Panel.IdentDuplicato && !st.arc.Panel.DbPath.isEmpty()
            && !sameFile(st.arc.Panel.DbPath, ArchiveDefaultPath(st.arc)))
            return {PanelAct::Close, {}};
        if (q == kWarnDuplicate || notice)
            return {PanelAct::Answer, {}};
        return {PanelAct::Allow, {}};
    case PanelCommand::ArchiveLoad:
        if (question)
            return {PanelAct::Refuse, answerFirstFromArchive()};
        return {PanelAct::Close, {}};
    case PanelCommand::ArchiveSave:
        if (question)
            return {PanelAct::Refuse, answerFirstFromArchive()};
        return {PanelAct::Allow, {}};
    case PanelCommand::PutOffRead:
        // The read would close a question the person was sent to answer:
        // it waits for the answer.
        if (question)
            return {PanelAct::Refuse, QStringLiteral("La lettura partirà dopo la risposta alla domanda.")};
        return {PanelAct::Allow, {}};
    case PanelCommand::ArchiveDelete:
    case PanelCommand::Calendar:
    case PanelCommand::TabStrip:
        return {PanelAct::Allow, {}};
    }
    return {PanelAct::Allow, {}};
}

bool AskPanel(AppState &st, ArchivePanelUi &ui, PanelCommand c, QString *words)
{
    const PanelVerdict v = PanelRule(st, c);
    switch (v.act) {
    case PanelAct::Refuse:
        if (words)
            *words = v.words;
        return false;
    case PanelAct::Close:
        ClosePanel(st, ui);
        break;
    case PanelAct::Answer:
        // The duplicate-Ident mode stays: the archive window resolves it.
        forgetQuestion(st.arc.Panel);
        ui.hideWarnPanel();
        break;
    case PanelAct::Allow:
        break;
    }
    return true;
}

void cmdResponse(AppState &st, ArchivePanelUi &ui, int index, const QString &caption)
{
    (void)index;  // the caption says which answer it was
    const ArchiveState::PanelPending asked = st.arc.Panel;
    forgetQuestion(st.arc.Panel);
    ui.hideWarnPanel();
    switch (asked.WarnQuestion) {
    case kWarnSaveRead:
        if (caption == kYes)
            saveAskedSet(st, ui, asked);
        break;
    case kWarnDuplicate:
        // Ok: the archive window opens with the mode still set, so the row
        // that holds the Ident can be deleted before saving again.
        if (caption == kOk)
            ui.openArchiveWindow();
        else
            st.arc.Panel = {};
        break;
    case kWarnLoadCopy:
        AnswerCopyQuestion(st, ui, caption, asked.Codice, asked.Ident);
        break;
    case kWarnNotice:
    default:
        break;
    }
}

}  // namespace archive
