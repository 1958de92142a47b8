#pragma once
// The archive's row writes. Each goes by the row's own key (rowid, whatever
// the ID column of a table made elsewhere holds) and is checked: it changed
// exactly one row, and that row holds what was written (a column of another
// type may turn a text into a number). Any other outcome is a failure that
// says what was not done; the caller's transaction undoes the write.
#include <optional>
#include <QByteArray>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include "archive/ArchiveStore.h"

namespace archive::rows {

// A null QString or QByteArray would be bound as SQL NULL; the archive always
// holds a value, even an empty one.
inline QVariant TextValue(const QString &s) { return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s); }
inline QVariant BytesValue(const QByteArray &b) { return b.isNull() ? QVariant(QByteArray("", 0)) : QVariant(b); }

// Refuses an Ident that another tabParam row (other than `exceptId`) already holds.
ArchiveResult CheckIdentFree(QSqlDatabase &db, const QString &ident, std::optional<qint64> exceptId);

// A new tabParam row.
ArchiveResult InsertParam(QSqlDatabase &db, const QString &codice, const QString &ident, const QByteArray &versione,
                          const QByteArray &parametri, const QDateTime &now);
// Row `id` of tabParam rewritten: its set, version and date, and with
// `codice` and `ident` those too.
ArchiveResult UpdateParam(QSqlDatabase &db, qint64 id, const QString *codice, const QString *ident,
                          const QByteArray &versione, const QByteArray &parametri, const QDateTime &now);
// Row `id` of tabParam deleted.
ArchiveResult DeleteParam(QSqlDatabase &db, qint64 id);
// A new tabEventi row.
ArchiveResult InsertEvent(QSqlDatabase &db, const QString &codice, const QString &ident, const QByteArray &eventi,
                          const QDateTime &now);

}  // namespace archive::rows
