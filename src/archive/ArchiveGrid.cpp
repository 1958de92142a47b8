#include "archive/ArchiveGrid.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <QStringList>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include "archive/ArchiveSchema.h"

namespace {

QString tableName(ArchiveTable t)
{
    return t == ArchiveTable::Param ? QStringLiteral("tabParam") : QStringLiteral("tabEventi");
}

QString order() { return QString::fromLatin1(ArchiveSchema::kCodeOrder); }

ArchiveResult noConnection()
{
    return ArchiveResult{ArchiveFailure::Other, kArchiveErrFail, QStringLiteral("Archivio non aperto.")};
}

qlonglong noRow() { return -1; }   // no stored row has a negative ID

// A grid row from a page query's columns: the row's key, Codice, Ident, Data(, Versione).
ArchiveGridRow gridRowOf(const QSqlQuery &q, bool params)
{
    ArchiveGridRow row;
    row.ID = q.value(0).toLongLong();
    row.Codice = q.value(1).toString();
    row.Ident = q.value(2).toString();
    row.CodiceNull = q.isNull(1);
    row.IdentNull = q.isNull(2);
    row.CodiceValue = q.value(1);
    row.IdentValue = q.value(2);
    row.Data = q.value(3).toString();
    if (params)
        row.Versione = q.value(4).toByteArray();
    return row;
}

// The order's key of a code, as the engine computes ArchiveSchema::kCodeOrder
// (its digits' value, the largest integer past it; 0 for a code that is not
// all digits): matching its patterns row by row costs more than the walk
// over the table itself.
qlonglong keyOf(const QVariant &codice)
{
    if (codice.isNull())
        return 0;
    const QString c = codice.toString();
    if (c.isEmpty())
        return 0;
    constexpr qlonglong kMax = std::numeric_limits<qlonglong>::max();
    qlonglong v = 0;
    for (QChar ch : c) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return 0;
        const int d = ch.unicode() - '0';
        v = v > (kMax - d) / 10 ? kMax : v * 10 + d;
    }
    return v;
}

ArchiveResult execute(QSqlQuery &q, const QString &sql, const QVariantList &binds)
{
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return ArchiveSqlFailure(q.lastError());
    for (const QVariant &v : binds)
        q.addBindValue(v);
    if (!q.exec())
        return ArchiveSqlFailure(q.lastError());
    return {};
}

}  // namespace

ArchiveGridSource::ArchiveGridSource(std::shared_ptr<ArchiveDb> conn, ArchiveTable t)
    : conn_(std::move(conn)), table_(t)
{
}

void ArchiveGridSource::setHidden(std::optional<qint64> id)
{
    hidden_ = id;
    ranges_.clear();
    counted_ = -1;
    placeHidden();
}

ArchiveResult ArchiveGridSource::run(QSqlQuery &q, const QString &sql, const QVariantList &binds) const
{
    if (onQuery)
        onQuery(sql);
    return execute(q, sql, binds);
}

ArchiveResult ArchiveGridSource::checkIndexed() const
{
    if (indexed_)
        return {};
    const char *name = table_ == ArchiveTable::Param ? "tabParam_Ordine" : "tabEventi_Ordine";
    qlonglong n = 0;
    const ArchiveResult r =
        scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ? COLLATE NOCASE"),
               {QVariant(QString::fromLatin1(name))}, n);
    if (r.ok())
        indexed_ = n > 0;
    return r;
}

// Without the order's index every statement in the order would walk the
// whole table (a count of one range, a page, a place): the key and ID of
// every row are read once, in one pass, and sorted here instead.
ArchiveResult ArchiveGridSource::buildOrder() const
{
    if (ordered_)
        return {};
    // The same file as at an earlier walk: that walk holds.
    const ArchiveFileStamp stamp = walks ? ArchiveFileStamp::of(conn_->path()) : ArchiveFileStamp{};
    if (const auto kept = walks ? walks->find(conn_->path(), int(table_), stamp) : nullptr) {
        order_ = *kept;
        ordered_ = true;
        placeHidden();
        return {};
    }
    QSqlQuery q(conn_->db());
    ArchiveResult r = run(q, QStringLiteral("SELECT Codice, rowid FROM %1").arg(tableName(table_)), {});
    if (!r.ok())
        return r;
    std::vector<Entry> all;
    while (q.next())
        all.push_back(Entry{keyOf(q.value(0)), q.value(1).toLongLong()});
    if (q.lastError().isValid())
        return ArchiveSqlFailure(q.lastError());
    q.finish();
    std::sort(all.begin(), all.end());
    if (walks && ArchiveFileStamp::of(conn_->path()) == stamp)   // nothing written meanwhile
        walks->keep(conn_->path(), int(table_), stamp, all);
    order_ = std::move(all);
    ordered_ = true;
    placeHidden();
    return {};
}

void ArchiveGridSource::placeHidden() const
{
    hiddenAt_ = -1;
    if (!ordered_ || !hidden_)
        return;
    const auto it = std::find_if(order_.begin(), order_.end(), [&](const Entry &e) { return e.id == *hidden_; });
    if (it != order_.end())
        hiddenAt_ = it - order_.begin();
}

// A connection, and the way rows are ordered: the index, or the order read
// in one pass where the archive has no index.
ArchiveResult ArchiveGridSource::prepare() const
{
    if (!conn_)
        return noConnection();
    ArchiveResult r = checkIndexed();
    if (r.ok() && !*indexed_)
        r = buildOrder();
    return r;
}

ArchiveResult ArchiveGridSource::count(int &n) const
{
    n = 0;
    ArchiveResult r = prepare();
    if (!r.ok())
        return r;
    if (!*indexed_) {
        n = int(order_.size()) - (hiddenAt_ >= 0 ? 1 : 0);
        counted_ = n;
        return {};
    }
    // The plain count reads the smallest index by its pages; the hidden row
    // is taken off after.
    qlonglong all = 0, hidden = 0;
    r = scalar(QStringLiteral("SELECT count(*) FROM %1").arg(tableName(table_)), {}, all);
    if (r.ok() && hidden_)
        r = scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE rowid = ?").arg(tableName(table_)), {hiddenValue()},
                   hidden);
    if (r.ok()) {
        n = int(all - hidden);
        counted_ = n;
    }
    return r;
}

QString ArchiveGridSource::pageQuery(ArchiveTable t, bool fromKey, bool fromEnd)
{
    return QStringLiteral("SELECT rowid, Codice, Ident, Data%1 FROM %2 WHERE %4 rowid <> ? ORDER BY %3%5, rowid%5 LIMIT ? OFFSET ?")
        .arg(t == ArchiveTable::Param ? QStringLiteral(", Versione") : QString(), tableName(t), order(),
             fromKey ? order() + QStringLiteral(" >= ? AND") : QString(),
             fromEnd ? QStringLiteral(" DESC") : QString());
}

ArchiveResult ArchiveGridSource::scalar(const QString &sql, const QVariantList &binds, qlonglong &out) const
{
    out = 0;
    if (!conn_)
        return noConnection();
    QSqlQuery q(conn_->db());
    ArchiveResult r = run(q, sql, binds);
    if (r.ok() && q.next())
        out = q.value(0).toLongLong();
    else if (r.ok() && q.lastError().isValid())
        r = ArchiveSqlFailure(q.lastError());
    return r;
}

QVariant ArchiveGridSource::hiddenValue() const { return QVariant(hidden_ ? qlonglong(*hidden_) : noRow()); }

// The rows of each range of code values, counted once through the order's
// index: from then on a row's place, and the page at a place, cost the rows
// of one range instead of every row before them.
ArchiveResult ArchiveGridSource::buildRanges() const
{
    if (!ranges_.empty())
        return {};
    if (!conn_)
        return noConnection();
    QSqlQuery q(conn_->db());
    // One statement: a count of each range, the last one open-ended.
    ArchiveResult r = run(q,
                          QStringLiteral("WITH RECURSIVE r(b) AS (SELECT 0 UNION ALL SELECT b + 1 FROM r WHERE b < ?)"
                                         " SELECT (SELECT count(*) FROM %1 WHERE %2 >= b * ? AND %2 <"
                                         " CASE WHEN b = ? THEN 9223372036854775807 ELSE (b + 1) * ? END"
                                         " AND rowid <> ?) FROM r")
                              .arg(tableName(table_), order()),
                          {QVariant(kRanges - 1), QVariant(kRangeWidth), QVariant(kRanges - 1), QVariant(kRangeWidth),
                           hiddenValue()});
    if (!r.ok())
        return r;
    std::vector<qlonglong> before{0};
    while (q.next())
        before.push_back(before.back() + q.value(0).toLongLong());
    if (q.lastError().isValid() || int(before.size()) != kRanges + 1)
        return ArchiveSqlFailure(q.lastError());
    ranges_ = std::move(before);
    return {};
}

ArchiveResult ArchiveGridSource::page(int offset, int limit, std::vector<ArchiveGridRow> &rows) const
{
    rows.clear();
    const bool params = table_ == ArchiveTable::Param;
    if (ArchiveResult checked = prepare(); !checked.ok())
        return checked;
    if (!*indexed_)
        return pageOfOrder(offset, limit, rows);
    QVariantList binds;
    bool fromKey = false;
    // Near the end (the grid's bottom row): read backwards from the last
    // row, a cost of the page alone instead of a count of every range.
    const int fromLast = counted_ >= 0 ? counted_ - offset - std::min(limit, counted_ - offset) : -1;
    if (counted_ > offset && offset > kNear && fromLast <= kNear) {
        QSqlQuery q(conn_->db());
        ArchiveResult r = run(q, pageQuery(table_, false, true),
                              {hiddenValue(), QVariant(std::min(limit, counted_ - offset)), QVariant(fromLast)});
        if (!r.ok())
            return r;
        while (q.next())
            rows.push_back(gridRowOf(q, params));
        if (q.lastError().isValid()) {
            rows.clear();
            return ArchiveSqlFailure(q.lastError());
        }
        std::reverse(rows.begin(), rows.end());
        return {};
    }
    if (offset > kNear) {   // far down: from the start of its range of codes
        ArchiveResult r = buildRanges();
        if (!r.ok())
            return r;
        const auto it = std::upper_bound(ranges_.begin(), ranges_.end(), qlonglong(offset));
        const int b = std::clamp(int(it - ranges_.begin()) - 1, 0, kRanges - 1);
        binds << QVariant(rangeStart(b));
        offset -= int(ranges_[size_t(b)]);
        fromKey = true;
    }
    binds << hiddenValue() << QVariant(limit) << QVariant(offset);
    QSqlQuery q(conn_->db());
    ArchiveResult r = run(q, pageQuery(table_, fromKey), binds);
    if (!r.ok())
        return r;
    while (q.next())
        rows.push_back(gridRowOf(q, params));
    if (q.lastError().isValid())
        return ArchiveSqlFailure(q.lastError());
    return {};
}

ArchiveResult ArchiveGridSource::position(qint64 id, int &pos) const
{
    pos = -1;
    if (!conn_)
        return noConnection();
    if (hidden_ && *hidden_ == id)
        return {};
    ArchiveResult r = prepare();
    if (!r.ok())
        return r;
    // Its key (computed as the order was); no row, no place.
    QSqlQuery q(conn_->db());
    r = run(q,
            QStringLiteral("SELECT %1, Codice FROM %2 WHERE rowid = ?").arg(order(), tableName(table_)),
            {QVariant(qlonglong(id))});
    if (!r.ok())
        return r;
    if (!q.next())
        return q.lastError().isValid() ? ArchiveSqlFailure(q.lastError()) : ArchiveResult{};
    const qlonglong key = *indexed_ ? q.value(0).toLongLong() : keyOf(q.value(1));
    q.finish();
    if (!*indexed_) {
        const Entry e{key, id};
        const auto it = std::lower_bound(order_.begin(), order_.end(), e);
        if (it != order_.end() && it->id == id)   // a row stored since the listing has no place
            pos = shownPlace(size_t(it - order_.begin()));
        return {};
    }
    // The rows before it: those of the same key and a lower ID, and those of
    // a lower key, each a range of the order's index.
    qlonglong same = 0, lower = 0;
    const QString t = tableName(table_);
    r = scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ? AND rowid < ? AND rowid <> ?").arg(t, order()),
               {QVariant(key), QVariant(qlonglong(id)), hiddenValue()}, same);
    if (r.ok() && ranges_.empty()) {
        r = scalar(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1 WHERE %2 < ? AND rowid <> ? LIMIT ?)")
                       .arg(t, order()),
                   {QVariant(key), hiddenValue(), QVariant(kNear)}, lower);
        if (r.ok() && lower >= kNear)
            r = buildRanges();
    }
    if (r.ok() && !ranges_.empty()) {
        const int b = rangeOf(key);
        r = scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 >= ? AND %2 < ? AND rowid <> ?").arg(t, order()),
                   {QVariant(rangeStart(b)), QVariant(key), hiddenValue()}, lower);
        lower += ranges_[size_t(b)];
    }
    if (r.ok())
        pos = int(lower + same);
    return r;
}

ArchiveResult ArchiveGridSource::firstWhere(const QString &where, const QVariantList &binds, int &pos) const
{
    pos = -1;
    if (!conn_)
        return noConnection();
    ArchiveResult r = checkIndexed();
    if (!r.ok())
        return r;
    QSqlQuery q(conn_->db());
    QVariantList all = binds;
    all << QVariant(hidden_ ? qlonglong(*hidden_) : noRow());
    if (!*indexed_) {
        // The rows that match, whatever their order (no sort over the table);
        // the first of them in the order is found here.
        r = buildOrder();
        if (r.ok())
            r = run(q, QStringLiteral("SELECT Codice, rowid FROM %1 WHERE %2 AND rowid <> ?").arg(tableName(table_), where),
                    all);
        if (!r.ok())
            return r;
        std::optional<Entry> first;
        while (q.next()) {
            const Entry e{keyOf(q.value(0)), q.value(1).toLongLong()};
            if (!first || e < *first)
                first = e;
        }
        if (q.lastError().isValid())
            return ArchiveSqlFailure(q.lastError());
        q.finish();
        return first ? position(first->id, pos) : ArchiveResult{};
    }
    r = run(q,
                          QStringLiteral("SELECT rowid FROM %1 WHERE %2 AND rowid <> ? ORDER BY %3, rowid LIMIT 1")
                              .arg(tableName(table_), where, order()),
                          all);
    if (!r.ok())
        return r;
    if (!q.next())
        return q.lastError().isValid() ? ArchiveSqlFailure(q.lastError()) : ArchiveResult{};
    const qint64 id = q.value(0).toLongLong();
    q.finish();
    return position(id, pos);
}

ArchiveResult ArchiveGridSource::firstWithIdent(const QString &ident, int &pos) const
{
    return firstWhere(QStringLiteral("Ident = ? COLLATE NOCASE"), {QVariant(ident.isNull() ? QString("") : ident)},
                      pos);
}

ArchiveResult ArchiveGridSource::firstWithCode(const QString &typed, int &pos) const
{
    pos = -1;
    constexpr int kDigits = 6;
    if (typed.isEmpty() || typed.size() > kDigits)
        return {};
    for (QChar c : typed)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return {};
    // A whole code as the grid shows it (111 for board 000111): that board.
    // A code written with its zeros is a six-digit code being typed.
    if (typed.front() != QLatin1Char('0')) {
        const qlonglong value = typed.toLongLong();
        ArchiveResult r = firstInKeys(value, value, pos);
        if (!r.ok() || pos >= 0)
            return r;
    }
    // The six-digit codes that begin with the typed digits are one range of values.
    const qlonglong low = QString(typed).leftJustified(kDigits, QLatin1Char('0')).toLongLong();
    const qlonglong high = QString(typed).leftJustified(kDigits, QLatin1Char('9')).toLongLong();
    return firstInKeys(low, high, pos);
}

ArchiveResult ArchiveGridSource::firstInKeys(qlonglong low, qlonglong high, int &pos) const
{
    pos = -1;
    ArchiveResult r = prepare();
    if (!r.ok())
        return r;
    if (*indexed_)
        return firstWhere(QStringLiteral("%1 BETWEEN ? AND ?").arg(order()), {QVariant(low), QVariant(high)}, pos);
    auto it = std::lower_bound(order_.begin(), order_.end(), Entry{low, std::numeric_limits<qint64>::min()});
    if (it != order_.end() && hiddenAt_ == it - order_.begin())
        ++it;
    if (it != order_.end() && it->key <= high)
        pos = shownPlace(size_t(it - order_.begin()));
    return {};
}

ArchiveResult ArchiveGridSource::pageOfOrder(int offset, int limit, std::vector<ArchiveGridRow> &rows) const
{
    // The IDs of the places asked, then those rows by their ID.
    std::vector<qint64> ids;
    for (long long i = offset + (hiddenAt_ >= 0 && hiddenAt_ <= offset ? 1 : 0);
         i < (long long)order_.size() && int(ids.size()) < limit; ++i)
        if (i != hiddenAt_)
            ids.push_back(order_[size_t(i)].id);
    if (ids.empty())
        return {};
    QStringList marks;
    QVariantList binds;
    for (qint64 id : ids) {
        marks << QStringLiteral("?");
        binds << QVariant(qlonglong(id));
    }
    const bool params = table_ == ArchiveTable::Param;
    QSqlQuery q(conn_->db());
    ArchiveResult r = run(q,
                          QStringLiteral("SELECT rowid, Codice, Ident, Data%1 FROM %2 WHERE rowid IN (%3)")
                              .arg(params ? QStringLiteral(", Versione") : QString(), tableName(table_),
                                   marks.join(QLatin1Char(','))),
                          binds);
    if (!r.ok())
        return r;
    std::unordered_map<qint64, ArchiveGridRow> byId;
    while (q.next()) {
        ArchiveGridRow row = gridRowOf(q, params);
        const qint64 id = row.ID;
        byId.emplace(id, std::move(row));
    }
    if (q.lastError().isValid())
        return ArchiveSqlFailure(q.lastError());
    // A row deleted since the listing keeps its place, blank: the places
    // counted from the listing (a row found by its code, the row chosen)
    // stay those of the rows shown.
    for (qint64 id : ids) {
        auto it = byId.find(id);
        if (it != byId.end()) {
            rows.push_back(std::move(it->second));
        } else {
            ArchiveGridRow gone;
            gone.ID = id;
            gone.Gone = true;
            rows.push_back(std::move(gone));
        }
    }
    return {};
}

ArchiveResult ListArchiveGrid(ArchiveState &a, ArchiveTable t, std::unique_ptr<ArchiveGridSource> &out)
{
    out.reset();
    a.DbRs.clear();
    if (!a.DbConn)
        return noConnection();
    a.DbSql = ArchiveListQuery(t);
    auto source = std::make_unique<ArchiveGridSource>(a.DbConn, t);
    if (!a.KeptWalks)
        a.KeptWalks = std::make_shared<ArchiveWalks>();
    source->walks = a.KeptWalks;
    int n = 0;
    const ArchiveResult r = source->count(n);
    if (!r.ok())
        return r;
    a.DbRecordCount = n;
    source->noteListed();
    out = std::move(source);
    return {};
}
