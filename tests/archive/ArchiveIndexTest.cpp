// The archive's indexes: added to an archive made by an earlier version
// when it is opened, the rows left byte for byte, and used by every lookup
// by code (either form) and by code and Ident, and by the grid's pages.
#include <gtest/gtest.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <functional>

#include "CaseNames.h"
#include "TempArchive.h"
#include "archive/ArchiveGrid.h"
#include "archive/ArchiveSchema.h"
#include "archive/ArchiveStore.h"

namespace {

// A connection of the test's own on the archive file.
class Raw {
public:
    // The static counter gives each instance a connection name of its own. Qt keeps connections by
    // name and replaces one added twice, so a Raw opened while another is alive would otherwise
    // take over its connection.
    explicit Raw(const QString &path)
    {
        static int serial = 0;
        name_ = QStringLiteral("archive-index-test-%1").arg(++serial);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
    }
    // The handle from db() is a temporary and is gone when its statement ends, so no copy is left
    // when the name is removed. A query made on this connection has to be declared after the Raw,
    // so that it is destroyed first.
    ~Raw()
    {
        db().close();
        QSqlDatabase::removeDatabase(name_);
    }
    // The false keeps the lookup by name from opening the connection as a side effect.
    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }
    // Every value of every row, in order, each with its type.
    QStringList dump(const char *sql) const
    {
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(QString::fromLatin1(sql))) << q.lastError().text().toStdString();
        QStringList out;
        // A value becomes its type name, a colon and its bytes in hex, so the text 1 and the
        // number 1 differ and a NUL inside a blob cuts nothing. The rows run on into one flat
        // list: for a query of one column, its size is the number of rows.
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                out << QString::fromLatin1(q.value(i).typeName()) + QLatin1Char(':') +
                           QString::fromLatin1(q.value(i).toByteArray().toHex());
        return out;
    }
    // The values are bound by position, in the order given. The steps of the plan come back joined
    // into one string, so startsWith judges the first step and contains judges them all.
    QString plan(const QString &sql, const QVariantList &binds) const
    {
        QSqlQuery q(db());
        EXPECT_TRUE(q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql)) << q.lastError().text().toStdString();
        for (const QVariant &v : binds)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        QStringList out;
        // Column 3 of EXPLAIN QUERY PLAN holds the readable detail, such as SEARCH or SCAN with
        // the index used.
        while (q.next())
            out << q.value(3).toString();
        return out.join(QLatin1String(" | "));
    }

private:
    QString name_;
};

class ArchiveIndexTest : public ::testing::Test, protected testsupport::TempArchive {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(createArchive());   // as every earlier version made it: no index of ours
        // The rows below go in through Raw and not through the store, whose first write would
        // already build the indexes that the tests need missing.
        st.DbPathOverride = path;
        Raw raw(path);
        QSqlQuery q(raw.db());
        // One transaction takes all hundred inserts; outside it SQLite would commit them one by
        // one.
        ASSERT_TRUE(q.exec("BEGIN"));
        for (int i = 0; i < 50; ++i) {
            // Bytes that a passage through text would cut or change: a NUL in front, then a byte
            // from 0x80 to 0x9F. Row 33 gets 00 81 and then 298 times 21 hex.
            QByteArray blob(300, char(i));
            blob[0] = '\0';
            blob[1] = char(0x80 + i % 32);
            ASSERT_TRUE(q.prepare("INSERT INTO tabParam (Codice, Ident, Data, Versione, Parametri) VALUES (?, ?, ?, ?, ?)"));
            // Every third row has the bare code and the others the padded one: row 0 is 900, row 1
            // is 000899, row 3 is 897. A lookup that gives the other form therefore has to bridge
            // the two.
            q.addBindValue(i % 3 ? QString::number(900 - i).rightJustified(6, '0') : QString::number(900 - i));
            // The row number as eight hex digits, so no Ident repeats: row 0 is 00000000 and row
            // 49 is 00000031.
            q.addBindValue(QStringLiteral("%1").arg(i, 8, 16, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("0%1/02/2019 10:00:00").arg(i % 9 + 1));
            // The explicit length keeps the NUL and the x behind it; without it the value would
            // end at 3.1.
            q.addBindValue(QByteArray("3.1\0x", 5));
            q.addBindValue(blob);
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
            ASSERT_TRUE(q.prepare("INSERT INTO tabEventi (Codice, Ident, Data, Eventi) VALUES (?, ?, ?, ?)"));
            // All fifty events belong to one code, written in two ways. Odd rows have 000111 and
            // end in ABC1 or ABC3, even rows have 111 and end in ABC0 or ABC2, so 000111 with
            // 0000ABC1 stands in 13 rows.
            q.addBindValue(i % 2 ? QStringLiteral("000111") : QStringLiteral("111"));
            q.addBindValue(QStringLiteral("0000ABC%1").arg(i % 4));
            q.addBindValue(QStringLiteral("01/01/2020 0%1:00:00").arg(i % 10));
            q.addBindValue(blob);
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
        ASSERT_TRUE(q.exec("COMMIT"));
    }
    void TearDown() override { ReleaseArchive(st); }

    // The tests call this while the store is released, and compare two readings to show that
    // nothing was written in between.
    QByteArray fileBytes() const
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    ArchiveState st;
};

// The third query compares the table definitions as well. It leaves out entries of type index, so
// the added indexes do not count as a change.
const char *kRows[] = {"SELECT * FROM tabParam ORDER BY ID", "SELECT * FROM tabEventi ORDER BY ID",
                       "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE type = 'table' ORDER BY name"};

TEST_F(ArchiveIndexTest, AnEarlierArchiveGetsTheIndexesOnceAndKeepsEveryRow)
{
    std::vector<QStringList> before;
    {
        // The block ends the test's own connection before the store opens the file and has to
        // write to it.
        Raw raw(path);
        for (const char *sql : kRows)
            before.push_back(raw.dump(sql));
        // The pattern passes over the indexes SQLite makes by itself for unique columns, whose
        // names begin with sqlite_autoindex.
        ASSERT_TRUE(raw.dump("SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'tab%'").isEmpty());
    }
    ASSERT_TRUE(OpenForBrowsing(st).ok());
    ReleaseArchive(st);
    {
        Raw raw(path);
        for (size_t i = 0; i < std::size(kRows); ++i)
            EXPECT_EQ(raw.dump(kRows[i]), before[i]) << kRows[i];
        const QStringList names = raw.dump("SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name");
        // The list holds values in the form dump gives them, so the expected name is put into type
        // and hex too.
        for (const ArchiveSchema::Index &ix : ArchiveSchema::kIndexes)
            EXPECT_TRUE(names.contains("QString:" + QByteArray(ix.Name).toHex())) << ix.Name;
    }

    // A second opening finds them all and writes nothing.
    const QByteArray once = fileBytes();
    ASSERT_TRUE(OpenForBrowsing(st).ok());
    bool exists = false;
    // Row 0 was stored as 900 and is asked for as 000900. This step would also build missing
    // indexes, so the comparison of bytes below covers it together with the opening for browsing.
    ASSERT_TRUE(ParamRowExists(st, "000900", "00000000", exists).ok());
    EXPECT_TRUE(exists) << "111 and 000111 are one code";
    ReleaseArchive(st);
    EXPECT_EQ(fileBytes(), once);
}

TEST_F(ArchiveIndexTest, AFileOpenedReadOnlyIsNotGivenIndexes)
{
    const QByteArray before = fileBytes();
    QByteArray text;
    bool found = false;
    // The row is read with no OpenForBrowsing before it, since that call would build the indexes
    // and change the file.
    ASSERT_TRUE(ReadArchiveRow(st, ArchiveTable::Param, std::nullopt, "900", "00000000", text, found).ok());
    EXPECT_TRUE(found);
    ReleaseArchive(st);
    EXPECT_EQ(fileBytes(), before);
}

struct PlanCase {
    const char *name;
    ArchiveTable table;
    ArchiveKey key;
    const char *index;   // the index it must use, when only one will do
};

class ArchiveIndexPlan : public ArchiveIndexTest, public ::testing::WithParamInterface<PlanCase> {};

TEST_P(ArchiveIndexPlan, TheLookupUsesTheIndex)
{
    const PlanCase &c = GetParam();
    ASSERT_TRUE(OpenForBrowsing(st).ok());
    // The lookup leaves the SQL it ran in DbSql and its rows in DbRs, so the plan below is that of
    // the real statement and not of a copy kept in the test.
    ASSERT_TRUE(LookupArchive(st, c.table, c.key).ok());
    EXPECT_FALSE(st.DbRs.empty()) << "the lookup finds its rows";
    // Ident goes in before Codice because the binding is by position: this order has to follow the
    // placeholders in DbSql, and a change there needs the same change here.
    QVariantList binds;
    if (c.key.ID)
        binds << QVariant(qlonglong(*c.key.ID));
    if (c.key.Ident)
        binds << QVariant(*c.key.Ident);
    if (c.key.Codice)
        binds << QVariant(*c.key.Codice);
    Raw raw(path);
    const QString plan = raw.plan(st.DbSql, binds);
    // A search of an index, never a walk over the table (the matches of a
    // code alone are put in ID order among themselves).
    EXPECT_TRUE(plan.startsWith(QLatin1String("SEARCH"))) << plan.toStdString();
    EXPECT_FALSE(plan.contains(QLatin1String("SCAN"))) << plan.toStdString();
    if (c.index) {
        EXPECT_TRUE(plan.contains(QLatin1String(c.index))) << plan.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lookups, ArchiveIndexPlan,
    ::testing::Values(
        PlanCase{"ParamByCodeAndIdent", ArchiveTable::Param, ArchiveKey::byCodeIdent("000900", "00000000"),
                 nullptr},   // the unique index of Ident serves as well,
        PlanCase{"ParamByShortCode", ArchiveTable::Param, ArchiveKey{std::nullopt, QString("899"), std::nullopt},
                 "tabParam_Codice"},
        PlanCase{"EventsByCodeAndIdent", ArchiveTable::Eventi, ArchiveKey::byCodeIdent("000111", "0000abc1"),
                 "tabEventi_Codice"},
        PlanCase{"EventsByShortCode", ArchiveTable::Eventi, ArchiveKey{std::nullopt, QString("111"), std::nullopt},
                 "tabEventi_Codice"}),
    testsupport::CaseName());

TEST_F(ArchiveIndexTest, TheGridsPagesReadTheOrdersIndex)
{
    // This opening builds the indexes; Raw merely asks for plans and would find none to use.
    ASSERT_TRUE(OpenForBrowsing(st).ok());
    Raw raw(path);
    for (ArchiveTable t : {ArchiveTable::Param, ArchiveTable::Eventi})
        for (int form = 0; form < 3; ++form) {
            // From the first row, from a key on, backwards from the last row.
            const bool fromKey = form == 1, fromEnd = form == 2;
            // The query that starts from a key has one placeholder more, in front. The plan is
            // explained and not run, so 5000 need not be the key of a stored row.
            QVariantList binds{QVariant(-1), QVariant(10), QVariant(20)};
            if (fromKey)
                binds.prepend(QVariant(5000));
            const QString plan = raw.plan(ArchiveGridSource::pageQuery(t, fromKey, fromEnd), binds);
            EXPECT_TRUE(plan.contains(t == ArchiveTable::Param ? "tabParam_Ordine" : "tabEventi_Ordine"))
                << plan.toStdString();
            // A temporary B-tree would mean that SQLite sorts the rows itself; without one, the
            // order comes straight from the index.
            EXPECT_FALSE(plan.contains(QLatin1String("TEMP B-TREE"))) << plan.toStdString();
            // SEARCH is asked of this form alone: the other two walk the index from one of its
            // ends, which SQLite reports as a SCAN.
            if (fromKey) {
                EXPECT_TRUE(plan.startsWith(QLatin1String("SEARCH"))) << plan.toStdString();
            }
        }
}

}  // namespace

namespace {

// Each step that writes, on an archive of an earlier version: it builds the
// indexes (told before and after), and the next step finds nothing to build.
struct WriterCase {
    const char *name;
    std::function<ArchiveResult(ArchiveState &)> write;
};

class ArchiveIndexWriter : public ArchiveIndexTest, public ::testing::WithParamInterface<WriterCase> {};

TEST_P(ArchiveIndexWriter, TheFirstWriterBuildsTheIndexesOnceTold)
{
    QStringList told;
    // A second connection sees what is committed and no more, so the count taken at the end shows
    // that the indexes are already in the file when the call is made.
    st.OnIndexBuild = [&](bool building) {
        Raw raw(path);
        told << QStringLiteral("%1:%2").arg(building ? "start" : "end").arg(
            raw.dump("SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'tab%'").size());
    };
    ASSERT_TRUE(GetParam().write(st).ok());
    ReleaseArchive(st);
    // The number comes from the schema, so an index added there is expected here too, as long as
    // its name begins with tab.
    const QString all = QString::number(std::size(ArchiveSchema::kIndexes));
    EXPECT_EQ(told, (QStringList{"start:0", "end:" + all}));
    // The value found is not checked, since the Delete case has just removed this very row. What
    // counts is that a new opening makes no further call.
    bool exists = false;
    ASSERT_TRUE(ParamRowExists(st, "000900", "00000000", exists).ok());
    EXPECT_EQ(told.size(), 2) << "built once";
    EXPECT_TRUE(st.IndexesRefused.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Writers, ArchiveIndexWriter,
    ::testing::Values(
        WriterCase{"QuestionCheck",
                   [](ArchiveState &a) {
                       // No stored row has this code, as they run from 851 to 900: the check
                       // builds the indexes even when it finds nothing.
                       bool exists = false;
                       return ParamRowExists(a, "000901", "00000001", exists);
                   }},
        WriterCase{"Save", [](ArchiveState &a) { return SaveParamRow(a, "001234", "00ABCDEF", "3.10", "set"); }},
        WriterCase{"EventStore", [](ArchiveState &a) { return InsertEventRow(a, "001234", "00ABCDEF", "ev"); }},
        WriterCase{"Store",
                   [](ArchiveState &a) {
                       return StoreParamRow(a, std::nullopt, "001234", "00ABCDEF", "3.10", "set");
                   }},
        WriterCase{"Delete",
                   [](ArchiveState &a) {
                       bool deleted = false;
                       return DeleteParamRow(a, std::nullopt, "000900", "00000000", deleted);
                   }},
        WriterCase{"Browsing", [](ArchiveState &a) { return OpenForBrowsing(a); }}),
    testsupport::CaseName());

// A file the indexes cannot go into (here an object of another program holds
// one of their names): tried once, remembered, and every step works without
// them.
TEST_F(ArchiveIndexTest, AFileThatCannotTakeTheIndexesIsTriedOnce)
{
    {
        Raw raw(path);
        QSqlQuery q(raw.db());
        // Tables and indexes share one set of names in SQLite, so this table makes the creation of
        // the index of that name fail.
        ASSERT_TRUE(q.exec("CREATE TABLE tabEventi_Ordine (x)"));
    }
    int told = 0;
    // Counts the starts and leaves out the ends, so the number is that of the attempts.
    st.OnIndexBuild = [&](bool building) { told += building ? 1 : 0; };
    bool exists = false;
    ASSERT_TRUE(ParamRowExists(st, "000900", "00000000", exists).ok());
    EXPECT_TRUE(exists);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(st.IndexesRefused.size(), 1u);
    ASSERT_TRUE(SaveParamRow(st, "001234", "00ABCDEF", "3.10", "set").ok());
    ASSERT_TRUE(InsertEventRow(st, "001234", "00ABCDEF", "ev").ok());
    ASSERT_TRUE(OpenForBrowsing(st).ok());
    // Two separate answers: the indexes are missing, and this file is already known to refuse
    // them.
    EXPECT_TRUE(ArchiveLacksIndexes(st));
    EXPECT_FALSE(ArchiveCanTakeIndexes(st));
    EXPECT_EQ(told, 1) << "not tried again";
}

}  // namespace
