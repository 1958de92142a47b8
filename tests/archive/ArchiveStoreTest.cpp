/*
 * Runs the archive store's functions against a real SQLite file that the fixture prepares before a
 * test and points the shared ArchiveState at. A call is judged in three ways: by the ArchiveResult
 * it returns, by the fields and connection it leaves in the state, and by the rows in the file as
 * a separate raw connection sees them. The saves give their connection back, so a test opens the
 * archive for browsing before it lists. Refused writes are checked by comparing a dump of the rows
 * taken before with one taken after. The later tests cover foreign, missing and read-only files,
 * odd paths, and rows that changed since they were listed.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include "archive/ArchiveStore.h"
#include "Printers.h"
#include "TempArchive.h"


namespace {

// A connection of the test's own, independent of the store, to look at the
// file as it really is.
class RawDb {
public:
    // Qt replaces a connection when addDatabase gets a name already in use, so the serial number
    // gives simultaneous RawDb objects separate names. A test may hold one open while a temporary
    // one is made on the same file.
    explicit RawDb(const QString &path)
        : name_(QStringLiteral("raw-%1").arg(++serial_))
    {
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db_.setDatabaseName(path);
        EXPECT_TRUE(db_.open()) << db_.lastError().text().toStdString();
    }
    ~RawDb()
    {
        db_.close();
        // The member has to let go of the connection before removeDatabase, which otherwise warns
        // that it is still in use. The queries are locals of the methods, so none is alive here.
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
    }
    // Values are bound in order to the question marks. A failed ASSERT leaves only this helper:
    // the test is marked failed, but its body runs on.
    void exec(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(db_);
        ASSERT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
        for (const QVariant &v : values)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    // Reports a refusal to the caller instead of failing the test, for statements the database is
    // expected to reject.
    bool tryExec(const QString &sql)
    {
        QSqlQuery q(db_);
        return q.exec(sql);
    }
    // Turns a result into one string per row, columns joined by a bar and NULL written out, so 1
    // and NULL give "1|<null>". It returns a value, so a bad query can only be recorded with
    // EXPECT and then yields an empty list. The query ends with the method, so a RawDb kept open
    // holds no read lock against the store's next write.
    QStringList lines(const QString &sql)
    {
        QStringList out;
        QSqlQuery q(db_);
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        while (q.next()) {
            QStringList cols;
            for (int i = 0; i < q.record().count(); ++i)
                cols << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
            out << cols.join(QLatin1Char('|'));
        }
        return out;
    }
    // The hex form keeps bars, NULs and non-text bytes from disturbing the joined line. After a
    // split the columns are 0 ID, 1 code, 2 Ident, 3 date, 4 version, 5 type of the set, 6 the
    // set. SQLite's hex() gives an empty text for NULL as well as for an empty value, so typeof is
    // what tells a NULL set from an empty one.
    QStringList paramRows()
    {
        return lines(QStringLiteral("SELECT ID, hex(Codice), hex(Ident), Data, hex(Versione), typeof(Parametri),"
                                    " hex(Parametri) FROM tabParam ORDER BY ID"));
    }
    QStringList eventRows()
    {
        return lines(QStringLiteral("SELECT ID, hex(Codice), hex(Ident), Data, typeof(Eventi), hex(Eventi)"
                                    " FROM tabEventi ORDER BY ID"));
    }
    // The name filter leaves out tables SQLite keeps for itself, whose names start with sqlite_.
    QStringList tables()
    {
        return lines(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'tab%'"
                                    " ORDER BY name"));
    }

private:
    static inline int serial_ = 0;
    QString name_;
    QSqlDatabase db_;
};

// Counts 0 to 255 over and over, so NUL and the bytes above 0x7F, which a text conversion would
// damage, are all present from length 256 up. A length of 1600 gives six full rounds and 64 bytes
// more.
QByteArray EveryByte(int length)
{
    QByteArray b(length, '\0');
    for (int i = 0; i < length; ++i)
        b[i] = static_cast<char>(i & 0xFF);
    return b;
}

// Gives an empty array when the file cannot be opened, the same as for a file of no bytes.
QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Two fixed moments that differ in day, month and all parts of the time, so the date found in a
// row tells which save wrote it.
const QDateTime kFirst(QDate(2026, 3, 4), QTime(10, 20, 30));
const QDateTime kSecond(QDate(2026, 5, 6), QTime(11, 22, 33));

class ArchiveStoreTest : public ::testing::Test, protected testsupport::TempArchive {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against an archive
    // that was not created.
    void SetUp() override
    {
        ASSERT_TRUE(createArchive());
        st.DbPathOverride = path;
    }
    // Runs even when an ASSERT has ended the body early. RawDb connections are named "raw-", so
    // the check by prefix sees only the store's own.
    void TearDown() override
    {
        ReleaseArchive(st);
        // Every store connection is gone once released.
        for (const QString &n : QSqlDatabase::connectionNames())
            EXPECT_FALSE(n.startsWith(QStringLiteral("archivio-"))) << n.toStdString();
    }

    ArchiveState st;
};

// A save looks for a row by code and Ident: the first call adds it, the second finds it and
// overwrites version, set and date.
TEST_F(ArchiveStoreTest, SaveAddsThenOverwritesOneRowAndReadsBackEveryByte)
{
    // 3073 is twelve rounds of 256 plus one byte, an odd length that ends on a NUL.
    const QByteArray first = EveryByte(3073);
    ASSERT_TRUE(SaveParamRow(st, "001234", "0A1B2C3D", "3.10", first, kFirst).ok());
    EXPECT_FALSE(st.DbConn) << "the save releases its connection";

    QByteArray second = EveryByte(256);
    // Reversed, the second set starts FF FE where the first starts 00 01, and it is shorter, so
    // neither old bytes nor an old tail could pass for it.
    std::reverse(second.begin(), second.end());
    ASSERT_TRUE(SaveParamRow(st, "001234", "0A1B2C3D", "3.11", second, kSecond).ok());

    RawDb raw(path);
    const QStringList rows = raw.paramRows();
    ASSERT_EQ(rows.size(), 1) << "overwrite keeps one row";
    const QStringList cols = rows.front().split(QLatin1Char('|'));
    // SQLite's hex() writes capitals while toHex() writes small letters, hence toUpper().
    EXPECT_EQ(cols[4], QString::fromLatin1(QByteArray("3.11").toHex().toUpper()));
    EXPECT_EQ(cols[5], "blob");
    EXPECT_EQ(cols[6], QString::fromLatin1(second.toHex().toUpper())) << "stored byte for byte, not re-encoded";
    EXPECT_EQ(cols[3], ArchiveDateText(kSecond));

    QByteArray text;
    bool found = false;
    // Without a row ID the read goes by code and Ident. Besides the text it fills the Db fields of
    // the state, checked below.
    ASSERT_TRUE(ReadArchiveRow(st, ArchiveTable::Param, std::nullopt, "001234", "0A1B2C3D", text, found).ok());
    ASSERT_TRUE(found);
    EXPECT_EQ(text, second);
    EXPECT_EQ(st.DbCodice, "001234");
    EXPECT_EQ(st.DbIdent, "0A1B2C3D");
    EXPECT_EQ(st.DbVersione, QByteArray("3.11"));
    EXPECT_EQ(st.DbData, ArchiveDateText(kSecond));
    EXPECT_TRUE(st.DbConn) << "the row read keeps its connection";

    // First save read back whole too: all 256 byte values, 3073 bytes.
    ASSERT_TRUE(SaveParamRow(st, "001234", "0A1B2C3D", "3.10", first, kFirst).ok());
    ASSERT_TRUE(ReadArchiveRow(st, ArchiveTable::Param, std::nullopt, "001234", "0A1B2C3D", text, found).ok());
    EXPECT_EQ(text, first);
}

TEST_F(ArchiveStoreTest, ListStoreAndDelete)
{
    ASSERT_TRUE(SaveParamRow(st, "000001", "00000001", "3.10", "AAA", kFirst).ok());
    ASSERT_TRUE(SaveParamRow(st, "000002", "00000002", "3.10", "BBB", kFirst).ok());

    // The saves above released their connection, so one is opened for the listing. The stores,
    // deletes and listings that follow go on without opening it again.
    ASSERT_TRUE(OpenForBrowsing(st).ok());
    ASSERT_TRUE(ListArchive(st, ArchiveTable::Param).ok());
    ASSERT_EQ(st.DbRecordCount, 2);
    // Fatal on purpose: the lines below index the vector, and a short one would be read past its
    // end.
    ASSERT_EQ(st.DbRs.size(), 2u);
    EXPECT_EQ(st.DbRs[1].Codice, "000002");
    EXPECT_EQ(st.DbRs[1].Dati, QByteArray("BBB"));
    // Copied out because the next listing refills DbRs.
    const qint64 id2 = st.DbRs[1].ID;

    // Store on the row as listed rewrites version, date and blob and keeps code and Ident.
    const ArchiveListedRow row2{id2, "000002", "00000002"};
    ASSERT_TRUE(StoreParamRow(st, row2, "999999", "FFFFFFFF", "4.20", "CCC", kSecond).ok());
    // Store with no row selected and no match adds a row of the reference peripheral.
    ASSERT_TRUE(StoreParamRow(st, std::nullopt, "000003", "00000003", "4.20", "DDD", kSecond).ok());
    ASSERT_TRUE(ListArchive(st, ArchiveTable::Param).ok());
    ASSERT_EQ(st.DbRecordCount, 3);
    // The 999999 and FFFFFFFF passed with the selected row were not written: with a row given, the
    // code and Ident arguments do not rename it.
    EXPECT_EQ(st.DbRs[1].Codice, "000002");
    EXPECT_EQ(st.DbRs[1].Ident, "00000002");
    EXPECT_EQ(st.DbRs[1].Versione, QByteArray("4.20"));
    EXPECT_EQ(st.DbRs[1].Dati, QByteArray("CCC"));
    EXPECT_EQ(st.DbRs[2].Ident, "00000003");

    bool deleted = false;
    // With a listed row given, the empty code and Ident play no part in finding what to delete.
    ASSERT_TRUE(DeleteParamRow(st, row2, "", "", deleted).ok());
    EXPECT_TRUE(deleted);
    // Code 000001 exists, but with Ident 00000001. Finding nothing to delete is still ok(); only
    // the flag tells the two outcomes apart.
    ASSERT_TRUE(DeleteParamRow(st, std::nullopt, "000001", "00000009", deleted).ok());
    EXPECT_FALSE(deleted) << "no row of that code and Ident";
    ASSERT_TRUE(DeleteParamRow(st, std::nullopt, "000001", "00000001", deleted).ok());
    EXPECT_TRUE(deleted);

    ASSERT_TRUE(ListArchive(st, ArchiveTable::Param).ok());
    // Three rows less the two deletes that found theirs.
    ASSERT_EQ(st.DbRecordCount, 1);
    EXPECT_EQ(st.DbRs[0].Ident, "00000003");

    // Starts at the opposite of the expected answer, so a call that left the flag alone would be
    // caught. The next check relies on the false left here in the same way.
    bool exists = true;
    ASSERT_TRUE(ParamRowExists(st, "000001", "00000001", exists).ok());
    EXPECT_FALSE(exists);
    ASSERT_TRUE(ParamRowExists(st, "000003", "00000003", exists).ok());
    EXPECT_TRUE(exists);
}

// Events differ from parameters here: the same code and Ident saved twice give two rows, not one
// overwritten.
TEST_F(ArchiveStoreTest, EventReadsAddARowEach)
{
    const QByteArray events = EveryByte(1600);
    ASSERT_TRUE(InsertEventRow(st, "001234", "0A1B2C3D", events, kFirst).ok());
    ASSERT_TRUE(InsertEventRow(st, "001234", "0A1B2C3D", events, kSecond).ok());
    EXPECT_EQ(st.DbRecordCount, 0) << "an event save counts nothing: its cost does not grow with the table";
    EXPECT_FALSE(st.DbConn);

    ASSERT_TRUE(OpenForBrowsing(st).ok());
    ASSERT_TRUE(ListArchive(st, ArchiveTable::Eventi).ok());
    ASSERT_EQ(st.DbRecordCount, 2);
    EXPECT_EQ(st.DbRs[0].Dati, events);
    EXPECT_EQ(st.DbRs[1].Data, ArchiveDateText(kSecond));

    QByteArray text;
    bool found = false;
    // Code and Ident match both rows, so the ID is what picks the second.
    ASSERT_TRUE(ReadArchiveRow(st, ArchiveTable::Eventi, st.DbRs[1].ID, "001234", "0A1B2C3D", text, found).ok());
    ASSERT_TRUE(found);
    EXPECT_EQ(text, events);
}

// The date is Italian whatever the machine speaks: written and read back
// under an English locale it keeps day, month and year in digits. A row of
// an older save, its date in another form, is listed and read unchanged.
TEST_F(ArchiveStoreTest, DateIsItalianUnderAnotherLocaleAndOldDatesStayReadable)
{
    // A default-constructed QLocale is a copy of the current default, kept to be put back after
    // the listing.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // system() is the machine's own locale and is not changed by setDefault, so this is a
    // condition on the environment: on an Italian machine the test fails here.
    ASSERT_NE(QLocale::system().language(), QLocale::Italian) << "the run must not be Italian already";
    // Day 16 cannot be mistaken for a month, and 9:05:07 needs leading zeros, so the expected
    // "16/12/2026 09:05:07" settles both order and padding.
    const QDateTime at(QDate(2026, 12, 16), QTime(9, 5, 7));
    ASSERT_TRUE(InsertEventRow(st, "000001", "00000001", EveryByte(1600), at).ok());
    {
        // Writes past the store, since the store would put the date in its own form. The block
        // closes this connection before the store opens the file.
        RawDb raw(path);
        raw.exec(QStringLiteral("INSERT INTO tabEventi (Codice, Ident, Data, Eventi) VALUES (?, ?, ?, ?)"),
                 {QStringLiteral("000002"), QStringLiteral("00000002"), QStringLiteral("16 Dec 2026 09:05"),
                  EveryByte(1600)});
    }
    ASSERT_TRUE(OpenForBrowsing(st).ok());
    ASSERT_TRUE(ListArchive(st, ArchiveTable::Eventi).ok());
    QLocale::setDefault(before);
    ASSERT_EQ(st.DbRs.size(), 2u);
    EXPECT_EQ(st.DbRs[0].Data, "16/12/2026 09:05:07");
    EXPECT_EQ(st.DbRs[1].Data, "16 Dec 2026 09:05");
    QByteArray text;
    bool found = false;
    ASSERT_TRUE(ReadArchiveRow(st, ArchiveTable::Eventi, st.DbRs[1].ID, "000002", "00000002", text, found).ok());
    ASSERT_TRUE(found);
    EXPECT_EQ(st.DbData, "16 Dec 2026 09:05");
}

// The unique index is on Ident alone. No row has code 000002 with this Ident, so the save tries to
// add one and runs into the row of 000001.
TEST_F(ArchiveStoreTest, IdentOfAnotherCodeIsRefusedAsDuplicateAndChangesNothing)
{
    ASSERT_TRUE(SaveParamRow(st, "000001", "0000ABCD", "3.10", "OLD", kFirst).ok());
    // The temporary connection is closed at the end of this statement, before the store writes.
    const QStringList before = RawDb(path).paramRows();

    const ArchiveResult save = SaveParamRow(st, "000002", "0000ABCD", "3.10", "NEW", kSecond);
    EXPECT_TRUE(save.duplicate());
    EXPECT_EQ(save.Number, kArchiveErrDuplicateKey);
    EXPECT_FALSE(st.DbConn);

    const ArchiveResult store = StoreParamRow(st, std::nullopt, "000002", "0000ABCD", "3.10", "NEW", kSecond);
    EXPECT_TRUE(store.duplicate());
    EXPECT_FALSE(st.DbConn) << "released after a duplicate";

    EXPECT_EQ(RawDb(path).paramRows(), before);
}

// A row without a set is refused by the store itself, new or over a stored
// one, by every save: the file is left as it was.
TEST_F(ArchiveStoreTest, EmptySetIsRefusedAndChangesNothing)
{
    ASSERT_TRUE(SaveParamRow(st, "000001", "0000ABCD", "3.10", "OLD", kFirst).ok());
    const QStringList before = RawDb(path).paramRows();
    // Four attempts: a new row and the stored row through the save, then the same through the
    // store. The second passes an empty text where the others pass a null array, and both count as
    // no set. All four have run before the first check.
    const ArchiveResult results[] = {
        SaveParamRow(st, "000002", "0000ABCE", "3.10", QByteArray(), kSecond),
        SaveParamRow(st, "000001", "0000ABCD", "3.10", "", kSecond),
        StoreParamRow(st, std::nullopt, "000003", "0000ABCF", "3.10", QByteArray(), kSecond),
        StoreParamRow(st, std::nullopt, "000001", "0000ABCD", "3.10", QByteArray(), kSecond),
    };
    for (const ArchiveResult &r : results) {
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.Kind, ArchiveFailure::EmptySet);
        EXPECT_FALSE(r.duplicate());
        EXPECT_EQ(ArchiveErrorText(r), QStringLiteral("RICHIESTA NON VALIDA.\r\nNON CI SONO DATI DA SALVARE!"));
    }
    EXPECT_FALSE(st.DbConn);
    EXPECT_EQ(RawDb(path).paramRows(), before);
}

// The old board's row goes and the new board's set comes in one transaction:
// a store that fails after the delete leaves the old row where it was.
TEST_F(ArchiveStoreTest, ReplaceDeletesTheOldRowOnlyTogetherWithTheStore)
{
    ASSERT_TRUE(SaveParamRow(st, "000001", "0000ABCD", "3.10", "OLD", kFirst).ok());
    ASSERT_TRUE(SaveParamRow(st, "000002", "00000002", "3.10", "TWO", kFirst).ok());
    ASSERT_TRUE(OpenForBrowsing(st).ok());
    ASSERT_TRUE(LookupArchive(st, ArchiveTable::Param, ArchiveKey::byCodeIdent("000001", "0000ABCD")).ok());
    ASSERT_EQ(st.DbRs.size(), 1u);
    // A listed row is named by its ID together with the code and Ident it showed, hence the lookup
    // just before.
    const ArchiveListedRow oldId{st.DbRs.front().ID, "000001", "0000ABCD"};
    const QStringList before = RawDb(path).paramRows();

    // The new set under an Ident a third row holds: refused, the delete undone.
    const ArchiveResult refused = ReplaceParamRow(st, oldId, std::nullopt, "000003", "00000002", "3.11", "NEW", kSecond);
    // Ident 00000002 belongs to code 000002, so the insert fails after the old row was deleted.
    // The comparison below proves the rollback, IDs included.
    EXPECT_TRUE(refused.duplicate());
    EXPECT_EQ(RawDb(path).paramRows(), before);

    // The new code takes over the old row's Ident, which works only because the delete comes
    // first: with the insert first, the unique index would refuse 0000ABCD.
    ASSERT_TRUE(ReplaceParamRow(st, oldId, std::nullopt, "000003", "0000ABCD", "3.11", "NEW", kSecond).ok());
    QByteArray blob;
    EXPECT_FALSE(storedRow("000001", "0000ABCD", blob));
    ASSERT_TRUE(storedRow("000003", "0000ABCD", blob));
    EXPECT_EQ(blob, "NEW");
    // The untouched row of 000002 and the new one of 000003.
    EXPECT_EQ(rowCount(), 2);
}

TEST_F(ArchiveStoreTest, DeliveredTableKeepsIdentUnique)
{
    // The database itself refuses a second row with the same Ident, whoever writes it.
    RawDb raw(path);
    // Only code and Ident are given, so the index on Ident is the one thing the second insert can
    // run into.
    raw.exec("INSERT INTO tabParam (Codice, Ident) VALUES ('000001', '0000ABCD')");
    EXPECT_FALSE(raw.tryExec("INSERT INTO tabParam (Codice, Ident) VALUES ('000002', '0000ABCD')"));
    EXPECT_EQ(raw.lines("SELECT count(*) FROM tabParam").front(), "1");
}

TEST_F(ArchiveStoreTest, OtherRefusalsAreNotDuplicates)
{
    ASSERT_TRUE(SaveParamRow(st, "000001", "00000001", "3.10", "OLD", kFirst).ok());
    {
        // X'4E4557' is the blob "NEW", so the first save, an insert of "OLD", is not concerned.
        // The trigger fires on UPDATE only: the expected message therefore also shows that an
        // overwrite updates the row in place and does not delete and insert it.
        RawDb raw(path);
        // A refusal of the same family (constraint) as the unique index, but another one.
        raw.exec("CREATE TRIGGER refuse BEFORE UPDATE ON tabParam WHEN NEW.Parametri = X'4E4557'"
                 " BEGIN SELECT RAISE(ABORT, 'refused by the archive'); END");
    }
    const QStringList before = RawDb(path).paramRows();
    const ArchiveResult r = SaveParamRow(st, "000001", "00000001", "3.11", "NEW", kSecond);
    EXPECT_EQ(r.Kind, ArchiveFailure::Other);
    EXPECT_FALSE(r.duplicate());
    EXPECT_TRUE(ArchiveErrorText(r).contains("refused by the archive")) << ArchiveErrorText(r).toStdString();
    EXPECT_EQ(RawDb(path).paramRows(), before) << "the failed save left the row as it was";
}

TEST_F(ArchiveStoreTest, InjectionTextsTouchNoOtherRowAndNoTable)
{
    ASSERT_TRUE(SaveParamRow(st, "000001", "00000001", "3.10", "AAA", kFirst).ok());
    ASSERT_TRUE(SaveParamRow(st, "000002", "00000002", "3.10", "BBB", kFirst).ok());
    ASSERT_TRUE(InsertEventRow(st, "000001", "00000001", EveryByte(1600), kFirst).ok());

    // Built in pieces because digits right after \0 in a literal would be read as part of the
    // octal escape. The result is six characters, hex 303000303031.
    QString nul = QStringLiteral("00");
    nul += QChar(0);
    nul += QStringLiteral("001");
    const QStringList attacks = {
        "'",
        "\"",
        "000001' OR '1'='1",
        "x'); DROP TABLE tabParam; --",
        "'; DROP TABLE tabEventi; --",
        "%",
        "0000000_",
        nul,
    };
    RawDb raw(path);
    const QStringList tablesBefore = raw.tables();
    ASSERT_EQ(tablesBefore, QStringList({"tabEventi", "tabParam"}));
    // Taken before the loop and compared after each round, so a round has to remove its own
    // parameter rows and leave the two real ones alone, IDs included.
    const QStringList others = raw.paramRows();
    const QStringList otherEvents = raw.eventRows();

    for (const QString &s : attacks) {
        SCOPED_TRACE(s.toStdString());
        // In the code with a normal Ident, and in the Ident itself.
        ASSERT_TRUE(SaveParamRow(st, s, "0000FFFF", "3.10", "X", kFirst).ok());
        ASSERT_TRUE(SaveParamRow(st, "000009", s, "3.10", "Y", kFirst).ok());
        ASSERT_TRUE(InsertEventRow(st, s, s, "E", kFirst).ok());

        // Lookups match the exact text only.
        bool exists = false;
        // Paired with the Ident of a real row, so a code spliced into the SQL or matched as a
        // pattern, such as the quoted OR or the percent sign, would find row 000001.
        ASSERT_TRUE(ParamRowExists(st, s, "00000001", exists).ok());
        EXPECT_FALSE(exists);
        QByteArray text;
        bool found = false;
        ASSERT_TRUE(ReadArchiveRow(st, ArchiveTable::Param, std::nullopt, "000009", s, text, found).ok());
        ASSERT_TRUE(found);
        EXPECT_EQ(text, QByteArray("Y"));
        EXPECT_EQ(st.DbIdent, s) << "the text comes back exactly, NUL included";

        bool deleted = false;
        // Needed for the next round too: 0000FFFF is used again under another code, and a row left
        // behind would make that save a duplicate.
        ASSERT_TRUE(DeleteParamRow(st, std::nullopt, s, "0000FFFF", deleted).ok());
        EXPECT_TRUE(deleted);
        ASSERT_TRUE(DeleteParamRow(st, std::nullopt, "000009", s, deleted).ok());
        EXPECT_TRUE(deleted);
        // This pair was written only as an event, never as a parameter row, so there is nothing to
        // delete.
        ASSERT_TRUE(DeleteParamRow(st, std::nullopt, s, s, deleted).ok());
        EXPECT_FALSE(deleted);

        EXPECT_EQ(raw.tables(), tablesBefore);
        EXPECT_EQ(raw.paramRows(), others);
    }
    const QStringList events = raw.eventRows();
    // Events are not deleted in the loop: one per attack text plus the one saved before it, 8 + 1
    // = 9.
    ASSERT_EQ(events.size(), attacks.size() + 1);
    EXPECT_EQ(events.front(), otherEvents.front());
    // Rows come in ID order and the NUL text is the last attack, so it is in the last row. A code
    // cut at the NUL would show only 3030.
    EXPECT_TRUE(events.last().contains(QString::fromLatin1(nul.toUtf8().toHex().toUpper())))
        << "NUL kept inside the code";
}

TEST_F(ArchiveStoreTest, MissingArchiveIsReportedAndNotCreated)
{
    const QString missing = dir.filePath(QStringLiteral("altro/DBZorlLocal.mdb"));
    // Creates the folder but not the file, so the missing file is the only cause of failure, and
    // the folder's listing at the end would show anything the store created.
    QDir().mkpath(QFileInfo(missing).absolutePath());
    st.DbPathOverride = missing;
    // Emptied so that the check on DbPath below shows the store filled it in, even though opening
    // failed.
    st.DbPath.clear();

    QByteArray text;
    bool flag = false;
    // All seven calls run while the list is built; the loop then expects the same kind and number
    // from each. The flag is shared between them and its value is not checked.
    const std::vector<std::pair<const char *, ArchiveResult>> results = {
        {"save", SaveParamRow(st, "000001", "00000001", "3.10", "P")},
        {"event", InsertEventRow(st, "000001", "00000001", "E")},
        {"browse", OpenForBrowsing(st)},
        {"exists", ParamRowExists(st, "000001", "00000001", flag)},
        {"read", ReadArchiveRow(st, ArchiveTable::Param, std::nullopt, "000001", "00000001", text, flag)},
        {"store", StoreParamRow(st, std::nullopt, "000001", "00000001", "3.10", "P")},
        {"delete", DeleteParamRow(st, std::nullopt, "000001", "00000001", flag)},
    };
    for (const auto &[what, r] : results) {
        SCOPED_TRACE(what);
        EXPECT_EQ(r.Kind, ArchiveFailure::FileNotFound);
        EXPECT_EQ(r.Number, kArchiveErrFileNotFound);
    }
    EXPECT_EQ(st.DbPath, missing);
    EXPECT_FALSE(st.DbConn);
    EXPECT_TRUE(QDir(QFileInfo(missing).absolutePath()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty())
        << "no file, no journal";
}

TEST_F(ArchiveStoreTest, NonSqliteFilesAreRefusedAndLeftUnchanged)
{
    // The length 19 is given because the text holds NULs: 4 bytes and the 15 letters of the name.
    QByteArray jet(2048, '\0');
    jet.replace(0, 19, QByteArray("\x00\x01\x00\x00Standard Jet DB", 19));
    // The 16 bytes are the 15 characters and the closing NUL of SQLite's file header. With 4080
    // bytes of filler the file is 4096 long, so its start looks right and only the rest gives it
    // away.
    QByteArray damaged = QByteArray("SQLite format 3", 16) + QByteArray(4080, '\x5A');
    const std::vector<std::pair<const char *, QByteArray>> files = {
        {"old database format", jet},
        {"empty file", QByteArray()},
        {"text", QByteArray("Codice;Ident\r\n001234;0A1B2C3D\r\n")},
        {"SQLite header, damaged body", damaged},
    };
    for (const auto &[what, content] : files) {
        SCOPED_TRACE(what);
        // The name uses the length of the label, here 19, 10, 4 and 27, which gives the cases
        // separate files.
        const QString p = dir.filePath(QStringLiteral("foreign-%1.mdb").arg(QString::fromLatin1(what).size()));
        {
            // The block ends the QFile, which flushes and closes it before the store opens the
            // path.
            QFile f(p);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        st.DbPathOverride = p;
        st.DbPath.clear();
        const ArchiveResult save = SaveParamRow(st, "000001", "00000001", "3.10", "P");
        const ArchiveResult event = InsertEventRow(st, "000001", "00000001", "E");
        const ArchiveResult store = StoreParamRow(st, std::nullopt, "000001", "00000001", "3.10", "P");
        for (const ArchiveResult &r : {save, event, store}) {
            EXPECT_EQ(r.Kind, ArchiveFailure::CannotOpen);
            EXPECT_EQ(r.Number, kArchiveErrFail);
            EXPECT_FALSE(r.duplicate());
        }
        // Matters most for the empty file: SQLite itself takes a file of no bytes for a new
        // database and would write into it.
        EXPECT_EQ(FileBytes(p), content);
        EXPECT_FALSE(QFileInfo::exists(p + "-journal"));
    }
}

TEST_F(ArchiveStoreTest, ReadOnlyArchiveIsAFailureToWriteNotADuplicate)
{
    ASSERT_TRUE(SaveParamRow(st, "000001", "00000001", "3.10", "OLD", kFirst).ok());
    const QStringList before = RawDb(path).paramRows();
    // Removes the write permission only after the first row is stored, so both an overwrite and an
    // add can be tried.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));

    const ArchiveResult overwrite = SaveParamRow(st, "000001", "00000001", "3.11", "NEW", kSecond);
    const ArchiveResult add = SaveParamRow(st, "000002", "00000002", "3.11", "NEW", kSecond);
    for (const ArchiveResult &r : {overwrite, add}) {
        EXPECT_EQ(r.Kind, ArchiveFailure::Other);
        EXPECT_FALSE(r.duplicate());
        EXPECT_EQ(r.Number, 8) << "the engine's read-only code";
        EXPECT_EQ(ArchiveErrorText(r), QStringLiteral("ATTENZIONE: Il file dell'archivio è in sola lettura: non è "
                                                      "possibile salvare.\r\nTogliere la sola lettura al file "
                                                      "dell'archivio, poi ripetere l'operazione."));
    }
    EXPECT_FALSE(StoreParamRow(st, std::nullopt, "000003", "00000003", "3.11", "NEW", kSecond).duplicate());

    // Reading still works.
    QByteArray text;
    bool found = false;
    ASSERT_TRUE(ReadArchiveRow(st, ArchiveTable::Param, std::nullopt, "000001", "00000001", text, found).ok());
    EXPECT_TRUE(found);
    EXPECT_EQ(text, QByteArray("OLD"));
    // The successful read kept its connection, so it is released before the permissions change.
    ReleaseArchive(st);

    // Gives the owner write access back before the temporary folder is cleaned up: Windows does
    // not delete a read-only file.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(RawDb(path).paramRows(), before);
}

TEST_F(ArchiveStoreTest, ColumnWithoutValueIsReportedOnRead)
{
    RawDb(path).exec("INSERT INTO tabParam (Codice, Ident, Data, Versione, Parametri) VALUES (?, ?, ?, ?, NULL)",
                     {QString("000001"), QString("00000001"), QString("x"), QByteArray("3.10")});
    // Both start at values the failure must treat differently: the text has to stay "before",
    // while found has to turn false even though the row exists.
    QByteArray text = "before";
    bool found = true;
    const ArchiveResult r = ReadArchiveRow(st, ArchiveTable::Param, std::nullopt, "000001", "00000001", text, found);
    EXPECT_EQ(r.Kind, ArchiveFailure::NullValue);
    EXPECT_FALSE(found);
    EXPECT_EQ(text, QByteArray("before"));
    // Unlike a read that succeeds, a failed one gives its connection back.
    EXPECT_FALSE(st.DbConn);
    EXPECT_EQ(ArchiveErrorText(r),
              "ATTENZIONE: Presenza di campi con valore <NULLO> all'interno della tabella!\r\n"
              "Cancellare il record e salvare di nuovo i parametri della periferica.");
}

TEST_F(ArchiveStoreTest, EmptyValuesAreStoredAsValuesNotNull)
{
    // The save writes an empty code and version as empty texts, so a later read is not a NULL failure.
    ASSERT_TRUE(SaveParamRow(st, QString(), "00000001", QByteArray(), "P", kFirst).ok());
    QByteArray text;
    bool found = false;
    // An empty code finds the row saved with a null QString, so the two are the same key.
    ASSERT_TRUE(ReadArchiveRow(st, ArchiveTable::Param, std::nullopt, "", "00000001", text, found).ok());
    EXPECT_TRUE(found);
}

// In a URI, %25 stands for a percent sign, # ends the path, and ? and & delimit parameters.
// Unescaped, this folder name would shrink to "a b%", a new file beside the original archive.
TEST_F(ArchiveStoreTest, FolderNamesWithUrlCharactersAreKept)
{
    // The file is opened through a file: URI; these characters must not
    // send the engine to another (new) file.
    const QString folder = dir.filePath(QStringLiteral("a b%25#x?y=1&z"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString p = QDir(folder).filePath(QStringLiteral("DBZorlLocal.mdb"));
    ASSERT_TRUE(QFile::copy(path, p));
    st.DbPathOverride = p;
    ASSERT_TRUE(SaveParamRow(st, "000001", "00000001", "3.10", "P", kFirst).ok());
    EXPECT_EQ(RawDb(p).paramRows().size(), 1);
    // The original stays empty, and the two folder listings below show that no stray file appeared
    // in either place.
    EXPECT_EQ(RawDb(path).paramRows().size(), 0);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({"DBZorlLocal.mdb"}));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"DBZorlLocal.mdb"}));
}

TEST_F(ArchiveStoreTest, TwoStatesHoldConnectionsOfTheirOwn)
{
    ArchiveState other;
    other.DbPathOverride = path;
    ASSERT_TRUE(OpenForBrowsing(st).ok());
    ASSERT_TRUE(OpenForBrowsing(other).ok());
    // The save goes through while the first state has the file open, and the listing on that
    // state's own connection then sees the new row.
    ASSERT_TRUE(SaveParamRow(other, "000001", "00000001", "3.10", "P").ok());
    ASSERT_TRUE(ListArchive(st, ArchiveTable::Param).ok());
    EXPECT_EQ(st.DbRecordCount, 1);
    // TearDown releases only the fixture's state, so the second one is released here, ahead of the
    // check for leftover connections.
    ReleaseArchive(other);
}

// A write by row finds its row by ID, code and Ident together: a row that is
// no longer as listed is not written, and no row is added in its place.
struct StaleRow {
    const char *name;
    ArchiveListedRow listed;
};

class ArchiveStaleRow : public ArchiveStoreTest, public ::testing::WithParamInterface<StaleRow> {};

TEST_P(ArchiveStaleRow, NoWriteByRowTouchesTheFile)
{
    ASSERT_TRUE(SaveParamRow(st, "000001", "00000001", "3.10", "ONE", kFirst).ok());
    ASSERT_TRUE(SaveParamRow(st, "000002", "00000002", "3.10", "TWO", kFirst).ok());
    // In this archive the two saves get the IDs 1 and 2, which the stale rows below count on.
    const QStringList before = RawDb(path).paramRows();
    const ArchiveListedRow &stale = GetParam().listed;
    bool deleted = true;
    // The delete also passes the code and Ident of a real row: falling back to them when the
    // listed row is gone would remove row 1. The three writes run in order before any check.
    const struct {
        const char *what;
        ArchiveResult r;
    } writes[] = {
        {"store", StoreParamRow(st, stale, "000003", "00000003", "3.11", "NEW", kSecond)},
        {"delete", DeleteParamRow(st, stale, "000001", "00000001", deleted)},
        {"replace", ReplaceParamRow(st, stale, std::nullopt, "000003", "00000003", "3.11", "NEW", kSecond)},
    };
    for (const auto &w : writes) {
        EXPECT_EQ(w.r.Kind, ArchiveFailure::RowGone) << w.what;
        EXPECT_FALSE(w.r.ok()) << w.what;
        EXPECT_EQ(ArchiveErrorText(w.r), ArchiveRowGoneText(true)) << w.what;
    }
    // Started as true, so the refused delete must have cleared it.
    EXPECT_FALSE(deleted);
    EXPECT_EQ(RawDb(path).paramRows(), before);
}

// Each of the first three rows disagrees with the stored ones in one respect: ID 2 belongs to
// 000002, while ID 1 is given a wrong code, then a wrong Ident. ID 7 matches no row at all.
const StaleRow kStaleRows[] = {
    {"IdNowOfAnotherBoard", {2, "000001", "00000001"}},
    {"SameIdAnotherCode", {1, "000009", "00000001"}},
    {"SameIdAnotherIdent", {1, "000001", "00000009"}},
    {"Deleted", {7, "000007", "00000007"}},
};

// The name becomes part of the test's name, so it has to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Rows, ArchiveStaleRow, ::testing::ValuesIn(kStaleRows),
                         [](const ::testing::TestParamInfo<StaleRow> &i) { return std::string(i.param.name); });

// A row listed in the short form of its code is the same board.
TEST_F(ArchiveStoreTest, ARowListedInTheShortFormOfItsCodeIsWritten)
{
    ASSERT_TRUE(SaveParamRow(st, "111", "00000111", "3.10", "OLD", kFirst).ok());
    ASSERT_TRUE(OpenForBrowsing(st).ok());
    ASSERT_TRUE(ListArchive(st, ArchiveTable::Param).ok());
    // The stored text is "111", while the row is handed over as "000111" with the same ID and
    // Ident; the store must take both for one code.
    const ArchiveListedRow row{st.DbRs.front().ID, "000111", "00000111"};
    ASSERT_TRUE(StoreParamRow(st, row, "004711", "0A1B2C3D", "3.11", "NEW", kSecond).ok());
    QByteArray blob;
    // The row is still found under "111": the write replaced the set and left the stored form of
    // the code, ignoring the 004711 passed along.
    ASSERT_TRUE(storedRow("111", "00000111", blob));
    EXPECT_EQ(blob, "NEW");
    EXPECT_EQ(rowCount(), 1);
}

} // namespace
