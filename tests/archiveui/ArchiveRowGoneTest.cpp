// After the archive window told that the row chosen is no longer in the
// archive (the file replaced by a backup under it), nothing of that row stays
// chosen: the selected board's boxes are empty, "Salva" refuses as with no
// row chosen and writes nothing, and the next outcome names the code of the
// row actually written.
#include <QLabel>
#include <gtest/gtest.h>

#include "ArchiveWindowRig.h"
#include "Printers.h"
#include "archive/ArchiveStore.h"

namespace {

using namespace archivetest;

enum class GoneBy { Leggi, Salva, Cancella };

struct GoneCase {
    const char *name;
    GoneBy by;
};

class ArchiveRowGone : public ::testing::TestWithParam<GoneCase>, protected ArchiveWindowRig {};

TEST_P(ArchiveRowGone, NothingOfTheVanishedRowStaysChosen)
{
    MakeArchive(rig.path, {{1, "000100", "00000100"}, {2, "000200", "00000200"}}, false);
    const QString backup = rig.dir.filePath(QStringLiteral("backup.mdb"));
    MakeArchive(backup, {{1, "000400", "00000400"}, {2, "000600", "00000600"}}, false);
    FormDBMSH *a = openArchive();
    ASSERT_NE(a, nullptr);
    clickRow(*a, rowOf(*a, "000200"));
    ASSERT_EQ(a->txtCode->text(), "000200");

    ASSERT_TRUE(QFile::remove(rig.path));
    ASSERT_TRUE(QFile::copy(backup, rig.path));
    const QStringList before = RowsOf(rig.path);
    switch (GetParam().by) {
    case GoneBy::Leggi:
        rig.click(a->cmdReadDB);
        EXPECT_EQ(a->labelWarn->text(), ArchiveRowGoneText(false));
        break;
    case GoneBy::Salva:
    case GoneBy::Cancella:
        rig.click(GetParam().by == GoneBy::Salva ? a->cmdSavePar : a->cmdClear);
        rig.click(a->cmdYesNo[0]);
        EXPECT_EQ(a->labelWarn->text(), ArchiveRowGoneText(true));
        break;
    }
    EXPECT_TRUE(a->txtID->text().isEmpty());
    EXPECT_TRUE(a->txtCode->text().isEmpty()) << "Periferica selezionata empty";
    EXPECT_TRUE(a->txtIdent->text().isEmpty());

    // "Salva" now: as with no row chosen, nothing asked, nothing written.
    rig.click(a->cmdSavePar);
    EXPECT_FALSE(a->frameWARN->isVisibleTo(a)) << "no question over a row nobody chose";
    EXPECT_EQ(a->labelWarn->text(), QStringLiteral("Funzione non ammessa.\r\nManca la selezione di periferica"));
    EXPECT_EQ(RowsOf(rig.path), before);
    EXPECT_FALSE(a->labelWarn->text().contains(QStringLiteral("000200")));

    // A row chosen from the fresh list is asked about and named.
    clickRow(*a, rowOf(*a, "000600"));
    rig.click(a->cmdSavePar);
    ASSERT_TRUE(a->frameWARN->isVisibleTo(a)) << "the overwrite asked";
    rig.click(a->cmdYesNo[0]);
    EXPECT_EQ(a->labelWarn->text(), QStringLiteral("SALVATAGGIO PARAMETRI PERIFERICA\r\ncon codice: 000600 COMPLETATO"));
    const QStringList after = RowsOf(rig.path);
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after.at(0), before.at(0));
    EXPECT_NE(after.at(1), before.at(1));
}

const GoneCase kGoneCases[] = {
    {"Leggi", GoneBy::Leggi},
    {"Salva", GoneBy::Salva},
    {"Cancella", GoneBy::Cancella},
};

INSTANTIATE_TEST_SUITE_P(ToldBy, ArchiveRowGone, ::testing::ValuesIn(kGoneCases),
                         [](const ::testing::TestParamInfo<GoneCase> &i) { return std::string(i.param.name); });

// The reference board saved with no row chosen: the outcome names the code
// written (the reference board's), not the box of the selected board.
TEST(ArchiveStoreOutcome, NamesTheReferenceBoardWrittenWithNoRowChosen)
{
    ArchiveWindowRig r;
    MakeArchive(r.rig.path, {}, false);
    FormDBMSH *a = r.openArchive();
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->dataRows(), 0);
    QTest::mouseClick(a->txtCode, Qt::LeftButton);
    QTest::keyClicks(a->txtCode, QStringLiteral("000123"));   // typed into the free box
    r.rig.click(a->cmdSavePar);
    EXPECT_EQ(a->labelWarn->text(), QStringLiteral("SALVATAGGIO PARAMETRI PERIFERICA\r\ncon codice: 004711 COMPLETATO"));
    const QStringList rows = RowsOf(r.rig.path);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows.at(0).contains(QStringLiteral("|004711|0A1B2C3D|")));
}

}  // namespace
