#pragma once
// The one walk over a table without the order's index (an archive of an
// earlier version that cannot take it, a read-only one above all), kept for
// the run: the next listing of the same file reuses it for as long as the
// file is as it was when it was walked (its size, its modification time,
// the change counter in its header and its write-ahead log). Any write, by
// this program or another, makes the walk stale.
#include <QString>
#include <QtGlobal>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// A row in the grid's order: the code's key, then its ID.
struct ArchiveOrderEntry {
    qlonglong key;
    qint64 id;
    bool operator<(const ArchiveOrderEntry &o) const { return key != o.key ? key < o.key : id < o.id; }
};

// What a file looked like at one moment; `valid` false when it could not be looked at.
struct ArchiveFileStamp {
    bool valid = false;
    qint64 size = -1;
    qint64 mtimeNs = 0;
    quint32 changeCounter = 0;
    qint64 walSize = -1;
    qint64 walMtimeNs = 0;
    static ArchiveFileStamp of(const QString &path);
    bool operator==(const ArchiveFileStamp &o) const
    {
        return valid == o.valid && size == o.size && mtimeNs == o.mtimeNs && changeCounter == o.changeCounter
               && walSize == o.walSize && walMtimeNs == o.walMtimeNs;
    }
};

class ArchiveWalks {
public:
    using Order = std::vector<ArchiveOrderEntry>;
    // The walk of `table` in the file at `path`, when the file is still as
    // `now` says it was then; null otherwise.
    std::shared_ptr<const Order> find(const QString &path, int table, const ArchiveFileStamp &now) const;
    // Kept as the walk of the file as `at` says it was (one per file and table).
    void keep(const QString &path, int table, const ArchiveFileStamp &at, Order order);

private:
    std::map<std::pair<QString, int>, std::pair<ArchiveFileStamp, std::shared_ptr<const Order>>> kept_;
};
