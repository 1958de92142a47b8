#include "archive/ParamArchiving.h"

#include "archive/ArchiveLoad.h"
#include "archive/ArchiveStore.h"
#include "link/Conversions.h"
#include "params/ReadExchange.h"
#include "params/ExchangeStates.h"
#include "AppState.h"

#include <utility>

namespace archive {

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString kYes = QStringLiteral("Sì");
const QString kNo = QStringLiteral("No");
const QString kOk = QStringLiteral("Ok");
const QString kCancel = QStringLiteral("Annulla");

}  // namespace

bool ShowWarn(AppState &st, ArchivePanelUi &ui, const WarnPanel &p)
{
    if (st.ex.WarnQuestion != kWarnNone)
        return false;
    ui.showWarnPanel(p);
    st.ex.WarnQuestion = p.question;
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

WarnPanel ArchiveFailurePanel(const ArchiveResult &r)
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
        p.text = ArchiveErrorText(r);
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
void failureOf(AppState &st, ArchivePanelUi &ui, const ArchiveResult &r, const QString &ident, int32_t code)
{
    if (!ShowWarn(st, ui, ArchiveFailurePanel(r))) {
        st.arc.IdentDuplicato = false;
        const QString why = r.duplicate() ? QStringLiteral("IDENT DUPLICATO!")
                                          : r.Description;
        st.shell.setWarning(st.shell.warning() + CRLF
                            + QStringLiteral("PARAMETRI NON SALVATI NELL'ARCHIVIO LOCALE: ") + why);
        return;
    }
    if (r.duplicate()) {
        st.arc.IdentDuplicato = true;
        st.arc.IdentDuplicatoValore = ident;
        st.arc.CodiceDuplicato = code;
        QString text = QString::number(code);
        PadCode6(text);
        st.ex.txtCodeLista = text;
    } else {
        st.arc.IdentDuplicato = false;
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
    if (!r.ok()) {
        ArchiveFailure(st, ui, r);
        EndStepAfterArchiveFailure(st);
        return false;
    }
    if (!ShowWarn(st, ui, ArchiveQuestionPanel(st.ex.tbMyCode, st.ex.tbOmissis, exists)))
        return false;
    // What the question names, kept for its answer.
    st.arc.QuestionSet = {st.ex.tbMyCode, st.ex.tbOmissis, st.par.ParamSet.VersioneFw, st.rec.ParamText};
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

bool SaveProgrammedSet(AppState &st, ArchivePanelUi &ui)
{
    if (SalvaParametriArchivio(st, ui))
        return true;
    EndStepAfterArchiveFailure(st);
    return false;
}

namespace {

// "Sì" on the question after a read: the set, code and Ident it named, even
// when the editor, the identity boxes or ParamText have changed since.
void saveAskedSet(AppState &st, ArchivePanelUi &ui)
{
    const ArchiveState::AskedSet asked = std::exchange(st.arc.QuestionSet, {});
    // An empty set is no set: saving it would add an empty row or call the
    // board's own row a duplicate.
    if (asked.Parametri.isEmpty())
        return;
    const ArchiveResult r = SaveParamRow(st.arc, asked.Codice, asked.Ident, asked.Versione, asked.Parametri);
    if (!r.ok())
        failureOf(st, ui, r, asked.Ident, int32_t(asked.Codice.toInt()));
}

}  // namespace

void CloseArchiveQuestion(AppState &st, ArchivePanelUi &ui)
{
    if (st.ex.WarnQuestion != kWarnSaveRead)
        return;
    st.ex.WarnQuestion = kWarnNone;
    st.arc.QuestionSet = {};
    ui.hideWarnPanel();
}

void cmdResponse(AppState &st, ArchivePanelUi &ui, int index, const QString &caption)
{
    (void)index;  // the caption says which answer it was
    const int16_t question = st.ex.WarnQuestion;
    st.ex.WarnQuestion = kWarnNone;
    ui.hideWarnPanel();
    switch (question) {
    case kWarnSaveRead:
        if (caption == kYes)
            saveAskedSet(st, ui);
        st.arc.QuestionSet = {};
        break;
    case kWarnDuplicate:
        // Ok: the archive window opens with the mode still set, so the row
        // that holds the Ident can be deleted before saving again.
        if (caption == kOk)
            ui.openArchiveWindow();
        else
            st.arc.IdentDuplicato = false;
        break;
    case kWarnLoadCopy:
        AnswerCopyQuestion(st, ui, caption);
        break;
    case kWarnNotice:
    default:
        break;
    }
}

}  // namespace archive
