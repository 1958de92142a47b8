// The archive window while another program changes the file under it: the
// file replaced by a backup holding the same IDs, a row deleted and its ID
// given to another board, rows deleted or added since the listing. "Salva"
// and "Cancella" write only the row as it was listed; every other row stays
// byte for byte; the person is told and the grid is listed again. Opened
// through the main window, pressed with the mouse.
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTableView>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <vector>

#include "../shell/MainRig.h"
#include "ArchiveWindowRig.h"
#include "Printers.h"
#include "archive/ArchiveSchema.h"
#include "archive/ArchiveStore.h"
#include "archive/ui/FormDBMSH.h"
#include "controls/QxButton.h"
#include "editor/FormProgGPRS.h"

namespace {

using namespace archivetest;

const std::vector<Row> kListed = {{1, "000100", "00000100"}, {2, "000200", "00000200"}, {3, "000300", "00000300"}};
// A backup of another installation: the same IDs, other boards.
const std::vector<Row> kBackup = {{1, "000400", "00000400"}, {2, "000600", "00000600"}, {3, "000800", "00000800"}};

// --- a write by row on a row that is no longer as listed ---------------------------

enum class Change { BackupCopiedOver, BackupRemovedAndCopied, IdGivenToAnotherBoard };
enum class Command { Cancella, Salva };

struct WriteCase {
    const char *name;
    Change change;
    Command command;
};

class ArchiveRowChanged : public ::testing::TestWithParam<WriteCase>, protected ArchiveWindowRig {};

TEST_P(ArchiveRowChanged, TheWriteLeavesEveryRowOfTheFileAsItIs)
{
    const WriteCase &c = GetParam();
    const bool reuse = c.change == Change::IdGivenToAnotherBoard;
    MakeArchive(rig.path, kListed, reuse);
    const QString backup = rig.dir.filePath(QStringLiteral("backup.mdb"));
    MakeArchive(backup, kBackup, false);

    FormDBMSH *a = openArchive();
    ASSERT_NE(a, nullptr);
    const QString chosen = QLatin1String(reuse ? "000300" : "000200");
    clickRow(*a, rowOf(*a, chosen));
    ASSERT_EQ(a->txtCode->text(), chosen);

    QStringList shownAfter;   // the codes the file holds once changed
    switch (c.change) {
    case Change::BackupCopiedOver: {
        QFile from(backup), to(rig.path);
        ASSERT_TRUE(from.open(QIODevice::ReadOnly));
        ASSERT_TRUE(to.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(to.write(from.readAll()), from.size());
        shownAfter = QStringList{"000400", "000600", "000800"};
        break;
    }
    case Change::BackupRemovedAndCopied:
        ASSERT_TRUE(QFile::remove(rig.path));
        ASSERT_TRUE(QFile::copy(backup, rig.path));
        shownAfter = QStringList{"000400", "000600", "000800"};
        break;
    case Change::IdGivenToAnotherBoard: {
        OtherProgram other(rig.path);
        ASSERT_TRUE(other.exec(QStringLiteral("DELETE FROM tabParam WHERE Codice = '000300'")));
        other.insert({0, "000900", "00000900"});
        ASSERT_EQ(other.rows().last().section(QLatin1Char('|'), 0, 1), QStringLiteral("3|000900"))
            << "the deleted row's ID is given to the new board";
        shownAfter = QStringList{"000100", "000200", "000900"};
        break;
    }
    }
    const QStringList before = RowsOf(rig.path);

    rig.click(c.command == Command::Cancella ? a->cmdClear : a->cmdSavePar);
    ASSERT_TRUE(a->frameWARN->isVisibleTo(a)) << "asked first";
    rig.click(a->cmdYesNo[0]);

    EXPECT_EQ(RowsOf(rig.path), before) << "no row of another board is touched";
    EXPECT_EQ(a->labelWarn->text(), ArchiveRowGoneText(true));
    EXPECT_TRUE(a->labelWarn->text().contains(QStringLiteral("NON E' PIU' PRESENTE NELL'ARCHIVIO")));
    EXPECT_EQ(codes(*a).join(' '), shownAfter.join(' ')) << "the grid lists the file as it is now";
    EXPECT_TRUE(a->txtID->text().isEmpty()) << "nothing stays chosen";
    EXPECT_TRUE(a->cmdClear->isEnabled());

    // The row chosen again from the fresh list is written as the person chose.
    const QString next = shownAfter.at(1);
    clickRow(*a, rowOf(*a, next));
    ASSERT_EQ(a->txtCode->text(), next);
    rig.click(c.command == Command::Cancella ? a->cmdClear : a->cmdSavePar);
    rig.click(a->cmdYesNo[0]);
    const QStringList after = RowsOf(rig.path);
    if (c.command == Command::Cancella) {
        EXPECT_EQ(after.size(), before.size() - 1);
        EXPECT_FALSE(after.join('\n').contains(next));
    } else {
        ASSERT_EQ(after.size(), before.size());
        EXPECT_NE(after.at(1), before.at(1));
        EXPECT_EQ(after.at(1).section(QLatin1Char('|'), 0, 2), before.at(1).section(QLatin1Char('|'), 0, 2))
            << "its ID, code and Ident kept";
        EXPECT_EQ(after.at(0), before.at(0));
        EXPECT_EQ(after.at(2), before.at(2));
    }
    EXPECT_TRUE(a->labelWarn->text().endsWith(QStringLiteral(" COMPLETATO"))) << a->labelWarn->text().toStdString();
}

const WriteCase kWriteCases[] = {
    {"CancellaAfterABackupCopiedOver", Change::BackupCopiedOver, Command::Cancella},
    {"SalvaAfterABackupCopiedOver", Change::BackupCopiedOver, Command::Salva},
    {"CancellaAfterABackupRemovedAndCopied", Change::BackupRemovedAndCopied, Command::Cancella},
    {"SalvaAfterABackupRemovedAndCopied", Change::BackupRemovedAndCopied, Command::Salva},
    {"CancellaAfterTheIdWasGivenToAnotherBoard", Change::IdGivenToAnotherBoard, Command::Cancella},
    {"SalvaAfterTheIdWasGivenToAnotherBoard", Change::IdGivenToAnotherBoard, Command::Salva},
};

INSTANTIATE_TEST_SUITE_P(Changes, ArchiveRowChanged, ::testing::ValuesIn(kWriteCases),
                         [](const ::testing::TestParamInfo<WriteCase> &i) { return std::string(i.param.name); });

// --- rows deleted or added by another program since the listing ---------------------

class ArchiveRowsElsewhere : public ::testing::Test, protected ArchiveWindowRig {};

TEST_F(ArchiveRowsElsewhere, LeggiOnARowDeletedElsewhereSaysSoAndListsAgain)
{
    MakeArchive(rig.path, kListed, false);
    FormDBMSH *a = openArchive();
    ASSERT_NE(a, nullptr);
    clickRow(*a, rowOf(*a, "000200"));
    ASSERT_EQ(a->txtCode->text(), "000200");
    ASSERT_TRUE(OtherProgram(rig.path).exec(QStringLiteral("DELETE FROM tabParam WHERE Codice = '000200'")));

    rig.click(a->cmdReadDB);
    EXPECT_TRUE(rig.st.shell.FormAperti.DBMSH) << "nothing was handed over";
    EXPECT_TRUE(rig.st.arc.DbCodice.isEmpty());
    EXPECT_EQ(a->labelWarn->text(), ArchiveRowGoneText(false));
    EXPECT_EQ(codes(*a).join(' '), QStringLiteral("000100 000300"));
    EXPECT_TRUE(a->txtID->text().isEmpty());
}

// A row at the end of a list taken before another program deleted rows is
// blank: a click on it chooses nothing, says why and lists the grid again.
TEST_F(ArchiveRowsElsewhere, ABlankRowIsNeverChosen)
{
    MakeArchive(rig.path, {}, false);
    {
        OtherProgram p(rig.path);
        ASSERT_TRUE(p.exec(QStringLiteral("BEGIN")));
        for (int i = 1; i <= 200; ++i) {
            const QByteArray code = QByteArray::number(i).rightJustified(6, '0');
            const QByteArray ident = QByteArray::number(i, 16).rightJustified(8, '0');
            p.insert({0, code.constData(), ident.constData()});
        }
        ASSERT_TRUE(p.exec(QStringLiteral("COMMIT")));
    }
    FormDBMSH *a = openArchive();
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->dataRows(), 200);
    ASSERT_TRUE(OtherProgram(rig.path).exec(QStringLiteral("DELETE FROM tabParam WHERE ID <= 10")));

    clickRow(*a, 200);
    EXPECT_TRUE(a->txtID->text().isEmpty()) << "a blank row is not chosen";
    EXPECT_EQ(a->labelWarn->text(), ArchiveRowGoneText(false));
    ASSERT_EQ(a->dataRows(), 190);
    for (int r = 1; r <= a->dataRows(); ++r)
        ASSERT_FALSE(a->cell(r, 2).isEmpty()) << "row " << r << " is blank";
    EXPECT_EQ(a->cell(1, 2), "000011");

    // "Leggi" after it asks for a row, as with nothing chosen.
    rig.click(a->cmdReadDB);
    EXPECT_TRUE(rig.st.shell.FormAperti.DBMSH);
}

// The duplicate-Ident mode deletes the old board's row with the save of the
// new one: an old row replaced in between stops both, and the save done
// after the fresh list stores the new board alone.
TEST_F(ArchiveRowsElsewhere, TheOldRowOfTheDuplicateIdentModeIsDeletedOnlyAsListed)
{
    MakeArchive(rig.path, {{1, "000120", "0A1B2C3D"}, {2, "000300", "00000300"}}, false);
    const QString backup = rig.dir.filePath(QStringLiteral("backup.mdb"));
    MakeArchive(backup, {{1, "000400", "00000400"}, {2, "000300", "00000300"}}, false);
    // The mode as a failed save leaves it for the archive window, once the
    // parameter window is open (its load starts with nothing pending).
    ASSERT_NE(openEditor(), nullptr);
    rig.st.arc.Panel.IdentDuplicato = true;
    rig.st.arc.Panel.IdentDuplicatoValore = QStringLiteral("0A1B2C3D");
    rig.st.arc.Panel.CodiceDuplicato = 4711;
    FormDBMSH *a = openArchive();
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->txtCode->text(), "000120") << "the old board's row chosen at opening";
    rig.click(a->cmdClear);
    rig.click(a->cmdYesNo[0]);
    ASSERT_TRUE(a->cmdSavePar->isEnabled());

    ASSERT_TRUE(QFile::remove(rig.path));
    ASSERT_TRUE(QFile::copy(backup, rig.path));
    const QStringList before = RowsOf(rig.path);
    rig.click(a->cmdSavePar);
    EXPECT_EQ(RowsOf(rig.path), before) << "neither the delete nor the save";
    EXPECT_EQ(a->labelWarn->text(), ArchiveRowGoneText(true));
    EXPECT_EQ(codes(*a).join(' '), QStringLiteral("000300 000400"));
    EXPECT_TRUE(a->cmdClear->isEnabled());

    rig.click(a->cmdSavePar);
    const QStringList after = RowsOf(rig.path);
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after.mid(0, 2), before) << "the rows of the other boards kept";
    EXPECT_TRUE(after.at(2).contains(QStringLiteral("|004711|0A1B2C3D|")));
}

enum class Listing { Salva, Cancella, Reopening };

struct AddedCase {
    const char *name;
    Listing listing;
};

class ArchiveRowAddedElsewhere : public ::testing::TestWithParam<AddedCase>, protected ArchiveWindowRig {};

TEST_P(ArchiveRowAddedElsewhere, ShowsAtTheNextListing)
{
    MakeArchive(rig.path, kListed, false);
    FormDBMSH *a = openArchive();
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->dataRows(), 3);
    OtherProgram(rig.path).insert({0, "000500", "00000500"});

    switch (GetParam().listing) {
    case Listing::Salva:
        clickRow(*a, rowOf(*a, "000100"));
        rig.click(a->cmdSavePar);
        rig.click(a->cmdYesNo[0]);
        break;
    case Listing::Cancella:
        clickRow(*a, rowOf(*a, "000100"));
        rig.click(a->cmdClear);
        rig.click(a->cmdYesNo[0]);
        break;
    case Listing::Reopening:
        rig.click(a->Command1);
        a = openArchive();
        ASSERT_NE(a, nullptr);
        break;
    }
    EXPECT_GT(rowOf(*a, "000500"), 0) << codes(*a).join(' ').toStdString();
}

const AddedCase kAddedCases[] = {
    {"Salva", Listing::Salva},
    {"Cancella", Listing::Cancella},
    {"Reopening", Listing::Reopening},
};

INSTANTIATE_TEST_SUITE_P(Listings, ArchiveRowAddedElsewhere, ::testing::ValuesIn(kAddedCases),
                         [](const ::testing::TestParamInfo<AddedCase> &i) { return std::string(i.param.name); });

// --- a failure in words ---------------------------------------------------------------

struct LockedCase {
    const char *name;
    Command command;   // Leggi when neither
    bool read;
    const char *redo;  // the last words of the text
};

class ArchiveLockedWrite : public ::testing::TestWithParam<LockedCase>, protected ArchiveWindowRig {};

// Another program holds the file: the button says so in words, with what to
// do, never with the engine's number; nothing is written.
TEST_P(ArchiveLockedWrite, IsToldInWordsWithWhatToDo)
{
    const LockedCase &c = GetParam();
    MakeArchive(rig.path, kListed, false);
    FormDBMSH *a = openArchive();
    ASSERT_NE(a, nullptr);
    clickRow(*a, rowOf(*a, "000200"));
    const QStringList before = RowsOf(rig.path);
    {
        OtherProgram other(rig.path);
        ASSERT_TRUE(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        if (c.read) {
            rig.click(a->cmdReadDB);
        } else {
            rig.click(c.command == Command::Cancella ? a->cmdClear : a->cmdSavePar);
            rig.click(a->cmdYesNo[0]);
        }
    }
    const QString text = a->labelWarn->text();
    EXPECT_TRUE(rig.st.shell.FormAperti.DBMSH);
    EXPECT_TRUE(text.startsWith(QStringLiteral("ATTENZIONE: "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("L'archivio è in uso da un altro programma"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\nRimuovere la causa indicata, poi ") + QString::fromUtf8(c.redo)))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Errore"), Qt::CaseInsensitive)) << text.toStdString();
    EXPECT_FALSE(text.contains(QString::number(kArchiveErrFail))) << text.toStdString();
    EXPECT_EQ(RowsOf(rig.path), before);
}

const LockedCase kLockedCases[] = {
    {"Leggi", Command::Cancella, true, "ripetere la lettura."},
    {"Cancella", Command::Cancella, false, "ripetere l'operazione."},
    {"Salva", Command::Salva, false, "ripetere l'operazione."},
};

INSTANTIATE_TEST_SUITE_P(Buttons, ArchiveLockedWrite, ::testing::ValuesIn(kLockedCases),
                         [](const ::testing::TestParamInfo<LockedCase> &i) { return std::string(i.param.name); });

}  // namespace
