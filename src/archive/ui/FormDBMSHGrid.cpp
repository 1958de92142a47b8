// The archive window's grid: the rows of the last list, their order, and the
// row that is chosen (highlighted and current are one and the same).
#include "archive/ui/FormDBMSH.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>

#include "AppState.h"
#include "archive/ArchiveStore.h"
#include "controls/VbColor.h"
#include "link/Cp1252.h"

namespace {

// Grid columns: 0 the fixed column, 1 ID (both hidden), 2 Codice, 3 Ident,
// 4 Data, 5 Versione (parameters archive only).
constexpr int kColId = 1;
constexpr int kColCodice = 2;
constexpr int kColIdent = 3;
constexpr int kColData = 4;

// Codice sorts by its numeric value, as the system's grid sorted it.
class CodeItem : public QTableWidgetItem {
public:
    explicit CodeItem(const QString &text) : QTableWidgetItem(text) { setData(Qt::UserRole, text.toLongLong()); }
    bool operator<(const QTableWidgetItem &o) const override
    {
        return data(Qt::UserRole).toLongLong() < o.data(Qt::UserRole).toLongLong();
    }
};

}  // namespace

// The rows of the last list (DbRs) into the grid; the recordset is closed.
void FormDBMSH::BindTable()
{
    ArchiveState &a = st_.arc;
    const bool params = st_.arc.ArchivioParametri;
    if (pendingDelete_)   // shown as deleted already
        std::erase_if(a.DbRs, [this](const ArchiveRow &row) { return row.ID == *pendingDelete_; });
    binding_ = true;   // the rows are half built: no selection follows the current cell
    msFlex->setSortingEnabled(false);
    msFlex->clearContents();
    msFlex->setColumnCount(params ? 6 : 5);
    msFlex->setRowCount(int(a.DbRs.size()));
    QStringList heads{QString(), QStringLiteral("ID"), QStringLiteral("Codice"), QStringLiteral("Ident"),
                      QStringLiteral("Data")};
    if (params)
        heads << QStringLiteral("Versione");
    msFlex->setHorizontalHeaderLabels(heads);
    const QColor back = vbColor(kCellBack);
    const QColor text = vbColor(kCellText);
    for (int r = 0; r < int(a.DbRs.size()); ++r) {
        const ArchiveRow &row = a.DbRs[size_t(r)];
        QList<QTableWidgetItem *> items{new QTableWidgetItem, new QTableWidgetItem(QString::number(row.ID)),
                                        new CodeItem(row.Codice), new QTableWidgetItem(row.Ident),
                                        new QTableWidgetItem(row.Data)};
        if (params)
            items << new QTableWidgetItem(Cp1252::toText(row.Versione));
        for (int c = 0; c < items.size(); ++c) {
            items[c]->setTextAlignment(Qt::AlignCenter);
            items[c]->setBackground(back);
            items[c]->setForeground(text);
            msFlex->setItem(r, c, items[c]);
        }
    }
    a.DbRs.clear();
    binding_ = false;
}

void FormDBMSH::LayoutGrid()
{
    if (dataRows() > 0 && currentRow() > 0)
        setCurrentRow(1);
    msFlex->setColumnHidden(0, true);
    msFlex->setColumnHidden(kColId, true);
    // 1200 twips a column (2200 for Data), at 15 twips a pixel.
    int width = 0;
    for (int c = kColCodice; c < msFlex->columnCount(); ++c) {
        const int w = (c == kColData ? 2200 : 1200) / 15;
        msFlex->setColumnWidth(c, w);
        width += w;
    }
    width += 380 / 15;
    if (st_.arc.DbRecordCount < 13)
        width -= 330 / 15;  // no scroll bar
    msFlex->setMinimumWidth(width + 2 * msFlex->frameWidth());
    const int rowH = msFlex->horizontalHeader()->sizeHint().height();
    msFlex->setMinimumHeight(13 * rowH + 4);
}

void FormDBMSH::SortGrid()
{
    if (dataRows() == 0)
        return;
    const QString id = txtID->text();
    binding_ = true;
    msFlex->sortItems(kColCodice, Qt::AscendingOrder);
    binding_ = false;
    // The selection stays on its row when the sort moves it.
    int row = 0;
    if (!id.isEmpty())
        for (int r = 1; r <= dataRows(); ++r)
            if (cell(r, kColId) == id) {
                row = r;
                break;
            }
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

int FormDBMSH::dataRows() const { return msFlex->rowCount(); }

QString FormDBMSH::cell(int row, int col) const
{
    const QTableWidgetItem *it = row >= 1 && row <= dataRows() ? msFlex->item(row - 1, col) : nullptr;
    return it ? it->text() : QString();
}

int FormDBMSH::currentRow() const
{
    const int r = msFlex->currentRow();
    return r >= 0 && r < dataRows() ? r + 1 : 0;
}

void FormDBMSH::setCurrentRow(int row)
{
    if (row < 1 || row > dataRows())
        return;
    msFlex->setCurrentCell(row - 1, kColCodice);
    msFlex->scrollToItem(msFlex->item(row - 1, kColCodice), QAbstractItemView::PositionAtTop);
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
}

// The Codice cell of the current row wears the highlight; every other one
// has the normal colours (a sort moves the cell that wore it before).
void FormDBMSH::paintCurrent(bool highlight)
{
    const int row = highlight ? currentRow() : 0;
    for (int r = 1; r <= dataRows(); ++r)
        if (QTableWidgetItem *it = msFlex->item(r - 1, kColCodice)) {
            it->setBackground(vbColor(r == row ? kCurrentBack : kCellBack));
            it->setForeground(vbColor(r == row ? kCurrentText : kCellText));
        }
}

void FormDBMSH::msFlex_Click()
{
    gridToFirst_ = false;
    const int row = currentRow();
    if (row)
        msFlex->setCurrentCell(row - 1, kColCodice);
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

void FormDBMSH::SelectRow(int row)
{
    txtRow->setText(QString::number(row));
    txtID->setText(cell(row, kColId));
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

void FormDBMSH::SelectIdent(const QString &ident)
{
    // The archive keeps an Ident once whatever its case, so it is found so.
    for (int r = 1; r <= dataRows(); ++r)
        if (cell(r, kColIdent).compare(ident, Qt::CaseInsensitive) == 0) {
            txtCode->setText(cell(r, kColCodice));
            setCurrentRow(r);
            msFlex_Click();
            return;
        }
}

void FormDBMSH::Timer1_Timer()
{
    msFlex->hide();
    SortGrid();
    if (firstShow_) {
        paintCurrent(true);
        firstShow_ = false;
    }
    Timer1->stop();
    msFlex->show();
}
