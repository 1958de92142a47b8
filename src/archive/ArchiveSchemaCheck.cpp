#include "archive/ArchiveSchemaCheck.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace ArchiveSchema {

namespace {

struct TableLayout {
    const char *name;
    QStringList columns;   // those the program reads and writes (the key is the engine's own)
};

const TableLayout kTables[] = {
    {"tabParam", {"Codice", "Ident", "Data", "Versione", "Parametri"}},
    {"tabEventi", {"Codice", "Ident", "Data", "Eventi"}},
};

CheckResult unreadable(const QSqlQuery &q) { return CheckResult{CheckResult::Kind::Unreadable, {}, q.lastError()}; }

CheckResult differs(const QString &what) { return CheckResult{CheckResult::Kind::Differs, what, {}}; }

QString joined(const QStringList &names)
{
    if (names.size() == 1)
        return names.front();
    return QStringList(names.mid(0, names.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" e ") + names.back();
}

CheckResult checkTable(const QSqlDatabase &db, const TableLayout &t)
{
    const QString name = QString::fromLatin1(t.name);
    QSqlQuery q(db);
    q.setForwardOnly(true);

    if (!q.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?")))
        return unreadable(q);
    q.addBindValue(name);
    if (!q.exec() || !q.next())
        return q.lastError().isValid() ? unreadable(q) : CheckResult{CheckResult::Kind::MissingTables, {}, {}};
    const QString sql = q.value(0).toString();
    q.finish();

    // The columns, by name as the engine matches them (case ignored).
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(name)))
        return unreadable(q);
    QStringList declared;
    bool rowidIsKey = false;   // a column named rowid that is the row key itself
    int keyColumns = 0;
    bool rowidColumn = false;
    while (q.next()) {
        const QString col = q.value(1).toString();
        declared << col.toLower();
        if (q.value(5).toInt() > 0)
            ++keyColumns;
        if (col.compare(QLatin1String(kRowKey), Qt::CaseInsensitive) == 0) {
            rowidColumn = true;
            rowidIsKey = q.value(5).toInt() > 0 && q.value(2).toString().compare(QLatin1String("INTEGER"),
                                                                                   Qt::CaseInsensitive) == 0;
        }
    }
    if (q.lastError().isValid())
        return unreadable(q);
    QStringList missing;
    for (const QString &c : t.columns)
        if (!declared.contains(c.toLower()))
            missing << c;
    if (!missing.isEmpty())
        return differs(QStringLiteral("la tabella %1 non ha %2 %3")
                           .arg(name, missing.size() == 1 ? QStringLiteral("la colonna") : QStringLiteral("le colonne"),
                                joined(missing)));

    // Every write goes by the engine's own row key: a table without one, or
    // with a column that takes its name, cannot be written one row at a time.
    const QRegularExpression withoutRowid(QStringLiteral("\\bWITHOUT\\s+ROWID\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (withoutRowid.match(sql).hasMatch())
        return differs(QStringLiteral("la tabella %1 è senza chiave di riga (WITHOUT ROWID)").arg(name));
    if (rowidColumn && !(rowidIsKey && keyColumns == 1))
        return differs(QStringLiteral("la colonna rowid della tabella %1 nasconde la chiave di riga").arg(name));

    // A rule of the table that deletes other rows behind a write, which the
    // engine does not count among the rows a write changed. (What a trigger
    // changes is counted: each write checks it.)
    const QRegularExpression replace(QStringLiteral("\\bON\\s+CONFLICT\\s+REPLACE\\b"),
                                     QRegularExpression::CaseInsensitiveOption);
    if (replace.match(sql).hasMatch())
        return differs(QStringLiteral("la tabella %1 sostituisce le righe in conflitto (ON CONFLICT REPLACE)").arg(name));
    return {};
}

}  // namespace

CheckResult CheckArchiveTables(const QSqlDatabase &db)
{
    for (const TableLayout &t : kTables) {
        const CheckResult r = checkTable(db, t);
        if (!r.ok())
            return r;
    }
    return {};
}

} // namespace ArchiveSchema
