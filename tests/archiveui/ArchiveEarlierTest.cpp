// An archive of an earlier version (none of the archive's indexes) in the
// archive window: the indexes built once, by whichever step first can write,
// told in the window that waits while the build runs; the window drawn
// before the build or, on a file that cannot take them, before the one walk
// over it; in that walk's order a row another program deleted keeps its
// place, so a typed code and "Cancella" stay on their board; a row clicked
// while its page could not be read is chosen once it is read.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest/QTest>

#include "AppState.h"
#include "CaseNames.h"
#include "OtherProgram.h"
#include "TempArchive.h"
#include "archive/ArchiveSchema.h"
#include "archive/ArchiveStore.h"
#include "archive/ui/FormDBMSH.h"
#include "archive/ui/FormDBMSHModel.h"
#include "controls/QxButton.h"
#include "shell/ui/MsgBox.h"

namespace {

constexpr int kSets = 1000;

// Board i (1 .. kSets) has code i * 10: 004000, 004100 and 004110 are boards 400, 410, 411.
QString CodeOf(int i) { return QString::number(i * 10).rightJustified(6, QLatin1Char('0')); }
QString IdentOf(int i) { return QStringLiteral("%1").arg(0x30000 + i, 8, 16, QLatin1Char('0')).toUpper(); }

using testsupport::PaintedTexts;

// Another program on the same file.
struct Other : testsupport::OtherProgram {
    using OtherProgram::OtherProgram;
    int rowsOf(const QString &code) const
    {
        return count(QStringLiteral("SELECT count(*) FROM tabParam WHERE Codice = ?"), {code});
    }
};

class ArchiveEarlierTest : public ::testing::Test, protected testsupport::TempArchive {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(createArchive());   // as an earlier version made it: no indexes of ours
        st.arc.DbPathOverride = path;
        st.par.CodiceCorrente = 4711;   // the connected board is not stored
        st.par.IdentText = QStringLiteral("0A1B2C3D");
        st.par.ParamSet.VersioneFw = "3.10";
        st.rec.ParamText = QByteArray(300, '\x05');
        Other o(path);
        ASSERT_TRUE(o.exec(QStringLiteral("BEGIN")));
        for (int i = 1; i <= kSets; ++i) {
            ASSERT_TRUE(o.exec(QStringLiteral("INSERT INTO tabParam (Codice, Ident, Data, Versione, Parametri) "
                                              "VALUES (?, ?, '01/02/2020 10:00:00', ?, ?)"),
                               {CodeOf(i), IdentOf(i), QByteArray("3.10"), QByteArray(300, char(i))}));
            ASSERT_TRUE(o.exec(QStringLiteral("INSERT INTO tabEventi (Codice, Ident, Data, Eventi) "
                                              "VALUES (?, ?, '01/02/2021 10:00:00', ?)"),
                               {CodeOf(i), IdentOf(i), QByteArray(1600, char(i))}));
        }
        ASSERT_TRUE(o.exec(QStringLiteral("COMMIT")));
    }
    void TearDown() override
    {
        win.reset();
        ReleaseArchive(st.arc);
    }

    // The window built and shown as its opener does, its first tick not yet run.
    FormDBMSH &show(int16_t caller)
    {
        st.arc.ChiamanteArchivio = caller;
        win = std::make_unique<FormDBMSH>(st, nullptr, nullptr);
        win->resize(1024, 728);
        painted = std::make_unique<PaintedTexts>();
        win->labelWarn->installEventFilter(painted.get());
        win->show();
        QApplication::processEvents();
        watchBuilds();
        return *win;
    }
    FormDBMSH &open(int16_t caller)
    {
        show(caller);
        tick();
        return *win;
    }
    void tick()
    {
        if (win->Timer1->isActive())
            win->Timer1_Timer();
        QApplication::processEvents();
    }
    ArchiveGridModel *model() const { return static_cast<ArchiveGridModel *>(win->msFlex->model()); }
    int rowOf(const QString &code) const
    {
        for (int r = 1; r <= win->dataRows(); ++r)
            if (win->cell(r, ArchiveGridModel::kColCodice) == code)
                return r;
        return 0;
    }

    // The sets listed in the one walk's order; another program deletes board
    // 004000 before that part of the grid was ever read; "4100" typed.
    FormDBMSH &typeAfterAnotherDeleted()
    {
        FormDBMSH &w = open(1);
        EXPECT_EQ(w.dataRows(), kSets);
        EXPECT_TRUE(ArchiveLacksIndexes(st.arc)) << "the one walk's order";
        Other(path).exec(QStringLiteral("DELETE FROM tabParam WHERE Codice = '004000'"));
        w.msFlex->setFocus();
        QTest::keyClicks(w.msFlex, QStringLiteral("4100"));
        return w;
    }

    // Row `row` (1 first) scrolled to and clicked while another program holds
    // the file whole; `meanwhile` runs before the hold ends. The model's
    // clock is the test's (`now`) from then on.
    void clickWhileHeld(int row, const std::function<void()> &meanwhile)
    {
        model()->clock = [this] { return now; };
        QTableView *g = win->msFlex;
        Other o(path);
        ASSERT_TRUE(o.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        const QModelIndex i = g->model()->index(row - 1, ArchiveGridModel::kColCodice);
        g->scrollTo(i, QAbstractItemView::PositionAtTop);
        g->viewport()->repaint();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, g->visualRect(i).center());
        QApplication::processEvents();
        meanwhile();
        o.exec(QStringLiteral("ROLLBACK"));
    }

    // Every index build from now on: what the window showed while it ran,
    // and whether the grid had been listed by then.
    void watchBuilds()
    {
        std::function<void(bool)> inner = st.arc.OnIndexBuild;
        st.arc.OnIndexBuild = [this, inner](bool building) {
            if (inner)
                inner(building);
            if (building) {
                ++builds;
                shownDuringBuild << win->labelWarn->text();
                visibleDuringBuild = visibleDuringBuild && win->isVisible();
                rowsDuringBuild = win->dataRows();
            }
        };
    }
    // A file the indexes cannot go into: a table of another program holds
    // the name of one of them.
    void refuseIndexes() const
    {
        Other o(path);
        o.exec(QStringLiteral("CREATE TABLE tabEventi_Ordine (x)"));
    }

    AppState st;
    std::unique_ptr<FormDBMSH> win;
    std::unique_ptr<PaintedTexts> painted;
    int builds = 0;
    QStringList shownDuringBuild;
    bool visibleDuringBuild = true;
    int rowsDuringBuild = -1;
    qint64 now = 0;
};

// --- the window's opening -----------------------------------------------------------

struct OpeningCase {
    const char *name;
    int16_t caller;   // 1 parameters, 3 events
};

class ArchiveEarlierOpening : public ArchiveEarlierTest, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(ArchiveEarlierOpening, IsDrawnThenBuildsTheIndexesThenListsOnce)
{
    FormDBMSH &w = show(GetParam().caller);
    EXPECT_EQ(w.dataRows(), 0) << "nothing is listed before the window is drawn";
    EXPECT_EQ(w.labelWarn->text(), kArchiveIndexBuildText);
    EXPECT_TRUE(painted->texts.contains(kArchiveIndexBuildText)) << "drawn saying so";
    EXPECT_EQ(Other(path).indexes().size(), 0);
    tick();
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(shownDuringBuild, QStringList{kArchiveIndexBuildText});
    EXPECT_TRUE(visibleDuringBuild);
    EXPECT_EQ(rowsDuringBuild, 0) << "the listing comes after the build, once";
    EXPECT_EQ(Other(path).indexes().size(), int(std::size(ArchiveSchema::kIndexes)));
    EXPECT_EQ(w.dataRows(), kSets);
    EXPECT_EQ(w.cell(1, ArchiveGridModel::kColCodice), CodeOf(1));
    EXPECT_NE(w.labelWarn->text(), kArchiveIndexBuildText) << "the word goes once the rows are listed";
    EXPECT_FALSE(painted->texts.contains(kArchiveWalkText)) << "no walk over the file";

    // Closed and opened again: nothing left to build.
    win.reset();
    builds = 0;
    open(GetParam().caller);
    EXPECT_EQ(builds, 0);
    EXPECT_EQ(win->dataRows(), kSets);
}

TEST_P(ArchiveEarlierOpening, AReadOnlyFileIsDrawnFirstThenWalkedOnceWithAWord)
{
    makeReadOnly();
    FormDBMSH &w = show(GetParam().caller);
    EXPECT_EQ(w.dataRows(), 0) << "the walk waits for the window to be drawn";
    EXPECT_TRUE(painted->texts.contains(kArchiveWalkText)) << painted->texts.join('|').toStdString();
    tick();
    EXPECT_EQ(builds, 0) << "a file opened read-only is never given indexes";
    EXPECT_EQ(w.dataRows(), kSets);
    EXPECT_EQ(w.cell(kSets, ArchiveGridModel::kColCodice), CodeOf(kSets));
    EXPECT_NE(w.labelWarn->text(), kArchiveWalkText);
}

INSTANTIATE_TEST_SUITE_P(Windows, ArchiveEarlierOpening,
                         ::testing::Values(OpeningCase{"Sets", 1}, OpeningCase{"Events", 3}),
                         testsupport::CaseName());

// A file that cannot take them is tried once while the program runs, told,
// and used without them from then on (its rows walked once per listing).
TEST_F(ArchiveEarlierTest, AFileThatCannotTakeTheIndexesIsTriedOnceAndUsedWithout)
{
    refuseIndexes();
    FormDBMSH &w = open(3);
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(w.dataRows(), kSets);
    EXPECT_EQ(st.arc.IndexesRefused.count(QFileInfo(path).absoluteFilePath()), 1u);
    EXPECT_TRUE(painted->texts.contains(kArchiveWalkText));

    win.reset();
    builds = 0;
    FormDBMSH &again = open(1);
    EXPECT_EQ(builds, 0) << "not tried again";
    EXPECT_EQ(again.dataRows(), kSets);
    // Nor by a write.
    again.clickRow(3);
    QTest::mouseClick(again.cmdSavePar, Qt::LeftButton);
    QTest::mouseClick(again.cmdYesNo[0], Qt::LeftButton);
    EXPECT_TRUE(again.labelWarn->text().startsWith(QStringLiteral("SALVATAGGIO PARAMETRI PERIFERICA")))
        << again.labelWarn->text().toStdString();
    EXPECT_EQ(builds, 0);
}

// "Salva" and "Cancella" after the opening's build met another program's
// lock: the first of them to write builds the indexes, told in the window.
struct WriterCase {
    const char *name;
    bool clear;   // "Cancella" + "Sì", else "Salva" + "Sì"
};

class ArchiveEarlierWriter : public ArchiveEarlierTest, public ::testing::WithParamInterface<WriterCase> {};

TEST_P(ArchiveEarlierWriter, TheFirstWriteBuildsTheIndexesOnceTold)
{
    {
        Other o(path);
        ASSERT_TRUE(o.exec(QStringLiteral("BEGIN IMMEDIATE")));   // another program writing
        open(1);
        o.exec(QStringLiteral("ROLLBACK"));
    }
    EXPECT_EQ(builds, 1) << "tried at the opening";
    EXPECT_EQ(Other(path).indexes().size(), 0) << "refused by the lock";
    EXPECT_TRUE(st.arc.IndexesRefused.empty()) << "a lock is not the file's own refusal";
    ASSERT_EQ(win->dataRows(), kSets);

    builds = 0;
    shownDuringBuild.clear();
    win->clickRow(5);
    const QString code = win->txtCode->text();
    QTest::mouseClick(GetParam().clear ? win->cmdClear : win->cmdSavePar, Qt::LeftButton);
    ASSERT_FALSE(win->frameWARN->isHidden());
    QTest::mouseClick(win->cmdYesNo[0], Qt::LeftButton);
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(shownDuringBuild, QStringList{kArchiveIndexBuildText});
    EXPECT_EQ(Other(path).indexes().size(), int(std::size(ArchiveSchema::kIndexes)));
    EXPECT_TRUE(win->labelWarn->text().startsWith(GetParam().clear ? QStringLiteral("CANCELLAZIONE RECORD PERIFERICA")
                                                                    : QStringLiteral("SALVATAGGIO PARAMETRI PERIFERICA")))
        << win->labelWarn->text().toStdString();
    EXPECT_EQ(Other(path).rowsOf(code), GetParam().clear ? 0 : 1);

    // The next write finds them all.
    win->clickRow(7);
    QTest::mouseClick(win->cmdSavePar, Qt::LeftButton);
    QTest::mouseClick(win->cmdYesNo[0], Qt::LeftButton);
    EXPECT_EQ(builds, 1);
}

INSTANTIATE_TEST_SUITE_P(Steps, ArchiveEarlierWriter,
                         ::testing::Values(WriterCase{"Salva", false}, WriterCase{"Cancella", true}),
                         testsupport::CaseName());

// An earlier archive found with "Data Base": the same order, the window's
// words kept once the rows are listed.
TEST_F(ArchiveEarlierTest, AnArchiveFoundWithDataBaseIsListedAfterTheBuild)
{
    MsgBox::setObserverForTests([](const MsgBox::Shown &) {});
    st.arc.DbPathOverride = dir.filePath(QStringLiteral("altrove/DBZorlLocal.mdb"));   // not there
    QString chosen;   // nothing chosen at the opening, the archive at "Data Base"
    st.arc.ChiamanteArchivio = 1;
    win = std::make_unique<FormDBMSH>(st, nullptr, nullptr, [&chosen](QWidget *) { return chosen; });
    win->show();
    QApplication::processEvents();
    ASSERT_TRUE(win->cmdSearchDB->isEnabled());
    watchBuilds();
    chosen = path;
    QTest::mouseClick(win->cmdSearchDB, Qt::LeftButton);
    MsgBox::setObserverForTests(nullptr);
    const QString inUse = QStringLiteral("TABELLA IN USO:\r\n") + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    EXPECT_EQ(win->dataRows(), 0) << "listed after the build";
    EXPECT_EQ(win->labelWarn->text(), kArchiveIndexBuildText);
    tick();
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(rowsDuringBuild, 0);
    EXPECT_EQ(win->dataRows(), kSets);
    EXPECT_EQ(win->labelWarn->text(), inUse);
}

// --- a row gone since the one walk ------------------------------------------------------

TEST_F(ArchiveEarlierTest, ARowDeletedSinceTheWalkKeepsItsPlaceSoTypingAndCancellaStayOnTheirBoard)
{
    makeReadOnly();   // read-only for this window, not for the other program
    FormDBMSH &w = typeAfterAnotherDeleted();
    EXPECT_EQ(w.cell(w.currentRow(), ArchiveGridModel::kColCodice), QStringLiteral("004100"));
    EXPECT_EQ(w.txtCode->text(), QStringLiteral("004100"));
    EXPECT_EQ(w.txtIdent->text(), IdentOf(410));
    // The gone row is blank, in its own place.
    EXPECT_EQ(w.cell(400, ArchiveGridModel::kColCodice), QString());
    EXPECT_EQ(w.cell(399, ArchiveGridModel::kColCodice), CodeOf(399));
    EXPECT_EQ(w.cell(401, ArchiveGridModel::kColCodice), CodeOf(401));
}

TEST_F(ArchiveEarlierTest, CancellaAfterARowWasDeletedSinceTheWalkDeletesTheBoardChosen)
{
    refuseIndexes();   // a file this window writes, without the indexes
    FormDBMSH &w = typeAfterAnotherDeleted();
    ASSERT_EQ(w.txtCode->text(), QStringLiteral("004100"));
    QTest::mouseClick(w.cmdClear, Qt::LeftButton);
    QTest::mouseClick(w.cmdYesNo[0], Qt::LeftButton);
    EXPECT_EQ(w.labelWarn->text(), QStringLiteral("CANCELLAZIONE RECORD PERIFERICA\r\ncon codice: 004100 COMPLETATO"));
    Other o(path);
    EXPECT_EQ(o.rowsOf(QStringLiteral("004100")), 0);
    EXPECT_EQ(o.rowsOf(QStringLiteral("004110")), 1) << "the next board is left";
    EXPECT_EQ(o.count(QStringLiteral("SELECT count(*) FROM tabParam")), kSets - 2);
}

// --- a row clicked while its page could not be read -------------------------------------

TEST_F(ArchiveEarlierTest, ARowClickedWhileItsPageCouldNotBeReadIsChosenOnceItIsRead)
{
    FormDBMSH &w = open(1);
    const int far = 900;   // 1 first; its page not read at the opening
    clickWhileHeld(far, [&] {
        EXPECT_EQ(w.currentRow(), far);
        EXPECT_TRUE(w.txtID->text().isEmpty());
        QTest::mouseClick(w.cmdReadDB, Qt::LeftButton);
        EXPECT_TRUE(w.labelWarn->text().contains(QStringLiteral("NON PUÒ ESSERE LETTO"))) << w.labelWarn->text().toStdString();
    });
    QTableView *g = w.msFlex;
    // Released while its message shows; the page is read again at the next
    // drawing, and the row shown as current is the one chosen.
    now += ArchiveGridModel::kFailureHeldMs;
    g->viewport()->repaint();
    QApplication::processEvents();
    EXPECT_EQ(w.currentRow(), far);
    EXPECT_EQ(w.txtCode->text(), CodeOf(far));
    EXPECT_EQ(w.txtIdent->text(), IdentOf(far));
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(w.cmdReadDB, Qt::LeftButton);
        EXPECT_FALSE(w.labelWarn->text().contains(QStringLiteral("OCCORRE SELEZIONARE"))) << w.labelWarn->text().toStdString();
    }
    EXPECT_TRUE(w.labelWarn->text().contains(QStringLiteral("Codice: ") + CodeOf(far))) << w.labelWarn->text().toStdString();
}

TEST_F(ArchiveEarlierTest, LeggiChoosesARowClickedWhileUnreadableOnceItCanBeRead)
{
    FormDBMSH &w = open(1);
    const int far = 700;
    clickWhileHeld(far, [] {});
    // No drawing in between: "Leggi" itself reads the row.
    now += ArchiveGridModel::kFailureHeldMs;
    QTest::mouseClick(w.cmdReadDB, Qt::LeftButton);
    EXPECT_EQ(w.labelWarn->text(),
              QStringLiteral("LETTURA PARAMETRI DI\r\nPROGRAMMAZIONE DELLA PERIFERICA\r\nCodice: ") + CodeOf(far));
}

}  // namespace
