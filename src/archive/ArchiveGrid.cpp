#include "archive/ArchiveGrid.h"

#include <algorithm>
#include <limits>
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

ArchiveResult run(QSqlQuery &q, const QString &sql, const QVariantList &binds)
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

ArchiveResult ArchiveGridSource::count(int &n) const
{
    n = 0;
    if (!conn_)
        return noConnection();
    // The plain count reads the smallest index by its pages; the hidden row
    // is taken off after.
    qlonglong all = 0, hidden = 0;
    ArchiveResult r = scalar(QStringLiteral("SELECT count(*) FROM %1").arg(tableName(table_)), {}, all);
    if (r.ok() && hidden_)
        r = scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE ID = ?").arg(tableName(table_)), {hiddenValue()},
                   hidden);
    if (r.ok())
        n = int(all - hidden);
    return r;
}

QString ArchiveGridSource::pageQuery(ArchiveTable t, bool fromKey)
{
    return QStringLiteral("SELECT ID, Codice, Ident, Data%1 FROM %2 WHERE %4 ID <> ? ORDER BY %3, ID LIMIT ? OFFSET ?")
        .arg(t == ArchiveTable::Param ? QStringLiteral(", Versione") : QString(), tableName(t), order(),
             fromKey ? order() + QStringLiteral(" >= ? AND") : QString());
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
                                         " AND ID <> ?) FROM r")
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
    if (!conn_)
        return noConnection();
    const bool params = table_ == ArchiveTable::Param;
    QVariantList binds;
    bool fromKey = false;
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
    while (q.next()) {
        ArchiveGridRow row;
        row.ID = q.value(0).toLongLong();
        row.Codice = q.value(1).toString();
        row.Ident = q.value(2).toString();
        row.Data = q.value(3).toString();
        if (params)
            row.Versione = q.value(4).toByteArray();
        rows.push_back(std::move(row));
    }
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
    // Its key; no row, no place.
    QSqlQuery q(conn_->db());
    ArchiveResult r = run(q, QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?").arg(order(), tableName(table_)),
                          {QVariant(qlonglong(id))});
    if (!r.ok())
        return r;
    if (!q.next())
        return q.lastError().isValid() ? ArchiveSqlFailure(q.lastError()) : ArchiveResult{};
    const qlonglong key = q.value(0).toLongLong();
    q.finish();
    // The rows before it: those of the same key and a lower ID, and those of
    // a lower key, each a range of the order's index.
    qlonglong same = 0, lower = 0;
    const QString t = tableName(table_);
    r = scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ? AND ID < ? AND ID <> ?").arg(t, order()),
               {QVariant(key), QVariant(qlonglong(id)), hiddenValue()}, same);
    if (r.ok() && ranges_.empty()) {
        r = scalar(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1 WHERE %2 < ? AND ID <> ? LIMIT ?)")
                       .arg(t, order()),
                   {QVariant(key), hiddenValue(), QVariant(kNear)}, lower);
        if (r.ok() && lower >= kNear)
            r = buildRanges();
    }
    if (r.ok() && !ranges_.empty()) {
        const int b = rangeOf(key);
        r = scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 >= ? AND %2 < ? AND ID <> ?").arg(t, order()),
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
    QSqlQuery q(conn_->db());
    QVariantList all = binds;
    all << QVariant(hidden_ ? qlonglong(*hidden_) : noRow());
    ArchiveResult r = run(q,
                          QStringLiteral("SELECT ID FROM %1 WHERE %2 AND ID <> ? ORDER BY %3, ID LIMIT 1")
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
    // The six-digit codes that begin with the typed digits are one range of values.
    const qlonglong low = QString(typed).leftJustified(kDigits, QLatin1Char('0')).toLongLong();
    const qlonglong high = QString(typed).leftJustified(kDigits, QLatin1Char('9')).toLongLong();
    return firstWhere(QStringLiteral("%1 BETWEEN ? AND ?").arg(order()), {QVariant(low), QVariant(high)}, pos);
}

ArchiveResult ListArchiveGrid(ArchiveState &a, ArchiveTable t, std::unique_ptr<ArchiveGridSource> &out)
{
    out.reset();
    a.DbRs.clear();
    if (!a.DbConn)
        return noConnection();
    a.DbSql = ArchiveListQuery(t);
    auto source = std::make_unique<ArchiveGridSource>(a.DbConn, t);
    int n = 0;
    const ArchiveResult r = source->count(n);
    if (!r.ok())
        return r;
    a.DbRecordCount = n;
    out = std::move(source);
    return {};
}
