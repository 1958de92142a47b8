// An archive whose tabParam another program made: its ID a key of its own, a
// plain integer, missing, or shared by two rows; or a table this program
// cannot write one row at a time. Through the main window over the simulated
// board 004711 / 0A1B2C3D, every route that writes a parameter row: the
// archive window's opening, "Salva" + "Sì", "Cancella" + "Sì", "Sì" to the
// read's overwrite question, the copy after PROGRAM. Each file is either
// refused at the opening with words, the file left as it was, or the route
// changes exactly the row chosen, every other row byte for byte as it was.
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "ArchiveWindowRig.h"
#include "MainBoardRig.h"
#include "archive/ArchiveSchema.h"
#include "archive/ParamArchiving.h"
#include "archive/ui/FormDBMSH.h"
#include "params/ExchangeStates.h"

namespace {

using archivetest::OtherProgram;
using testsupport::MainBoardRig;

struct Form {
    const char *name;
    const char *tabParam;   // its CREATE TABLE; null: the program's own
    qint64 ids[3];          // the ID of each row; all 0: none written
    bool versione;          // the table has the column Versione
    const char *refusal;    // what the refusal says; null: the file is used
};

constexpr const char *kColumns = "Codice TEXT, Ident TEXT, Data TEXT, Versione BLOB, Parametri BLOB";

const Form kForms[] = {
    {"Own", nullptr, {0, 0, 0}, true, nullptr},
    {"IdIntPrimaryKey", "CREATE TABLE tabParam (ID INT PRIMARY KEY, %1)", {1, 2, 3}, true, nullptr},
    {"IdPlainInteger", "CREATE TABLE tabParam (ID INTEGER, %1)", {1, 2, 3}, true, nullptr},
    {"NoIdColumn", "CREATE TABLE tabParam (%1)", {0, 0, 0}, true, nullptr},
    {"TwoRowsShareAnId", "CREATE TABLE tabParam (ID INTEGER, %1)", {7, 7, 8}, true, nullptr},
    {"WithoutRowid", "CREATE TABLE tabParam (ID INTEGER PRIMARY KEY, %1) WITHOUT ROWID", {1, 2, 3}, true,
     "senza chiave di riga"},
    {"NoVersioneColumn", "CREATE TABLE tabParam (ID INTEGER PRIMARY KEY, Codice TEXT, Ident TEXT, Data TEXT,"
                         " Parametri BLOB)",
     {0, 0, 0}, false, "non ha la colonna Versione"},
    {"ReplacesOnConflict", "CREATE TABLE tabParam (ID INTEGER PRIMARY KEY, Codice TEXT UNIQUE ON CONFLICT REPLACE,"
                           " Ident TEXT, Data TEXT, Versione BLOB, Parametri BLOB)",
     {0, 0, 0}, true, "ON CONFLICT REPLACE"},
};

struct StoredRow {
    const char *code;
    const char *ident;
};
// The board on the line is the last one.
const StoredRow kRows[] = {{"000200", "00000200"}, {"000300", "00000300"}, {"004711", "0A1B2C3D"}};
constexpr int kChosen = 0;   // the row chosen in the archive window
constexpr int kBoard = 2;    // the board's own row

enum class Route { Opening, Save, Delete, ReadQuestion, CopyAfterProgram };

const char *RouteName(Route r)
{
    switch (r) {
    case Route::Opening: return "Opening";
    case Route::Save: return "SalvaSi";
    case Route::Delete: return "CancellaSi";
    case Route::ReadQuestion: return "OverwriteQuestionSi";
    case Route::CopyAfterProgram: return "CopyAfterProgram";
    }
    return "";
}

// A failing row prints its route by name.
void PrintTo(Route r, std::ostream *os)
{
    *os << RouteName(r);
}

// The archive file of `f`, at `path`, holding kRows.
void MakeFile(const QString &path, const Form &f)
{
    QFile::remove(path);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    OtherProgram p(path);
    QString create = QString::fromLatin1(f.tabParam ? f.tabParam : ArchiveSchema::kCreateTabParam);
    create.replace(QStringLiteral("%1"), QLatin1String(kColumns));
    ASSERT_TRUE(p.exec(create));
    ASSERT_TRUE(p.exec(QString::fromLatin1(ArchiveSchema::kCreateTabEventi)));
    for (const ArchiveSchema::Index &ix : ArchiveSchema::kIndexes)
        ASSERT_TRUE(p.exec(QString::fromLatin1(ix.Create)));
    for (int i = 0; i < 3; ++i) {
        QStringList cols{"Codice", "Ident", "Data", "Parametri"};
        QVariantList binds{QString::fromLatin1(kRows[i].code), QString::fromLatin1(kRows[i].ident),
                           QStringLiteral("01/02/2026 10:00:00"), QByteArray("SET ") + kRows[i].code};
        if (f.versione) {
            cols << "Versione";
            binds << QByteArray("3.10");
        }
        if (f.ids[i]) {
            cols << "ID";
            binds << QVariant(f.ids[i]);
        }
        QStringList marks;
        for (int c = 0; c < cols.size(); ++c)
            marks << "?";
        ASSERT_TRUE(p.exec(QStringLiteral("INSERT INTO tabParam (%1) VALUES (%2)").arg(cols.join(","), marks.join(",")),
                           binds));
    }
}

QByteArray Bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString Hex(const QByteArray &b) { return QStringLiteral("x'%1'").arg(QString::fromLatin1(b.toHex())); }

class ArchiveForeignTables : public ::testing::TestWithParam<std::tuple<Form, Route>> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m.start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10"), QStringLiteral("--code"),
                             QStringLiteral("4711"), QStringLiteral("--ident"), QStringLiteral("0A1B2C3D")}));
        MakeFile(m.path, form());
        ASSERT_FALSE(HasFatalFailure());
        // The board the tool last linked, the archive window's reference: in neither file.
        m.rig.st.par.CodiceCorrente = 4711;
        m.rig.st.par.IdentText = QStringLiteral("0A1B2C3D");
        ASSERT_TRUE(m.openProgrammazione());
        // A file refused at the opening: no other file is chosen in the dialog.
        m.w->setArchiveFileChooser([](QWidget *) { return QString(); });
    }
    const Form &form() const { return std::get<0>(GetParam()); }
    Route route() const { return std::get<1>(GetParam()); }
    QStringList rows() { return OtherProgram(m.path).everyRow("tabParam"); }

    // The archive window, its row of `code` clicked.
    FormDBMSH *openAndChoose(const char *code)
    {
        FormDBMSH *a = m.openArchive();
        if (!a)
            return nullptr;
        const int r = archivetest::ArchiveWindowRig::rowOf(*a, QString::fromLatin1(code));
        EXPECT_GT(r, 0) << code;
        if (r > 0)
            archivetest::ArchiveWindowRig::clickRow(*a, r);
        return a;
    }

    // Every row but `changed` byte for byte as it was; `changed` gone
    // (`set` empty) or holding `set`.
    void expectOnlyRowChanged(const QStringList &before, int changed, const QByteArray &set)
    {
        const QStringList after = rows();
        QStringList others = before;
        others.removeAt(changed);
        QStringList afterOthers = after;
        if (!set.isEmpty()) {
            ASSERT_EQ(after.size(), before.size());
            EXPECT_NE(after[changed], before[changed]);
            EXPECT_TRUE(after[changed].contains(Hex(set))) << after[changed].toStdString();
            // Its code and Ident as they were.
            EXPECT_TRUE(after[changed].contains(QStringLiteral("|QString:%1|QString:%2|")
                                                    .arg(kRows[changed].code, kRows[changed].ident)))
                << after[changed].toStdString();
            afterOthers.removeAt(changed);
        }
        EXPECT_EQ(afterOthers, others);
    }

    MainBoardRig m;
    const testsupport::QuietMessageBoxes quiet;
};

TEST_P(ArchiveForeignTables, RefusedAtTheOpeningOrOnlyTheChosenRowChanges)
{
    const Form &f = form();
    const QByteArray fileBefore = Bytes(m.path);
    const QStringList before = rows();
    ASSERT_EQ(before.size(), 3);

    if (f.refusal) {
        // Every route meets the refusal before anything is written.
        if (route() == Route::ReadQuestion || route() == Route::CopyAfterProgram) {
            ASSERT_TRUE(m.read());
            EXPECT_EQ(m.rig.st.arc.Panel.WarnQuestion, archive::kWarnNotice);
            EXPECT_TRUE(m.w->labelWarn->text().contains(QLatin1String(f.refusal)))
                << m.w->labelWarn->text().toStdString();
            if (route() == Route::CopyAfterProgram) {
                MainBoardRig::click(m.w->cmdResponse[1]);   // "Ok"
                ASSERT_EQ(m.rig.st.arc.Panel.WarnQuestion, archive::kWarnNone);
                MainBoardRig::click(m.w->cmdPROG);
                // The run ends with the copy's failure told in the panel.
                ASSERT_TRUE(m.rig.runUntil(
                    [&] {
                        return m.rig.st.ex.ExchangeState == params::ExState::Idle
                               && m.rig.st.arc.Panel.WarnQuestion == archive::kWarnNotice;
                    },
                    6000));
                EXPECT_TRUE(m.w->labelWarn->text().contains(QLatin1String(f.refusal)))
                    << m.w->labelWarn->text().toStdString();
            }
        } else {
            FormDBMSH *a = m.openArchive();
            ASSERT_NE(a, nullptr);
            EXPECT_TRUE(a->labelWarn->text().contains(QLatin1String(f.refusal))) << a->labelWarn->text().toStdString();
            EXPECT_TRUE(a->labelWarn->text().contains(QStringLiteral("non è un archivio riconosciuto")));
            EXPECT_EQ(a->dataRows(), 0);
            EXPECT_FALSE(a->cmdSavePar->isEnabled());
            EXPECT_FALSE(a->cmdClear->isEnabled());
            MainBoardRig::click(a->Command1);
        }
        EXPECT_EQ(Bytes(m.path), fileBefore) << "the refused file is left as it was";
        return;
    }

    switch (route()) {
    case Route::Opening: {
        FormDBMSH *a = m.openArchive();
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(archivetest::ArchiveWindowRig::codes(*a), QStringList({"000200", "000300", "004711"}));
        EXPECT_FALSE(a->labelWarn->text().contains(QStringLiteral("ATTENZIONE"))) << a->labelWarn->text().toStdString();
        MainBoardRig::click(a->Command1);
        EXPECT_EQ(rows(), before);
        break;
    }
    case Route::Save: {
        FormDBMSH *a = openAndChoose(kRows[kChosen].code);
        ASSERT_NE(a, nullptr);
        MainBoardRig::click(a->cmdSavePar);
        ASSERT_FALSE(a->frameWARN->isHidden());
        MainBoardRig::click(a->cmdYesNo[0]);   // "Sì"
        EXPECT_EQ(a->labelWarn->text(), "SALVATAGGIO PARAMETRI PERIFERICA\r\ncon codice: 000200 COMPLETATO");
        expectOnlyRowChanged(before, kChosen, m.rig.st.rec.ParamText);
        break;
    }
    case Route::Delete: {
        FormDBMSH *a = openAndChoose(kRows[kChosen].code);
        ASSERT_NE(a, nullptr);
        MainBoardRig::click(a->cmdClear);
        ASSERT_FALSE(a->frameWARN->isHidden());
        MainBoardRig::click(a->cmdYesNo[0]);   // "Sì"
        EXPECT_EQ(a->labelWarn->text(), "CANCELLAZIONE RECORD PERIFERICA\r\ncon codice: 000200 COMPLETATO");
        expectOnlyRowChanged(before, kChosen, {});
        EXPECT_EQ(archivetest::ArchiveWindowRig::codes(*a), QStringList({"000300", "004711"}));
        break;
    }
    case Route::ReadQuestion: {
        ASSERT_TRUE(m.read());
        ASSERT_EQ(m.rig.st.arc.Panel.WarnQuestion, archive::kWarnSaveRead);
        ASSERT_TRUE(m.w->labelWarn->text().contains(QStringLiteral("SOVRASCRIVERE"))) << m.w->labelWarn->text().toStdString();
        const QByteArray read = m.rig.st.rec.ParamText;
        MainBoardRig::click(m.w->cmdResponse[0]);   // "Sì"
        EXPECT_EQ(m.rig.st.arc.Panel.WarnQuestion, archive::kWarnNone) << m.w->labelWarn->text().toStdString();
        expectOnlyRowChanged(before, kBoard, read);
        break;
    }
    case Route::CopyAfterProgram: {
        ASSERT_TRUE(m.read());
        MainBoardRig::click(m.w->cmdResponse[2]);   // "No"
        ASSERT_EQ(rows(), before);
        ASSERT_TRUE(m.program()) << m.label().toStdString();
        EXPECT_EQ(m.rig.st.arc.Panel.WarnQuestion, archive::kWarnNone) << m.w->labelWarn->text().toStdString();
        expectOnlyRowChanged(before, kBoard, m.rig.st.rec.ParamText);
        break;
    }
    }
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<Form, Route>> &info)
{
    return std::string(std::get<0>(info.param).name) + "_" + RouteName(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Forms, ArchiveForeignTables,
                         ::testing::Combine(::testing::ValuesIn(kForms),
                                            ::testing::Values(Route::Opening, Route::Save, Route::Delete,
                                                              Route::ReadQuestion, Route::CopyAfterProgram)),
                         CaseName);

}  // namespace
