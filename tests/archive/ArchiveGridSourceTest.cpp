// The grid's rows read from the archive a page at a time, over a table far
// longer than the places counted directly: every page, every row's place
// and a board found by its code agree with the store's own list sorted as
// the grid sorts it (numeric on the code, rows of a code as stored), also
// with a row left out; on an archive with its indexes, and on one of an
// earlier version that cannot be given them (read-only), where the rows are
// walked once for the whole listing, not once for each step.
#include <gtest/gtest.h>

#include <algorithm>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "CaseNames.h"
#include "TempArchive.h"
#include "archive/ArchiveGrid.h"
#include "archive/ArchiveStore.h"

namespace {

constexpr int kRows = 12000;

// Out of order, in both forms, some boards stored many times, a few codes
// past six digits and a few that are not digits at all.
QString CodeOf(int i)
{
    qlonglong v = (qlonglong(i) * 7919) % 999983 + 1;
    if (i % 7 == 3)
        v = 596316;
    if (i % 11 == 4)
        v = 111;
    if (i % 997 == 5)
        v = 12345678;
    if (i % 1009 == 6)
        return QStringLiteral("12A");
    const QString text = QString::number(v);
    return i % 4 == 1 ? text : text.rightJustified(6, QLatin1Char('0'));
}

struct SourceCase {
    const char *name;
    bool earlierReadOnly;   // no indexes of ours, and none can be added
};

class ArchiveGridSourceTest : public ::testing::TestWithParam<SourceCase>, protected testsupport::TempArchive {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(createArchive());
        st.DbPathOverride = path;
        const QString name = QStringLiteral("grid-source-fill");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec("BEGIN"));
            ASSERT_TRUE(q.prepare("INSERT INTO tabEventi (Codice, Ident, Data, Eventi) VALUES (?, ?, '', ?)"));
            for (int i = 0; i < kRows; ++i) {
                q.addBindValue(CodeOf(i));
                q.addBindValue(QStringLiteral("%1").arg(i, 8, 16, QLatin1Char('0')));
                q.addBindValue(QByteArray(8, char(i)));
                ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
            }
            ASSERT_TRUE(q.exec("COMMIT"));
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        if (GetParam().earlierReadOnly)
            makeReadOnly();
        ASSERT_TRUE(OpenForBrowsing(st).ok());
        ASSERT_TRUE(ListArchive(st, ArchiveTable::Eventi).ok());
        rows = st.DbRs;
        st.DbRs.clear();
        std::stable_sort(rows.begin(), rows.end(), [](const ArchiveRow &a, const ArchiveRow &b) {
            return a.Codice.toLongLong() < b.Codice.toLongLong();
        });
    }
    void TearDown() override { ReleaseArchive(st); }

    ArchiveState st;
    std::vector<ArchiveRow> rows;   // the store's list in the grid's order
};

// The first row whose code is the typed one as the grid may show it (no
// leading zero typed), else whose code in six digits begins with it.
int FirstTyped(const std::vector<ArchiveRow> &rows, const QString &typed)
{
    if (!typed.startsWith(QLatin1Char('0')))
        for (size_t r = 0; r < rows.size(); ++r)
            if (rows[r].Codice.size() <= 6 && rows[r].Codice.toLongLong() == typed.toLongLong())
                return int(r);
    for (size_t r = 0; r < rows.size(); ++r) {
        const QString c = rows[r].Codice;
        if (c.size() <= 6 && c.toLongLong() > 0 && c.rightJustified(6, QLatin1Char('0')).startsWith(typed))
            return int(r);
    }
    return -1;
}

TEST_P(ArchiveGridSourceTest, PagesPlacesAndCodesAgreeWithTheSortedList)
{
    for (bool hide : {false, true}) {
        std::vector<ArchiveRow> expected = rows;
        std::unique_ptr<ArchiveGridSource> src;
        ASSERT_TRUE(ListArchiveGrid(st, ArchiveTable::Eventi, src).ok());
        if (hide) {   // a row far down, left out as a delete waiting for the save is
            src->setHidden(expected[9000].ID);
            expected.erase(expected.begin() + 9000);
        }
        int n = 0;
        ASSERT_TRUE(src->count(n).ok());
        ASSERT_EQ(n, int(expected.size()));

        // Far pages first: they are read from their range of codes.
        for (int offset : {11000, 9000, 4090, 0, 130, 5555, int(expected.size()) - 50}) {
            std::vector<ArchiveGridRow> page;
            ASSERT_TRUE(src->page(offset, 128, page).ok());
            ASSERT_EQ(page.size(), std::min<size_t>(128, expected.size() - size_t(offset))) << offset;
            for (size_t i = 0; i < page.size(); ++i) {
                ASSERT_EQ(page[i].ID, expected[size_t(offset) + i].ID) << offset << "+" << i;
                ASSERT_EQ(page[i].Codice, expected[size_t(offset) + i].Codice);
            }
        }
        for (size_t r = 0; r < expected.size(); r += 37) {
            int pos = -2;
            ASSERT_TRUE(src->position(expected[r].ID, pos).ok());
            ASSERT_EQ(pos, int(r)) << expected[r].Codice.toStdString();
        }
        int pos = 0;
        if (hide) {
            ASSERT_TRUE(src->position(rows[9000].ID, pos).ok());
            EXPECT_EQ(pos, -1) << "the row left out has no place";
        }
        for (const char *typed : {"596316", "000111", "111", "1", "99998", "999999"}) {
            ASSERT_TRUE(src->firstWithCode(QString::fromLatin1(typed), pos).ok());
            EXPECT_EQ(pos, FirstTyped(expected, QString::fromLatin1(typed))) << typed;
        }
        ASSERT_TRUE(src->firstWithIdent(QStringLiteral("%1").arg(7000, 8, 16, QLatin1Char('0')).toUpper(), pos).ok());
        ASSERT_GE(pos, 0);
        EXPECT_EQ(expected[size_t(pos)].Ident, QStringLiteral("%1").arg(7000, 8, 16, QLatin1Char('0')));
    }
}

// What a person does in the grid, weighed by the statements it takes: the
// table walked row by row ("SCAN" without an index in the plan) once for the
// whole listing at most, however many pages, places and codes are asked.
TEST_P(ArchiveGridSourceTest, StepsDoNotWalkTheTableEachTime)
{
    std::unique_ptr<ArchiveGridSource> src;
    ASSERT_TRUE(ListArchiveGrid(st, ArchiveTable::Eventi, src).ok());
    QStringList walks;
    const QString conn = QStringLiteral("grid-source-plan");
    {
        QSqlDatabase plan = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        plan.setDatabaseName(path);
        ASSERT_TRUE(plan.open());
        src->onQuery = [&](const QString &sql) {
            QSqlQuery q(plan);
            ASSERT_TRUE(q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql)) << q.lastError().text().toStdString();
            for (qsizetype i = 0; i < sql.count(QLatin1Char('?')); ++i)
                q.addBindValue(QVariant(qlonglong(0)));   // the plan does not depend on the values
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
            while (q.next()) {
                const QString step = q.value(3).toString();
                if (step.startsWith(QLatin1String("SCAN")) && step.contains(QLatin1String("tabEventi"))
                    && !step.contains(QLatin1String("USING")))
                    walks << sql;
            }
        };
        int n = 0, pos = 0;
        std::vector<ArchiveGridRow> page;
        ASSERT_TRUE(src->count(n).ok());
        for (int offset : {0, 128, 11000, 9000, 5555, n - 50})
            ASSERT_TRUE(src->page(offset, 128, page).ok());
        for (size_t r = 0; r < rows.size(); r += 997)
            ASSERT_TRUE(src->position(rows[r].ID, pos).ok());
        for (const char *typed : {"5", "59", "596", "5963", "59631", "596316", "111"})
            ASSERT_TRUE(src->firstWithCode(QString::fromLatin1(typed), pos).ok());
        src->onQuery = nullptr;
        plan.close();
    }
    QSqlDatabase::removeDatabase(conn);
    EXPECT_LE(walks.size(), 1) << walks.join(QLatin1String("\n")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Archives, ArchiveGridSourceTest,
                         ::testing::Values(SourceCase{"Indexed", false}, SourceCase{"EarlierReadOnly", true}),
                         testsupport::CaseName());

}  // namespace
