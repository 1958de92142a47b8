// The archive window's grid: the rows of the archive in their order, and the
// row that is chosen (highlighted and current are one and the same). The
// grid holds only the rows looked at; every step finds its row through the
// archive, so none costs more with a larger table.
#include "archive/ui/FormDBMSH.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "AppState.h"
#include "archive/ArchiveGrid.h"
#include "archive/ArchiveStore.h"
#include "archive/ui/FormDBMSHModel.h"

namespace {

constexpr int kColId = ArchiveGridModel::kColId;
constexpr int kColCodice = ArchiveGridModel::kColCodice;
constexpr int kColIdent = ArchiveGridModel::kColIdent;
constexpr int kColData = ArchiveGridModel::kColData;

}  // namespace

ArchiveTable FormDBMSH::gridTable() const
{
    return st_.arc.ArchivioParametri ? ArchiveTable::Param : ArchiveTable::Eventi;
}

// The rows listed now, or, for an archive without its indexes, once the
// window is drawn (listPending_).
ArchiveResult FormDBMSH::listOrDefer()
{
    listPending_ = ArchiveLacksIndexes(st_.arc);
    if (listPending_)
        st_.arc.DbRecordCount = 0;   // laid out as empty until then
    return listPending_ ? ArchiveResult{} : ListArchiveGrid(st_.arc, gridTable(), listed_);
}

// The window is drawn saying what holds it; the rows come at the first tick.
void FormDBMSH::tellListingPending()
{
    beforeListing_ = labelWarn->text();
    labelWarn->setText(ArchiveCanTakeIndexes(st_.arc) ? kArchiveIndexBuildText : kArchiveWalkText);
}

// An archive without its indexes (an earlier version) is listed once the
// window is drawn: first the indexes, when the file can take them, then
// the one listing (read through them, or in one pass over the file).
bool FormDBMSH::listPendingRows()
{
    if (!listPending_)
        return true;
    listPending_ = false;
    ArchiveState &a = st_.arc;
    if (ArchiveCanTakeIndexes(a))
        AddArchiveIndexes(a);   // told through tellIndexBuild
    const ArchiveResult r = listTable();
    labelWarn->setText(beforeListing_);
    if (!r.ok() && ArchiveHeldByAnother(r)) {
        // Another program took the file since the window was drawn: waited
        // for as at the opening, and listed once it is free.
        waitForHold();
        return false;
    }
    if (!r.ok()) {
        labelWarn->setText(ArchiveErrorText(r, QStringLiteral("aprire di nuovo l'archivio.")));
        return false;
    }
    BindTable();
    LayoutGrid();
    SelectIdent(txtIdentConn->text());
    return true;
}

// The table listed into `listed_`; an archive without the order's index is
// read once in its order, told while it runs.
ArchiveResult FormDBMSH::listTable()
{
    ArchiveState &a = st_.arc;
    const bool walk = ArchiveLacksIndexes(a);
    const QString keep = labelWarn->text();
    if (walk) {
        labelWarn->setText(kArchiveWalkText);
        labelWarn->repaint();
    }
    const ArchiveResult r = ListArchiveGrid(a, gridTable(), listed_);
    if (walk)
        labelWarn->setText(keep);
    return r;
}

void FormDBMSH::tellIndexBuild(bool building)
{
    if (building) {
        beforeBuild_ = labelWarn->text();
        labelWarn->setText(kArchiveIndexBuildText);
        labelWarn->repaint();
    } else if (labelWarn->text() == kArchiveIndexBuildText) {
        labelWarn->setText(beforeBuild_);
    }
}

// The rows of the last list into the grid: the grid reads them from the
// archive as they are shown. A row whose delete waits for the save is shown
// as deleted already.
void FormDBMSH::BindTable()
{
    ArchiveState &a = st_.arc;
    binding_ = true;   // no selection follows the current cell while the rows change
    if (listed_)
        listed_->setHidden(pendingDelete_ ? std::optional<qint64>(pendingDelete_->ID) : std::nullopt);
    grid_->setSource(std::move(listed_), a.ArchivioParametri);
    blankRelisted_ = false;   // a fresh list: a blank row in it is listed again once
    unreadClicked_ = 0;
    a.DbRecordCount = grid_->rowCount();
    a.DbRs.clear();
    binding_ = false;
}

// After "Salva" or "Cancella" on the row chosen (no other row touched, no
// row hidden or added, nothing committed by another program since the
// listing): an overwrite leaves every place as it was; the grid follows
// without counting the table again.
// False when the write needs a new listing.
bool FormDBMSH::keepListingAfter(int action, const std::optional<ArchiveListedRow> &row, bool deleted)
{
    ArchiveGridSource *src = grid_->source();
    const int place = txtRow->text().toInt() - 1;
    if (!src || !row || pendingDelete_ || place < 0 || place >= dataRows()
        || cell(place + 1, kColId) != QString::number(row->ID) || writtenElsewhere_)
        return false;
    // A delete is listed anew: the kept listing's pages could show the row
    // gone as a blank one in archives whose ID is not the row key.
    if (action == 1)
        return false;
    grid_->rowWritten(place, false);
    st_.arc.DbRecordCount = dataRows();
    return true;
}

void FormDBMSH::LayoutGrid()
{
    if (dataRows() > 0 && currentRow() > 0)
        setCurrentRow(1);
    msFlex->setColumnHidden(0, true);
    msFlex->setColumnHidden(kColId, true);
    // 1200 twips a column (2200 for Data), at 15 twips a pixel.
    int width = 0;
    for (int c = kColCodice; c < grid_->columnCount(); ++c) {
        const int w = (c == kColData ? 2200 : 1200) / 15;
        msFlex->setColumnWidth(c, w);
        width += w;
    }
    width += 380 / 15;
    if (st_.arc.DbRecordCount < 13)
        width -= 330 / 15;  // no scroll bar
    msFlex->setMinimumWidth(width + 2 * msFlex->frameWidth());
    // Every row as high as the heading, so that 13 of them fill the height.
    // Set while the grid is empty (the load lays it out first): a change
    // resizes every row one by one, a cost that grows with the table.
    const int rowH = msFlex->horizontalHeader()->sizeHint().height();
    QHeaderView *rows = msFlex->verticalHeader();
    if (rows->minimumSectionSize() != rowH)
        rows->setMinimumSectionSize(rowH);
    if (rows->defaultSectionSize() != rowH)
        rows->setDefaultSectionSize(rowH);
    msFlex->setMinimumHeight(13 * rowH + 4);
}

// The rows are listed in the order of the code already: what is left is to
// keep the selection on its row.
void FormDBMSH::SortGrid()
{
    if (dataRows() == 0)
        return;
    const QString id = txtID->text();
    int row = id.isEmpty() ? 0 : grid_->rowOfId(id.toLongLong()) + 1;
    // Nothing chosen yet: the events archive takes row 1. In the parameters
    // archive "Salva" would rewrite a selected row, so nothing is chosen
    // for the user there: no row wears the highlight until one is clicked.
    if (row == 0 && (!id.isEmpty() || !st_.arc.ArchivioParametri))
        row = 1;
    if (row > 0)
        setCurrentRow(row);
    else
        clearCurrentRow();
}

int FormDBMSH::dataRows() const { return grid_->rowCount(); }

QString FormDBMSH::cell(int row, int col) const
{
    return row >= 1 && row <= dataRows() ? grid_->text(row - 1, col) : QString();
}

int FormDBMSH::currentRow() const
{
    const QModelIndex i = msFlex->currentIndex();
    return i.isValid() && i.row() < dataRows() ? i.row() + 1 : 0;
}

void FormDBMSH::setCurrentRow(int row)
{
    if (row < 1 || row > dataRows())
        return;
    const QModelIndex i = grid_->index(row - 1, kColCodice);
    msFlex->setCurrentIndex(i);
    msFlex->scrollTo(i, QAbstractItemView::PositionAtTop);
    // Also when the cell was current already (the signal does not come).
    paintCurrent(true);
    SelectRow(row);
}

// No row current, none highlighted, none selected.
void FormDBMSH::clearCurrentRow()
{
    msFlex->setCurrentIndex(QModelIndex());
    paintCurrent(false);
    txtRow->clear();
    txtID->clear();
    chosen_.reset();
    unreadClicked_ = 0;
}

// The Codice cell of the current row wears the highlight; every other one
// has the normal colours.
void FormDBMSH::paintCurrent(bool highlight)
{
    grid_->setHighlight(highlight ? currentRow() - 1 : -1);
}

void FormDBMSH::msFlex_Click()
{
    gridToFirst_ = false;
    const int row = currentRow();
    if (row)
        msFlex->setCurrentIndex(grid_->index(row - 1, kColCodice));
    if (row || dataRows() == 0)
        SelectRow(row);
}

void FormDBMSH::clickRow(int row)
{
    setCurrentRow(row);
    msFlex_Click();
}

bool FormDBMSH::eventFilter(QObject *o, QEvent *e)
{
    if (o == msFlex && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            paintCurrent(false);
            msFlex_Click();
            paintCurrent(true);
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

// A code typed into the grid: the first row of that board becomes current,
// as a move of the current cell does. A code no row holds is told, and no
// row stays chosen: the row of an earlier match is another board.
void FormDBMSH::TypedCode(const QString &typed)
{
    int row = -1;
    const ArchiveResult r = grid_->rowOfCode(typed, row);
    if (!r.ok() || row < 0) {
        if (!typedTold_)
            beforeTyped_ = labelWarn->text();
        typedTold_ = true;
        labelWarn->setText(r.ok() ? QStringLiteral("ATTENZIONE: IL CODICE %1\r\nNON È PRESENTE IN ARCHIVIO!").arg(typed)
                                  : QStringLiteral("ATTENZIONE: L'ARCHIVIO NON PUÒ ESSERE LETTO.\r\n") + r.Description);
        clearCurrentRow();
        txtCode->clear();
        txtIdent->clear();
        return;
    }
    if (typedTold_) {
        labelWarn->setText(beforeTyped_);
        typedTold_ = false;
    }
    const QModelIndex i = grid_->index(row, kColCodice);
    msFlex->setCurrentIndex(i);
    msFlex->scrollTo(i);
}

void FormDBMSH::SelectRow(int row)
{
    txtRow->setText(QString::number(row));
    txtID->setText(cell(row, kColId));
    chosen_.reset();
    unreadClicked_ = 0;
    if (row >= 1 && row <= dataRows() && txtID->text().isEmpty() && grid_->failureOf(row - 1)) {
        // Its page could not be read (the file held, a damaged part): not a
        // row gone. It stays current, and is chosen once its page is read.
        unreadClicked_ = row;
        txtCode->clear();
        txtIdent->clear();
        return;
    }
    if (row >= 1 && row <= dataRows() && txtID->text().isEmpty()) {
        // A row listed but no longer there (another program deleted rows
        // since the listing): never chosen as if it were data. The grid is
        // listed again, once, after the signal that brought the row here.
        txtRow->clear();
        txtCode->clear();
        txtIdent->clear();
        if (!blankRelisted_ && !relistQueued_) {
            relistQueued_ = true;
            QTimer::singleShot(0, this, [this] {
                relistQueued_ = false;
                if (unloaded_ || blankRelisted_)
                    return;
                rowGone(ArchiveRowGoneText(false), true);
                blankRelisted_ = true;
            });
        }
        return;
    }
    if (!txtID->text().isEmpty())
        chosen_ = grid_->listedRow(row - 1);   // with its NULLs, which the cells show blank
    if (dataRows() == 0) {
        txtCode->setReadOnly(false);
        txtIdent->setReadOnly(false);
        return;
    }
    txtCode->setReadOnly(true);
    txtIdent->setReadOnly(true);
    txtCode->setText(cell(row, kColCodice));
    txtIdent->setText(cell(row, kColIdent));
}

void FormDBMSH::takeRowReadAgain()
{
    const int row = unreadClicked_;
    if (row > 0 && row == currentRow() && txtID->text().isEmpty() && !cell(row, kColId).isEmpty())
        SelectRow(row);
}

void FormDBMSH::SelectIdent(const QString &ident)
{
    // The archive keeps an Ident once whatever its case, so it is found so.
    // No Ident (the events archive has no reference board): nothing to find.
    const int row = dataRows() > 0 && !ident.isEmpty() ? grid_->rowOfIdent(ident) : -1;
    if (row < 0)
        return;
    txtCode->setText(cell(row + 1, kColCodice));
    setCurrentRow(row + 1);
    msFlex_Click();
}

void FormDBMSH::Timer1_Timer()
{
    if (holdWait_) {
        retryHeld();
        return;
    }
    if (!listPendingRows() && holdWait_)
        return;
    msFlex->hide();
    SortGrid();
    if (firstShow_) {
        paintCurrent(true);
        firstShow_ = false;
    }
    Timer1->stop();
    msFlex->show();
}
