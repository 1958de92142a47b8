// Every write of the store reaches exactly one row, by the row's own key,
// and leaves it holding what was written; anything else is refused with
// words and nothing is written. Tables made by another program: tabEventi
// whose ID repeats or is missing, a column of numbers that would turn an
// Ident into another one, a trigger that changes other rows, and a table
// whose layout the store cannot write one row at a time.
#include <gtest/gtest.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>

#include "archive/ArchiveSchema.h"
#include "archive/ArchiveStore.h"

namespace {

// Numbers the connections, so that no two of them share a name in Qt's list.
int gSerial = 0;

// The file as another program sees it and changes it.
class Other {
public:
    explicit Other(const QString &path) : name_(QStringLiteral("rowkey-%1").arg(++gSerial))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    }
    // The connection is closed and taken off the list before the next step. Used as a temporary,
    // as in Other(path).rows(...), it lasts for that one statement, so the store does not meet it
    // when it writes afterwards.
    ~Other()
    {
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    // A failed ASSERT leaves this function and not the test that called it, which goes on with the
    // failure noted.
    void exec(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(name_, false));
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
    // Every row of `table`, every column with its type, by the engine's key.
    QStringList rows(const char *table)
    {
        QStringList out;
        QSqlQuery q(QSqlDatabase::database(name_, false));
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(table))));
        while (q.next()) {
            QStringList cols;
            // NULL gets a word of its own, since its text would be empty like that of an empty
            // value. The type name keeps the number 5 apart from the text 5.
            for (int i = 0; i < q.record().count(); ++i)
                cols << (q.isNull(i) ? QStringLiteral("NULL")
                                     : QStringLiteral("%1:%2").arg(QString::fromLatin1(q.value(i).typeName()),
                                                                   q.value(i).toString()));
            out << cols.join(QLatin1Char('|'));
        }
        return out;
    }

private:
    QString name_;
};

class ArchiveRowKey : public ::testing::Test {
protected:
    // An archive of these two tables.
    void make(const QString &tabParam, const QString &tabEventi = QString::fromLatin1(ArchiveSchema::kCreateTabEventi))
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("DBZorlLocal.mdb"));
        // A test may call this once for each layout, so the file of the pass before is removed
        // first.
        QFile::remove(path);
        {
            QFile f(path);
            // Opening for writing is enough to create an empty file, which SQLite takes as a
            // database with no tables yet.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        Other o(path);
        o.exec(tabParam);
        o.exec(tabEventi);
        st.DbPathOverride = path;
    }
    void TearDown() override { ReleaseArchive(st); }

    QTemporaryDir dir;
    QString path;
    ArchiveState st;
};

TEST_F(ArchiveRowKey, AnEventRowIsAddedBesideRowsWhoseIdRepeatsOrIsMissing)
{
    // In the first layout ID is a plain column, neither unique nor filled in by SQLite; in the
    // second there is none. Both leave the engine's own row key as the one way to tell the rows
    // apart.
    for (const char *eventi : {"CREATE TABLE tabEventi (ID INTEGER, Codice TEXT, Ident TEXT, Data TEXT, Eventi BLOB)",
                               "CREATE TABLE tabEventi (Codice TEXT, Ident TEXT, Data TEXT, Eventi BLOB)"}) {
        SCOPED_TRACE(eventi);
        make(QString::fromLatin1(ArchiveSchema::kCreateTabParam), QString::fromLatin1(eventi));
        const bool ids = QByteArray(eventi).contains("ID INTEGER");
        {
            Other o(path);
            // Two rows with the same ID 5, which the table allows because ID is no primary key
            // here.
            o.exec(ids ? "INSERT INTO tabEventi VALUES (5, '000001', '00000001', 'a', X'01')"
                       : "INSERT INTO tabEventi VALUES ('000001', '00000001', 'a', X'01')");
            o.exec(ids ? "INSERT INTO tabEventi VALUES (5, '000002', '00000002', 'b', X'02')"
                       : "INSERT INTO tabEventi VALUES ('000002', '00000002', 'b', X'02')");
        }
        const QStringList before = Other(path).rows("tabEventi");
        ASSERT_TRUE(InsertEventRow(st, "000003", "00000003", QByteArray(1600, '\x33')).ok());
        const QStringList after = Other(path).rows("tabEventi");
        ASSERT_EQ(after.size(), 3);
        // The rows come in the order of the engine's key and the new one gets the highest, so the
        // two older ones stay in front.
        EXPECT_EQ(after.mid(0, 2), before);

        // The rows sharing ID 5 are each read as listed, by their own key.
        bool found = false;
        QByteArray text;
        ASSERT_TRUE(OpenForBrowsing(st).ok());
        ASSERT_TRUE(ListArchive(st, ArchiveTable::Eventi).ok());
        ASSERT_EQ(st.DbRs.size(), 3u);
        // Taken as a copy, so the values passed on do not depend on the list kept in the state
        // that the read works with.
        const ArchiveRow second = st.DbRs[1];
        ASSERT_TRUE(ReadArchiveRow(st, ArchiveTable::Eventi, second.ID, second.Codice, second.Ident, text, found).ok());
        EXPECT_TRUE(found);
        // The second row's byte: a read by ID 5 alone could have met the first row and given 01.
        EXPECT_EQ(text, QByteArray("\x02"));
    }
}

TEST_F(ArchiveRowKey, AnIdentAColumnOfNumbersWouldChangeIsRefusedAndNothingWritten)
{
    // An INTEGER column makes SQLite turn a text that reads as a number into that number, and keep
    // other text as it is.
    make("CREATE TABLE tabParam (ID INTEGER PRIMARY KEY, Codice TEXT, Ident INTEGER, Data TEXT, Versione BLOB,"
         " Parametri BLOB)");
    // Digits only: the number stands for its eight digits, leading zeros too.
    ASSERT_TRUE(SaveParamRow(st, "000001", "12345678", "3.10", "SET1").ok());
    // Kept as 123456; filled up to eight digits it is 00123456 again, so nothing is lost.
    ASSERT_TRUE(SaveParamRow(st, "000002", "00123456", "3.10", "SET2").ok());
    const QStringList before = Other(path).rows("tabParam");
    // A hexadecimal Ident that reads as a number in exponent form would be
    // kept as another value: refused.
    const ArchiveResult lost = SaveParamRow(st, "000003", "0001E005", "3.10", "SET3");
    ASSERT_FALSE(lost.ok());
    EXPECT_TRUE(ArchiveErrorText(lost).contains("La colonna Ident della tabella tabParam non conserva il valore scritto"
                                                " ('0001E005' diventa '100000'): nessun dato è stato salvato."))
        << ArchiveErrorText(lost).toStdString();
    EXPECT_EQ(Other(path).rows("tabParam"), before);
    ASSERT_TRUE(SaveParamRow(st, "000004", "0012345A", "3.10", "SET4").ok()) << "a text that is no number is kept";
    const QStringList after = Other(path).rows("tabParam");
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.mid(0, before.size()), before);

    // The board of the number's row, overwritten in place.
    ASSERT_TRUE(SaveParamRow(st, "000001", "12345678", "3.11", "SET1b").ok());
    EXPECT_EQ(Other(path).rows("tabParam").size(), after.size());
}

TEST_F(ArchiveRowKey, AWriteWhoseTriggerChangesAnotherRowIsUndone)
{
    make(QString::fromLatin1(ArchiveSchema::kCreateTabParam));
    ASSERT_TRUE(SaveParamRow(st, "000001", "00000001", "3.10", "ONE").ok());
    ASSERT_TRUE(SaveParamRow(st, "000002", "00000002", "3.10", "TWO").ok());
    {
        Other o(path);
        // Saving over a row sets Parametri and fires this, which changes Data in the other row:
        // one row written and one touched make the 2 of the message. The trigger's own update
        // leaves Parametri out, so it does not fire the trigger again.
        o.exec("CREATE TRIGGER touch AFTER UPDATE OF Parametri ON tabParam"
               " BEGIN UPDATE tabParam SET Data = 'touched' WHERE rowid <> NEW.rowid; END");
    }
    const QStringList before = Other(path).rows("tabParam");
    const ArchiveResult r = SaveParamRow(st, "000001", "00000001", "3.11", "ONE-NEW");
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(ArchiveErrorText(r).contains("avrebbe modificato 2 righe invece di una: nessun dato è stato salvato"))
        << ArchiveErrorText(r).toStdString();
    // The comparison takes in both rows, so the written one must be back at its old values as well
    // as the touched one.
    EXPECT_EQ(Other(path).rows("tabParam"), before);

    // Starts as true, so the false expected below proves that the refused deletion sets it.
    bool deleted = true;
    {
        Other o(path);
        // Deleting one row would empty the table, so the row asked for and the other one both have
        // to come back.
        o.exec("CREATE TRIGGER gone AFTER DELETE ON tabParam BEGIN DELETE FROM tabParam; END");
    }
    const ArchiveResult d = DeleteParamRow(st, std::nullopt, "000001", "00000001", deleted);
    ASSERT_FALSE(d.ok());
    EXPECT_FALSE(deleted);
    EXPECT_TRUE(ArchiveErrorText(d).contains("nessun record è stato cancellato")) << ArchiveErrorText(d).toStdString();
    EXPECT_EQ(Other(path).rows("tabParam"), before);
}

TEST_F(ArchiveRowKey, ATableThatCannotBeWrittenOneRowAtATimeIsRefusedAtTheOpening)
{
    // A null table stands for the one the schema creates, so that a case breaks a single table;
    // told is the part of the refusal that names the reason.
    struct Case {
        const char *tabParam;
        const char *tabEventi;
        const char *told;
    };
    // The first tabParam has no ID and is not what is complained of, so a missing ID alone is no
    // reason to refuse. A column called rowid hides the engine's key by that name, and WITHOUT
    // ROWID leaves none at all. ON CONFLICT REPLACE deletes the row that stands in the way, so one
    // write could remove another board's row.
    const Case cases[] = {
        {"CREATE TABLE tabParam (Codice TEXT, Ident TEXT, Data TEXT, Versione BLOB, Parametri BLOB)",
         "CREATE TABLE tabEventi (ID INTEGER, Codice TEXT, Ident TEXT, Data TEXT)",
         "la tabella tabEventi non ha la colonna Eventi"},
        {"CREATE TABLE tabParam (ID INTEGER, Codice TEXT, Data TEXT)", nullptr,
         "la tabella tabParam non ha le colonne Ident, Versione e Parametri"},
        {"CREATE TABLE tabParam (rowid TEXT, Codice TEXT, Ident TEXT, Data TEXT, Versione BLOB, Parametri BLOB)",
         nullptr, "la colonna rowid della tabella tabParam nasconde la chiave di riga"},
        {nullptr,
         "CREATE TABLE tabEventi (ID INTEGER PRIMARY KEY, Codice TEXT, Ident TEXT, Data TEXT, Eventi BLOB)"
         " WITHOUT ROWID",
         "la tabella tabEventi è senza chiave di riga (WITHOUT ROWID)"},
        {"CREATE TABLE tabParam (ID INTEGER PRIMARY KEY, Codice TEXT, Ident TEXT UNIQUE ON CONFLICT REPLACE,"
         " Data TEXT, Versione BLOB, Parametri BLOB)",
         nullptr, "la tabella tabParam sostituisce le righe in conflitto (ON CONFLICT REPLACE)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.told);
        make(QString::fromLatin1(c.tabParam ? c.tabParam : ArchiveSchema::kCreateTabParam),
             QString::fromLatin1(c.tabEventi ? c.tabEventi : ArchiveSchema::kCreateTabEventi));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Read after the tables are made and before the store first opens the file, so that any
        // write by the store shows in the comparison at the end.
        const QByteArray bytes = f.readAll();
        f.close();
        const ArchiveResult r = OpenForBrowsing(st);
        EXPECT_EQ(r.Kind, ArchiveFailure::CannotOpen);
        EXPECT_TRUE(r.Description.contains(QStringLiteral("non è un archivio riconosciuto: ") + c.told))
            << r.Description.toStdString();
        // Both writes are refused, also the one whose own table is in order: an archive is
        // accepted or turned away as a whole.
        EXPECT_FALSE(SaveParamRow(st, "000001", "00000001", "3.10", "SET").ok());
        EXPECT_FALSE(InsertEventRow(st, "000001", "00000001", QByteArray(1600, '\x01')).ok());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), bytes) << "the file is left as it was";
    }
}

}  // namespace
