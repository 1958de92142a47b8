// The listing after a write of this program's own: a deleted row taken out
// of the counts the listing made, so that the grid keeps every other row's
// place without counting the table again.
#include "archive/ArchiveGrid.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <algorithm>

#include "archive/ArchiveStore.h"

namespace {

// Changes on every commit of another connection to the file, never on this
// connection's own (SQLite's data_version).
qlonglong dataVersion(const std::shared_ptr<ArchiveDb> &conn)
{
    if (!conn)
        return -1;
    QSqlQuery q(conn->db());
    if (!q.exec(QStringLiteral("PRAGMA data_version")) || !q.next())
        return -1;
    const qlonglong v = q.value(0).toLongLong();
    q.finish();   // no statement left open on the connection the write may use
    return v;
}

}  // namespace

void ArchiveGridSource::noteListed() const
{
    listedVersion_ = dataVersion(conn_);
}

bool ArchiveGridSource::changedElsewhere() const
{
    const qlonglong now = dataVersion(conn_);
    return now < 0 || listedVersion_ < 0 || now != listedVersion_;
}

void ArchiveGridSource::forget(qint64 id, int place)
{
    if (place < 0)
        return;
    if (counted_ > 0)
        --counted_;
    // The sums of the ranges after the one that held the row.
    if (!ranges_.empty()) {
        auto it = std::upper_bound(ranges_.begin(), ranges_.end(), qlonglong(place));
        for (; it != ranges_.end(); ++it)
            --*it;
    }
    if (ordered_) {
        size_t i = size_t(place) + (hiddenAt_ >= 0 && hiddenAt_ <= place ? 1 : 0);
        if (i >= order_.size() || order_[i].id != id) {
            const auto found = std::find_if(order_.begin(), order_.end(), [&](const Entry &e) { return e.id == id; });
            if (found == order_.end())
                return;
            i = size_t(found - order_.begin());
        }
        order_.erase(order_.begin() + long(i));
        placeHidden();
    }
}
