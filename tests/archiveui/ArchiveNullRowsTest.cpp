// Rows whose code, Ident or stored set hold no value (NULL, as another
// program may leave them), and the row of empty texts beside them: every
// button finds the row the person chose, whatever its values. "Cancella"
// deletes it, "Salva" writes into it, "Leggi" tells a column without a value
// in the archive's words; no text says the row was deleted or replaced, and
// every other row of the file stays byte for byte.
#include <QLabel>
#include <gtest/gtest.h>

#include "ArchiveWindowRig.h"
#include "Printers.h"
#include "archive/ArchiveStore.h"

namespace {

using namespace archivetest;

// Fills an archive table with three rows, the middle one holding NULL or empty values, opens the
// archive window on it, chooses that row and presses one button, then compares the file's rows
// before and after. Each NullCase pairs a table and a button with a kind of missing value;
// makeFile turns it into rows, and the single test body branches on the button. The file has to be
// filled before the window opens and the rows copied before the press. Rows are read back through
// a separate OtherProgram, so those comparisons rest on the file and not on the grid.
enum class Table { Sets, Events };
enum class Button { Leggi, Salva, Cancella };
// NoSet leaves the last column NULL. EmptyTexts is the one value with nothing NULL: code and Ident
// are empty texts and the set is stored as usual.
enum class Values { NoIdent, NoCode, NoCodeNoIdent, NoSet, EmptyTexts };

struct NullCase {
    const char *name;
    Table table;
    Button button;
    Values values;
};

// Stays above the two texts built from it, since objects at namespace scope in one file are
// initialised from top to bottom.
const QString kNullLine =
    QStringLiteral("ATTENZIONE: Presenza di campi con valore <NULLO> all'interno della tabella!\r\n");
// What to do: a set's row can be deleted and saved again; an event memory's
// row cannot be deleted from the window.
const QString kNullSetText = kNullLine + "Cancellare il record e salvare di nuovo i parametri della periferica.";
const QString kNullEventsText =
    kNullLine + QStringLiteral("Questa lettura eventi non può essere mostrata: sceglierne un'altra.");

class ArchiveNullRows : public ::testing::TestWithParam<NullCase>, protected ArchiveWindowRig {
protected:
    const char *tableName() const { return GetParam().table == Table::Sets ? "tabParam" : "tabEventi"; }

    // Boards 000100 and 000300 around the row chosen (ID 2), which holds
    // the case's values.
    void makeFile()
    {
        MakeArchive(rig.path, {}, false);
        const NullCase &c = GetParam();
        const bool noCode = c.values == Values::NoCode || c.values == Values::NoCodeNoIdent;
        const bool noIdent = c.values == Values::NoIdent || c.values == Values::NoCodeNoIdent;
        const bool empty = c.values == Values::EmptyTexts;
        // A default QVariant is bound as NULL, while the QString("") used below is empty but not
        // null and is stored as an empty text. With QString() there, the EmptyTexts cases would
        // store NULL.
        const QVariant none;
        OtherProgram p(rig.path);
        for (int id = 1; id <= 3; ++id) {
            const bool chosen = id == 2;
            const QString code = QStringLiteral("000%1").arg(id * 100);
            const QString ident = QStringLiteral("00000%1").arg(id * 100);
            // The content differs by row, so a mix-up shows: ID 2 holds "SET 000200" in tabParam,
            // or the digit 2 repeated 1600 times in tabEventi.
            const QByteArray set = c.table == Table::Sets ? QByteArray("SET ") + code.toLatin1()
                                                          : QByteArray(1600, char('0' + id));
            QVariantList binds{QVariant(id),
                               chosen && noCode ? none : QVariant(chosen && empty ? QString("") : code),
                               chosen && noIdent ? none : QVariant(chosen && empty ? QString("") : ident),
                               QStringLiteral("01/02/2026 10:00:00")};
            // tabParam has one more column than tabEventi, just before the set, so the binds
            // number six or five to match the INSERT's placeholders.
            if (c.table == Table::Sets)
                binds << QByteArray("3.10");
            binds << (chosen && c.values == Values::NoSet ? none : QVariant(set));
            // A failure here leaves only this helper; the test itself stops later, at its check
            // for three listed rows.
            ASSERT_TRUE(p.exec(c.table == Table::Sets
                                   ? QStringLiteral("INSERT INTO tabParam VALUES (?, ?, ?, ?, ?, ?)")
                                   : QStringLiteral("INSERT INTO tabEventi VALUES (?, ?, ?, ?, ?)"),
                               binds));
        }
    }
    // Searches by ID because the code may be NULL or empty. Grid rows count from 1, so 0 means not
    // listed.
    static int rowOfId(const FormDBMSH &a, qint64 id)
    {
        for (int r = 1; r <= a.dataRows(); ++r)
            if (a.cell(r, 1) == QString::number(id))
                return r;
        return 0;
    }
    QStringList rows() { return OtherProgram(rig.path).exactRows(tableName()); }
};

TEST_P(ArchiveNullRows, TheButtonActsOnTheRowChosen)
{
    const NullCase &c = GetParam();
    makeFile();
    FormDBMSH *a = c.table == Table::Sets ? openArchive() : openEventArchive();
    ASSERT_NE(a, nullptr);
    // Runs the pending handler directly instead of waiting for the timer to fire.
    if (a->Timer1->isActive())
        a->Timer1_Timer();
    ASSERT_EQ(a->dataRows(), 3);
    clickRow(*a, rowOfId(*a, 2));
    ASSERT_EQ(a->txtID->text(), QStringLiteral("2"));
    const QStringList before = rows();
    ASSERT_EQ(before.size(), 3);

    const bool hasNull = c.values != Values::EmptyTexts;
    // The code as the messages show it: NULL gives the placeholder, an empty text gives nothing,
    // and NoIdent and NoSet still give 000200.
    const QString code = c.values == Values::NoCode || c.values == Values::NoCodeNoIdent ? QStringLiteral("<NULLO>")
                         : c.values == Values::EmptyTexts                                 ? QString()
                                                                                           : QStringLiteral("000200");
    switch (c.button) {
    case Button::Leggi:
        rig.click(a->cmdReadDB);
        if (hasNull) {
            EXPECT_TRUE(rig.st.shell.FormAperti.DBMSH) << "nothing handed over";
            EXPECT_EQ(a->labelWarn->text(), c.table == Table::Sets ? kNullSetText : kNullEventsText);
        } else {
            EXPECT_FALSE(rig.st.shell.FormAperti.DBMSH) << "the row handed to the opener";
        }
        EXPECT_EQ(rows(), before);
        break;
    case Button::Salva: {
        rig.click(a->cmdSavePar);
        ASSERT_TRUE(a->frameWARN->isVisibleTo(a)) << "the overwrite asked first";
        rig.click(a->cmdYesNo[0]);
        EXPECT_EQ(a->labelWarn->text(),
                  QStringLiteral("SALVATAGGIO PARAMETRI PERIFERICA\r\ncon codice: %1 COMPLETATO").arg(code));
        const QStringList after = rows();
        ASSERT_EQ(after.size(), 3);
        EXPECT_EQ(after.at(0), before.at(0));
        EXPECT_EQ(after.at(2), before.at(2));
        EXPECT_EQ(after.at(1).section('|', 0, 2), before.at(1).section('|', 0, 2)) << "its ID, code and Ident kept";
        // Field 5 is tabParam's sixth column, the set, read back as a blob literal in upper-case
        // hex: the bytes "SET" would give X'534554'. Fields 3 and 4 are not compared.
        EXPECT_EQ(after.at(1).section('|', 5),
                  QStringLiteral("X'%1'").arg(QString::fromLatin1(rig.st.rec.ParamText.toHex().toUpper())))
            << "the editor's set written into it";
        break;
    }
    case Button::Cancella: {
        rig.click(a->cmdClear);
        ASSERT_TRUE(a->frameWARN->isVisibleTo(a)) << "asked first";
        rig.click(a->cmdYesNo[0]);
        EXPECT_EQ(a->labelWarn->text(),
                  QStringLiteral("CANCELLAZIONE RECORD PERIFERICA\r\ncon codice: %1 COMPLETATO").arg(code));
        EXPECT_EQ(rows(), (QStringList{before.at(0), before.at(2)}));
        EXPECT_EQ(a->dataRows(), 2);
        break;
    }
    }
    // The label is read only while the window still counts as open; after "Leggi" on the row of
    // empty texts the flag is down and the window is left alone.
    if (rig.st.shell.FormAperti.DBMSH) {
        EXPECT_FALSE(a->labelWarn->text().contains(QStringLiteral("NON E' PIU' PRESENTE"))) << "the row is there";
    }
}

const NullCase kNullCases[] = {
    {"SetsLeggiNoIdent", Table::Sets, Button::Leggi, Values::NoIdent},
    {"SetsLeggiNoCode", Table::Sets, Button::Leggi, Values::NoCode},
    {"SetsLeggiNoCodeNoIdent", Table::Sets, Button::Leggi, Values::NoCodeNoIdent},
    {"SetsLeggiNoSet", Table::Sets, Button::Leggi, Values::NoSet},
    {"SetsLeggiEmptyTexts", Table::Sets, Button::Leggi, Values::EmptyTexts},
    {"SetsSalvaNoIdent", Table::Sets, Button::Salva, Values::NoIdent},
    {"SetsSalvaNoCode", Table::Sets, Button::Salva, Values::NoCode},
    {"SetsSalvaNoCodeNoIdent", Table::Sets, Button::Salva, Values::NoCodeNoIdent},
    {"SetsSalvaNoSet", Table::Sets, Button::Salva, Values::NoSet},
    {"SetsSalvaEmptyTexts", Table::Sets, Button::Salva, Values::EmptyTexts},
    {"SetsCancellaNoIdent", Table::Sets, Button::Cancella, Values::NoIdent},
    {"SetsCancellaNoCode", Table::Sets, Button::Cancella, Values::NoCode},
    {"SetsCancellaNoCodeNoIdent", Table::Sets, Button::Cancella, Values::NoCodeNoIdent},
    {"SetsCancellaNoSet", Table::Sets, Button::Cancella, Values::NoSet},
    {"SetsCancellaEmptyTexts", Table::Sets, Button::Cancella, Values::EmptyTexts},
    // The events archive offers "Leggi" alone.
    {"EventsLeggiNoIdent", Table::Events, Button::Leggi, Values::NoIdent},
    {"EventsLeggiNoCode", Table::Events, Button::Leggi, Values::NoCode},
    {"EventsLeggiNoCodeNoIdent", Table::Events, Button::Leggi, Values::NoCodeNoIdent},
    {"EventsLeggiNoSet", Table::Events, Button::Leggi, Values::NoSet},
    {"EventsLeggiEmptyTexts", Table::Events, Button::Leggi, Values::EmptyTexts},
};

// The case name becomes part of the test's name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Rows, ArchiveNullRows, ::testing::ValuesIn(kNullCases),
                         [](const ::testing::TestParamInfo<NullCase> &i) { return std::string(i.param.name); });

}  // namespace
