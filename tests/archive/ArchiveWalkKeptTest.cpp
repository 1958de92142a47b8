// An archive of an earlier version that cannot take the indexes (read-only)
// is walked once for the run: the next listing of the same file reuses the
// walk while the file is as it was, and walks it again as soon as anything
// was written to it (a row deleted or changed by another program, even one
// that leaves the file's size as it was), listing what the file holds then.
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "TempArchive.h"
#include "archive/ArchiveGrid.h"
#include "archive/ArchiveStore.h"

namespace {

constexpr int kRows = 300;

// Another program's connection to the file, for the statements it runs.
class Other {
public:
    explicit Other(const QString &path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
    }
    ~Other()
    {
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    bool exec(const QString &sql, const QVariantList &binds = {}) const
    {
        QSqlQuery q(QSqlDatabase::database(name_, false));
        q.prepare(sql);
        for (const QVariant &v : binds)
            q.addBindValue(v);
        const bool ok = q.exec();
        EXPECT_TRUE(ok) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return ok;
    }

private:
    QString name_ = QStringLiteral("walk-kept-other");
};

class ArchiveWalkKept : public ::testing::Test, protected testsupport::TempArchive {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(createArchive());   // no indexes of ours
        st.DbPathOverride = path;
        Other o(path);
        ASSERT_TRUE(o.exec(QStringLiteral("BEGIN")));
        for (int i = 0; i < kRows; ++i)
            ASSERT_TRUE(o.exec(QStringLiteral("INSERT INTO tabEventi (Codice, Ident, Data, Eventi) VALUES (?, ?, ?, ?)"),
                               {QString::number((i * 37) % 1000 + 1).rightJustified(6, QLatin1Char('0')),
                                QStringLiteral("%1").arg(i, 8, 16, QLatin1Char('0')),
                                QStringLiteral("01/02/2020 10:00:00"), QByteArray(1600, char(i))}));
        ASSERT_TRUE(o.exec(QStringLiteral("COMMIT")));
        makeReadOnly();   // for the program; the other program still writes
    }
    void TearDown() override { ReleaseArchive(st); }

    // A listing as the archive window makes it, its rows counted (and the
    // table walked when the walk is not kept); the walks it took, and the
    // codes of its first rows.
    int list(QStringList *codes = nullptr)
    {
        ReleaseArchive(st);
        EXPECT_TRUE(OpenArchive(st, ArchiveOpen::ReadWrite).ok());
        EXPECT_TRUE(st.DbConn && st.DbConn->readOnly());
        int walks = 0;
        // As the listing makes it: on the connection, with the run's walks.
        if (!st.KeptWalks)
            st.KeptWalks = std::make_shared<ArchiveWalks>();
        auto watched = std::make_unique<ArchiveGridSource>(st.DbConn, ArchiveTable::Eventi);
        watched->walks = st.KeptWalks;
        watched->onQuery = [&](const QString &sql) {
            if (sql.startsWith(QLatin1String("SELECT Codice, rowid FROM")))
                ++walks;
        };
        int n = 0;
        EXPECT_TRUE(watched->count(n).ok());
        rows = n;
        std::vector<ArchiveGridRow> page;
        EXPECT_TRUE(watched->page(0, kRows, page).ok());
        if (codes) {
            codes->clear();
            for (const ArchiveGridRow &r : page)
                *codes << (r.Gone ? QStringLiteral("-") : r.Codice);
        }
        return walks;
    }

    ArchiveState st;
    int rows = 0;
};

TEST_F(ArchiveWalkKept, AnUnchangedFileIsWalkedOnceForTheRun)
{
    QStringList first, again;
    EXPECT_EQ(list(&first), 1) << "the first listing walks it";
    EXPECT_EQ(list(&again), 0) << "kept";
    EXPECT_EQ(rows, kRows);
    EXPECT_EQ(again, first);
    EXPECT_EQ(list(), 0);
}

TEST_F(ArchiveWalkKept, AnyWriteMakesTheWalkStale)
{
    ASSERT_EQ(list(), 1);
    ASSERT_EQ(list(), 0);
    const struct {
        const char *name;
        const char *sql;
        int rowsAfter;
    } writes[] = {
        // The same length of text: the file's size stays as it was.
        {"a code changed in place", "UPDATE tabEventi SET Codice = '000000' WHERE ID = 7", kRows},
        {"a row deleted", "DELETE FROM tabEventi WHERE ID = 9", kRows - 1},
        {"a row added", "INSERT INTO tabEventi (Codice, Ident, Data, Eventi) VALUES ('000000', 'x', 'y', x'00')",
         kRows},
    };
    for (const auto &w : writes) {
        SCOPED_TRACE(w.name);
        Other(path).exec(QString::fromLatin1(w.sql));
        QStringList now;
        EXPECT_EQ(list(&now), 1) << "walked again";
        EXPECT_EQ(rows, w.rowsAfter);
        EXPECT_TRUE(now.first() == QStringLiteral("000000")) << now.first().toStdString();
        EXPECT_FALSE(now.contains(QStringLiteral("-"))) << "no row of the stale walk";
        EXPECT_EQ(list(), 0) << "kept again from then on";
    }
}

}  // namespace
