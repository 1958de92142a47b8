/*
 * Serves the grid's cells out of pages of rows, read from the source the first time a cell on them
 * is asked for. data(), text() and listedRow() all go through row(), which keeps a limited number
 * of pages and remembers failed reads for a while. The const readers therefore change shared state
 * and may emit readFailed or readAgain. setSource() must supply a source before there are rows,
 * and it fixes the row count until the next source or a removal. The view gathers typed keys into
 * one code and hands it to a callback.
 */
#include "archive/ui/FormDBMSHModel.h"

#include <QApplication>
#include <QBrush>

#include "controls/VbColor.h"
#include "link/Cp1252.h"

namespace {

// Another program holding the file: every page would meet it.
bool wholeFile(const ArchiveResult &r)
{
    // The low byte holds the primary code, so an extended code such as 261 still counts as 5.
    const int primary = r.Number & 0xFF;
    return r.Kind == ArchiveFailure::Other && (primary == 5 || primary == 6);   // busy, locked
}

}  // namespace

ArchiveGridModel::ArchiveGridModel(QObject *parent) : QAbstractTableModel(parent) { steady_.start(); }

qint64 ArchiveGridModel::now() const { return clock ? clock() : steady_.elapsed(); }

// An expired failure is cleared here, so the next request for that page reads the archive again.
bool ArchiveGridModel::held(std::optional<Failure> &f) const
{
    if (f && now() - f->at >= kFailureHeldMs)
        f.reset();
    return f.has_value();
}

// Reads nothing and expires nothing: a failure is reported until a later read replaces or clears
// it. A cached page has no failure, even while the whole file is marked as failed.
std::optional<QString> ArchiveGridModel::failureOf(int r) const
{
    if (r < 0 || r >= rows_ || pages_.count(r / kPageRows))
        return std::nullopt;
    if (failedFile_)
        return failedFile_->why;
    const auto it = failedPages_.find(r / kPageRows);
    return it != failedPages_.end() && it->second ? std::optional<QString>(it->second->why) : std::nullopt;
}

void ArchiveGridModel::setSource(std::unique_ptr<ArchiveGridSource> source, bool params)
{
    // Cached pages, failures and the highlight belong to the old list, so they are dropped inside
    // the reset, before the view asks for cells again.
    beginResetModel();
    source_ = std::move(source);
    params_ = params;
    pages_.clear();
    recent_.clear();
    failedPages_.clear();
    failedFile_.reset();
    told_ = false;
    highlight_ = -1;
    rows_ = 0;
    if (source_) {
        const ArchiveResult counted = source_->count(rows_);
        if (!counted.ok()) {
            // A failed count may have left a value behind; the grid stays empty instead of showing
            // rows it cannot back.
            rows_ = 0;
            told_ = true;
            emit readFailed(counted.Description);
        }
    }
    endResetModel();
}

// Every cached page is dropped, even for a place out of range, so the next cells come from the
// archive as written.
void ArchiveGridModel::rowWritten(int place, bool removed)
{
    pages_.clear();
    recent_.clear();
    failedPages_.clear();
    failedFile_.reset();
    told_ = false;
    if (place < 0 || place >= rows_)
        return;
    if (!removed) {
        emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
        return;
    }
    beginRemoveRows({}, place, place);
    --rows_;
    // The highlight follows its row: with row 7 highlighted, removing row 3 makes it 6, and
    // removing row 7 itself leaves none.
    if (highlight_ == place)
        highlight_ = -1;
    else if (highlight_ > place)
        --highlight_;
    endRemoveRows();
}

int ArchiveGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : rows_; }

int ArchiveGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : (params_ ? 6 : 5);
}

// Null means out of range, unreadable or gone. The pointer leads into a cached page, so use it
// before another read can evict that page.
const ArchiveGridRow *ArchiveGridModel::row(int r) const
{
    if (!source_ || r < 0 || r >= rows_)
        return nullptr;
    const int page = r / kPageRows;
    auto it = pages_.find(page);
    if (it == pages_.end()) {
        // The lookup may leave an empty entry in failedPages_, which is why failureOf() also tests
        // the optional itself.
        if (held(failedFile_) || held(failedPages_[page]))
            return nullptr;
        std::vector<ArchiveGridRow> rows;
        const ArchiveResult read = source_->page(page * kPageRows, kPageRows, rows);
        if (!read.ok()) {
            // Remembered, so that the next cells do not wait for the archive
            // again, and told once.
            (wholeFile(read) ? failedFile_ : failedPages_[page]) = Failure{read.Description, now()};
            // One message per run of failures: told_ stays set until a page is read or the caches
            // are reset.
            if (!told_) {
                told_ = true;
                emit readFailed(read.Description);
            }
            return nullptr;
        }
        failedPages_.erase(page);
        if (told_) {
            told_ = false;
            emit readAgain();
        }
        // recent_ lists exactly the pages in pages_, newest first, so its back is the one to drop.
        // Both must change together.
        if (pages_.size() >= kPagesKept) {
            pages_.erase(recent_.back());
            recent_.pop_back();
        }
        it = pages_.emplace(page, std::move(rows)).first;
        recent_.push_front(page);
    } else if (recent_.front() != page) {
        recent_.remove(page);
        recent_.push_front(page);
    }
    // With pages of 100 rows, for example, row 250 is entry 50 of page 2. A page may come back
    // shorter than asked, hence the size check.
    const size_t i = size_t(r % kPageRows);
    // A row gone since the listing is blank: never taken for a row of data.
    return i < it->second.size() && !it->second[i].Gone ? &it->second[i] : nullptr;
}

QString ArchiveGridModel::text(int r, int col) const
{
    const ArchiveGridRow *x = row(r);
    if (!x)
        return {};
    switch (col) {
    case kColId: return QString::number(x->ID);
    case kColCodice: return x->Codice;
    case kColIdent: return x->Ident;
    case kColData: return x->Data;
    case kColVersione: return params_ ? Cp1252::toText(x->Versione) : QString();
    default: return {};
    }
}

// Carries the NULL flags along with the texts, since a cell's text alone does not tell a NULL from
// an empty value.
std::optional<ArchiveListedRow> ArchiveGridModel::listedRow(int r) const
{
    const ArchiveGridRow *x = row(r);
    if (!x)
        return std::nullopt;
    return ArchiveListedRow{x->ID, x->Codice, x->Ident, x->CodiceNull, x->IdentNull, true, x->CodiceValue, x->IdentValue};
}

QVariant ArchiveGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const bool current = index.row() == highlight_ && index.column() == kColCodice;
    switch (role) {
    case Qt::DisplayRole: return text(index.row(), index.column());
    case Qt::TextAlignmentRole: return QVariant(Qt::AlignCenter);
    case Qt::BackgroundRole: return QBrush(vbColor(current ? currentBack : cellBack));
    case Qt::ForegroundRole: return QBrush(vbColor(current ? currentText : cellText));
    default: return {};
    }
}

QVariant ArchiveGridModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, o, role);
    static const char *heads[] = {"", "ID", "Codice", "Ident", "Data", "Versione"};
    // columnCount() is 5 without parameters, so section 5, "Versione", has a heading only in the
    // parameters archive.
    return section >= 0 && section < columnCount() ? QString::fromLatin1(heads[section]) : QVariant();
}

void ArchiveGridModel::setHighlight(int r)
{
    if (r < 0 || r >= rows_)
        r = -1;
    if (r == highlight_)
        return;
    const int old = highlight_;
    highlight_ = r;
    // Only the two cells that change are drawn again.
    for (int x : {old, r})
        if (x >= 0)
            emit dataChanged(index(x, kColCodice), index(x, kColCodice),
                             {Qt::BackgroundRole, Qt::ForegroundRole});
}

int ArchiveGridModel::rowOfId(qint64 id) const
{
    int pos = -1;
    if (!source_ || !source_->position(id, pos).ok())
        return -1;
    // A position past the counted rows can come from rows added since the listing; the grid has no
    // such row.
    return pos < rows_ ? pos : -1;
}

int ArchiveGridModel::rowOfIdent(const QString &ident) const
{
    int pos = -1;
    if (!source_ || !source_->firstWithIdent(ident, pos).ok())
        return -1;
    return pos < rows_ ? pos : -1;
}

// A code not found returns an ok result with row at -1, so the caller can tell it from a failed
// read.
ArchiveResult ArchiveGridModel::rowOfCode(const QString &typed, int &row) const
{
    row = -1;
    if (!source_)
        return {};
    int pos = -1;
    const ArchiveResult r = source_->firstWithCode(typed, pos);
    if (r.ok() && pos < rows_)
        row = pos;
    return r;
}

ArchiveGridView::ArchiveGridView(QWidget *parent) : QTableView(parent) { steady_.start(); }

// Replaces Qt's own search, which would match against the model's rows and so pull in their pages.
void ArchiveGridView::keyboardSearch(const QString &search)
{
    if (search.isEmpty())
        return;
    const qint64 now = clock ? clock() : steady_.elapsed();
    // The pause is measured from the previous key, not the first: "1" then "2" in quick succession
    // searches "12", after a longer pause just "2".
    if (!lastKey_ || now - *lastKey_ > QApplication::keyboardInputInterval())
        typed_.clear();
    lastKey_ = now;
    typed_ += search;
    if (onTyped)
        onTyped(typed_);
}
