// The archive window's opening: the archive file, a hold another program
// has on it, the search for another file ("Data Base").
#include "archive/ui/FormDBMSH.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "AppState.h"
#include "archive/ArchiveGrid.h"
#include "archive/ArchiveLoad.h"
#include "archive/ArchiveStore.h"
#include "archive/ParamArchiving.h"
#include "archive/SqliteCodes.h"
#include "archive/ui/FormDBMSHModel.h"
#include "archive/ui/FormDBMSHTexts.h"
#include "controls/QxButton.h"
#include "controls/VbColor.h"
#include "link/Conversions.h"
#include "shell/ui/MsgBox.h"

using namespace dbmsh;

namespace {

// The message once a file found by the search is in use.
QString inUse(const QString &path)
{
    return QStringLiteral("TABELLA IN USO:") + kCrLf + QDir::toNativeSeparators(path);
}

}  // namespace

// --- load ----------------------------------------------------------------------

void FormDBMSH::Form_Load()
{
    ArchiveState &a = st_.arc;
    st_.shell.FormAperti.DBMSH = true;
    question_ = Question::None;
    answer_ = 255;
    pendingDelete_.reset();
    firstShow_ = true;
    typedTold_ = false;
    beforeTyped_.clear();
    listPending_ = false;
    unreadClicked_ = 0;
    for (QLineEdit *e : {txtID, txtCode, txtIdent, txtRow})
        e->clear();

    cmdReadDB->setEnabled(true);
    cmdSavePar->setEnabled(true);
    cmdClear->setEnabled(true);
    txtCode->setReadOnly(false);
    QString code, ident;
    archive::ReferenceBoard(st_, code, ident);
    txtCodeConn->setText(code);
    if (!ident.isEmpty())
        txtIdentConn->setText(ident);
    a.ArchivioParametri = true;
    labelWarn->setText(QStringLiteral(" "));
    setWindowTitle(QStringLiteral("  ARCHIVIO PERIFERICHE PROGRAMMATE"));

    if (a.ChiamanteArchivio == 3 || a.ChiamanteArchivio == 4) {
        a.ArchivioParametri = false;
        setWindowTitle(QStringLiteral("  ARCHIVIO EVENTI"));
        cmdSavePar->setEnabled(false);
        cmdClear->setEnabled(false);
        for (QLineEdit *e : {txtCodeConn, txtIdentConn, txtCode, txtIdent}) {
            e->setReadOnly(true);
            e->clear();
        }
        cmdReadDB->setCaption(QStringLiteral("Leggi eventi"));
    } else if (a.Panel.IdentDuplicato) {
        cmdClear->setEnabled(true);
        cmdSavePar->setEnabled(false);
        labelWarn->setText(QStringLiteral("CLICK SU <Cancella> PER CANCELLARE LA VECCHIA PERIFERICA") + kCrLf +
                           QStringLiteral("CHE HA IDENT = ") + a.Panel.IdentDuplicatoValore + kCrLf +
                           QStringLiteral("Dopo la cancellazione, cliccare su <Salva>"));
        labelCodeRif->setText(QStringLiteral("Nuova periferica"));
        txtIdentConn->setText(a.Panel.IdentDuplicatoValore);
        labelIdentSel->setText(QStringLiteral("Periferica da cancellare"));
        txtCode->clear();
        txtIdent->setText(a.Panel.IdentDuplicatoValore);
        QString dup = QString::number(a.Panel.CodiceDuplicato);
        PadCode6(dup);
        txtCodeConn->setText(dup);
    }

    frameWARN->hide();
    msFlex->setUpdatesEnabled(false);
    // The grid's room is kept while it is hidden: the window keeps its size
    // and its buttons their places when the rows come (after a wait too).
    QSizePolicy keep = msFlex->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    msFlex->setSizePolicy(keep);
    msFlex->hide();

    LayoutGrid();   // the rows' height, while the grid is still empty
    RebuildDbPath(a);
    if (!openAndBind())
        return;
    finishLoad();
}

// The load once the archive is open and listed.
void FormDBMSH::finishLoad()
{
    LayoutGrid();
    msFlex->setUpdatesEnabled(true);
    Timer1->start();

    cmdSearchDB->setEnabled(false);
    nameTable();
    if (listPending_) {
        tellListingPending();
        return;
    }
    SelectIdent(txtIdentConn->text());
    // Sorted and chosen now, not only at Timer1's first tick: a button
    // pressed before it acts on the row shown.
    SortGrid();
}

// Opens the archive for browsing and lists the table; a missing file, or one
// that cannot be opened, is looked for with the file dialog until one opens
// or the user gives up. False when the load ends here.
bool FormDBMSH::openAndBind()
{
    ArchiveState &a = st_.arc;
    // An earlier archive's indexes are built once the window shows, told.
    ArchiveResult r = OpenForBrowsing(a, false);
    if (r.ok())
        r = listOrDefer();
    if (r.ok()) {
        if (!listPending_)
            BindTable();
        return true;
    }
    // The file is there, held for a moment by another program: no search
    // for it, the window waits for it.
    if (ArchiveHeldByAnother(r)) {
        waitForHold();
        return false;
    }
    if (r.Kind != ArchiveFailure::FileNotFound && r.Kind != ArchiveFailure::CannotOpen) {
        labelWarn->setText(ArchiveErrorText(r, QStringLiteral("aprire di nuovo l'archivio.")));
        return false;
    }
    for (auto *b : {cmdReadDB, cmdSavePar, cmdClear, cmdSearchDB})
        b->setEnabled(false);
    QString why = r.Description;
    if (searchArchive(why)) {
        if (chosenHeld_) {
            waitForChosen(inUse(a.DbPath));
            return false;
        }
        enableRowButtons();
        if (!listPending_)
            BindTable();
        // The refusal of the file looked for first no longer holds.
        labelWarn->setText(inUse(a.DbPath));
        return true;
    }
    labelWarn->setText(withReason(why, lines({"ATTENZIONE: NON C'E' NESSUNA TABELLA DISPONIBILE!",
                                              "CONTINUARE LA RICERCA OPPURE CHIUDERE L'APPLICAZIONE E",
                                              "VERIFICARE PRESENZA E POSIZIONE DEL DATA BASE DI RIFERIMENTO"})));
    cmdSearchDB->setEnabled(true);
    return false;
}

// The archive held by another program at the opening: said so, the row
// buttons off, and Timer1 tries again now and then until the file is free
// (or the person closes the window).
void FormDBMSH::waitForHold()
{
    ReleaseArchive(st_.arc);
    const std::array<qxButtons_H *, 4> four{cmdReadDB, cmdSavePar, cmdClear, cmdSearchDB};
    if (!holdSaved_) {
        holdSaved_ = true;
        textBeforeHold_ = labelWarn->text();
        for (size_t i = 0; i < four.size(); ++i)
            enabledBeforeHold_[i] = four[i]->isEnabled();
    }
    for (auto *b : four)
        b->setEnabled(false);
    holdWait_ = true;
    holdTicks_ = 0;
    nameTable();   // the table waited for, above the grid's room
    labelWarn->setText(QStringLiteral("ATTENZIONE: ") +
                       ArchiveFailureDescription(archive::sqlite::kSqliteBusy, QString()) + kCrLf +
                       QStringLiteral("La tabella sarà mostrata appena l'altro programma lascia l'archivio,") + kCrLf +
                       QStringLiteral("oppure cliccare su <Chiudi>."));
    Timer1->start();
}

// The file the search found is held by another program: it is the archive
// from now on, waited for as at the opening; once free it is listed with
// the row buttons of the window's mode, `text` shown.
void FormDBMSH::waitForChosen(const QString &text)
{
    chosenHeld_ = false;
    holdSaved_ = true;
    textBeforeHold_ = text;
    const bool params = paramsArchive(st_);
    enabledBeforeHold_ = {true, params, params, false};
    waitForHold();
}

// A tick while the archive is held: every kHoldRetryTicks the opening is
// tried again; once it opens, the load goes on as if it never waited.
void FormDBMSH::retryHeld()
{
    if (++holdTicks_ < kHoldRetryTicks)
        return;
    holdWait_ = false;
    const bool opened = openAndBind();
    if (holdWait_)
        return;   // still held
    holdSaved_ = false;
    if (!opened) {
        Timer1->stop();   // another failure, told by the load's own steps
        return;
    }
    const std::array<qxButtons_H *, 4> four{cmdReadDB, cmdSavePar, cmdClear, cmdSearchDB};
    for (size_t i = 0; i < four.size(); ++i)
        four[i]->setEnabled(enabledBeforeHold_[i]);
    labelWarn->setText(textBeforeHold_);
    finishLoad();
}

// The file dialog, each time after telling why the archive at hand cannot be
// used (`why`), until a file of the archive's name opens and lists; a file
// refused is left as it is. True with DbPath on the chosen file, DbConn open
// and its rows listed (`listed_`), or with DbConn empty and `chosenHeld_` set
// when another program holds that file; false when the user gave up, with
// DbPath as it was and `why` the last refusal.
bool FormDBMSH::searchArchive(QString &why, bool tellFirst)
{
    ArchiveState &a = st_.arc;
    const QString previous = a.DbPath;
    for (bool tell = tellFirst;; tell = true) {
        if (tell)
            tellRefused(why);
        const QString file = chooseFile();
        if (file.isEmpty()) {
            a.DbPath = previous;
            refusal_ = why;
            return false;
        }
        if (!matchesArchiveName(file)) {
            why = QStringLiteral("Il file '%1' non è l'archivio: il file da cercare si chiama %2.")
                      .arg(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()), a.DbFileName);
            continue;
        }
        a.DbPath = QFileInfo(file).absoluteFilePath();
        ArchiveResult r = OpenForBrowsing(a, false);
        if (r.ok())
            r = listOrDefer();
        if (r.ok())
            return true;
        ReleaseArchive(a);
        if (ArchiveHeldByAnother(r)) {
            // The archive, held for now: no reason to look for another file.
            chosenHeld_ = true;
            return true;
        }
        why = r.Kind == ArchiveFailure::Other ? ArchiveErrorText(r) : r.Description;
    }
}

// Why the archive cannot be used: in the message area, and in a box before
// the file dialog opens (the window itself may not be shown yet).
void FormDBMSH::tellRefused(const QString &why)
{
    labelWarn->setText(why);
    MsgBox::plain(dialogParent(),
                  why + QStringLiteral("\n\nIndicare la posizione del file %1 nella finestra che segue, "
                                       "oppure scegliere Annulla.")
                            .arg(st_.arc.DbFileName),
                  QMessageBox::Warning);
}

QWidget *FormDBMSH::dialogParent()
{
    if (isVisible() || !hostWindow_)
        return this;
    return hostWindow_;
}

void FormDBMSH::enableRowButtons()
{
    cmdReadDB->setEnabled(true);
    if (paramsArchive(st_)) {
        cmdSavePar->setEnabled(true);
        cmdClear->setEnabled(true);
    }
}

bool FormDBMSH::matchesArchiveName(const QString &file) const
{
    return file.endsWith(st_.arc.DbFileName, Qt::CaseInsensitive);
}

QString FormDBMSH::chooseFile()
{
    if (chooser_)
        return chooser_(this);
    return QFileDialog::getOpenFileName(dialogParent(),
                                        QStringLiteral("Cercare la posizione del file <%1>").arg(st_.arc.DbFileName),
                                        QDir::currentPath(), QStringLiteral("(*.mdb)"));
}


// --- Data Base, Chiudi ---------------------------------------------------------------

void FormDBMSH::cmdSearchDB_Click()
{
    ArchiveState &a = st_.arc;
    std::array<bool, 4> wasEnabled{};
    const std::array<qxButtons_H *, 4> four{cmdReadDB, cmdSavePar, cmdClear, cmdSearchDB};
    for (size_t i = 0; i < four.size(); ++i) {
        wasEnabled[i] = four[i]->isEnabled();
        four[i]->setEnabled(false);
    }
    QString why = refusal_;
    const bool hadConn = bool(a.DbConn);
    if (!searchArchive(why, false)) {
        // The window stays, with the archive it had.
        if (hadConn)
            OpenForBrowsing(a);
        for (size_t i = 0; i < four.size(); ++i)
            four[i]->setEnabled(wasEnabled[i]);
        labelWarn->setText(withReason(why, lines({"ATTENZIONE: NON C'E'", "NESSUNA TABELLA DISPONIBILE!",
                                                  "CONTINUARE LA RICERCA OPPURE", "CHIUDERE L'APPLICAZIONE E",
                                                  "VERIFICARE PRESENZA E POSIZIONE",
                                                  "DEL DATA BASE DI RIFERIMENTO"})));
        cmdSearchDB->setEnabled(true);
        return;
    }
    pendingDelete_.reset();   // a row of the other file
    clearCurrentRow();        // nor is a row of the other file selected
    if (chosenHeld_) {
        grid_->clear();
        st_.shell.FormAperti.DBMSH = true;
        waitForChosen(inUse(a.DbPath));
        return;
    }
    BindTable();
    LayoutGrid();
    msFlex->setUpdatesEnabled(true);
    SelectIdent(txtIdentConn->text());
    SortGrid();
    Timer1->start();
    st_.shell.FormAperti.DBMSH = true;
    enableRowButtons();
    nameTable();
    labelWarn->setText(inUse(a.DbPath));
    if (listPending_)
        tellListingPending();
}
