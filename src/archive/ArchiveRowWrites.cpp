/*
 * Writes rows of tabParam and tabEventi and confirms each write before reporting success. An
 * insert or update runs its statement, checks that the connection's change count moved by exactly
 * one, then reads the row back by rowid and compares it column by column; a delete ends at the
 * count. One list of Written values supplies the column names, the binds and the read-back. No
 * transaction is begun or ended here: a check can fail after the statement has run, so the caller
 * must hold a transaction and roll it back for the messages' "nothing was saved" to be true.
 */
#include "archive/ArchiveRowWrites.h"

#include <vector>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace archive::rows {

namespace {

// Closing words of the messages; CheckOneRow takes them as an argument because it serves both
// saves and deletes.
const QString kNotSaved = QStringLiteral("nessun dato è stato salvato");
const QString kNotDeleted = QStringLiteral("nessun record è stato cancellato");

// For failures found by the checks here, where SQLite itself reported no error.
ArchiveResult Fail(const QString &description)
{
    return ArchiveResult{ArchiveFailure::Other, kArchiveErrFail, description};
}

// How a column's stored value is compared with what was written.
enum class Form {
    Text,    // the same text
    Code,    // a number stands for the code with its leading zeros
    Ident,   // a number stands for its eight digits
    Bytes,   // the same bytes
};

// The column name goes into the SQL text as it is, so it must be a fixed name from the code; the
// value is always bound.
struct Written {
    const char *column;
    QVariant value;
    Form form;
};

// SQLite may convert a text on storing it, by the column's declared type: 000111 put in a numeric
// column comes back as the number 111.
bool IsNumber(const QVariant &v)
{
    const int t = v.typeId();
    return t == QMetaType::LongLong || t == QMetaType::Int || t == QMetaType::Double;
}

QString Shown(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("<NULLO>");
    // A blob is shown by its length, which keeps its bytes out of the message.
    if (v.typeId() == QMetaType::QByteArray)
        return QStringLiteral("%1 byte").arg(v.toByteArray().size());
    return QStringLiteral("'%1'").arg(v.toString());
}

// A stored NULL never matches, whatever was written. A column that kept the text falls through to
// the exact comparison at the end, which also requires the stored type to be text.
bool Same(const QVariant &stored, const Written &w)
{
    if (stored.isNull())
        return false;
    switch (w.form) {
    case Form::Bytes:
        return stored.typeId() == QMetaType::QByteArray && stored.toByteArray() == w.value.toByteArray();
    case Form::Code:
        if (IsNumber(stored)) {
            // Written 000111 and stored 111: the zeros are stripped from the written text, and
            // "111" equals "111".
            QString written = w.value.toString();
            while (written.startsWith(QLatin1Char('0')))
                written.remove(0, 1);
            return stored.toString() == written;
        }
        break;
    case Form::Ident:
        // Stored 1234 is padded to 00001234 before comparing. A text such as 00001E10 that a
        // numeric column turned into 10000000000 gives eleven digits, so the change is caught.
        if (stored.typeId() == QMetaType::LongLong || stored.typeId() == QMetaType::Int)
            return QStringLiteral("%1").arg(stored.toLongLong(), 8, 10, QLatin1Char('0'))
                       .compare(w.value.toString(), Qt::CaseInsensitive) == 0;
        break;
    case Form::Text:
        break;
    }
    return stored.typeId() == QMetaType::QString && stored.toString() == w.value.toString();
}

// Rows changed on `db` so far, those its triggers changed too.
qlonglong TotalChanges(QSqlDatabase &db)
{
    QSqlQuery q(db);
    // The count runs from the opening of the connection, so it means something only as a
    // difference between two readings on the same connection; -1 marks a reading that failed.
    return q.exec(QStringLiteral("SELECT total_changes()")) && q.next() ? q.value(0).toLongLong() : -1;
}

// The write changed exactly one row: none else, not even through a trigger
// of a table made elsewhere.
ArchiveResult CheckOneRow(QSqlDatabase &db, qlonglong before, const char *table, const QString &notDone)
{
    const qlonglong changed = TotalChanges(db) - before;
    // A failed first reading has to be refused by itself: -1 before and 0 after would also differ
    // by one. A failed second reading gives a difference below one and fails on the count.
    if (before >= 0 && changed == 1)
        return {};
    return Fail(QStringLiteral("La scrittura nella tabella %1 avrebbe modificato %2 righe invece di una: %3.")
                    .arg(QLatin1String(table))
                    .arg(changed)
                    .arg(notDone));
}

// Row `id` holds what was written, column by column.
ArchiveResult CheckStored(QSqlDatabase &db, const char *table, qint64 id, const std::vector<Written> &written)
{
    // The columns are selected in the order of `written`, so that result column i belongs to
    // written[i] in the loop below.
    QStringList columns;
    for (const Written &w : written)
        columns << QLatin1String(w.column);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(columns.join(QStringLiteral(", ")),
                                                                          QLatin1String(table))))
        return ArchiveSqlFailure(q.lastError());
    q.addBindValue(QVariant(qlonglong(id)));
    if (!q.exec())
        return ArchiveSqlFailure(q.lastError());
    // next() returns false both for an error and for no row; lastError tells them apart.
    if (!q.next())
        return q.lastError().isValid()
                   ? ArchiveSqlFailure(q.lastError())
                   : Fail(QStringLiteral("La riga scritta non si ritrova nella tabella %1: %2.")
                              .arg(QLatin1String(table), kNotSaved));
    for (size_t i = 0; i < written.size(); ++i) {
        const QVariant stored = q.value(int(i));
        if (!Same(stored, written[i]))
            return Fail(QStringLiteral("La colonna %1 della tabella %2 non conserva il valore scritto"
                                       " (%3 diventa %4): %5.")
                            .arg(QLatin1String(written[i].column), QLatin1String(table), Shown(written[i].value),
                                 Shown(stored), kNotSaved));
    }
    return {};
}

// Binds go to the question marks by position, so their order must follow the SQL. The query
// belongs to the caller, who can still read its rows or its last inserted key.
ArchiveResult Run(QSqlQuery &q, const QString &sql, const QVariantList &binds)
{
    if (!q.prepare(sql))
        return ArchiveSqlFailure(q.lastError());
    for (const QVariant &v : binds)
        q.addBindValue(v);
    if (!q.exec())
        return ArchiveSqlFailure(q.lastError());
    return {};
}

ArchiveResult DuplicateIdent(const QString &ident)
{
    // Its own failure kind lets a caller tell a taken Ident from any other refusal.
    return ArchiveResult{ArchiveFailure::DuplicateIdent, kArchiveErrDuplicateKey,
                         QStringLiteral("Il valore di Ident %1 è già presente nella tabella tabParam.").arg(ident)};
}

// An insert into `table` of `written`, checked.
ArchiveResult Insert(QSqlDatabase &db, const char *table, const std::vector<Written> &written)
{
    QStringList columns, marks;
    QVariantList binds;
    for (const Written &w : written) {
        columns << QLatin1String(w.column);
        marks << QStringLiteral("?");
        binds << w.value;
    }
    // Read just before the statement: any other write in between on this connection would be
    // counted as part of it.
    const qlonglong before = TotalChanges(db);
    QSqlQuery q(db);
    ArchiveResult r = Run(q,
                          QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(QLatin1String(table), columns.join(QStringLiteral(", ")),
                                   marks.join(QStringLiteral(", "))),
                          binds);
    if (r.ok())
        r = CheckOneRow(db, before, table, kNotSaved);
    if (!r.ok())
        return r;
    // Asked of the query that did the insert, which must still be active; the checks in between
    // use queries of their own.
    const QVariant id = q.lastInsertId();
    if (!id.isValid())
        return Fail(QStringLiteral("La riga scritta non si ritrova nella tabella %1: %2.")
                        .arg(QLatin1String(table), kNotSaved));
    return CheckStored(db, table, id.toLongLong(), written);
}

}  // namespace

ArchiveResult CheckIdentFree(QSqlDatabase &db, const QString &ident, std::optional<qint64> exceptId)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Also for archives made before the column itself ignored case.
    ArchiveResult r = Run(q, QStringLiteral("SELECT rowid FROM tabParam WHERE Ident = ? COLLATE NOCASE"),
                          {TextValue(ident)});
    if (!r.ok())
        return r;
    // Goes through all matches, since the first may be the excepted row itself: when row 7 keeps
    // its Ident, row 7 is skipped and another match is still a duplicate.
    while (q.next())
        if (!exceptId || q.value(0).toLongLong() != *exceptId)
            return DuplicateIdent(ident);
    // The loop also ends when a read fails; without this test the Ident would then pass as free.
    if (q.lastError().isValid())
        return ArchiveSqlFailure(q.lastError());
    return {};
}

ArchiveResult InsertParam(QSqlDatabase &db, const QString &codice, const QString &ident, const QByteArray &versione,
                          const QByteArray &parametri, const QDateTime &now)
{
    // Asked before the insert, so that a taken Ident is reported as such and nothing has been
    // written yet.
    const ArchiveResult r = CheckIdentFree(db, ident, std::nullopt);
    if (!r.ok())
        return r;
    return Insert(db, "tabParam",
                  {{"Codice", TextValue(codice), Form::Code},
                   {"Ident", TextValue(ident), Form::Ident},
                   {"Data", TextValue(ArchiveDateText(now)), Form::Text},
                   {"Versione", BytesValue(versione), Form::Bytes},
                   {"Parametri", BytesValue(parametri), Form::Bytes}});
}

ArchiveResult UpdateParam(QSqlDatabase &db, qint64 id, const QString *codice, const QString *ident,
                          const QByteArray &versione, const QByteArray &parametri, const QDateTime &now)
{
    if (ident) {
        const ArchiveResult r = CheckIdentFree(db, *ident, id);
        if (!r.ok())
            return r;
    }
    std::vector<Written> written;
    // The board's columns change only as a pair: with either pointer null, both keep their stored
    // values and are left out of the read-back too.
    if (codice && ident) {
        written.push_back({"Codice", TextValue(*codice), Form::Code});
        written.push_back({"Ident", TextValue(*ident), Form::Ident});
    }
    written.push_back({"Versione", BytesValue(versione), Form::Bytes});
    written.push_back({"Data", TextValue(ArchiveDateText(now)), Form::Text});
    written.push_back({"Parametri", BytesValue(parametri), Form::Bytes});
    QStringList sets;
    QVariantList binds;
    for (const Written &w : written) {
        sets << QStringLiteral("%1 = ?").arg(QLatin1String(w.column));
        binds << w.value;
    }
    // Bound last, for the question mark of the WHERE clause that follows those of the SET list.
    binds << QVariant(qlonglong(id));
    const qlonglong before = TotalChanges(db);
    QSqlQuery q(db);
    ArchiveResult r =
        Run(q, QStringLiteral("UPDATE tabParam SET %1 WHERE rowid = ?").arg(sets.join(QStringLiteral(", "))), binds);
    // An `id` no longer in the table changes 0 rows without an SQL error; the count turns that
    // into a failure.
    if (r.ok())
        r = CheckOneRow(db, before, "tabParam", kNotSaved);
    if (r.ok())
        r = CheckStored(db, "tabParam", id, written);
    return r;
}

ArchiveResult DeleteParam(QSqlDatabase &db, qint64 id)
{
    const qlonglong before = TotalChanges(db);
    QSqlQuery q(db);
    ArchiveResult r = Run(q, QStringLiteral("DELETE FROM tabParam WHERE rowid = ?"), {QVariant(qlonglong(id))});
    // The count is the whole check here, as no row is left to read back: 0 means the row was
    // already gone, 2 that a trigger changed another one.
    if (r.ok())
        r = CheckOneRow(db, before, "tabParam", kNotDeleted);
    return r;
}

ArchiveResult InsertEvent(QSqlDatabase &db, const QString &codice, const QString &ident, const QByteArray &eventi,
                          const QDateTime &now)
{
    // No CheckIdentFree here: an Ident that already has event rows is not refused by this
    // function.
    return Insert(db, "tabEventi",
                  {{"Codice", TextValue(codice), Form::Code},
                   {"Ident", TextValue(ident), Form::Ident},
                   {"Data", TextValue(ArchiveDateText(now)), Form::Text},
                   {"Eventi", BytesValue(eventi), Form::Bytes}});
}

}  // namespace archive::rows
