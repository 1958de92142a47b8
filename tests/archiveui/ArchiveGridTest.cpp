// The archive window's grid over archives larger than the rows it holds at
// once: codes in both forms (000111 and 111), out of order, boards stored
// many times. What it shows, the row that wears the highlight after each
// step, a board found by its typed code, and "Leggi" of a row far down.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <QApplication>
#include <QBrush>
#include <QLabel>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest/QTest>

#include "AppState.h"
#include "CaseNames.h"
#include "TempArchive.h"
#include "archive/ArchiveStore.h"
#include "archive/EventRecords.h"
#include "archive/ui/FormDBMSH.h"
#include "archive/ui/FormDBMSHModel.h"
#include "controls/QxButton.h"
#include "controls/VbColor.h"

namespace {

constexpr int kRows = 300;   // more than the grid reads at once

struct Spy : ArchiveCaller {
    AppState *st = nullptr;
    int reads = 0;
    QByteArray blob;
    void WaitReadDataBase(int16_t) override
    {
        ++reads;
        blob = QByteArray(reinterpret_cast<const char *>(st->rec.ArchiveBlob.data()), st->rec.ArchiveLen);
    }
};

// Row i's code: out of order, one in four without its leading zeros, and
// codes 111 and 596316 stored many times.
QString CodeOf(int i)
{
    int v = (i * 7919) % 999983 + 1;
    if (i % 13 == 5)
        v = 111;
    if (i % 17 == 9)
        v = 596316;
    const QString text = QString::number(v);
    return i % 4 == 1 ? text : text.rightJustified(6, QLatin1Char('0'));
}
QString IdentOf(int i) { return QStringLiteral("%1").arg(0x10000 + i * 37, 8, 16, QLatin1Char('0')).toUpper(); }
QByteArray BlobOf(int i, int size) { return QByteArray(size, char(i)) + QByteArray::number(i); }

class ArchiveGridTest : public ::testing::Test, protected testsupport::TempArchive {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(createArchive());
        st.arc.DbPathOverride = path;
        spy.st = &st;
        st.par.CodiceCorrente = 4711;            // the connected board is not stored
        st.par.IdentText = QStringLiteral("0A1B2C3D");
        st.par.ParamSet.VersioneFw = "3.10";
        const QString name = QStringLiteral("archive-grid-fill");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec("BEGIN"));
            for (int i = 0; i < kRows; ++i) {
                ASSERT_TRUE(q.prepare("INSERT INTO tabParam (Codice, Ident, Data, Versione, Parametri) VALUES (?, ?, ?, ?, ?)"));
                q.addBindValue(CodeOf(i));
                q.addBindValue(IdentOf(i));
                q.addBindValue(QStringLiteral("01/02/2020 10:%1:00").arg(i % 60, 2, 10, QLatin1Char('0')));
                q.addBindValue(QByteArray("3.05"));
                q.addBindValue(BlobOf(i, 40));
                ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
                ASSERT_TRUE(q.prepare("INSERT INTO tabEventi (Codice, Ident, Data, Eventi) VALUES (?, ?, ?, ?)"));
                q.addBindValue(CodeOf(i));
                q.addBindValue(IdentOf(i));
                q.addBindValue(QStringLiteral("01/02/2021 10:%1:00").arg(i % 60, 2, 10, QLatin1Char('0')));
                q.addBindValue(BlobOf(i, archive::kEventRawSize - 4).left(archive::kEventRawSize));
                ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
            }
            ASSERT_TRUE(q.exec("COMMIT"));
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    void TearDown() override
    {
        win.reset();
        ReleaseArchive(st.arc);
    }

    FormDBMSH &open(int16_t caller)
    {
        st.arc.ChiamanteArchivio = caller;
        win.reset();
        win = std::make_unique<FormDBMSH>(st, &spy, nullptr);
        win->resize(1024, 728);
        win->show();
        if (win->Timer1->isActive())
            win->Timer1_Timer();
        return *win;
    }

    // The store's own list of the table, in the order the grid gives it:
    // numeric on the code, rows of one code as they were stored.
    std::vector<ArchiveRow> sorted(ArchiveTable t) const
    {
        ArchiveState other;
        other.DbPathOverride = path;
        EXPECT_TRUE(OpenForBrowsing(other).ok());
        EXPECT_TRUE(ListArchive(other, t).ok());
        std::vector<ArchiveRow> rows = other.DbRs;
        ReleaseArchive(other);
        std::stable_sort(rows.begin(), rows.end(), [](const ArchiveRow &a, const ArchiveRow &b) {
            return a.Codice.toLongLong() < b.Codice.toLongLong();
        });
        return rows;
    }

    QStringList shown() const
    {
        QStringList out;
        for (int r = 1; r <= win->dataRows(); ++r)
            out << win->cell(r, 1) + "/" + win->cell(r, 2) + "/" + win->cell(r, 3);
        return out;
    }
    static QStringList listed(const std::vector<ArchiveRow> &rows)
    {
        QStringList out;
        for (const ArchiveRow &r : rows)
            out << QString::number(r.ID) + "/" + r.Codice + "/" + r.Ident;
        return out;
    }
    // The rows (1 first) whose Codice cell wears the highlight.
    std::vector<int> highlighted() const
    {
        std::vector<int> out;
        const QAbstractItemModel *m = win->msFlex->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            const QColor back = m->index(r, 2).data(Qt::BackgroundRole).value<QBrush>().color();
            if (back == vbColor(FormDBMSH::kCurrentBack))
                out.push_back(r + 1);
            else
                EXPECT_EQ(back, vbColor(FormDBMSH::kCellBack)) << r;
        }
        return out;
    }
    // The row (1 first) a typed code lands on: the board whose code is the
    // typed one as the grid shows it (no leading zero typed), else the first
    // whose code in six digits begins with it; 0 none.
    static int firstTyped(const std::vector<ArchiveRow> &rows, const QString &typed)
    {
        if (!typed.startsWith(QLatin1Char('0')))
            for (size_t i = 0; i < rows.size(); ++i)
                if (rows[i].Codice.toLongLong() == typed.toLongLong())
                    return int(i) + 1;
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].Codice.rightJustified(6, QLatin1Char('0')).startsWith(typed))
                return int(i) + 1;
        return 0;
    }
    static int rowOfId(const std::vector<ArchiveRow> &rows, qint64 id)
    {
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].ID == id)
                return int(i) + 1;
        return 0;
    }
    // A person's click on the Codice cell of row r (1 first), scrolled to it first.
    void click(int r)
    {
        QTableView *g = win->msFlex;
        const QModelIndex i = g->model()->index(r - 1, 2);
        g->scrollTo(i);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, g->visualRect(i).center());
    }

    AppState st;
    Spy spy;
    std::unique_ptr<FormDBMSH> win;
};

struct StepCase {
    const char *name;
    // What the person does in the parameters archive once it is open, and
    // the row (1 first, in the store's sorted list after the step) expected
    // to be chosen; 0 for none.
    std::function<int(ArchiveGridTest &, FormDBMSH &)> step;
};

class ArchiveGridSteps : public ArchiveGridTest, public ::testing::WithParamInterface<StepCase> {
public:
    using ArchiveGridTest::click;
    using ArchiveGridTest::sorted;
};

TEST_P(ArchiveGridSteps, RowsOrderAndHighlightAreThoseOfTheSortedList)
{
    FormDBMSH &w = open(1);
    const int expected = GetParam().step(*this, w);
    const std::vector<ArchiveRow> rows = sorted(ArchiveTable::Param);
    EXPECT_EQ(shown(), listed(rows));
    if (expected == 0) {
        EXPECT_TRUE(highlighted().empty());
        EXPECT_TRUE(w.txtID->text().isEmpty());
    } else {
        EXPECT_EQ(highlighted(), std::vector<int>{expected});
        EXPECT_EQ(w.currentRow(), expected);
        EXPECT_EQ(w.txtID->text(), QString::number(rows[size_t(expected - 1)].ID));
        EXPECT_EQ(w.txtCode->text(), rows[size_t(expected - 1)].Codice);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ArchiveGridSteps,
    ::testing::Values(
        // The connected board is not stored: nothing is chosen for the user.
        StepCase{"Opening", [](ArchiveGridTest &, FormDBMSH &) { return 0; }},
        StepCase{"ClickFarDown",
                 [](ArchiveGridTest &fixture, FormDBMSH &) {
                     static_cast<ArchiveGridSteps &>(fixture).click(250);
                     return 250;
                 }},
        // "Salva" of the connected board: a new row, chosen where its code puts it.
        StepCase{"SalvaOfANewRow",
                 [](ArchiveGridTest &fixture, FormDBMSH &w) {
                     w.txtCode->setText("004711");
                     QTest::mouseClick(w.cmdSavePar, Qt::LeftButton);
                     const auto rows = static_cast<ArchiveGridSteps &>(fixture).sorted(ArchiveTable::Param);
                     for (size_t i = 0; i < rows.size(); ++i)
                         if (rows[i].Ident == "0A1B2C3D")
                             return int(i) + 1;
                     return -1;
                 }},
        // An overwrite keeps the row that was chosen.
        StepCase{"SalvaOverwrite",
                 [](ArchiveGridTest &fixture, FormDBMSH &w) {
                     static_cast<ArchiveGridSteps &>(fixture).click(180);
                     QTest::mouseClick(w.cmdSavePar, Qt::LeftButton);
                     QTest::mouseClick(w.cmdYesNo[0], Qt::LeftButton);
                     return 180;
                 }},
        // After a delete the grid goes to its first row.
        StepCase{"Cancella",
                 [](ArchiveGridTest &fixture, FormDBMSH &w) {
                     static_cast<ArchiveGridSteps &>(fixture).click(200);
                     QTest::mouseClick(w.cmdClear, Qt::LeftButton);
                     QTest::mouseClick(w.cmdYesNo[0], Qt::LeftButton);
                     return 1;
                 }}),
    testsupport::CaseName());

TEST_F(ArchiveGridTest, TheConnectedBoardsRowFarDownIsChosenAtOpeningAndLeggiLoadsItsSet)
{
    const std::vector<ArchiveRow> before = sorted(ArchiveTable::Param);
    const ArchiveRow &far = before[270];
    st.par.CodiceCorrente = far.Codice.toInt();
    st.par.IdentText = far.Ident;
    FormDBMSH &w = open(1);
    EXPECT_EQ(w.currentRow(), 271);
    EXPECT_EQ(highlighted(), std::vector<int>{271});
    QTest::mouseClick(w.cmdReadDB, Qt::LeftButton);
    ASSERT_EQ(spy.reads, 1);
    EXPECT_EQ(spy.blob, far.Dati);
    EXPECT_EQ(st.arc.DbIdent, far.Ident);
}

struct TypedCase {
    const char *name;
    const char *typed;
    bool farDown;   // the board lies beyond the rows read at opening
};

class ArchiveGridTyped : public ArchiveGridTest, public ::testing::WithParamInterface<TypedCase> {};

// Typing a board's code lands on the first row of that board (its code in
// six digits begins with what was typed), and "Leggi eventi" reads that row.
TEST_P(ArchiveGridTyped, TheRowReachedIsTheBoardTyped)
{
    const QString typed = QString::fromLatin1(GetParam().typed);
    const std::vector<ArchiveRow> rows = sorted(ArchiveTable::Eventi);
    const int expected = firstTyped(rows, typed);
    ASSERT_GT(expected, 0);
    if (GetParam().farDown) {
        ASSERT_GT(expected, 128) << "the board lies beyond the rows read at opening";
    }

    FormDBMSH &w = open(3);
    w.msFlex->setFocus();
    QTest::keyClicks(w.msFlex, typed);
    EXPECT_EQ(w.currentRow(), expected);
    EXPECT_EQ(highlighted(), std::vector<int>{expected});
    EXPECT_EQ(w.txtID->text(), QString::number(rows[size_t(expected - 1)].ID));

    QTest::mouseClick(w.cmdReadDB, Qt::LeftButton);
    ASSERT_EQ(spy.reads, 1);
    EXPECT_EQ(spy.blob, rows[size_t(expected - 1)].Dati);
}

INSTANTIATE_TEST_SUITE_P(Codes, ArchiveGridTyped,
                         ::testing::Values(TypedCase{"SixDigits", "596316", true},
                                           TypedCase{"FirstDigits", "5963", true},
                                           // its first row holds the code as 111
                                           TypedCase{"ShortFormStored", "000111", false},
                                           // as the grid shows it: board 111, not 111xxx
                                           TypedCase{"ShortFormAsShown", "111", false}),
                         testsupport::CaseName());

// Whether the short form lands on board 111, not merely on a row: the
// six-digit reading would give another board.
TEST_F(ArchiveGridTest, TheShortFormAndTheSixDigitFormLandOnTheSameBoard)
{
    const std::vector<ArchiveRow> rows = sorted(ArchiveTable::Eventi);
    ASSERT_NE(firstTyped(rows, "111"), 0);
    FormDBMSH &w = open(3);
    qint64 now = 0;
    static_cast<ArchiveGridView *>(w.msFlex)->clock = [&now] { return now; };
    for (const char *typed : {"111", "000111"}) {
        now += 10000;   // each typed after a pause
        w.msFlex->setFocus();
        QTest::keyClicks(w.msFlex, typed);
        EXPECT_EQ(w.cell(w.currentRow(), 2).toInt(), 111) << typed;
    }
}

// A code no row holds is told, and no row is left chosen: "Leggi" cannot
// read another board for it.
TEST_F(ArchiveGridTest, ACodeNotStoredIsToldAndChoosesNoRow)
{
    const std::vector<ArchiveRow> rows = sorted(ArchiveTable::Eventi);
    const QString missing = QStringLiteral("596317");
    ASSERT_EQ(firstTyped(rows, missing), 0);
    ASSERT_NE(firstTyped(rows, missing.left(5)), 0) << "its first digits match: the last match is another board";
    FormDBMSH &w = open(3);
    w.msFlex->setFocus();
    QTest::keyClicks(w.msFlex, missing);
    EXPECT_EQ(w.currentRow(), 0);
    EXPECT_TRUE(highlighted().empty());
    EXPECT_TRUE(w.txtID->text().isEmpty());
    EXPECT_TRUE(w.labelWarn->text().contains(QStringLiteral("596317"))) << w.labelWarn->text().toStdString();
    EXPECT_TRUE(w.labelWarn->text().contains(QStringLiteral("NON È PRESENTE IN ARCHIVIO")));
    QTest::mouseClick(w.cmdReadDB, Qt::LeftButton);
    EXPECT_EQ(spy.reads, 0);

    // A code stored, typed after the pause, lands and the notice goes.
    static_cast<ArchiveGridView *>(w.msFlex)->clock = [] { return qint64(1) << 40; };
    QTest::keyClicks(w.msFlex, "596316");
    EXPECT_EQ(w.cell(w.currentRow(), 2).rightJustified(6, QLatin1Char('0')), QStringLiteral("596316"));
    EXPECT_FALSE(w.labelWarn->text().contains(QStringLiteral("NON È PRESENTE")));
}

// Keys further apart than the type-ahead's interval start a new code; keys
// closer together make one code (here too long to be any board's).
TEST_F(ArchiveGridTest, APauseLongerThanTheKeyIntervalStartsTheTypedCodeOver)
{
    const std::vector<ArchiveRow> rows = sorted(ArchiveTable::Eventi);
    const int second = firstTyped(rows, "111");
    ASSERT_GT(second, 0);
    ASSERT_NE(firstTyped(rows, "596316"), second);
    for (bool pause : {true, false}) {
        FormDBMSH &w = open(3);
        qint64 now = 5000;
        auto *view = static_cast<ArchiveGridView *>(w.msFlex);
        view->clock = [&now] { return now; };
        view->setFocus();
        QTest::keyClicks(view, "596316");
        ASSERT_EQ(w.cell(w.currentRow(), 2).rightJustified(6, QLatin1Char('0')), QStringLiteral("596316"));
        now += QApplication::keyboardInputInterval() + (pause ? 1 : 0);
        QTest::keyClicks(view, "111");
        if (pause) {
            EXPECT_EQ(w.currentRow(), second);
            EXPECT_EQ(w.txtID->text(), QString::number(rows[size_t(second - 1)].ID));
        } else {
            EXPECT_NE(w.currentRow(), second) << "the keys made one code, 596316111";
        }
    }
}

}  // namespace
