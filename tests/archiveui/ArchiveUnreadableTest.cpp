// The archive window over a file it cannot read whole: held by another
// program while the grid scrolls, damaged past its first pages. The failure
// is told once in the archive's own words, no cell waits for the file again,
// and "Leggi" on a row that could not be read says so. Also the one-time
// index build of an earlier archive, told while it runs, and the grid's
// rows as high as its heading.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest/QTest>

#include "AppState.h"
#include "OtherProgram.h"
#include "TempArchive.h"
#include "archive/ArchiveGrid.h"
#include "archive/ArchiveSchema.h"
#include "archive/ArchiveStore.h"
#include "archive/ui/FormDBMSH.h"
#include "archive/ui/FormDBMSHModel.h"
#include "controls/QxButton.h"

namespace {

constexpr int kRows = 2000;
constexpr int kDamagedRow = 1800;   // far past the rows shown at opening

QString CodeOf(int i) { return QString::number(i + 1).rightJustified(6, QLatin1Char('0')); }
QString IdentOf(int i) { return QStringLiteral("%1").arg(0x20000 + i, 8, 16, QLatin1Char('0')).toUpper(); }
// A set that fills a good part of a page, marked so that its page can be found in the file.
QByteArray BlobOf(int i) { return QByteArray("ROW") + QByteArray::number(i).rightJustified(5, '0') + QByteArray(900, char(i)); }

// Another program on the same file.
using Other = testsupport::OtherProgram;
using testsupport::PaintedTexts;

class ArchiveUnreadableTest : public ::testing::Test, protected testsupport::TempArchive {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(createArchive());   // as an earlier version made it: no indexes of ours
        st.arc.DbPathOverride = path;
        st.par.CodiceCorrente = 4711;
        st.par.IdentText = QStringLiteral("0A1B2C3D");
        Other o(path);
        QSqlQuery q(o.db());
        ASSERT_TRUE(q.exec("BEGIN"));
        for (int i = 0; i < kRows; ++i) {
            ASSERT_TRUE(q.prepare("INSERT INTO tabParam (Codice, Ident, Data, Versione, Parametri) VALUES (?, ?, ?, ?, ?)"));
            q.addBindValue(CodeOf(i));
            q.addBindValue(IdentOf(i));
            q.addBindValue(QStringLiteral("01/02/2020 10:00:00"));
            q.addBindValue(QByteArray("3.10"));
            q.addBindValue(BlobOf(i));
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
        ASSERT_TRUE(q.exec("COMMIT"));
    }
    void TearDown() override
    {
        win.reset();
        ReleaseArchive(st.arc);
    }

    FormDBMSH &open()
    {
        st.arc.ChiamanteArchivio = 1;
        win = std::make_unique<FormDBMSH>(st, nullptr, nullptr);
        win->resize(1024, 728);
        win->show();
        if (win->Timer1->isActive())
            win->Timer1_Timer();
        QApplication::processEvents();   // laid out and drawn once
        model()->clock = [this] { return now; };
        return *win;
    }
    ArchiveGridModel *model() const { return static_cast<ArchiveGridModel *>(win->msFlex->model()); }
    // Every statement the grid sends to the archive from now on.
    void countQueries() { model()->source()->onQuery = [this](const QString &) { ++queries; }; }
    // The grid scrolled to `row` (0 first) and drawn, every cell asked for.
    void showRow(int row)
    {
        QTableView *g = win->msFlex;
        g->scrollTo(g->model()->index(row, ArchiveGridModel::kColCodice), QAbstractItemView::PositionAtTop);
        ASSERT_EQ(g->rowAt(0), row);
        g->viewport()->repaint();
    }
    void clickVisible(int row)
    {
        QTableView *g = win->msFlex;
        const QRect r = g->visualRect(g->model()->index(row, ArchiveGridModel::kColCodice));
        ASSERT_TRUE(g->viewport()->rect().contains(r.center()));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    }

    AppState st;
    std::unique_ptr<FormDBMSH> win;
    qint64 now = 0;
    int queries = 0;
};

TEST_F(ArchiveUnreadableTest, AFileHeldByAnotherProgramIsToldOnceAndNotAskedAgainPerCell)
{
    FormDBMSH &w = open();
    countQueries();
    {
        Other o(path);
        ASSERT_TRUE(o.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        showRow(1900);
        EXPECT_EQ(queries, 1) << "one attempt for the page, not one for each cell";
        EXPECT_TRUE(w.labelWarn->text().contains(QStringLiteral("L'archivio è in uso da un altro programma")))
            << w.labelWarn->text().toStdString();
        EXPECT_FALSE(w.labelWarn->text().contains(QStringLiteral("Errore n.")));

        // Drawn again, another page: the file is not asked again while the failure holds.
        w.labelWarn->clear();
        showRow(1500);
        showRow(1900);
        EXPECT_EQ(queries, 1);
        EXPECT_TRUE(w.labelWarn->text().isEmpty()) << "told once";

        // "Leggi" on a row that could not be read says why, not that no row was chosen.
        clickVisible(1901);
        EXPECT_TRUE(w.txtID->text().isEmpty());
        QTest::mouseClick(w.cmdReadDB, Qt::LeftButton);
        EXPECT_TRUE(w.labelWarn->text().contains(QStringLiteral("NON PUÒ ESSERE LETTO"))) << w.labelWarn->text().toStdString();
        EXPECT_TRUE(w.labelWarn->text().contains(QStringLiteral("L'archivio è in uso da un altro programma")));
        EXPECT_FALSE(w.labelWarn->text().contains(QStringLiteral("OCCORRE SELEZIONARE")));
        EXPECT_EQ(queries, 1);
        o.exec(QStringLiteral("ROLLBACK"));
    }
    // Released, and a while later: the rows are read again.
    now += ArchiveGridModel::kFailureHeldMs;
    showRow(1900);
    EXPECT_EQ(w.cell(1901, ArchiveGridModel::kColCodice), CodeOf(1900));
}

TEST_F(ArchiveUnreadableTest, APageDamagedPastTheFirstIsToldAsADamagedFile)
{
    // The indexes added as a person's first opening adds them, then one
    // table page far down damaged.
    ASSERT_TRUE(OpenForBrowsing(st.arc).ok());
    ReleaseArchive(st.arc);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const QByteArray bytes = f.readAll();
        const int pageSize = (uchar(bytes[16]) << 8) | uchar(bytes[17]);
        const qsizetype at = bytes.indexOf(QByteArray("ROW") + QByteArray::number(kDamagedRow).rightJustified(5, '0'));
        ASSERT_GT(at, 0);
        ASSERT_TRUE(f.seek(at / pageSize * pageSize));
        f.write(QByteArray(12, '\xFF'));   // its page header
    }
    FormDBMSH &w = open();
    EXPECT_EQ(w.cell(1, ArchiveGridModel::kColCodice), CodeOf(0)) << "the first rows are read";
    countQueries();
    showRow(kDamagedRow);
    EXPECT_TRUE(w.labelWarn->text().contains(QStringLiteral("Il file dell'archivio è danneggiato")))
        << w.labelWarn->text().toStdString();
    const int asked = queries;
    showRow(kDamagedRow);
    EXPECT_EQ(queries, asked) << "the damaged page is not read again for each cell";

    clickVisible(kDamagedRow);
    QTest::mouseClick(w.cmdReadDB, Qt::LeftButton);
    EXPECT_TRUE(w.labelWarn->text().contains(QStringLiteral("Il file dell'archivio è danneggiato")))
        << w.labelWarn->text().toStdString();
}

TEST_F(ArchiveUnreadableTest, TheIndexBuildOfAnEarlierArchiveIsToldInAWindowAlreadyDrawn)
{
    st.arc.ChiamanteArchivio = 1;
    win = std::make_unique<FormDBMSH>(st, nullptr, nullptr);
    {
        Other o(path);
        EXPECT_TRUE(o.indexes().isEmpty()) << "nothing is built before the window shows";
    }
    PaintedTexts painted;
    win->labelWarn->installEventFilter(&painted);
    win->show();
    QApplication::processEvents();
    if (win->Timer1->isActive())
        win->Timer1_Timer();
    win->labelWarn->removeEventFilter(&painted);
    EXPECT_TRUE(painted.texts.contains(QStringLiteral("AGGIORNAMENTO ARCHIVIO IN CORSO..."))) << painted.texts.join('|').toStdString();
    EXPECT_NE(win->labelWarn->text(), QStringLiteral("AGGIORNAMENTO ARCHIVIO IN CORSO..."));
    Other o(path);
    EXPECT_EQ(o.indexes().size(), int(std::size(ArchiveSchema::kIndexes)));
}

TEST_F(ArchiveUnreadableTest, GridRowsAreAsHighAsTheHeadingAndThirteenShow)
{
    FormDBMSH &w = open();
    w.resize(w.minimumSizeHint());
    QApplication::processEvents();
    QTableView *g = w.msFlex;
    const int heading = g->horizontalHeader()->height();
    EXPECT_EQ(g->rowHeight(0), heading);
    EXPECT_EQ(g->rowHeight(kRows - 1), heading);
    // The heading and 12 data rows whole.
    EXPECT_GE(g->viewport()->height(), 12 * heading);
    EXPECT_GE(g->rowAt(12 * heading - 1), 11);
}

}  // namespace
