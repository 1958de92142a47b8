#pragma once
// Whether a database holds the archive's two tables in a form this program
// writes exactly as its own: the columns it reads and writes, and a row key
// of the engine's own (rowid) by which every write reaches one row, whatever
// another program made of the ID column (a plain integer, a key of its own,
// none at all). A table whose conflict rule would delete other rows behind
// a write, uncounted, is refused before anything is written.
#include <QSqlError>
#include <QString>

class QSqlDatabase;

namespace ArchiveSchema {

struct CheckResult {
    enum class Kind { Fit, MissingTables, Differs, Unreadable } kind = Kind::Fit;
    QString differs;   // Differs: what differs, in words ("la tabella tabParam non ha la colonna Versione")
    QSqlError error;   // Unreadable: what the engine met while reading the file's layout
    bool ok() const { return kind == Kind::Fit; }
};

// Reads the layout of both tables on `db` (nothing is written).
CheckResult CheckArchiveTables(const QSqlDatabase &db);

// The name every statement of the archive gives a row's key.
inline constexpr const char *kRowKey = "rowid";

} // namespace ArchiveSchema
