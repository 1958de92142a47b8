#pragma once
// The rows the archive window lists, read a page at a time from the open
// archive: the shown columns only (never a blob), in the grid's order (the
// code's numeric value, then the order rows were stored). Every call costs
// what the rows it returns cost, whatever the size of the table, through
// the archive's indexes.
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>
#include <QByteArray>
#include <QString>
#include <QVariant>
#include "archive/ArchiveStore.h"

struct ArchiveGridRow {
    qint64 ID = 0;
    QString Codice;
    QString Ident;
    QString Data;
    QByteArray Versione;   // tabParam only
};

class ArchiveGridSource {
public:
    ArchiveGridSource(std::shared_ptr<ArchiveDb> conn, ArchiveTable t);

    ArchiveTable table() const { return table_; }
    // A row left out of every answer (a delete that waits for the save).
    void setHidden(std::optional<qint64> id)
    {
        hidden_ = id;
        ranges_.clear();
    }

    // Rows shown.
    ArchiveResult count(int &n) const;
    // Rows `offset` .. `offset + limit - 1` of the order.
    ArchiveResult page(int offset, int limit, std::vector<ArchiveGridRow> &rows) const;
    // Where row `id` stands in the order (0 first); -1 when it is not shown.
    ArchiveResult position(qint64 id, int &pos) const;
    // The first row in the order whose Ident is `ident` (case ignored); -1 none.
    ArchiveResult firstWithIdent(const QString &ident, int &pos) const;
    // The first row in the order whose code, in six digits, begins with the
    // digits `typed` (a board's code as a person types it); -1 none.
    ArchiveResult firstWithCode(const QString &typed, int &pos) const;

    // The query of a page (binds: the hidden ID, the limit, the offset);
    // `fromKey`: from the first row of a key on (the key bound first).
    static QString pageQuery(ArchiveTable t, bool fromKey = false);

    // The connection it reads (released with it).
    void release() { conn_.reset(); }

private:
    // Places up to this far down are counted directly; beyond, through the
    // ranges of code values (each 1000 values wide, the last open-ended).
    static constexpr int kNear = 4096;
    static constexpr int kRanges = 1001;
    static constexpr qlonglong kRangeWidth = 1000;
    static qlonglong rangeStart(int b) { return b * kRangeWidth; }
    static int rangeOf(qlonglong key) { return int(std::clamp<qlonglong>(key / kRangeWidth, 0, kRanges - 1)); }
    ArchiveResult buildRanges() const;
    ArchiveResult scalar(const QString &sql, const QVariantList &binds, qlonglong &out) const;
    QVariant hiddenValue() const;
    ArchiveResult firstWhere(const QString &where, const QVariantList &binds, int &pos) const;

    std::shared_ptr<ArchiveDb> conn_;
    ArchiveTable table_;
    std::optional<qint64> hidden_;
    // Rows before each range of code values (kRanges + 1 sums), once counted.
    mutable std::vector<qlonglong> ranges_;
};

// Whether the open archive (DbConn) lists the table: its rows counted into
// DbRecordCount, the list's query into DbSql, and a source of the grid's
// pages on DbConn into `out`. Needs an open DbConn.
ArchiveResult ListArchiveGrid(ArchiveState &a, ArchiveTable t, std::unique_ptr<ArchiveGridSource> &out);
