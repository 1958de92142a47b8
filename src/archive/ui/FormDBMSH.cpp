#include "archive/ui/FormDBMSH.h"
#include "shell/ui/PlainTexts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "AppState.h"
#include "archive/ArchiveGrid.h"
#include "archive/ArchiveLoad.h"
#include "archive/ArchiveStore.h"
#include "archive/ParamArchiving.h"
#include "archive/SqliteCodes.h"
#include "archive/ui/FormDBMSHModel.h"
#include "archive/ui/FormDBMSHTexts.h"
#include "controls/VbColor.h"
#include "shell/ui/NamedWidgets.h"
#include "link/Conversions.h"
#include "link/Cp1252.h"
#include "params/Records.h"
#include "shell/ui/MsgBox.h"

using widgets::CommandButton;

using namespace dbmsh;

namespace {

const QString kZeroIdent = QStringLiteral("00000000");

// The longest stored texts an opener can take: a parameter blob, an event memory.
constexpr int kMaxParamText = 3073;

// A row the archive could not give, with the archive's own sentence.
QString unreadable(const QString &why)
{
    return QStringLiteral("ATTENZIONE: L'ARCHIVIO NON PUÒ ESSERE LETTO.") + kCrLf + why;
}

// Opened over the parameter window, its panel's rule first: a question still
// open there keeps the set it asks about from being replaced or stored from
// here. The words go to the message area.
bool panelRefuses(const AppState &st, archive::PanelCommand c, QLabel *warn)
{
    if (!paramsArchive(st) || st.arc.ChiamanteArchivio != 1 || !st.shell.FormAperti.ProgGPRS)
        return false;
    const archive::PanelVerdict v = archive::PanelRule(st, c);
    if (v.act != archive::PanelAct::Refuse)
        return false;
    warn->setText(v.words);
    return true;
}

// The working set is stored only when it is a whole set: what a read that
// did not end left is the defaults with a part of the board's values, and
// stored as the board's row it would later be programmed as the board's.
bool incompleteSetRefused(const AppState &st, QLabel *warn)
{
    if (!st.par.ParamSetIncomplete)
        return false;
    warn->setText(lines({"Funzione non ammessa: la lettura della periferica non è terminata.",
                         "I parametri mostrati sono incompleti e non vengono salvati.",
                         "Rileggere la periferica, poi cliccare su <Salva>."}));
    return true;
}

}  // namespace

FormDBMSH::FormDBMSH(AppState &st, ArchiveCaller *caller, QWidget *parent, FileChooser chooser)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      st_(st), caller_(caller), chooser_(std::move(chooser))
{
    setObjectName(QStringLiteral("formDBMSH"));
    // The window the user opened this one from: the load's notices and file
    // dialog centre on it while this one is not shown yet.
    hostWindow_ = QApplication::activeWindow();
    buildControls();
    ShowPlainTexts(this);
    // While this window is open, an earlier archive's index build is told
    // here, whichever of its steps meets it.
    outerIndexNotice_ = st_.arc.OnIndexBuild;
    st_.arc.OnIndexBuild = [this](bool building) { tellIndexBuild(building); };
    Form_Load();
}

FormDBMSH::~FormDBMSH()
{
    unload();
}

void FormDBMSH::buildControls()
{
    auto *top = new QVBoxLayout(this);

    auto *buttons = new QHBoxLayout;
    cmdReadDB = CommandButton(QStringLiteral("Leggi"), this, QStringLiteral("cmdReadDB"));
    cmdSavePar = CommandButton(QStringLiteral("Salva"), this, QStringLiteral("cmdSavePar"));
    cmdClear = CommandButton(QStringLiteral("Cancella"), this, QStringLiteral("cmdClear"));
    cmdSearchDB = CommandButton(QStringLiteral("Data Base"), this, QStringLiteral("cmdSearchDB"));
    Command1 = CommandButton(QStringLiteral("Chiudi"), this, QStringLiteral("Command1"));
    for (auto *b : {cmdReadDB, cmdSavePar, cmdClear, cmdSearchDB, Command1})
        buttons->addWidget(b);
    top->addLayout(buttons);
    connect(cmdReadDB, &QAbstractButton::clicked, this, &FormDBMSH::cmdReadDB_Click);
    connect(cmdSavePar, &QAbstractButton::clicked, this, &FormDBMSH::cmdSavePar_Click);
    connect(cmdClear, &QAbstractButton::clicked, this, &FormDBMSH::cmdClear_Click);
    connect(cmdSearchDB, &QAbstractButton::clicked, this, &FormDBMSH::cmdSearchDB_Click);
    connect(Command1, &QAbstractButton::clicked, this, &FormDBMSH::Command1_Click);

    auto *idents = new QGridLayout;
    labelCodeRif = new QLabel(QStringLiteral("Periferica di riferimento"), this);
    labelIdentSel = new QLabel(QStringLiteral("Periferica selezionata"), this);
    auto box = [this](const char *name, int maxLen, const char *tip) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(maxLen);
        if (tip)
            e->setToolTip(QString::fromUtf8(tip));
        return e;
    };
    txtCodeConn = box("txtCodeConn", 6, nullptr);
    txtIdentConn = box("txtIdentConn", 8, nullptr);
    txtCode = box("txtCode", 6, "6 cifre. Valore compreso tra 000001 e 999999");
    txtIdent = box("txtIdent", 8, "8 DIGIT HEX TIPO: 11ABEF33");
    txtRow = box("txtRow", 32767, nullptr);
    txtID = box("txtID", 32767, nullptr);
    for (QLineEdit *hidden : {txtRow, txtID}) {
        hidden->setReadOnly(true);
        hidden->hide();
    }
    idents->addWidget(labelCodeRif, 0, 0, 1, 2);
    idents->addWidget(new QLabel(QStringLiteral("Codice"), this), 1, 0);
    idents->addWidget(new QLabel(QStringLiteral("Ident."), this), 1, 1);
    idents->addWidget(txtCodeConn, 2, 0);
    idents->addWidget(txtIdentConn, 2, 1);
    idents->addWidget(labelIdentSel, 0, 2, 1, 2);
    idents->addWidget(new QLabel(QStringLiteral("Codice"), this), 1, 2);
    idents->addWidget(new QLabel(QStringLiteral("Ident."), this), 1, 3);
    idents->addWidget(txtCode, 2, 2);
    idents->addWidget(txtIdent, 2, 3);
    top->addLayout(idents);
    connect(txtCode, &QLineEdit::editingFinished, this, &FormDBMSH::CheckCode);

    lablNome = new QLabel(this);
    QFont bold = lablNome->font();
    bold.setBold(true);
    lablNome->setFont(bold);
    top->addWidget(lablNome);

    grid_ = new ArchiveGridModel(this);
    grid_->cellBack = kCellBack;
    grid_->cellText = kCellText;
    grid_->currentBack = kCurrentBack;
    grid_->currentText = kCurrentText;
    auto *view = new ArchiveGridView(this);
    // A board is found by its code through the archive, not by a walk over the rows.
    view->onTyped = [this](const QString &typed) { TypedCode(typed); };
    msFlex = view;
    msFlex->setObjectName(QStringLiteral("msFlex"));
    msFlex->setModel(grid_);
    msFlex->setEditTriggers(QAbstractItemView::NoEditTriggers);
    msFlex->setSelectionMode(QAbstractItemView::NoSelection);
    msFlex->verticalHeader()->hide();
    msFlex->installEventFilter(this);
    connect(msFlex, &QAbstractItemView::clicked, this, [this](const QModelIndex &) { msFlex_Click(); });
    // A page the archive could not give: told once, in the archive's words.
    connect(grid_, &ArchiveGridModel::readFailed, this,
            [this](const QString &why) { labelWarn->setText(unreadable(why)); });
    // A row clicked while its page could not be read is chosen once it is
    // (after the drawing that read it).
    connect(grid_, &ArchiveGridModel::readAgain, this, &FormDBMSH::takeRowReadAgain, Qt::QueuedConnection);
    // The row that wears the highlight is the row the buttons act on: a
    // move of the current cell (arrow keys, Tab into the grid) selects it.
    connect(msFlex->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &now, const QModelIndex &) {
                paintCurrent(true);
                if (!binding_ && now.isValid())
                    SelectRow(now.row() + 1);
            });
    top->addWidget(msFlex, 1);

    labelWarn = new QLabel(this);
    labelWarn->setObjectName(QStringLiteral("labelWarn"));
    labelWarn->setFrameShape(QFrame::Box);
    labelWarn->setAlignment(Qt::AlignCenter);
    labelWarn->setMinimumHeight(90);
    // A long file name wraps instead of widening the window past the work area.
    labelWarn->setWordWrap(true);
    labelWarn->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(labelWarn);

    frameWARN = new QFrame(this);
    frameWARN->setObjectName(QStringLiteral("frameWARN"));
    frameWARN->setFrameShape(QFrame::Box);
    auto *fw = new QVBoxLayout(frameWARN);
    fw->addWidget(new QLabel(QStringLiteral("ATTENZIONE"), frameWARN));
    labelWarnClear = new QLabel(frameWARN);
    fw->addWidget(labelWarnClear);
    auto *yn = new QHBoxLayout;
    cmdYesNo[0] = CommandButton(QStringLiteral("Sì"), frameWARN, QStringLiteral("cmdYesNo(0)"));
    cmdYesNo[1] = CommandButton(QStringLiteral("No"), frameWARN, QStringLiteral("cmdYesNo(1)"));
    for (int i = 0; i < 2; ++i) {
        yn->addWidget(cmdYesNo[i]);
        connect(cmdYesNo[i], &QAbstractButton::clicked, this, [this, i] { cmdYesNo_Click(i); });
    }
    fw->addLayout(yn);
    top->addWidget(frameWARN);

    Timer1 = new QTimer(this);
    Timer1->setInterval(50);
    connect(Timer1, &QTimer::timeout, this, &FormDBMSH::Timer1_Timer);
}


void FormDBMSH::CheckCode()
{
    QString t = txtCode->text();
    PadCode6(t);
    txtCode->setText(t);
    bool ok = false;
    const int v = t.toInt(&ok);
    if (!t.isEmpty() && ok && v >= 1 && v <= 999998)
        labelWarn->setText(QStringLiteral("LETTURA PARAMETRI DELLA PERIFERICA") + kCrLf + QStringLiteral("Codice: ") +
                           QString::number(v));
    else
        labelWarn->setText(QStringLiteral("CODICE NON VALIDO!"));
}

// --- Leggi, Salva, Cancella --------------------------------------------------------

void FormDBMSH::cmdReadDB_Click()
{
    if (panelRefuses(st_, archive::PanelCommand::ArchiveLoad, labelWarn))
        return;
    if (!listPendingRows())
        return;
    takeRowReadAgain();
    ArchiveState &a = st_.arc;
    a.DbData.clear();
    a.DbIdent.clear();
    a.DbCodice.clear();
    if (toldUnreadable())
        return;
    // No row chosen and nothing typed is asked for as a half-typed code is.
    // A row chosen is read whatever its Ident holds (no value, another
    // length, a number): the row itself is asked for, and the archive tells
    // what it finds.
    const std::optional<ArchiveListedRow> row = chosenRow();
    const bool nothing = !row && txtCode->text().isEmpty() && txtIdent->text().isEmpty();
    if ((!row && txtCode->text().size() == 6 && txtIdent->text().size() != 8) || nothing) {
        labelWarn->setText(lines({"PER ESEGUIRE L'OPERAZIONE", "OCCORRE SELEZIONARE UN CODICE",
                                  "DI PERIFERICA COMPLETO DI IDENT"}));
        return;
    }
    const bool params = paramsArchive(st_);
    QByteArray text;
    bool found = false;
    const ArchiveResult r = row ? ReadArchiveRow(a, table(st_), *row, text, found)
                                : ReadArchiveRow(a, table(st_), std::nullopt, txtCode->text(), txtIdent->text(),
                                                 text, found);
    if (!r.ok()) {
        QString why = ArchiveErrorText(r, QStringLiteral("ripetere la lettura."));
        // An event memory cannot be deleted from here: another one is chosen.
        if (r.Kind == ArchiveFailure::NullValue && !params)
            why = why.section(kCrLf, 0, 0) + kCrLf +
                  QStringLiteral("Questa lettura eventi non può essere mostrata: sceglierne un'altra.");
        labelWarn->setText(why);
        return;
    }
    if (!found && row) {
        rowGone(ArchiveRowGoneText(false));
        return;
    }
    if (!found) {
        labelWarn->setText(params ? lines({"ATTENZIONE: IL CODICE O", "L'IDENT NON SONO CORRETTI!"})
                                  : QStringLiteral("ATTENZIONE: IL CODICE NON ESISTE!"));
        return;
    }
    // A stored text the opener cannot take is refused here: handing it the
    // blob of an earlier read would show that one as this row.
    const int maxLen = params ? kMaxParamText : archive::kEventRawSize;
    if (text.isEmpty() || text.size() > maxLen) {
        labelWarn->setText(params ? QStringLiteral("I parametri selezionati dal file archivio") + kCrLf +
                                        QStringLiteral("della periferica con codice: ") + txtCode->text() + kCrLf +
                                        QStringLiteral("non sono validi !")
                                  : QStringLiteral("Gli eventi selezionati dal file archivio") + kCrLf +
                                        QStringLiteral("della periferica con codice: ") + txtCode->text() + kCrLf +
                                        QStringLiteral("non sono validi !"));
        return;
    }
    labelWarn->setText(params ? lines({"LETTURA PARAMETRI DI", "PROGRAMMAZIONE DELLA PERIFERICA"}) + kCrLf +
                                    QStringLiteral("Codice: ") + txtCode->text()
                              : QStringLiteral("LETTURA EVENTI DELLA PERIFERICA") + kCrLf + QStringLiteral("Codice: ") +
                                    txtCode->text());
    st_.rec.ParamText = text;
    params::BlobFromParamText(st_, text);
    if (caller_) {
        caller_->WaitReadDataBase(-1);
        unload();
        close();
    }
}

void FormDBMSH::cmdSavePar_Click()
{
    if (incompleteSetRefused(st_, labelWarn))
        return;
    if (panelRefuses(st_, archive::PanelCommand::ArchiveSave, labelWarn))
        return;
    if (!listPendingRows())
        return;
    takeRowReadAgain();
    if (toldUnreadable())
        return;
    // A row chosen is a selection even when its code holds no value.
    if (txtCode->text().isEmpty() && !chosenRow()) {
        labelWarn->setText(lines({"Funzione non ammessa.", "Manca la selezione di periferica"}));
        return;
    }
    if (txtIdentConn->text() == kZeroIdent || txtCodeConn->text() == QLatin1String("000000")) {
        labelWarn->setText(lines({"Funzione non ammessa.", "La Periferica di Riferimento ha il codice",
                                  "o l'Ident non valido."}));
        return;
    }
    txtIdentConn->setReadOnly(false);
    txtCodeConn->setReadOnly(false);
    params::BuildParamBlob(st_);
    labelWarn->clear();
    const bool reference = txtCodeConn->text().size() == 6 && txtIdentConn->text().size() == 8;
    if (!st_.rec.ParamText.isEmpty() && (reference || !txtID->text().isEmpty())) {
        // The selected row's stored set is replaced: asked first, as a delete is.
        if (!txtID->text().isEmpty() && !(question_ == Question::Overwrite && answer_ == 1)) {
            if (question_ != Question::Overwrite)
                ask(Question::Overwrite, QStringLiteral("Sei sicuro di voler sovrascrivere i dati archiviati?"));
            return;
        }
        gridToFirst_ = false;
        rememberedRow_ = currentRow();
        st_.arc.Panel.IdentDuplicato = false;
        StoreRecord(0);
    } else {
        labelWarn->setText(lines({"RICHIESTA NON VALIDA.", "NON CI SONO DATI DA SALVARE!"}));
    }
}

void FormDBMSH::cmdClear_Click()
{
    if (panelRefuses(st_, archive::PanelCommand::ArchiveDelete, labelWarn))
        return;
    if (!listPendingRows())
        return;
    takeRowReadAgain();
    if (toldUnreadable())
        return;
    if (dataRows() == 0) {
        labelWarn->setText(QStringLiteral("Non ci sono record da cancellare."));
        return;
    }
    if (txtID->text().isEmpty()) {
        labelWarn->setText(lines({"PER ESEGUIRE L'OPERAZIONE", "OCCORRE SELEZIONARE UN CODICE",
                                  "DI PERIFERICA COMPLETO DI IDENT"}));
        return;
    }
    // The Ident the row holds, not the box's first eight characters of it.
    const std::optional<ArchiveListedRow> row = chosenRow();
    if ((row ? row->Ident : txtIdent->text()) == kZeroIdent) {
        labelWarn->setText(lines({"Funzione non ammessa.", "La Periferica Selezionata ha il codice",
                                  "o l'Ident non valido."}));
        return;
    }
    if (question_ != Question::Clear) {
        ask(Question::Clear, QStringLiteral("Sei sicuro di voler cancellare i dati archiviati?"));
        return;
    }
    if (answer_ == 1) {
        gridToFirst_ = true;
        StoreRecord(1);
    }
}

// A row chosen that the archive could not give is not a row missing: said so.
bool FormDBMSH::toldUnreadable()
{
    if (!txtID->text().isEmpty() || currentRow() == 0)
        return false;
    const std::optional<QString> why = grid_->failureOf(currentRow() - 1);
    if (why)
        labelWarn->setText(unreadable(*why));
    return why.has_value();
}

void FormDBMSH::ask(Question q, const QString &text)
{
    question_ = q;
    answer_ = 255;
    labelWarnClear->setText(text);
    frameWARN->show();
    frameWARN->raise();
}

void FormDBMSH::cmdYesNo_Click(int index)
{
    frameWARN->hide();
    if (index == 0) {
        answer_ = 1;
        if (question_ == Question::Clear)
            cmdClear_Click();
        else if (question_ == Question::Overwrite)
            cmdSavePar_Click();
    } else {
        answer_ = 0;
    }
    question_ = Question::None;
    answer_ = 255;
}

void FormDBMSH::StoreRecord(int action)
{
    ArchiveState &a = st_.arc;
    const std::optional<ArchiveListedRow> row = chosenRow();
    // Another program's commit since the listing is seen before this
    // program's own write, which may go through a new connection.
    writtenElsewhere_ = !grid_->source() || grid_->source()->changedElsewhere();
    const QString code = txtCodeConn->text();
    const QString ident = txtIdentConn->text();
    ArchiveResult r;
    bool deleted = false;
    const bool deferred = action == 1 && a.Panel.IdentDuplicato && row;
    if (action == 0) {
        r = ReplaceParamRow(a, pendingDelete_, row, code, ident, st_.par.ParamSet.VersioneFw, st_.rec.ParamText);
        if (r.ok())
            pendingDelete_.reset();
    } else if (deferred) {
        // The old board's row goes with the save of the new one, in one
        // transaction: closing in between must not lose both.
        pendingDelete_ = row;
        deleted = true;
    } else {
        r = DeleteParamRow(a, row, code, ident, deleted);
    }
    if (r.Kind == ArchiveFailure::RowGone) {
        // Nothing was written. The old row of the duplicate-Ident mode, if
        // still there, is to be chosen again from the fresh list: "Cancella"
        // is offered again.
        if (pendingDelete_) {
            pendingDelete_.reset();
            cmdClear->setEnabled(true);
        }
        rowGone(ArchiveErrorText(r));
        return;
    }
    if (!r.ok()) {
        if (r.duplicate()) {
            labelWarn->setText(IdentDuplicatoTextArchivio());
        } else {
            labelWarn->setText(ArchiveErrorText(r));
            if (r.Kind == ArchiveFailure::NullValue)
                ReleaseArchive(a);
        }
        return;
    }
    // The code of the row written or deleted: the chosen row's own (kept by
    // the write), else the reference board's.
    const QString stored = !row ? code : row->CodiceNull ? QStringLiteral("<NULLO>") : row->Codice;
    if (action == 0) {
        labelWarn->setText(QStringLiteral("SALVATAGGIO PARAMETRI PERIFERICA") + kCrLf + QStringLiteral("con codice: ") +
                           stored + QStringLiteral(" COMPLETATO"));
        cmdSavePar->setEnabled(false);
    } else if (deferred) {
        rememberedRow_ = 0;
        labelWarn->setText(QStringLiteral("CANCELLAZIONE RECORD PERIFERICA") + kCrLf + QStringLiteral("con codice: ") +
                           stored + QStringLiteral(" IN ATTESA") + kCrLf +
                           QStringLiteral("Cliccare su <Salva> per completarla"));
    } else if (deleted) {
        rememberedRow_ = 0;
        labelWarn->setText(QStringLiteral("CANCELLAZIONE RECORD PERIFERICA") + kCrLf + QStringLiteral("con codice: ") +
                           stored + QStringLiteral(" COMPLETATO"));
    }

    a.DbRs.clear();
    const bool kept = keepListingAfter(action, row, deleted);   // else listed anew
    ArchiveResult listed = kept || a.DbConn ? ArchiveResult{} : OpenArchive(a, ArchiveOpen::Plain);
    if (listed.ok() && !kept)
        listed = listTable();
    if (!listed.ok()) {
        labelWarn->setText(labelWarn->text() + kCrLf +
                           ArchiveErrorText(listed, QStringLiteral("aprire di nuovo l'archivio.")));
        return;
    }
    if (!kept)
        BindTable();
    LayoutGrid();
    msFlex->hide();
    SortGrid();
    if (dataRows() > 0) {
        if (gridToFirst_)
            setCurrentRow(1);
        else if (rememberedRow_ > 0)
            setCurrentRow(std::min(rememberedRow_, dataRows()));
    }
    const QString keep = labelWarn->text();
    msFlex_Click();
    paintCurrent(true);
    labelWarn->setText(keep);
    if (action == 1 && deleted && a.Panel.IdentDuplicato) {
        cmdClear->setEnabled(false);
        cmdSavePar->setEnabled(true);
        txtCode->setText(txtCodeConn->text());
        txtIdent->setText(txtIdentConn->text());
        labelCodeRif->setText(QStringLiteral("Periferica di riferimento"));
        labelIdentSel->setText(QStringLiteral("Periferica da  salvare"));
        // "Salva" now stores the new board: no row stays highlighted as chosen.
        clearCurrentRow();
    }
    SelectIdent(txtIdentConn->text());
    msFlex->show();
}

// The row "Salva" and "Cancella" act on: the one chosen, as it was listed.
std::optional<ArchiveListedRow> FormDBMSH::chosenRow() const
{
    if (txtID->text().isEmpty())
        return std::nullopt;
    if (chosen_ && QString::number(chosen_->ID) == txtID->text())
        return chosen_;
    // Chosen otherwise than through the grid: the boxes filled with it.
    return ArchiveListedRow{txtID->text().toLongLong(), txtCode->text(), txtIdent->text()};
}

void FormDBMSH::rowGone(const QString &text, bool blank)
{
    ArchiveState &a = st_.arc;
    // Nothing of the vanished row stays chosen: "Salva" and "Cancella" then
    // act as with no row chosen, and no text names it. Boxes that showed no
    // chosen row (the board to save of the duplicate-Ident mode) stay.
    const bool showedRow = !txtID->text().isEmpty();
    clearCurrentRow();
    if (showedRow) {
        txtCode->clear();
        txtIdent->clear();
    }
    a.DbRs.clear();
    ArchiveResult listed = a.DbConn ? ArchiveResult{} : OpenArchive(a, ArchiveOpen::Plain);
    if (listed.ok())
        listed = listTable();
    if (!listed.ok()) {
        const QString why = ArchiveErrorText(listed, QStringLiteral("aprire di nuovo l'archivio."));
        labelWarn->setText(blank ? why : text + kCrLf + why);
        return;
    }
    BindTable();
    LayoutGrid();
    SortGrid();
    labelWarn->setText(text);
}

// The title above the grid: which of the archive's tables it lists.
void FormDBMSH::nameTable()
{
    lablNome->setText(paramsArchive(st_) ? QStringLiteral("TABELLA PARAMETRI ARCHIVIATI")
                                         : QStringLiteral("TABELLA EVENTI ARCHIVIATI"));
}

void FormDBMSH::Command1_Click()
{
    st_.arc.Panel.IdentDuplicato = false;
    unload();
    close();
}

void FormDBMSH::closeEvent(QCloseEvent *e)
{
    unload();
    QWidget::closeEvent(e);
}

void FormDBMSH::unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    st_.arc.OnIndexBuild = outerIndexNotice_;
    Timer1->stop();
    grid_->clear();   // the grid lets the archive go too
    ReleaseArchive(st_.arc);
    st_.shell.FormAperti.DBMSH = false;
    if (caller_)
        caller_->archiveWindowClosed();
    emit unloaded();
}
