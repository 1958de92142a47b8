#pragma once
// The local archive: the database file, its connection and the rows of
// tabParam (one parameter set per Ident) and tabEventi (one row per event
// memory read). Every value reaches SQL as a bound parameter; blobs are bound
// as bytes. The store never creates a database: a missing file, or one that
// is not an SQLite archive, is reported and left as it is.
#include <optional>
#include <QByteArray>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include "archive/ArchiveState.h"

class QSqlError;

enum class ArchiveTable { Param, Eventi };

// How a connection is opened. ReadWrite and Plain both allow writing (the
// engine makes no difference between them); ReadOnly never writes.
enum class ArchiveOpen { ReadWrite, Plain, ReadOnly };

enum class ArchiveFailure {
    None,
    FileNotFound,    // 3024: no archive file at DbPath
    CannotOpen,      // E_FAIL: the file is not an SQLite archive (or not this one) or cannot be opened
    DuplicateIdent,  // 3022: another row already holds this Ident
    NullValue,       // 94: a column read holds no value
    EmptySet,        // a parameter row asked to hold no set at all: refused, nothing written
    RowGone,         // the row as listed is no longer in the archive (deleted, replaced, its ID reused)
    Other,           // anything else, numbered by the database engine (a write refused, ...)
};

inline constexpr int kArchiveErrFileNotFound = 3024;
inline constexpr int kArchiveErrDuplicateKey = 3022;
inline constexpr int kArchiveErrNullValue = 94;
inline constexpr int kArchiveErrFail = static_cast<int>(0x80004005u);   // -2147467259

struct ArchiveResult {
    ArchiveFailure Kind = ArchiveFailure::None;
    int Number = 0;
    QString Description;

    bool ok() const { return Kind == ArchiveFailure::None; }
    bool duplicate() const { return Kind == ArchiveFailure::DuplicateIdent; }
};

// An open connection to the archive file. Each instance has its own
// connection name, removed when the instance is destroyed.
class ArchiveDb {
public:
    ~ArchiveDb();
    ArchiveDb(const ArchiveDb &) = delete;
    ArchiveDb &operator=(const ArchiveDb &) = delete;

    // Opens an existing archive; refuses a missing file (not created), and a
    // file that cannot be read, is not an SQLite database, is damaged, or
    // lacks the archive's two tables in a form this program writes one row
    // at a time (ArchiveSchema::CheckArchiveTables; not touched). Each refusal's
    // description is an Italian sentence naming the file.
    // The indexes an earlier archive lacks are not added here (see
    // AddArchiveIndexes, which OpenArchive calls).
    static ArchiveResult open(const QString &path, ArchiveOpen mode, std::shared_ptr<ArchiveDb> &out);

    QSqlDatabase db() const;
    const QString &path() const { return path_; }
    bool readOnly() const { return readOnly_; }

private:
    ArchiveDb() = default;
    QString name_;
    QString path_;
    bool readOnly_ = false;
};

// --- the file -------------------------------------------------------------

// Beside the program, or in the per-user data folder when the program's
// folder is not writable; DbPathOverride wins when set.
QString ArchiveDefaultPath(const ArchiveState &a);
// DbPath := ArchiveDefaultPath. In the per-user folder, the first use copies
// the archive delivered beside the program there (never over an existing file).
void RebuildDbPath(ArchiveState &a);
// True when the file starts with the SQLite header.
bool IsSqliteArchiveFile(const QString &path);

// --- connections ------------------------------------------------------------

// A new connection on DbPath (rebuilt when empty) into DbConn; the previous
// connection is released first. DbConn stays empty on failure. A connection
// that can write gives an earlier archive its indexes (AddArchiveIndexes),
// unless `addIndexes` is false.
ArchiveResult OpenArchive(ArchiveState &a, ArchiveOpen mode = ArchiveOpen::ReadWrite, bool addIndexes = true);

// What is told while an earlier archive's indexes are built.
inline const QString kArchiveIndexBuildText = QStringLiteral("AGGIORNAMENTO ARCHIVIO IN CORSO...");
// What is told while an archive without them is read in its order, in one
// pass over the file.
inline const QString kArchiveWalkText = QStringLiteral("LETTURA DELL'ARCHIVIO IN CORSO...");

// Whether DbConn lacks some of the archive's indexes (an archive of an
// earlier version), whether or not it can take them.
bool ArchiveLacksIndexes(const ArchiveState &a);
// Whether AddArchiveIndexes would build them on DbConn: it lacks some, can
// be written, and has not refused them before.
bool ArchiveCanTakeIndexes(const ArchiveState &a);
// The one place where an earlier archive gets the indexes it lacks, on
// DbConn, in one transaction (the rows untouched), told through
// OnIndexBuild while it runs. A file that cannot take them is remembered in
// IndexesRefused and never tried again; one held by another program is
// tried again by the next connection that can write. True when DbConn has
// them all afterwards.
bool AddArchiveIndexes(ArchiveState &a);
// Closes and destroys DbConn, empties DbRs.
void ReleaseArchive(ArchiveState &a);

// --- queries on DbConn ------------------------------------------------------

// The fixed list queries.
QString ArchiveListQuery(ArchiveTable t);

// A row as the archive window listed it. A write by row acts on it only while
// its ID, code and Ident all still match: a file replaced under the window,
// or an ID given again to another board, never lets the write reach the row
// of another board. A code or Ident the row holds no value for (NULL, shown
// blank) matches only a row that holds none either.
// ID is the row's own key (rowid). With `Stored`, CodiceValue and IdentValue
// are the values exactly as the row held them (a number, a text with
// blanks, ...), and the row matches only while it still holds those.
struct ArchiveListedRow {
    qint64 ID = 0;
    QString Codice;
    QString Ident;
    bool CodiceNull = false;
    bool IdentNull = false;
    bool Stored = false;
    QVariant CodiceValue{};
    QVariant IdentValue{};
};

// What a lookup matches: by code and Ident; by ID, code and Ident; by ID.
// CodiceNull / IdentNull: the column holds no value (a row as listed).
struct ArchiveKey {
    std::optional<qint64> ID;
    std::optional<QString> Codice;
    std::optional<QString> Ident;
    bool CodiceNull = false;
    bool IdentNull = false;
    // The values exactly as a listed row held them (see ArchiveListedRow);
    // without, a board's code and Ident in any of the forms that name it.
    bool Stored = false;
    QVariant CodiceValue{};
    QVariant IdentValue{};
    static ArchiveKey byCodeIdent(const QString &codice, const QString &ident)
    {
        ArchiveKey k;
        k.Codice = codice;
        k.Ident = ident;
        return k;
    }
    static ArchiveKey byIdCodeIdent(qint64 id, const QString &codice, const QString &ident)
    {
        ArchiveKey k = byCodeIdent(codice, ident);
        k.ID = id;
        return k;
    }
    static ArchiveKey byId(qint64 id)
    {
        ArchiveKey k;
        k.ID = id;
        return k;
    }
    static ArchiveKey byListedRow(const ArchiveListedRow &r)
    {
        ArchiveKey k = byIdCodeIdent(r.ID, r.Codice, r.Ident);
        k.CodiceNull = r.CodiceNull;
        k.IdentNull = r.IdentNull;
        k.Stored = r.Stored;
        k.CodiceValue = r.CodiceValue;
        k.IdentValue = r.IdentValue;
        return k;
    }
};

// List: every row of the table into DbRs (left there for the grid), the count
// into DbRecordCount, the query into DbSql. Needs an open DbConn.
ArchiveResult ListArchive(ArchiveState &a, ArchiveTable t);
// Lookup: the matching rows into DbRs (in the order of the rows' key), the query into
// DbSql. Needs an open DbConn.
ArchiveResult LookupArchive(ArchiveState &a, ArchiveTable t, const ArchiveKey &key);

// --- operations -------------------------------------------------------------
// `now` is the time written into Data (the local short date and time).
// InsertEventRow, SaveParamRow and ParamRowExists rebuild DbPath first (their
// windows always use the archive beside the program); the archive window's
// operations use DbPath as it is (rebuilt only when empty), so that a file the
// user located stays in use.

// Archive window load: a read-write connection into DbConn (`addIndexes`:
// as OpenArchive).
ArchiveResult OpenForBrowsing(ArchiveState &a, bool addIndexes = true);

// Event viewer: a new read-write connection; adds a row; releases the
// connection. Its cost does not grow with the table (nothing is counted).
ArchiveResult InsertEventRow(ArchiveState &a, const QString &codice, const QString &ident,
                             const QByteArray &eventi, const QDateTime &now = QDateTime::currentDateTime());

// Parameter window (and the archive copy after programming): a new read-write
// connection; the row of this code and Ident is overwritten, or a row added
// when there is none. An empty `parametri` is refused (EmptySet) before the
// file is touched: a row without a set would only hide the board's Ident.
// One transaction: on any failure nothing is stored. The connection is
// released in every case.
ArchiveResult SaveParamRow(ArchiveState &a, const QString &codice, const QString &ident,
                           const QByteArray &versione, const QByteArray &parametri,
                           const QDateTime &now = QDateTime::currentDateTime());

// SaveParamRow into the file at `path` as it is (the archive a question was
// asked on), DbPath not rebuilt: a change of the archive in use since never
// redirects the write.
ArchiveResult SaveParamRowIn(ArchiveState &a, const QString &path, const QString &codice, const QString &ident,
                             const QByteArray &versione, const QByteArray &parametri,
                             const QDateTime &now = QDateTime::currentDateTime());

// The failure of another program's hold on the file (a lock): the same
// operation may well succeed a moment later.
bool ArchiveHeldByAnother(const ArchiveResult &r);

// Whether a tabParam row holds this code and Ident (the question after a
// read): a new read-write connection, the lookup, the connection released.
// An archive that cannot be written fails here (number 8), so the user is
// told before being asked to save; a lock held by another program does not.
ArchiveResult ParamRowExists(ArchiveState &a, const QString &codice, const QString &ident, bool &exists);

// Archive window Leggi: a new connection; with `id` the lookup by ID, code and
// Ident, else by code and Ident. Found: the blob into `text`, and DbData,
// DbIdent, DbCodice (and DbVersione for tabParam). The connection stays in
// DbConn (released after a NULL column or a duplicate-key failure).
ArchiveResult ReadArchiveRow(ArchiveState &a, ArchiveTable t, std::optional<qint64> id,
                             const QString &codice, const QString &ident, QByteArray &text, bool &found);
// The same for the row chosen in the grid, as it was listed (its NULLs too).
ArchiveResult ReadArchiveRow(ArchiveState &a, ArchiveTable t, const ArchiveListedRow &row, QByteArray &text,
                             bool &found);

// Archive window Salva: a new connection; with `row` the lookup by its ID,
// code and Ident, else by code and Ident. Found: its Versione, Data and
// Parametri are rewritten, its code and Ident kept. None: with `row`, nothing
// is written (RowGone); without, a row is added with this code and Ident. An
// empty `parametri` is refused (EmptySet), nothing written. One transaction.
// The connection stays in DbConn (released after a duplicate).
ArchiveResult StoreParamRow(ArchiveState &a, const std::optional<ArchiveListedRow> &row, const QString &codice,
                            const QString &ident, const QByteArray &versione, const QByteArray &parametri,
                            const QDateTime &now = QDateTime::currentDateTime());

// Archive window Salva after Cancella in the duplicate-Ident mode: the old
// row `replaced` is deleted and the set stored as StoreParamRow stores it, in
// one transaction, so that the old board's set is never lost without the new
// one saved. An old row no longer as listed stops it all (RowGone). Without
// `replaced`, StoreParamRow.
ArchiveResult ReplaceParamRow(ArchiveState &a, const std::optional<ArchiveListedRow> &replaced,
                              const std::optional<ArchiveListedRow> &row, const QString &codice,
                              const QString &ident, const QByteArray &versione, const QByteArray &parametri,
                              const QDateTime &now = QDateTime::currentDateTime());

// Archive window Cancella: the lookup of StoreParamRow; the first row found is
// deleted. With `row` and none found, nothing is deleted (RowGone). The
// connection stays in DbConn. A read-only file is told as a row that cannot
// be deleted.
ArchiveResult DeleteParamRow(ArchiveState &a, const std::optional<ArchiveListedRow> &row, const QString &codice,
                             const QString &ident, bool &deleted);

// A failure of the database engine as the operations above report it.
ArchiveResult ArchiveSqlFailure(const QSqlError &e);

// --- texts ------------------------------------------------------------------

// The Italian short date and time (dd/MM/yyyy HH:mm:ss) whatever the
// machine's locale, as Data holds it. Rows of older saves keep their text.
QString ArchiveDateText(const QDateTime &now);

// A failure as the archive window and the parameter window tell it:
// "ATTENZIONE: " and the description in words (for a NULL column the NULL
// text), then what to do, ending in `redo`; never the engine's number. For
// an empty set the "RICHIESTA NON VALIDA." lines; for a row no longer as
// listed ArchiveRowGoneText.
QString ArchiveErrorText(const ArchiveResult &r, const QString &redo = QStringLiteral("ripetere l'operazione."));

// What to do about a failure, one line: a file that cannot be opened or is
// damaged is replaced by a sound copy, any other cause removed; then `redo`.
QString ArchiveFailureAdvice(const ArchiveResult &r, const QString &redo);
// `headline`, the failure's description and ArchiveFailureAdvice, one a line.
QString ArchiveFailureWords(const ArchiveResult &r, const QString &headline, const QString &redo);

// The row chosen in the archive window is no longer as it was listed: said
// in words, with `untouched` for a write that was not done.
QString ArchiveRowGoneText(bool untouched);

// The description of an engine failure numbered `code`: the common ones
// (read-only file, damaged file, file in use, disk full, ...) in Italian,
// any other as the engine's own text.
QString ArchiveFailureDescription(int code, const QString &engineText);

// The duplicate-Ident notice of the parameter window (six lines, CR LF).
QString IdentDuplicatoTextParam();
// The duplicate-Ident notice of the archive window (four lines, CR LF).
QString IdentDuplicatoTextArchivio();
