#include "archive/ArchiveStore.h"

#include <atomic>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QUrl>
#include <QVariant>
#include "archive/ArchiveSchema.h"
#include "archive/ArchiveRowWrites.h"
#include "archive/ArchiveSchemaCheck.h"
#include "archive/SqliteCodes.h"
#include "link/Conversions.h"

using namespace archive::sqlite;
using namespace archive::rows;

namespace {

// Another program holding the archive makes every statement wait this long
// before it gives up: short, so a locked file never freezes the window.
constexpr int kBusyTimeoutMs = 250;

std::atomic<quint64> gConnectionSerial{0};

const char *TableName(ArchiveTable t) { return t == ArchiveTable::Param ? "tabParam" : "tabEventi"; }

ArchiveResult Fail(ArchiveFailure kind, int number, const QString &description)
{
    return ArchiveResult{kind, number, description};
}

// The engine's own text, or the Italian description of a common failure.
QString Describe(const QSqlError &e)
{
    bool numeric = false;
    const int native = e.nativeErrorCode().toInt(&numeric);
    const QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    return numeric ? ArchiveFailureDescription(native, text) : text;
}

// A failure of the database engine. Only a refusal by the unique index on
// Ident is a duplicate; everything else is reported as what it is.
ArchiveResult FromSqlError(const QSqlError &e)
{
    bool numeric = false;
    const int native = e.nativeErrorCode().toInt(&numeric);
    const QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    const bool unique = numeric
        && (native == kSqliteConstraintUnique
            || (native == kSqliteConstraint && text.contains(QLatin1String("UNIQUE constraint failed"))));
    if (unique)
        return Fail(ArchiveFailure::DuplicateIdent, kArchiveErrDuplicateKey, text);
    return Fail(ArchiveFailure::Other, numeric ? native : kArchiveErrFail, Describe(e));
}

// A file with the SQLite header that the engine cannot open or read.
ArchiveResult CannotOpenFile(const QString &shown, const QSqlError &e)
{
    bool numeric = false;
    const int native = e.nativeErrorCode().toInt(&numeric) & 0xFF;
    if (numeric && (native == kSqliteCorrupt || native == kSqliteNotADb))
        return Fail(ArchiveFailure::CannotOpen, kArchiveErrFail,
                    QStringLiteral("Il file '%1' è danneggiato.").arg(shown));
    return Fail(ArchiveFailure::CannotOpen, kArchiveErrFail,
                QStringLiteral("Il file '%1' non può essere aperto: %2").arg(shown, Describe(e)));
}

// What a write into a file opened read-only would have met.
ArchiveResult ReadOnlyArchive()
{
    return Fail(ArchiveFailure::Other, kSqliteReadOnly, ArchiveFailureDescription(kSqliteReadOnly, QString()));
}

ArchiveResult EmptySetRefused()
{
    return Fail(ArchiveFailure::EmptySet, 0, QStringLiteral("Nessun parametro da salvare."));
}

ArchiveResult NoConnection()
{
    return Fail(ArchiveFailure::Other, kArchiveErrFail, QStringLiteral("Archivio non aperto."));
}

QString ColumnsOf(ArchiveTable t)
{
    // The row's key is the engine's own (rowid): the ID column of a table made
    // elsewhere may repeat, be empty or be missing.
    return t == ArchiveTable::Param ? QStringLiteral("rowid,Codice,Ident,Data,Versione,Parametri")
                                    : QStringLiteral("rowid,Codice,Ident,Data,Eventi");
}

QString LookupQuery(ArchiveTable t, const ArchiveKey &key)
{
    QString sql = ArchiveListQuery(t);
    QStringList where;
    if (key.ID)
        where << QStringLiteral("rowid = ?");
    if (key.Stored) {
        // The row as listed: the very values it held, whatever their type
        // (a number, a text with blanks, no value at all).
        if (key.Ident)
            where << QStringLiteral("Ident IS ?");
        if (key.Codice)
            where << QStringLiteral("Codice IS ?");
    } else {
        // A board by its code and Ident, in every form that names it: the
        // Ident's hexadecimal digits in either case, without blanks around
        // them, or a number standing for its eight digits (a column of
        // numbers keeps no leading zeros); IS: a NULL bound (a row as listed)
        // matches only a column without a value.
        if (key.Ident)
            where << QStringLiteral("(CASE typeof(Ident) WHEN 'integer' THEN printf('%08d', Ident)"
                                    " WHEN 'text' THEN trim(Ident) ELSE Ident END) IS trim(?) COLLATE NOCASE");
        // A code matches in any of its forms: rows written by the maintenance
        // link held it without the leading zeros (111 for 000111).
        if (key.Codice)
            where << QStringLiteral("ltrim(Codice, '0') IS ltrim(?, '0')");
    }
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    return sql + QStringLiteral(" ORDER BY rowid");
}

void BindKey(QSqlQuery &q, const ArchiveKey &key)
{
    if (key.ID)
        q.addBindValue(QVariant(static_cast<qlonglong>(*key.ID)));
    const QVariant none{QMetaType::fromType<QString>()};   // SQL NULL
    if (key.Stored) {
        if (key.Ident)
            q.addBindValue(key.IdentNull ? none : key.IdentValue);
        if (key.Codice)
            q.addBindValue(key.CodiceNull ? none : key.CodiceValue);
        return;
    }
    if (key.Ident)
        q.addBindValue(key.IdentNull ? none : TextValue(*key.Ident));
    if (key.Codice)
        q.addBindValue(key.CodiceNull ? none : TextValue(*key.Codice));
}

ArchiveRow RowOf(const QSqlQuery &q, ArchiveTable t)
{
    ArchiveRow r;
    r.ID = q.value(0).toLongLong();
    const int blobCol = t == ArchiveTable::Param ? 5 : 4;
    for (int i = 1; i <= blobCol; ++i)
        if (q.isNull(i))
            r.HasNull = true;
    r.Codice = q.value(1).toString();
    r.Ident = q.value(2).toString();
    r.Data = q.value(3).toString();
    if (t == ArchiveTable::Param)
        r.Versione = q.value(4).toByteArray();
    r.Dati = q.value(blobCol).toByteArray();
    return r;
}

// Runs a lookup on `db` into `rows`.
ArchiveResult RunLookup(QSqlDatabase &db, ArchiveTable t, const ArchiveKey &key, QString &sqlOut,
                        std::vector<ArchiveRow> &rows)
{
    rows.clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    sqlOut = LookupQuery(t, key);
    if (!q.prepare(sqlOut))
        return FromSqlError(q.lastError());
    BindKey(q, key);
    if (!q.exec())
        return FromSqlError(q.lastError());
    while (q.next())
        rows.push_back(RowOf(q, t));
    if (q.lastError().isValid())
        return FromSqlError(q.lastError());
    return {};
}

ArchiveResult Exec(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        return FromSqlError(q.lastError());
    return {};
}

// One transaction around a save: either every statement holds or none does.
class Transaction {
public:
    explicit Transaction(QSqlDatabase &db) : db_(db) {}
    ~Transaction()
    {
        if (open_)
            Exec(db_, QStringLiteral("ROLLBACK"));
    }
    ArchiveResult begin()
    {
        // IMMEDIATE: the write lock is taken before the lookup, so nothing can
        // slip in between the lookup and the write.
        ArchiveResult r = Exec(db_, QStringLiteral("BEGIN IMMEDIATE"));
        open_ = r.ok();
        return r;
    }
    ArchiveResult commit()
    {
        ArchiveResult r = Exec(db_, QStringLiteral("COMMIT"));
        if (r.ok())
            open_ = false;
        return r;
    }

private:
    QSqlDatabase &db_;
    bool open_ = false;
};

ArchiveDb *Conn(ArchiveState &a) { return a.DbConn.get(); }

} // namespace

// --- ArchiveDb ----------------------------------------------------------------

ArchiveDb::~ArchiveDb()
{
    {
        QSqlDatabase d = QSqlDatabase::database(name_, false);
        if (d.isOpen())
            d.close();
    }
    QSqlDatabase::removeDatabase(name_);
}

QSqlDatabase ArchiveDb::db() const { return QSqlDatabase::database(name_, false); }

ArchiveResult ArchiveDb::open(const QString &path, ArchiveOpen mode, std::shared_ptr<ArchiveDb> &out)
{
    out.reset();
    const QFileInfo fi(path);
    const QString shown = QDir::toNativeSeparators(fi.absoluteFilePath());
    if (!fi.exists())
        return Fail(ArchiveFailure::FileNotFound, kArchiveErrFileNotFound,
                    QStringLiteral("Impossibile trovare il file '%1'.").arg(path));
    if (!fi.isFile())
        return Fail(ArchiveFailure::CannotOpen, kArchiveErrFail,
                    QStringLiteral("'%1' non è un file ma una cartella.").arg(shown));
    // No read bit at all: refused whoever runs the program, as the write
    // bits below are judged.
    const QFileDevice::Permissions readBits =
        QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (!(fi.permissions() & readBits) || !QFile(path).open(QIODevice::ReadOnly))
        return Fail(ArchiveFailure::CannotOpen, kArchiveErrFail,
                    QStringLiteral("Il file '%1' non può essere letto: accesso negato.").arg(shown));
    // An empty or foreign file would be turned into a fresh database by the
    // engine's first write: refuse it before the engine sees it.
    if (!IsSqliteArchiveFile(path))
        return Fail(ArchiveFailure::CannotOpen, kArchiveErrFail,
                    QStringLiteral("Il file '%1' non è un archivio riconosciuto: è un file di un altro formato.")
                        .arg(shown));

    // A file marked read-only (no write bit at all) is opened read-only,
    // whoever runs the program (WriteUser is left out: it reflects access(),
    // which grants everything to an administrator).
    const QFileDevice::Permissions writeBits =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    const bool readOnly = mode == ArchiveOpen::ReadOnly || !(fi.permissions() & writeBits);

    std::shared_ptr<ArchiveDb> conn(new ArchiveDb);
    conn->name_ = QStringLiteral("archivio-%1").arg(++gConnectionSerial);
    conn->path_ = fi.absoluteFilePath();
    conn->readOnly_ = readOnly;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn->name_);
        // mode=rw / mode=ro: the engine opens the file only if it exists.
        const QString uri = QUrl::fromLocalFile(conn->path_).toString(QUrl::FullyEncoded)
            + (readOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw"));
        d.setDatabaseName(uri);
        const QString busy = QStringLiteral(";QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs);
        d.setConnectOptions((readOnly ? QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY")
                                      : QStringLiteral("QSQLITE_OPEN_URI"))
                            + busy);
        if (!d.open())
            return CannotOpenFile(shown, d.lastError());
        // The header may lie: a damaged file fails here, before any write.
        // The system never creates its tables: a database without them, or
        // with tables this program cannot write one row at a time, is not
        // the archive.
        const ArchiveSchema::CheckResult layout = ArchiveSchema::CheckArchiveTables(d);
        switch (layout.kind) {
        case ArchiveSchema::CheckResult::Kind::Fit:
            break;
        case ArchiveSchema::CheckResult::Kind::Unreadable:
            return CannotOpenFile(shown, layout.error);
        case ArchiveSchema::CheckResult::Kind::MissingTables:
            return Fail(ArchiveFailure::CannotOpen, kArchiveErrFail,
                        QStringLiteral("Il file '%1' non contiene le tabelle dell'archivio (tabParam e tabEventi).")
                            .arg(shown));
        case ArchiveSchema::CheckResult::Kind::Differs:
            return Fail(ArchiveFailure::CannotOpen, kArchiveErrFail,
                        QStringLiteral("Il file '%1' non è un archivio riconosciuto: %2.").arg(shown, layout.differs));
        }
    }
    out = std::move(conn);
    return {};
}

// --- the file -------------------------------------------------------------------

QString ArchiveDefaultPath(const ArchiveState &a)
{
    if (!a.DbPathOverride.isEmpty())
        return a.DbPathOverride;
    const QString progDir = QCoreApplication::applicationDirPath();
    const QString &fileName = a.DbFileName;
    if (!progDir.isEmpty() && QFileInfo(progDir).isWritable())
        return QDir(progDir).filePath(fileName);
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(fileName);
}

void RebuildDbPath(ArchiveState &a)
{
    a.DbPath = ArchiveDefaultPath(a);
    if (!a.DbPathOverride.isEmpty() || QFileInfo::exists(a.DbPath))
        return;
    const QString progDir = QCoreApplication::applicationDirPath();
    if (progDir.isEmpty())
        return;
    const QString delivered = QDir(progDir).filePath(a.DbFileName);
    if (QFileInfo(delivered).absoluteFilePath() == QFileInfo(a.DbPath).absoluteFilePath())
        return;
    // The program's folder is not writable: the archive delivered with the
    // program is copied once into the per-user folder (QFile::copy never
    // overwrites).
    if (IsSqliteArchiveFile(delivered) && QDir().mkpath(QFileInfo(a.DbPath).absolutePath())) {
        if (QFile::copy(delivered, a.DbPath))
            QFile::setPermissions(a.DbPath, QFile::permissions(a.DbPath) | QFileDevice::WriteOwner
                                                | QFileDevice::WriteUser);
    }
}

bool IsSqliteArchiveFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(sizeof ArchiveSchema::kHeader);
    return head == QByteArray(ArchiveSchema::kHeader, sizeof ArchiveSchema::kHeader);
}

// --- connections ------------------------------------------------------------------

ArchiveResult OpenArchive(ArchiveState &a, ArchiveOpen mode, bool addIndexes)
{
    ReleaseArchive(a);
    if (a.DbPath.isEmpty())
        RebuildDbPath(a);
    const ArchiveResult r = ArchiveDb::open(a.DbPath, mode, a.DbConn);
    if (r.ok() && addIndexes && !a.DbConn->readOnly())
        AddArchiveIndexes(a);
    return r;
}

void ReleaseArchive(ArchiveState &a)
{
    a.DbRs.clear();
    a.DbConn.reset();
}

// --- queries ------------------------------------------------------------------------

QString ArchiveListQuery(ArchiveTable t)
{
    return QStringLiteral("select %1 FROM %2").arg(ColumnsOf(t), QString::fromLatin1(TableName(t)));
}

ArchiveResult ListArchive(ArchiveState &a, ArchiveTable t)
{
    a.DbRs.clear();
    if (!Conn(a))
        return NoConnection();
    QSqlDatabase db = Conn(a)->db();
    a.DbSql = ArchiveListQuery(t);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(a.DbSql))
        return FromSqlError(q.lastError());
    while (q.next())
        a.DbRs.push_back(RowOf(q, t));
    if (q.lastError().isValid()) {
        a.DbRs.clear();
        return FromSqlError(q.lastError());
    }
    a.DbRecordCount = static_cast<int>(a.DbRs.size());
    return {};
}

ArchiveResult LookupArchive(ArchiveState &a, ArchiveTable t, const ArchiveKey &key)
{
    a.DbRs.clear();
    if (!Conn(a))
        return NoConnection();
    QSqlDatabase db = Conn(a)->db();
    ArchiveResult r = RunLookup(db, t, key, a.DbSql, a.DbRs);
    if (!r.ok())
        a.DbRs.clear();
    return r;
}

// --- operations -------------------------------------------------------------------

ArchiveResult OpenForBrowsing(ArchiveState &a, bool addIndexes)
{
    return OpenArchive(a, ArchiveOpen::ReadWrite, addIndexes);
}

ArchiveResult InsertEventRow(ArchiveState &a, const QString &codice, const QString &ident,
                             const QByteArray &eventi, const QDateTime &now)
{
    RebuildDbPath(a);   // these callers always use the archive beside the program
    ArchiveResult r = OpenArchive(a, ArchiveOpen::ReadWrite);
    if (!r.ok())
        return r;
    {
        QSqlDatabase db = a.DbConn->db();
        Transaction tr(db);
        r = tr.begin();
        if (r.ok())
            a.DbSql = ArchiveListQuery(ArchiveTable::Eventi);
        if (r.ok())
            r = InsertEvent(db, codice, ident, eventi, now);
        if (r.ok())
            r = tr.commit();
    }
    ReleaseArchive(a);
    return r;
}

namespace {

// Opens the archive, looks the tabParam row up and runs `act` on it, all in
// one transaction: a failure anywhere leaves the table as it was.
template <typename Act>
ArchiveResult InParamTransaction(ArchiveState &a, ArchiveOpen mode, const ArchiveKey &key, Act act)
{
    ArchiveResult r = OpenArchive(a, mode);
    if (!r.ok())
        return r;
    QSqlDatabase db = a.DbConn->db();
    Transaction tr(db);
    r = tr.begin();
    if (r.ok())
        r = RunLookup(db, ArchiveTable::Param, key, a.DbSql, a.DbRs);
    if (r.ok())
        r = act(db);
    if (r.ok())
        r = tr.commit();
    return r;
}

}  // namespace

ArchiveResult SaveParamRow(ArchiveState &a, const QString &codice, const QString &ident,
                           const QByteArray &versione, const QByteArray &parametri, const QDateTime &now)
{
    if (parametri.isEmpty())
        return EmptySetRefused();
    RebuildDbPath(a);   // these callers always use the archive beside the program
    return SaveParamRowIn(a, a.DbPath, codice, ident, versione, parametri, now);
}

ArchiveResult SaveParamRowIn(ArchiveState &a, const QString &path, const QString &codice, const QString &ident,
                             const QByteArray &versione, const QByteArray &parametri, const QDateTime &now)
{
    if (parametri.isEmpty())
        return EmptySetRefused();
    a.DbPath = path;
    const ArchiveResult r = InParamTransaction(
        a, ArchiveOpen::ReadWrite, ArchiveKey::byCodeIdent(codice, ident), [&](QSqlDatabase &db) {
            if (a.DbRs.empty())
                return InsertParam(db, codice, ident, versione, parametri, now);
            return UpdateParam(db, a.DbRs.front().ID, &codice, &ident, versione, parametri, now);
        });
    ReleaseArchive(a);
    return r;
}

namespace {

// Whether the open archive takes a write. A lock held by another program is
// not a refusal: it may be gone by the time the user answers.
ArchiveResult CheckWritable(ArchiveDb &conn)
{
    if (conn.readOnly())
        return ReadOnlyArchive();
    QSqlDatabase db = conn.db();
    Transaction tr(db);
    ArchiveResult r = tr.begin();
    if (!r.ok() && (r.Number & 0xFF) != kSqliteBusy && (r.Number & 0xFF) != kSqliteLocked)
        return r;
    return {};
}

}  // namespace

ArchiveResult ParamRowExists(ArchiveState &a, const QString &codice, const QString &ident, bool &exists)
{
    RebuildDbPath(a);   // these callers always use the archive beside the program
    exists = false;
    ArchiveResult r = OpenArchive(a, ArchiveOpen::ReadWrite);
    if (r.ok())
        r = CheckWritable(*a.DbConn);
    if (r.ok()) {
        r = LookupArchive(a, ArchiveTable::Param, ArchiveKey::byCodeIdent(codice, ident));
        exists = r.ok() && !a.DbRs.empty();
    }
    ReleaseArchive(a);
    return r;
}

namespace {

ArchiveResult ReadRowByKey(ArchiveState &a, ArchiveTable t, const ArchiveKey &key, QByteArray &text, bool &found)
{
    found = false;
    ArchiveResult r = OpenArchive(a, ArchiveOpen::ReadOnly);
    if (!r.ok())
        return r;
    r = LookupArchive(a, t, key);
    if (!r.ok()) {
        if (r.duplicate())
            ReleaseArchive(a);
        return r;
    }
    if (!a.DbRs.empty()) {
        const ArchiveRow &row = a.DbRs.front();
        if (row.HasNull) {
            ReleaseArchive(a);
            return Fail(ArchiveFailure::NullValue, kArchiveErrNullValue,
                        QStringLiteral("Utilizzo non valido di Null"));
        }
        found = true;
        text = row.Dati;
        a.DbData = row.Data;
        a.DbIdent = row.Ident;
        a.DbCodice = row.Codice;
        PadCode6(a.DbCodice);  // six digits whatever form the row holds, as the boxes compare it
        if (t == ArchiveTable::Param)
            a.DbVersione = row.Versione;
    }
    a.DbRs.clear();
    return {};
}

}  // namespace

ArchiveResult ReadArchiveRow(ArchiveState &a, ArchiveTable t, std::optional<qint64> id,
                             const QString &codice, const QString &ident, QByteArray &text, bool &found)
{
    return ReadRowByKey(a, t, id ? ArchiveKey::byIdCodeIdent(*id, codice, ident) : ArchiveKey::byCodeIdent(codice, ident),
                        text, found);
}

ArchiveResult ReadArchiveRow(ArchiveState &a, ArchiveTable t, const ArchiveListedRow &row, QByteArray &text,
                             bool &found)
{
    return ReadRowByKey(a, t, ArchiveKey::byListedRow(row), text, found);
}

namespace {

ArchiveKey KeyOf(const std::optional<ArchiveListedRow> &row, const QString &codice, const QString &ident)
{
    return row ? ArchiveKey::byListedRow(*row) : ArchiveKey::byCodeIdent(codice, ident);
}

ArchiveResult RowGoneFailure()
{
    return Fail(ArchiveFailure::RowGone, 0,
                QStringLiteral("Il record selezionato non è più presente nell'archivio."));
}

}  // namespace

ArchiveResult StoreParamRow(ArchiveState &a, const std::optional<ArchiveListedRow> &row, const QString &codice,
                            const QString &ident, const QByteArray &versione, const QByteArray &parametri,
                            const QDateTime &now)
{
    return ReplaceParamRow(a, std::nullopt, row, codice, ident, versione, parametri, now);
}

ArchiveResult ReplaceParamRow(ArchiveState &a, const std::optional<ArchiveListedRow> &replaced,
                              const std::optional<ArchiveListedRow> &row, const QString &codice,
                              const QString &ident, const QByteArray &versione, const QByteArray &parametri,
                              const QDateTime &now)
{
    if (parametri.isEmpty())
        return EmptySetRefused();
    const ArchiveKey key = KeyOf(row, codice, ident);
    const ArchiveResult r = InParamTransaction(a, ArchiveOpen::Plain, key, [&](QSqlDatabase &db) {
        if (replaced) {
            std::vector<ArchiveRow> old;
            QString sql;
            ArchiveResult d = RunLookup(db, ArchiveTable::Param, KeyOf(replaced, {}, {}), sql, old);
            if (d.ok() && old.empty())
                d = RowGoneFailure();
            if (d.ok())
                d = DeleteParam(db, old.front().ID);
            if (d.ok())   // the lookup again, without the deleted row
                d = RunLookup(db, ArchiveTable::Param, key, a.DbSql, a.DbRs);
            if (!d.ok())
                return d;
        }
        // The row chosen is not there as it was listed: another board's row
        // may hold its ID now, so nothing is written, not even a new row.
        if (row && a.DbRs.empty())
            return RowGoneFailure();
        if (a.DbRs.empty())
            return InsertParam(db, codice, ident, versione, parametri, now);
        return UpdateParam(db, a.DbRs.front().ID, nullptr, nullptr, versione, parametri, now);
    });
    a.DbRs.clear();
    if (r.duplicate())
        ReleaseArchive(a);
    return r;
}

ArchiveResult DeleteParamRow(ArchiveState &a, const std::optional<ArchiveListedRow> &row, const QString &codice,
                             const QString &ident, bool &deleted)
{
    deleted = false;
    const ArchiveKey key = KeyOf(row, codice, ident);
    const ArchiveResult r = InParamTransaction(a, ArchiveOpen::Plain, key, [&](QSqlDatabase &db) {
        if (a.DbRs.empty())
            return row ? RowGoneFailure() : ArchiveResult{};
        const ArchiveResult d = DeleteParam(db, a.DbRs.front().ID);
        deleted = d.ok();
        return d;
    });
    if (!r.ok())
        deleted = false;
    a.DbRs.clear();
    if ((r.Number & 0xFF) == kSqliteReadOnly && r.Kind == ArchiveFailure::Other)
        return Fail(ArchiveFailure::Other, r.Number,
                    QStringLiteral("Il file dell'archivio è in sola lettura: non è possibile cancellare il record."));
    if (r.duplicate())
        ReleaseArchive(a);
    return r;
}

ArchiveResult ArchiveSqlFailure(const QSqlError &e) { return FromSqlError(e); }

bool ArchiveHeldByAnother(const ArchiveResult &r)
{
    const int primary = r.Number & 0xFF;
    if (r.Kind == ArchiveFailure::Other)
        return primary == kSqliteBusy || primary == kSqliteLocked;
    // A lock met while the file was being opened is told in its sentence.
    return r.Kind == ArchiveFailure::CannotOpen
           && r.Description.contains(ArchiveFailureDescription(kSqliteBusy, QString()));
}
