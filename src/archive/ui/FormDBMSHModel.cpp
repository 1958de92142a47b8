#include "archive/ui/FormDBMSHModel.h"

#include <QApplication>
#include <QBrush>

#include "controls/VbColor.h"
#include "link/Cp1252.h"

ArchiveGridModel::ArchiveGridModel(QObject *parent) : QAbstractTableModel(parent) {}

void ArchiveGridModel::setSource(std::unique_ptr<ArchiveGridSource> source, bool params)
{
    beginResetModel();
    source_ = std::move(source);
    params_ = params;
    pages_.clear();
    recent_.clear();
    highlight_ = -1;
    rows_ = 0;
    if (source_ && !source_->count(rows_).ok())
        rows_ = 0;
    endResetModel();
}

int ArchiveGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : rows_; }

int ArchiveGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : (params_ ? 6 : 5);
}

const ArchiveGridRow *ArchiveGridModel::row(int r) const
{
    if (!source_ || r < 0 || r >= rows_)
        return nullptr;
    const int page = r / kPageRows;
    auto it = pages_.find(page);
    if (it == pages_.end()) {
        std::vector<ArchiveGridRow> rows;
        if (!source_->page(page * kPageRows, kPageRows, rows).ok())
            return nullptr;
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
    const size_t i = size_t(r % kPageRows);
    return i < it->second.size() ? &it->second[i] : nullptr;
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
    return pos < rows_ ? pos : -1;
}

int ArchiveGridModel::rowOfIdent(const QString &ident) const
{
    int pos = -1;
    if (!source_ || !source_->firstWithIdent(ident, pos).ok())
        return -1;
    return pos < rows_ ? pos : -1;
}

int ArchiveGridModel::rowOfCode(const QString &typed) const
{
    int pos = -1;
    if (!source_ || !source_->firstWithCode(typed, pos).ok())
        return -1;
    return pos < rows_ ? pos : -1;
}

void ArchiveGridView::keyboardSearch(const QString &search)
{
    if (search.isEmpty())
        return;
    if (!lastKey_.isValid() || lastKey_.elapsed() > QApplication::keyboardInputInterval())
        typed_.clear();
    lastKey_.start();
    typed_ += search;
    if (onTyped)
        onTyped(typed_);
}
