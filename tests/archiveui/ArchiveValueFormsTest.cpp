// A row is found as it is listed, whatever its values hold: an Ident held as
// a number, with a trailing blank, in lower case, of 7 or 9 digits; a code
// held as a number or with blanks. The row a button acts on is the row the
// person chose (or, for the read's question, the board's own row) and only
// that one: "Leggi" hands that row's set, "Salva" + "Sì" rewrites it,
// "Cancella" + "Sì" deletes it, typing its code chooses it (or no row), and
// after a read of the board it names the question asks to overwrite it when
// it is that board's row, and otherwise leaves it as it was.
//
// The same board, for the read's question: an Ident's eight hexadecimal
// digits in either case, with blanks around them or not, and a number that
// stands for its eight digits (a column of numbers keeps no leading zeros);
// a code in any of its forms of digits (111 is 000111). A text of 7 or 9
// digits, or a code with blanks, is not the Ident or code of a board.
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "ArchiveWindowRig.h"
#include "MainBoardRig.h"
#include "archive/ArchiveSchema.h"
#include "archive/ParamArchiving.h"
#include "archive/ui/FormDBMSH.h"

namespace {

using archivetest::OtherProgram;
using testsupport::MainBoardRig;

struct ValueForm {
    const char *name;
    QVariant code;       // as stored
    QVariant ident;      // as stored
    const char *shown;   // the code the grid shows
    const char *typed;   // a code typed into the grid
    bool typedFinds;     // typing it chooses the row (else no row)
    const char *board;   // the board read: code and Ident
    const char *boardIdent;
    bool sameBoard;      // the read's question asks to overwrite the row
};

const ValueForm kForms[] = {
    {"IdentANumber", QVariant(QStringLiteral("000101")), QVariant(qlonglong(12345678)), "000101", "000101", true,
     "101", "12345678", true},
    {"IdentANumberOfSevenDigits", QVariant(QStringLiteral("000102")), QVariant(qlonglong(1234567)), "000102",
     "000102", true, "102", "01234567", true},
    {"IdentTrailingBlank", QVariant(QStringLiteral("000103")), QVariant(QStringLiteral("0000ABCD ")), "000103",
     "000103", true, "103", "0000ABCD", true},
    {"IdentLowerCase", QVariant(QStringLiteral("000104")), QVariant(QStringLiteral("0000abce")), "000104", "000104",
     true, "104", "0000ABCE", true},
    {"IdentSevenDigits", QVariant(QStringLiteral("000105")), QVariant(QStringLiteral("1234566")), "000105", "000105",
     true, "105", "01234566", false},
    {"IdentNineDigits", QVariant(QStringLiteral("000106")), QVariant(QStringLiteral("123456789")), "000106",
     "000106", true, "106", "12345678", false},
    {"CodeANumber", QVariant(qlonglong(107)), QVariant(QStringLiteral("00000107")), "107", "000107", true, "107",
     "00000107", true},
    {"CodeWithBlanks", QVariant(QStringLiteral(" 000108 ")), QVariant(QStringLiteral("00000108")), " 000108 ",
     "000108", false, "108", "00000108", false},
};

// Another board's row beside it, which no route may touch.
const char *kNeighbourCode = "000900";
const char *kNeighbourIdent = "00000900";

enum class Route { Leggi, Salva, Cancella, Typing, ReadQuestion };

const char *RouteName(Route r)
{
    switch (r) {
    case Route::Leggi: return "Leggi";
    case Route::Salva: return "SalvaSi";
    case Route::Cancella: return "CancellaSi";
    case Route::Typing: return "Typing";
    case Route::ReadQuestion: return "ReadQuestionSi";
    }
    return "";
}

// A failing row prints its route by name.
void PrintTo(Route r, std::ostream *os)
{
    *os << RouteName(r);
}

QByteArray SetOf(const char *name) { return QByteArray("SET-") + name; }

QString Hex(const QByteArray &b) { return QStringLiteral("x'%1'").arg(QString::fromLatin1(b.toHex())); }

// An archive whose columns take values of any type as they come, as a
// table made elsewhere may have them: the form's row first, the neighbour's next.
void MakeFile(const QString &path, const ValueForm &f)
{
    QFile::remove(path);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    OtherProgram p(path);
    ASSERT_TRUE(p.exec(QStringLiteral(
        "CREATE TABLE tabParam (ID INTEGER PRIMARY KEY AUTOINCREMENT, Codice, Ident, Data, Versione, Parametri)")));
    ASSERT_TRUE(p.exec(QString::fromLatin1(ArchiveSchema::kCreateTabEventi)));
    for (const ArchiveSchema::Index &ix : ArchiveSchema::kIndexes)
        ASSERT_TRUE(p.exec(QString::fromLatin1(ix.Create)));
    const QString insert = QStringLiteral("INSERT INTO tabParam (Codice, Ident, Data, Versione, Parametri)"
                                          " VALUES (?, ?, '01/02/2026 10:00:00', X'332E3130', ?)");
    ASSERT_TRUE(p.exec(insert, {f.code, f.ident, SetOf(f.name)}));
    ASSERT_TRUE(p.exec(insert, {QString::fromLatin1(kNeighbourCode), QString::fromLatin1(kNeighbourIdent),
                                SetOf("neighbour")}));
}

class ArchiveValueForms : public ::testing::TestWithParam<std::tuple<ValueForm, Route>> {
protected:
    void SetUp() override
    {
        const ValueForm &f = form();
        ASSERT_TRUE(m.start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10"), QStringLiteral("--code"),
                             QString::fromLatin1(f.board), QStringLiteral("--ident"),
                             QString::fromLatin1(f.boardIdent)}));
        MakeFile(m.path, f);
        ASSERT_FALSE(HasFatalFailure());
        // The board the tool last linked, the archive window's reference: in neither file.
        m.rig.st.par.CodiceCorrente = 4711;
        m.rig.st.par.IdentText = QStringLiteral("0A1B2C3D");
        ASSERT_TRUE(m.openProgrammazione());
    }
    const ValueForm &form() const { return std::get<0>(GetParam()); }
    Route route() const { return std::get<1>(GetParam()); }
    QStringList rows() { return OtherProgram(m.path).everyRow("tabParam"); }

    FormDBMSH *openAndChoose()
    {
        FormDBMSH *a = m.openArchive();
        if (!a)
            return nullptr;
        const int r = archivetest::ArchiveWindowRig::rowOf(*a, QString::fromLatin1(form().shown));
        EXPECT_EQ(r, 1) << "the form's row is listed first, as it is";
        if (r > 0)
            archivetest::ArchiveWindowRig::clickRow(*a, r);
        return a;
    }

    MainBoardRig m;
    const testsupport::QuietMessageBoxes quiet;
};

TEST_P(ArchiveValueForms, TheButtonActsOnTheRowChosenOrTheBoardsOwnAndOnlyOnIt)
{
    const ValueForm &f = form();
    const QStringList before = rows();
    ASSERT_EQ(before.size(), 2);
    const QString neighbour = before[1];

    switch (route()) {
    case Route::Leggi: {
        FormDBMSH *a = openAndChoose();
        ASSERT_NE(a, nullptr);
        MainBoardRig::click(a->cmdReadDB);
        EXPECT_EQ(m.rig.st.rec.ParamText, SetOf(f.name)) << a->labelWarn->text().toStdString();
        EXPECT_EQ(m.rig.st.arc.DbIdent, f.ident.toString());
        EXPECT_FALSE(m.rig.st.shell.FormAperti.DBMSH) << "the row is handed to the parameter window";
        EXPECT_EQ(rows(), before);
        break;
    }
    case Route::Salva: {
        FormDBMSH *a = openAndChoose();
        ASSERT_NE(a, nullptr);
        MainBoardRig::click(a->cmdSavePar);
        ASSERT_FALSE(a->frameWARN->isHidden()) << a->labelWarn->text().toStdString();
        MainBoardRig::click(a->cmdYesNo[0]);   // "Sì"
        EXPECT_TRUE(a->labelWarn->text().startsWith("SALVATAGGIO PARAMETRI PERIFERICA")) << a->labelWarn->text().toStdString();
        const QStringList after = rows();
        ASSERT_EQ(after.size(), 2);
        EXPECT_TRUE(after[0].contains(Hex(m.rig.st.rec.ParamText))) << after[0].toStdString();
        // Its code and Ident kept exactly, their type too.
        EXPECT_EQ(after[0].section('|', 2, 3), before[0].section('|', 2, 3));
        EXPECT_EQ(after[1], neighbour);
        break;
    }
    case Route::Cancella: {
        FormDBMSH *a = openAndChoose();
        ASSERT_NE(a, nullptr);
        MainBoardRig::click(a->cmdClear);
        ASSERT_FALSE(a->frameWARN->isHidden()) << a->labelWarn->text().toStdString();
        MainBoardRig::click(a->cmdYesNo[0]);   // "Sì"
        EXPECT_TRUE(a->labelWarn->text().startsWith("CANCELLAZIONE RECORD PERIFERICA")) << a->labelWarn->text().toStdString();
        EXPECT_EQ(rows(), QStringList{neighbour});
        break;
    }
    case Route::Typing: {
        FormDBMSH *a = m.openArchive();
        ASSERT_NE(a, nullptr);
        a->msFlex->setFocus();
        QTest::keyClicks(a->msFlex, QString::fromLatin1(f.typed));
        QCoreApplication::processEvents();
        if (f.typedFinds) {
            EXPECT_EQ(a->currentRow(), 1);
            EXPECT_EQ(a->txtCode->text(), QString::fromLatin1(f.shown).left(6));
        } else {
            EXPECT_EQ(a->currentRow(), 0) << "no row of another board is chosen";
            EXPECT_TRUE(a->txtID->text().isEmpty());
        }
        EXPECT_EQ(rows(), before);
        break;
    }
    case Route::ReadQuestion: {
        ASSERT_TRUE(m.read());
        ASSERT_EQ(m.rig.st.arc.Panel.WarnQuestion, archive::kWarnSaveRead);
        const QString asked = m.w->labelWarn->text();
        EXPECT_EQ(asked.contains(QStringLiteral("SOVRASCRIVERE")), f.sameBoard) << asked.toStdString();
        EXPECT_EQ(asked.contains(QStringLiteral("VUOI SALVARE")), !f.sameBoard) << asked.toStdString();
        const QByteArray read = m.rig.st.rec.ParamText;
        MainBoardRig::click(m.w->cmdResponse[0]);   // "Sì"
        const QStringList after = rows();
        EXPECT_TRUE(after.contains(neighbour));
        if (f.sameBoard) {
            ASSERT_EQ(after.size(), 2) << m.w->labelWarn->text().toStdString();
            EXPECT_EQ(m.rig.st.arc.Panel.WarnQuestion, archive::kWarnNone) << m.w->labelWarn->text().toStdString();
            EXPECT_TRUE(after[0].contains(Hex(read))) << "the board's own row holds the set read";
            EXPECT_EQ(after[0].section('|', 0, 1), before[0].section('|', 0, 1)) << "in its place";
        } else {
            // Its row is another board's: left as it was, whatever "Sì" did.
            EXPECT_TRUE(after.contains(before[0])) << m.w->labelWarn->text().toStdString();
        }
        break;
    }
    }
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<ValueForm, Route>> &info)
{
    return std::string(std::get<0>(info.param).name) + "_" + RouteName(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Forms, ArchiveValueForms,
                         ::testing::Combine(::testing::ValuesIn(kForms),
                                            ::testing::Values(Route::Leggi, Route::Salva, Route::Cancella,
                                                              Route::Typing, Route::ReadQuestion)),
                         CaseName);

}  // namespace
