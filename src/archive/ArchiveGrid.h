#pragma once
// The rows the archive window lists, read a page at a time from the open
// archive: the shown columns only (never a blob), in the grid's order (the
// code's numeric value, then the order rows were stored). Every call costs
// what the rows it returns cost, whatever the size of the table, through
// the archive's indexes; a table without the order's index (an archive that
// could not take it) is read in its order once, in one pass, and costs the
// same from then on.
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include <QByteArray>
#include <QString>
#include <QVariant>
#include "archive/ArchiveStore.h"
#include "archive/ArchiveWalks.h"

class QSqlQuery;

struct ArchiveGridRow {
    qint64 ID = 0;         // the row's own key (rowid), whatever the ID column holds
    QString Codice;
    QString Ident;
    QString Data;
    QByteArray Versione;   // tabParam only
    bool CodiceNull = false;   // the column holds no value (shown blank)
    bool IdentNull = false;
    // The values exactly as stored (their type too): the row chosen is
    // written only while it still holds them.
    QVariant CodiceValue{};
    QVariant IdentValue{};
    // Listed, but no longer in the archive: a blank row keeps its place, so
    // that the places after it stay those the listing counted.
    bool Gone = false;
};

class ArchiveGridSource {
public:
    ArchiveGridSource(std::shared_ptr<ArchiveDb> conn, ArchiveTable t);

    ArchiveTable table() const { return table_; }
    // A row left out of every answer (a delete that waits for the save).
    void setHidden(std::optional<qint64> id);

    // Rows shown.
    ArchiveResult count(int &n) const;
    // Rows `offset` .. `offset + limit - 1` of the order.
    ArchiveResult page(int offset, int limit, std::vector<ArchiveGridRow> &rows) const;
    // Where row `id` stands in the order (0 first); -1 when it is not shown.
    ArchiveResult position(qint64 id, int &pos) const;
    // The first row in the order whose Ident is `ident` (case ignored); -1 none.
    ArchiveResult firstWithIdent(const QString &ident, int &pos) const;
    // The first row of the board whose code is `typed` as the grid may show
    // it (111 is 000111), else the first row in the order whose code, in six
    // digits, begins with the digits `typed` (a code being typed); -1 none.
    ArchiveResult firstWithCode(const QString &typed, int &pos) const;

    // Every statement it runs, as it is run (tests weigh their cost).
    std::function<void(const QString &sql)> onQuery;

    // The query of a page (binds: the hidden ID, the limit, the offset);
    // `fromKey`: from the first row of a key on (the key bound first);
    // `fromEnd`: the order read backwards, the offset counted from the last row.
    static QString pageQuery(ArchiveTable t, bool fromKey = false, bool fromEnd = false);

    // The connection it reads (released with it).
    void release() { conn_.reset(); }

    // Where the walks over tables without the order's index are kept for the run.
    std::shared_ptr<ArchiveWalks> walks;
    // The row `id`, at place `place` of the order, deleted by this program:
    // the count and the places after it follow without a new count.
    void forget(qint64 id, int place);
    // Another connection committed to the file since the listing (another
    // program added, changed or deleted rows): the listing cannot be kept.
    bool changedElsewhere() const;
    // The file's version as the listing saw it.
    void noteListed() const;

private:
    // Places up to this far down are counted directly; beyond, through the
    // ranges of code values (each 1000 values wide, the last open-ended).
    static constexpr int kNear = 4096;
    static constexpr int kRanges = 1001;
    static constexpr qlonglong kRangeWidth = 1000;
    static qlonglong rangeStart(int b) { return b * kRangeWidth; }
    static int rangeOf(qlonglong key) { return int(std::clamp<qlonglong>(key / kRangeWidth, 0, kRanges - 1)); }
    ArchiveResult buildRanges() const;
    ArchiveResult run(QSqlQuery &q, const QString &sql, const QVariantList &binds) const;
    // Whether the table has the order's index (asked once).
    ArchiveResult checkIndexed() const;
    ArchiveResult prepare() const;
    // Without the index: every row's key and ID, in the order, read once.
    ArchiveResult buildOrder() const;
    // Without the index: the place of entry `i` of `order_` among the rows shown.
    int shownPlace(size_t i) const { return int(i) - (hiddenAt_ >= 0 && size_t(hiddenAt_) < i ? 1 : 0); }
    void placeHidden() const;
    ArchiveResult pageOfOrder(int offset, int limit, std::vector<ArchiveGridRow> &rows) const;
    // The first row shown whose key lies in low..high; -1 none.
    ArchiveResult firstInKeys(qlonglong low, qlonglong high, int &pos) const;
    ArchiveResult scalar(const QString &sql, const QVariantList &binds, qlonglong &out) const;
    QVariant hiddenValue() const;
    ArchiveResult firstWhere(const QString &where, const QVariantList &binds, int &pos) const;

    std::shared_ptr<ArchiveDb> conn_;
    ArchiveTable table_;
    std::optional<qint64> hidden_;
    // Rows before each range of code values (kRanges + 1 sums), once counted.
    mutable std::vector<qlonglong> ranges_;
    // The rows shown, as last counted (-1 before): a page near the end is
    // read backwards from the last row.
    mutable int counted_ = -1;
    // Without the order's index: (key, ID) of every row, in the order.
    using Entry = ArchiveOrderEntry;
    mutable std::optional<bool> indexed_;
    mutable bool ordered_ = false;
    mutable std::vector<Entry> order_;
    mutable long long hiddenAt_ = -1;   // the hidden row's entry in order_, or -1
    mutable qlonglong listedVersion_ = -1;   // PRAGMA data_version at the listing
};

// Whether the open archive (DbConn) lists the table: its rows counted into
// DbRecordCount, the list's query into DbSql, and a source of the grid's
// pages on DbConn into `out`. Needs an open DbConn.
ArchiveResult ListArchiveGrid(ArchiveState &a, ArchiveTable t, std::unique_ptr<ArchiveGridSource> &out);
