// The indexes an archive of an earlier version lacks: found, and added once
// by the first connection that can write.
#include "archive/ArchiveStore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include "archive/ArchiveSchema.h"

namespace {

// Only a missing one is written: an archive that has them all is only read.
QStringList MissingIndexes(QSqlDatabase db)
{
    QStringList missing;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'")))
        return missing;
    QStringList present;
    while (q.next())
        present << q.value(0).toString();
    for (const ArchiveSchema::Index &i : ArchiveSchema::kIndexes)
        if (!present.contains(QLatin1String(i.Name), Qt::CaseInsensitive))
            missing << QString::fromLatin1(i.Create);
    return missing;
}

ArchiveResult Exec(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        return ArchiveSqlFailure(q.lastError());
    return {};
}

// The connection's busy time, in milliseconds.
int BusyTimeout(QSqlDatabase &db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("PRAGMA busy_timeout")) && q.next() ? q.value(0).toInt() : 0;
}

// In one transaction: all of them or none. Another program writing to the
// file (or reading it, which holds off the commit) makes the build give up
// at once instead of after the busy time: the opening goes on without them,
// and the next connection that can write tries again. The statements after
// it wait their busy time as before.
ArchiveResult AddMissingIndexes(QSqlDatabase db, const QStringList &missing)
{
    const int busy = BusyTimeout(db);
    Exec(db, QStringLiteral("PRAGMA busy_timeout = 0"));
    ArchiveResult r = Exec(db, QStringLiteral("BEGIN IMMEDIATE"));
    const bool open = r.ok();
    for (const QString &sql : missing)
        if (r.ok())
            r = Exec(db, sql);
    if (r.ok())
        r = Exec(db, QStringLiteral("COMMIT"));
    if (!r.ok() && open)
        Exec(db, QStringLiteral("ROLLBACK"));
    Exec(db, QStringLiteral("PRAGMA busy_timeout = %1").arg(busy));
    return r;
}

}  // namespace

bool ArchiveLacksIndexes(const ArchiveState &a)
{
    return a.DbConn && !MissingIndexes(a.DbConn->db()).isEmpty();
}

bool ArchiveCanTakeIndexes(const ArchiveState &a)
{
    return a.DbConn && !a.DbConn->readOnly() && !a.IndexesRefused.count(a.DbConn->path())
           && ArchiveLacksIndexes(a);
}

bool AddArchiveIndexes(ArchiveState &a)
{
    if (!a.DbConn)
        return false;
    const QStringList missing = MissingIndexes(a.DbConn->db());
    if (missing.isEmpty())
        return true;
    if (a.DbConn->readOnly() || a.IndexesRefused.count(a.DbConn->path()))
        return false;
    if (a.OnIndexBuild)
        a.OnIndexBuild(true);
    const ArchiveResult r = AddMissingIndexes(a.DbConn->db(), missing);
    // A lock may be gone at the next write; any other refusal is the file's own.
    if (!r.ok() && !ArchiveHeldByAnother(r))
        a.IndexesRefused.insert(a.DbConn->path());
    if (a.OnIndexBuild)
        a.OnIndexBuild(false);
    return r.ok();
}
