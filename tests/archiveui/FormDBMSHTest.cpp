// The archive window on a temporary archive: the list, Leggi, Salva,
// Cancella, the duplicate-Ident mode and the database search.
#include <gtest/gtest.h>

#include <memory>
#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QBrush>
#include <QTableView>
#include <QTimer>
#include <QtTest/QTest>

#include "AppState.h"
#include "archive/ArchiveStore.h"
#include "archive/ui/FormDBMSH.h"
#include "controls/QxButton.h"
#include "Printers.h"
#include "TempArchive.h"

namespace {

// The window joins the lines of its notices with CR LF, so the expected texts are built with the
// same two characters; a plain newline would never compare equal.
const QString CRLF = QStringLiteral("\r\n");

// Plays the window's opener. It counts the two callbacks and keeps what was handed over, so a test
// can tell a row read from a window that merely closed. st must be set before a window is opened,
// because WaitReadDataBase reads the shared record state through it; SetUp does that.
struct CallerSpy : ArchiveCaller {
    AppState *st = nullptr;
    int reads = 0;
    int closed = 0;
    QByteArray blob;
    void WaitReadDataBase(int16_t result) override
    {
        EXPECT_EQ(result, -1);
        ++reads;
        // Copied during the call, so later changes to the record state do not reach the
        // expectations. ArchiveLen says how much of ArchiveBlob belongs to this row; bytes beyond
        // it are not part of the handover.
        blob = QByteArray(reinterpret_cast<const char *>(st->rec.ArchiveBlob.data()), st->rec.ArchiveLen);
    }
    void archiveWindowClosed() override { ++closed; }
};

// The background of grid cell (row, col), 0 first, as the grid draws it.
QColor cellBack(const QTableView *g, int row, int col)
{
    // A cell without a background brush yields a default QBrush, which is black, so it matches
    // neither the highlight nor the normal colour and the expectation fails.
    return g->model()->index(row, col).data(Qt::BackgroundRole).value<QBrush>().color();
}

// Makes a blob that shows any damage on its way through the database. 13 and 256 have no common
// factor, so any 256 neighbouring bytes hold each value once: the run starts 5, 18, 31 and reaches
// 0 at index 39. A copy that stops at a zero byte or goes through a text encoding comes back
// different.
QByteArray everyByte(int n)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char((i * 13 + 5) & 0xFF);
    return b;
}

// Gives each test an empty archive in a temporary folder, one application state and one window at
// a time. TempArchive supplies path, dir, rowCount and storedRow, which look at the file itself
// and not at the window, so a test can compare what is shown with what is stored.
class FormDBMSHTest : public ::testing::Test, protected testsupport::TempArchive {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no window is opened on an
        // archive that was not created.
        ASSERT_TRUE(createArchive());
        st.arc.DbPathOverride = path;
        spy.st = &st;
        // The connected board, which the window takes as its reference peripheral. It shows the
        // number with six digits, so 4711 appears as 004711 in the boxes and in the stored rows.
        st.par.CodiceCorrente = 4711;
        st.par.IdentText = QStringLiteral("0A1B2C3D");
        // Salva writes this version beside the set, which is how a freshly saved row (3.10) is
        // told from a seeded one (3.05 unless a test says otherwise).
        st.par.ParamSet.VersioneFw = "3.10";
    }
    void TearDown() override
    {
        // The window goes first, while the state it works on still exists; only then is the
        // archive connection released, before TempArchive itself is destroyed.
        win.reset();
        ReleaseArchive(st.arc);
    }

    // Writes through an ArchiveState of its own, so seeding leaves st.arc, the state the window
    // starts from, as it was. A failed ASSERT ends only this helper: the failure is recorded and
    // the test goes on.
    void addParam(const char *code, const char *ident, const QByteArray &blob, const char *version = "3.05")
    {
        ArchiveState other;
        other.DbPathOverride = path;
        ASSERT_TRUE(SaveParamRow(other, code, ident, version, blob).ok());
    }
    // A row without a set, as a file written elsewhere may hold one (the
    // store itself refuses to write it).
    void addEmptyParamRow(const char *code, const char *ident)
    {
        const QString name = QStringLiteral("formdbmsh-test-raw");
        {
            // The block ends the life of db and q before removeDatabase below. Qt expects no open
            // query or database object on a connection that is removed, and warns that it is still
            // in use otherwise.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.prepare(QStringLiteral(
                "INSERT INTO tabParam (Codice, Ident, Data, Versione, Parametri) VALUES (?, ?, '', '3.05', ?)")));
            q.addBindValue(QString::fromLatin1(code));
            q.addBindValue(QString::fromLatin1(ident));
            // Empty but not null: Qt binds a null QByteArray as SQL NULL, while this one stores a
            // blob of length zero, the case LeggiRefusals needs.
            q.addBindValue(QByteArray("", 0));
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    // Each call adds a row, also for a code and Ident that are already there, so one board can
    // have several reads in tabEventi.
    void addEvents(const char *code, const char *ident, const QByteArray &memory)
    {
        ArchiveState other;
        other.DbPathOverride = path;
        ASSERT_TRUE(InsertEventRow(other, code, ident, memory).ok());
    }

    // Opens the window as its opener would, and lets Timer1 sort the grid.
    FormDBMSH &open(int16_t caller = 1, FormDBMSH::FileChooser chooser = {})
    {
        st.arc.ChiamanteArchivio = caller;
        // Plain assignment would build the new window before destroying the old one, and the old
        // one would then unload on top of the state the new one had just set up. A reference
        // returned by an earlier open() is dead from here on.
        win.reset();  // the previous window unloads before the next one loads
        win = std::make_unique<FormDBMSH>(st, &spy, nullptr, std::move(chooser));
        // The slot is called by hand, so the tests need neither an event loop nor a wait. When the
        // window has not started the timer there is nothing to sort and the call is left out.
        if (win->Timer1->isActive())
            win->Timer1_Timer();
        return *win;
    }

    // Lists the rows in display order as Codice/Ident. cell() counts data rows from 1, with the
    // row ID in column 1, Codice in 2, Ident in 3, Data in 4 and, for parameters, the version in
    // 5. The grid's model counts rows from 0, so cell row 4 is model row 3.
    QStringList codes() const
    {
        QStringList out;
        for (int r = 1; r <= win->dataRows(); ++r)
            out << win->cell(r, 2) + "/" + win->cell(r, 3);
        return out;
    }

    // Finds a row by Ident because its place depends on the sort. Returns the first match, or 0,
    // which is no data row since they start at 1.
    int rowOf(const char *ident) const
    {
        for (int r = 1; r <= win->dataRows(); ++r)
            if (win->cell(r, 3) == QLatin1String(ident))
                return r;
        return 0;
    }

    // Declared before win, and so destroyed after it: the window holds on to both the state and
    // the spy.
    AppState st;
    CallerSpy spy;
    std::unique_ptr<FormDBMSH> win;
};

TEST_F(FormDBMSHTest, ParametersArchiveListsTheRowsSortedByCode)
{
    addParam("000120", "000000A1", "A");
    addParam("000003", "000000B2", "B", "3.10");
    addParam("000045", "000000C3", "C");
    addParam("000900", "0A1B2C3D", "D");
    FormDBMSH &w = open();
    EXPECT_TRUE(st.shell.FormAperti.DBMSH);
    EXPECT_EQ(w.windowTitle(), "  ARCHIVIO PERIFERICHE PROGRAMMATE");
    EXPECT_EQ(w.lablNome->text(), "TABELLA PARAMETRI ARCHIVIATI");
    EXPECT_EQ(w.msFlex->model()->columnCount(), 6);
    // The row ID travels in this column. The user does not see it, but the window copies it to
    // txtID, and that is what ties the boxes to one stored row.
    EXPECT_TRUE(w.msFlex->isColumnHidden(1));
    EXPECT_EQ(codes(), (QStringList{"000003/000000B2", "000045/000000C3", "000120/000000A1", "000900/0A1B2C3D"}));
    EXPECT_EQ(w.cell(1, 5), "3.10");
    EXPECT_FALSE(w.cell(1, 4).isEmpty()) << "Data";
    EXPECT_TRUE(w.cmdReadDB->isEnabled() && w.cmdSavePar->isEnabled() && w.cmdClear->isEnabled());
    EXPECT_FALSE(w.cmdSearchDB->isEnabled());
    // The reference peripheral is the connected one, and its row is selected.
    EXPECT_EQ(w.txtCodeConn->text(), "004711");
    EXPECT_EQ(w.txtIdentConn->text(), "0A1B2C3D");
    // The row was found by its Ident alone: its stored code, 000900, differs from the connected
    // 004711.
    EXPECT_EQ(w.txtCode->text(), "000900");
    EXPECT_EQ(w.txtIdent->text(), "0A1B2C3D");
    EXPECT_EQ(w.currentRow(), 4) << "the sort keeps the selection on its row";
    EXPECT_EQ(w.cell(w.currentRow(), 1), w.txtID->text());
    // The decimal colours carry red in the lowest byte: 13473389 is 0xCD966D, so blue CD, green 96
    // and red 6D, which QColor takes in the opposite order. 15393742 is 0xEAE3CE in the same way.
    EXPECT_EQ(cellBack(w.msFlex, 3, 2), QColor(0x6D, 0x96, 0xCD)) << "13473389 highlighted";
    EXPECT_EQ(cellBack(w.msFlex, 0, 2), QColor(0xCE, 0xE3, 0xEA)) << "15393742 normal";

    // Closing has three effects that belong together: the open flag drops, the connection is let
    // go and the opener is told, once.
    w.Command1_Click();
    EXPECT_FALSE(st.shell.FormAperti.DBMSH);
    EXPECT_FALSE(st.arc.DbConn);
    EXPECT_EQ(spy.closed, 1);
}

TEST_F(FormDBMSHTest, LeggiHandsTheSelectedRowToTheOpener)
{
    // The longest set that Leggi accepts; LeggiRefusals shows 3074 bytes turned down.
    const QByteArray blob = everyByte(3073);
    addParam("000120", "000000A1", blob, "3.10");
    // A second row with other contents, so that reading the wrong one would show in the blob. It
    // also sorts above 000120, which is why the row is looked up and not clicked by number.
    addParam("000045", "000000C3", "other");
    FormDBMSH &w = open();
    w.clickRow(rowOf("000000A1"));
    EXPECT_EQ(w.txtCode->text(), "000120");
    EXPECT_TRUE(w.txtCode->isReadOnly());
    w.cmdReadDB_Click();
    EXPECT_EQ(spy.reads, 1);
    EXPECT_EQ(spy.blob, blob);
    // The set reaches the opener in ArchiveBlob and is also put into ParamText, the working set
    // that Salva stores from.
    EXPECT_EQ(st.rec.ParamText, blob);
    EXPECT_EQ(st.arc.DbCodice, "000120");
    EXPECT_EQ(st.arc.DbIdent, "000000A1");
    EXPECT_EQ(st.arc.DbVersione, "3.10");
    EXPECT_FALSE(st.shell.FormAperti.DBMSH) << "the window unloads after handing the row over";
    EXPECT_EQ(spy.closed, 1);
}

TEST_F(FormDBMSHTest, EnterOrSpaceOnTheGridSelectsTheCurrentRow)
{
    addParam("000120", "000000A1", "A");
    addParam("000003", "000000B2", "B");
    FormDBMSH &w = open();
    // Row 2 comes first and row 1 second, so each key has to move the selection to a row that was
    // not highlighted before it.
    for (auto [key, row] : {std::pair{Qt::Key_Return, 2}, std::pair{Qt::Key_Space, 1}}) {
        // Column 4 is made current on purpose: only then does the check for column 2 below prove
        // that the key handler moved the cell.
        w.msFlex->setCurrentIndex(w.msFlex->model()->index(row - 1, 4));
        QTest::keyClick(w.msFlex, key);
        EXPECT_EQ(w.txtCode->text(), w.cell(row, 2)) << key;
        EXPECT_EQ(w.txtID->text(), w.cell(row, 1)) << key;
        EXPECT_EQ(w.msFlex->currentIndex().column(), 2) << "the Codice cell is made current";
        EXPECT_EQ(cellBack(w.msFlex, row - 1, 2), QColor(0x6D, 0x96, 0xCD));
        // With two rows the other one has model index 2 - row: 0 when row is 2, and 1 when row is
        // 1. Its highlight must be gone.
        EXPECT_EQ(cellBack(w.msFlex, 2 - row, 2), QColor(0xCE, 0xE3, 0xEA));
    }
}

TEST_F(FormDBMSHTest, LeggiRefusals)
{
    addParam("000120", "000000A1", "A");
    addParam("000121", "000000A2", QByteArray(3074, 'x'));   // longer than any blob
    addEmptyParamRow("000122", "000000A3");
    FormDBMSH &w = open();
    // A marker value. A refused read must not touch the record state, so it still has to be 7 at
    // the end.
    st.rec.ArchiveLen = 7;

    struct Case {
        const char *code;
        const char *ident;
        QString text;
    };
    // The cases go from the boxes to the row. An Ident that is too short is refused before any
    // lookup. In the second case code and Ident both exist but in different rows, so the pair has
    // to match. The last two rows are found and then refused for their length, 3074 bytes and
    // none.
    const Case cases[] = {
        {"000120", "0000", "PER ESEGUIRE L'OPERAZIONE" + CRLF + "OCCORRE SELEZIONARE UN CODICE" + CRLF +
                               "DI PERIFERICA COMPLETO DI IDENT"},
        {"000120", "000000A2", "ATTENZIONE: IL CODICE O" + CRLF + "L'IDENT NON SONO CORRETTI!"},
        // Values reach SQL as bound parameters: a quote is only a character.
        {"000120", "A1' OR '", "ATTENZIONE: IL CODICE O" + CRLF + "L'IDENT NON SONO CORRETTI!"},
        {"000121", "000000A2", "I parametri selezionati dal file archivio" + CRLF +
                                   "della periferica con codice: 000121" + CRLF + "non sono validi !"},
        {"000122", "000000A3", "I parametri selezionati dal file archivio" + CRLF +
                                   "della periferica con codice: 000122" + CRLF + "non sono validi !"},
    };
    for (const Case &c : cases) {
        // With no row ID in the box, Leggi has to find the row from the code and the Ident in the
        // other two.
        w.txtID->clear();
        w.txtCode->setText(c.code);
        w.txtIdent->setText(c.ident);
        w.cmdReadDB_Click();
        EXPECT_EQ(w.labelWarn->text(), c.text) << c.code << " " << c.ident;
    }
    // A refusal neither calls the opener nor closes the window, which is also why one window can
    // serve for all the cases.
    EXPECT_EQ(spy.reads, 0);
    EXPECT_EQ(st.rec.ArchiveLen, 7) << "nothing handed over, the blob untouched";
    EXPECT_TRUE(st.shell.FormAperti.DBMSH);
    EXPECT_EQ(rowCount(), 3);
}

TEST_F(FormDBMSHTest, EventsArchiveListsAndReadsAStoredMemory)
{
    // 1600 bytes is exactly the size of the event memory; the row with 1601 bytes below is one too
    // long.
    const QByteArray memory = everyByte(1600);
    addEvents("000120", "000000A1", memory);
    addEvents("000120", "000000A1", QByteArray(1600, '\xFF'));
    addEvents("000007", "000000B2", QByteArray(1601, '\x11'));
    // Caller 3 asks for the events archive; the default of open(), 1, asks for the parameters.
    FormDBMSH &w = open(3);
    EXPECT_FALSE(st.arc.ArchivioParametri);
    EXPECT_EQ(w.windowTitle(), "  ARCHIVIO EVENTI");
    EXPECT_EQ(w.lablNome->text(), "TABELLA EVENTI ARCHIVIATI");
    EXPECT_EQ(w.cmdReadDB->Caption(), "Leggi eventi");
    EXPECT_FALSE(w.cmdSavePar->isEnabled());
    EXPECT_FALSE(w.cmdClear->isEnabled());
    EXPECT_TRUE(w.txtCodeConn->text().isEmpty() && w.txtCodeConn->isReadOnly());
    // One column fewer than for the parameters, because an event row shows no firmware version.
    EXPECT_EQ(w.msFlex->model()->columnCount(), 5);
    EXPECT_EQ(codes(), (QStringList{"000007/000000B2", "000120/000000A1", "000120/000000A1"}));

    // A memory longer than the event memory is refused.
    w.clickRow(1);
    // The sort has put 000007, the row with 1601 bytes, at the top. The refusal leaves the window
    // open, so the same window can go on to read another row.
    w.cmdReadDB_Click();
    EXPECT_EQ(spy.reads, 0);
    EXPECT_TRUE(w.labelWarn->text().endsWith("non sono validi !"));

    // Of two reads of one board, the row chosen is the one handed over.
    int first = 0;
    // The two reads of 000120 look alike in code and Ident, so the older one is found by its lower
    // ID. While first is 0 no row has been found yet, and the short circuit keeps cell(0, 1) from
    // being read.
    for (int r = 1; r <= w.dataRows(); ++r)
        if (w.cell(r, 2) == "000120" && (first == 0 || w.cell(r, 1).toInt() < w.cell(first, 1).toInt()))
            first = r;
    w.clickRow(first);
    w.cmdReadDB_Click();
    ASSERT_EQ(spy.reads, 1);
    // The younger read is filled with 0xFF, so a row picked by code and Ident alone could hand
    // over the wrong memory and fail here.
    EXPECT_EQ(spy.blob, memory);
    EXPECT_EQ(st.arc.DbCodice, "000120");
}

TEST_F(FormDBMSHTest, SalvaAddsARowForTheReferencePeripheralOrRewritesTheSelectedOne)
{
    addParam("000120", "000000A1", "OLD", "3.05");
    FormDBMSH &w = open();
    // The connected board 004711 / 0A1B2C3D is not stored: nothing selected.
    EXPECT_TRUE(w.txtID->text().isEmpty());
    // Only the code is typed. With txtID empty Salva adds a row, and the Ident and the version
    // come from the connected board.
    w.txtCode->setText("004711");
    w.cmdSavePar_Click();
    EXPECT_EQ(w.labelWarn->text(), "SALVATAGGIO PARAMETRI PERIFERICA" + CRLF + "con codice: 004711 COMPLETATO");
    EXPECT_FALSE(w.cmdSavePar->isEnabled());
    QByteArray stored, version;
    ASSERT_TRUE(storedRow("004711", "0A1B2C3D", stored, &version));
    EXPECT_FALSE(stored.isEmpty());
    // What is stored is the working set as Salva leaves it in ParamText. The test compares against
    // that and not against a fixed blob.
    EXPECT_EQ(stored, st.rec.ParamText);
    EXPECT_EQ(version, "3.10");
    EXPECT_EQ(w.dataRows(), 2);
    EXPECT_EQ(w.txtIdent->text(), "0A1B2C3D") << "the new row is selected";

    // A selected row keeps its code and Ident and takes the working set,
    // once the user has said yes to overwriting it.
    w.clickRow(rowOf("000000A1"));
    // The save above switched the button off, so the test switches it on again to reach the
    // overwrite question.
    w.cmdSavePar->setEnabled(true);
    w.cmdSavePar_Click();
    EXPECT_TRUE(w.frameWARN->isVisibleTo(&w));
    EXPECT_EQ(w.labelWarnClear->text(), "Sei sicuro di voler sovrascrivere i dati archiviati?");
    // Checking the stored row after this click matters: if Salva took a repeated click for a yes,
    // a double click would overwrite the data.
    w.cmdSavePar_Click();   // a second click does not answer it
    ASSERT_TRUE(storedRow("000120", "000000A1", stored));
    EXPECT_EQ(stored, "OLD");
    w.cmdYesNo_Click(1);   // No
    EXPECT_FALSE(w.frameWARN->isVisibleTo(&w));
    ASSERT_TRUE(storedRow("000120", "000000A1", stored));
    EXPECT_EQ(stored, "OLD") << "No leaves the row";
    EXPECT_TRUE(w.cmdSavePar->isEnabled());

    w.cmdSavePar_Click();
    w.cmdYesNo_Click(0);   // Sì
    EXPECT_FALSE(w.frameWARN->isVisibleTo(&w));
    EXPECT_EQ(w.labelWarn->text(), "SALVATAGGIO PARAMETRI PERIFERICA" + CRLF + "con codice: 000120 COMPLETATO");
    ASSERT_TRUE(storedRow("000120", "000000A1", stored, &version));
    EXPECT_EQ(stored, st.rec.ParamText);
    EXPECT_EQ(version, "3.10");
    // Still two rows: the rewrite went into the row whose ID was selected and did not add a third.
    EXPECT_EQ(rowCount(), 2);
}

TEST_F(FormDBMSHTest, SalvaRefusals)
{
    addParam("000120", "0A1B2C3D", "OLD");   // the connected board's Ident, another code
    FormDBMSH &w = open();
    w.txtID->clear();   // not the stored row: the reference peripheral 004711
    struct Case {
        const char *code;
        const char *codeConn;
        const char *identConn;
        QString text;
    };
    // Each case gets past the checks of the ones before it: no code selected, reference code not
    // valid, reference Ident not valid, the code given as 4711 and not as 004711, and last an
    // Ident that is already stored under 000120. Changing the order of the checks in the window
    // would change which notice appears.
    const Case cases[] = {
        {"", "004711", "0A1B2C3D", "Funzione non ammessa." + CRLF + "Manca la selezione di periferica"},
        {"004711", "000000", "0A1B2C3D",
         "Funzione non ammessa." + CRLF + "La Periferica di Riferimento ha il codice" + CRLF + "o l'Ident non valido."},
        {"004711", "004711", "00000000",
         "Funzione non ammessa." + CRLF + "La Periferica di Riferimento ha il codice" + CRLF + "o l'Ident non valido."},
        {"004711", "4711", "0A1B2C3D", "RICHIESTA NON VALIDA." + CRLF + "NON CI SONO DATI DA SALVARE!"},
        {"004711", "004711", "0A1B2C3D", IdentDuplicatoTextArchivio()},
    };
    for (const Case &c : cases) {
        w.txtCode->setText(c.code);
        w.txtCodeConn->setText(c.codeConn);
        w.txtIdentConn->setText(c.identConn);
        w.cmdSavePar_Click();
        EXPECT_EQ(w.labelWarn->text(), c.text) << c.code << " " << c.codeConn << " " << c.identConn;
    }
    QByteArray stored;
    ASSERT_TRUE(storedRow("000120", "0A1B2C3D", stored));
    EXPECT_EQ(stored, "OLD") << "nothing stored";
    EXPECT_EQ(rowCount(), 1);
}

TEST_F(FormDBMSHTest, CancellaAsksFirstThenDeletesAndGoesToTheFirstRow)
{
    addParam("000120", "000000A1", "A");
    addParam("000003", "000000B2", "B");
    addParam("000045", "000000C3", "C");
    FormDBMSH &w = open();
    w.clickRow(rowOf("000000C3"));
    // Cancella only puts the question; the row is deleted in cmdYesNo_Click(0). That is why the
    // row count is checked after each answer.
    w.cmdClear_Click();
    EXPECT_TRUE(w.frameWARN->isVisibleTo(&w));
    EXPECT_EQ(w.labelWarnClear->text(), "Sei sicuro di voler cancellare i dati archiviati?");
    w.cmdYesNo_Click(1);   // No
    EXPECT_FALSE(w.frameWARN->isVisibleTo(&w));
    EXPECT_EQ(rowCount(), 3);

    w.cmdClear_Click();
    w.cmdYesNo_Click(0);   // Sì
    EXPECT_EQ(w.labelWarn->text(), "CANCELLAZIONE RECORD PERIFERICA" + CRLF + "con codice: 000045 COMPLETATO");
    EXPECT_EQ(rowCount(), 2);
    EXPECT_EQ(codes(), (QStringList{"000003/000000B2", "000120/000000A1"}));
    EXPECT_EQ(w.currentRow(), 1);
    EXPECT_EQ(w.txtCode->text(), "000003");
    // Grid, boxes and ID have to agree after the delete. A stale ID would aim the next Cancella at
    // the row that is already gone.
    EXPECT_EQ(w.txtID->text(), w.cell(1, 1));

    // The question is asked again for the next delete.
    w.cmdClear_Click();
    EXPECT_TRUE(w.frameWARN->isVisibleTo(&w));
    EXPECT_EQ(rowCount(), 2);
}

TEST_F(FormDBMSHTest, CancellaRefusals)
{
    FormDBMSH &w = open();
    w.cmdClear_Click();
    EXPECT_EQ(w.labelWarn->text(), "Non ci sono record da cancellare.");
    // The empty archive's window is closed before the row is added, so the next window lists it
    // when it loads.
    w.Command1_Click();

    addParam("000120", "00000000", "A");
    FormDBMSH &v = open();
    // Without a selected row the first check stops Cancella. Once the row is clicked the second
    // one does, because its Ident is not valid, and the question is never put.
    v.txtID->clear();
    v.cmdClear_Click();
    EXPECT_EQ(v.labelWarn->text(), "PER ESEGUIRE L'OPERAZIONE" + CRLF + "OCCORRE SELEZIONARE UN CODICE" + CRLF +
                                       "DI PERIFERICA COMPLETO DI IDENT");
    v.clickRow(1);
    v.cmdClear_Click();
    EXPECT_EQ(v.labelWarn->text(), "Funzione non ammessa." + CRLF + "La Periferica Selezionata ha il codice" + CRLF +
                                       "o l'Ident non valido.");
    EXPECT_FALSE(v.frameWARN->isVisibleTo(&v));
    EXPECT_EQ(rowCount(), 1);
}

// A read-only archive: "Cancella" says that the row cannot be deleted.
TEST_F(FormDBMSHTest, CancellaOnAReadOnlyArchiveSaysTheRowCannotBeDeleted)
{
    addParam("004711", "0A1B2C3D", "A");
    // The row has to be in the file before this, since nothing can be written to it afterwards.
    makeReadOnly();
    FormDBMSH &w = open();
    // This test uses real mouse clicks and isVisible(), which need a window that is shown. The
    // others never show it, so they ask isVisibleTo(&w) instead.
    w.show();
    ASSERT_EQ(w.txtCode->text(), "004711");
    QTest::mouseClick(w.cmdClear, Qt::LeftButton);
    ASSERT_TRUE(w.frameWARN->isVisible());
    // The question is put on a read-only archive too; the notice comes only after the yes, and
    // both the file and the grid keep the row.
    QTest::mouseClick(w.cmdYesNo[0], Qt::LeftButton);
    EXPECT_EQ(w.labelWarn->text(), "ATTENZIONE: Il file dell'archivio è in sola lettura: "
                                   "non è possibile cancellare il record.\r\n"
                                   "Togliere la sola lettura al file dell'archivio, poi ripetere l'operazione.");
    EXPECT_EQ(rowCount(), 1);
    EXPECT_EQ(w.dataRows(), 1);
}

TEST_F(FormDBMSHTest, DuplicateIdentModeDeletesTheOldRowThenSavesTheNewBoard)
{
    addParam("000120", "0A1B2C3D", "OLD");
    addParam("000003", "000000B2", "B");
    // The window reads these three as it loads, so they must be set before open(): the mode
    // itself, the Ident found twice and the code of the new board. The row to delete is then found
    // by that Ident.
    st.arc.Panel.IdentDuplicato = true;
    st.arc.Panel.IdentDuplicatoValore = "0A1B2C3D";
    st.arc.Panel.CodiceDuplicato = 4711;
    FormDBMSH &w = open();
    EXPECT_EQ(w.labelWarn->text(), "CLICK SU <Cancella> PER CANCELLARE LA VECCHIA PERIFERICA" + CRLF +
                                       "CHE HA IDENT = 0A1B2C3D" + CRLF + "Dopo la cancellazione, cliccare su <Salva>");
    EXPECT_EQ(w.labelCodeRif->text(), "Nuova periferica");
    EXPECT_EQ(w.labelIdentSel->text(), "Periferica da cancellare");
    EXPECT_EQ(w.txtCodeConn->text(), "004711");
    EXPECT_FALSE(w.cmdSavePar->isEnabled());
    EXPECT_TRUE(w.cmdClear->isEnabled());
    // The old board's row is selected at opening.
    EXPECT_EQ(w.txtCode->text(), "000120");
    EXPECT_EQ(w.txtIdent->text(), "0A1B2C3D");
    EXPECT_EQ(w.cell(w.currentRow(), 1), w.txtID->text());

    w.cmdClear_Click();
    w.cmdYesNo_Click(0);
    // The grid and the file differ on purpose here: the window shows one row while the file still
    // holds two, because the delete is only pending until Salva.
    EXPECT_EQ(w.dataRows(), 1) << "the old row is shown deleted";
    EXPECT_EQ(rowCount(), 2) << "and goes with the save";
    EXPECT_EQ(w.labelWarn->text(), "CANCELLAZIONE RECORD PERIFERICA" + CRLF + "con codice: 000120 IN ATTESA" + CRLF +
                                       "Cliccare su <Salva> per completarla");
    EXPECT_EQ(w.txtCode->text(), "004711");
    EXPECT_EQ(w.txtIdent->text(), "0A1B2C3D");
    // With the ID empty Salva adds a row for 004711. An ID left over from the deleted row would
    // make it a rewrite.
    EXPECT_TRUE(w.txtID->text().isEmpty());
    EXPECT_EQ(w.labelIdentSel->text(), "Periferica da  salvare");
    EXPECT_EQ(w.labelCodeRif->text(), "Periferica di riferimento");
    // The two buttons change places, so the only way on is to save or to close.
    EXPECT_TRUE(w.cmdSavePar->isEnabled());
    EXPECT_FALSE(w.cmdClear->isEnabled());

    w.cmdSavePar_Click();
    EXPECT_FALSE(st.arc.Panel.IdentDuplicato);
    QByteArray stored;
    ASSERT_TRUE(storedRow("004711", "0A1B2C3D", stored));
    EXPECT_EQ(stored, st.rec.ParamText);
    EXPECT_FALSE(storedRow("000120", "0A1B2C3D", stored));
    // One row went and one came, in the same save.
    EXPECT_EQ(rowCount(), 2);
}

// Between the delete and the save the user may close the window, or the
// save may fail: the old board's set is never lost without the new one stored.
TEST_F(FormDBMSHTest, DuplicateIdentDeleteIsUndoneUnlessTheSaveHappens)
{
    addParam("000120", "0A1B2C3D", "OLD");
    addParam("000003", "000000B2", "B");
    // Leaves a new window in the pending state, with the yes given and Salva not yet clicked. The
    // mode is set again on each call because closing a window ends it, and any window from an
    // earlier call is destroyed by open().
    auto openDuplicate = [&]() -> FormDBMSH & {
        st.arc.Panel.IdentDuplicato = true;
        st.arc.Panel.IdentDuplicatoValore = "0A1B2C3D";
        st.arc.Panel.CodiceDuplicato = 4711;
        FormDBMSH &w = open();
        w.cmdClear_Click();
        w.cmdYesNo_Click(0);
        return w;
    };
    QByteArray stored;

    // Closed with the delete pending: the old row must still be in the file, with its contents.
    openDuplicate().Command1_Click();
    ASSERT_TRUE(storedRow("000120", "0A1B2C3D", stored));
    EXPECT_EQ(stored, "OLD");
    EXPECT_EQ(rowCount(), 2);
    EXPECT_EQ(open().dataRows(), 2) << "listed again when the window opens next";

    // The save fails (the Ident typed is another stored board's): nothing changes.
    FormDBMSH &w = openDuplicate();
    w.txtIdentConn->setText("000000B2");
    w.cmdSavePar_Click();
    EXPECT_EQ(w.labelWarn->text(), IdentDuplicatoTextArchivio());
    ASSERT_TRUE(storedRow("000120", "0A1B2C3D", stored));
    EXPECT_EQ(stored, "OLD");
    ASSERT_TRUE(storedRow("000003", "000000B2", stored));
    EXPECT_EQ(stored, "B");
    EXPECT_EQ(rowCount(), 2);

    // Saved under the duplicated Ident, the delete goes with it.
    w.txtIdentConn->setText("0A1B2C3D");
    // The same window, so the pending delete has outlived the failed save and this second try
    // carries it out.
    w.cmdSavePar_Click();
    EXPECT_EQ(w.labelWarn->text(), "SALVATAGGIO PARAMETRI PERIFERICA" + CRLF + "con codice: 004711 COMPLETATO");
    EXPECT_FALSE(storedRow("000120", "0A1B2C3D", stored));
    ASSERT_TRUE(storedRow("004711", "0A1B2C3D", stored));
    EXPECT_EQ(stored, st.rec.ParamText);
    EXPECT_EQ(rowCount(), 2);
    // Closing undoes a pending delete only; after a save there is none left, and the rows must
    // stay as they are.
    w.Command1_Click();
    EXPECT_EQ(rowCount(), 2);
}

TEST_F(FormDBMSHTest, ChiudiEndsTheDuplicateIdentMode)
{
    st.arc.Panel.IdentDuplicato = true;
    st.arc.Panel.IdentDuplicatoValore = "0A1B2C3D";
    // The archive is empty here: ending the mode does not depend on a matching row.
    open().Command1_Click();
    EXPECT_FALSE(st.arc.Panel.IdentDuplicato);
}

TEST_F(FormDBMSHTest, CheckCodePadsAndJudgesTheTypedCode)
{
    FormDBMSH &w = open();
    // The upper limit lies between 999998, which passes, and 999999; 0, an empty box and anything
    // but digits are refused. The notice repeats the code as typed, 12, although the box is filled
    // up to six digits.
    const std::pair<const char *, QString> cases[] = {
        {"12", "LETTURA PARAMETRI DELLA PERIFERICA" + CRLF + "Codice: 12"},
        {"999998", "LETTURA PARAMETRI DELLA PERIFERICA" + CRLF + "Codice: 999998"},
        {"999999", "CODICE NON VALIDO!"},
        {"0", "CODICE NON VALIDO!"},
        {"", "CODICE NON VALIDO!"},
        {"12a", "CODICE NON VALIDO!"},
    };
    for (const auto &[typed, text] : cases) {
        w.txtCode->setText(typed);
        w.CheckCode();
        EXPECT_EQ(w.labelWarn->text(), text) << typed;
    }
    // Typed again because the last case left a refused code in the box.
    w.txtCode->setText("12");
    w.CheckCode();
    EXPECT_EQ(w.txtCode->text(), "000012");
}

TEST_F(FormDBMSHTest, MissingArchiveIsLookedForWithTheFileDialog)
{
    addEvents("000120", "000000A1", QByteArray(1600, '\xFF'));
    const QString real = path;
    // A path inside a folder that does not exist, so the window cannot open it and has to ask the
    // chooser.
    st.arc.DbPathOverride = dir.filePath("missing/DBZorlLocal.mdb");

    // Found: the events archive opens on it, Salva and Cancella stay off.
    int asked = 0;
    FormDBMSH &w = open(3, [&](QWidget *) {
        ++asked;
        return real;
    });
    EXPECT_EQ(asked, 1);
    // The file chosen goes into DbPath while DbPathOverride keeps the missing path. The next
    // window therefore starts by looking for the missing file again.
    EXPECT_EQ(st.arc.DbPath, real);
    EXPECT_EQ(w.dataRows(), 1);
    EXPECT_TRUE(w.cmdReadDB->isEnabled());
    // These two are off because this is the events archive; the last window, on the parameters,
    // gets all three commands.
    EXPECT_FALSE(w.cmdSavePar->isEnabled());
    EXPECT_FALSE(w.cmdClear->isEnabled());
    EXPECT_FALSE(w.cmdSearchDB->isEnabled());
    w.Command1_Click();

    // None chosen: the notice, and "Data Base" to look again.
    FormDBMSH &v = open(1, [](QWidget *) { return QString(); });
    // An empty string from the chooser means that nothing was chosen. The notice names the path
    // that was looked for and not the file found by the window before.
    EXPECT_EQ(v.labelWarn->text(), "Impossibile trovare il file '" + st.arc.DbPathOverride + "'." + CRLF +
                                       "ATTENZIONE: NON C'E' NESSUNA TABELLA DISPONIBILE!" + CRLF +
                                       "CONTINUARE LA RICERCA OPPURE CHIUDERE L'APPLICAZIONE E" + CRLF +
                                       "VERIFICARE PRESENZA E POSIZIONE DEL DATA BASE DI RIFERIMENTO");
    EXPECT_TRUE(v.cmdSearchDB->isEnabled());
    EXPECT_FALSE(v.cmdReadDB->isEnabled());
    EXPECT_EQ(v.dataRows(), 0);

    // "Data Base" then finds it.
    QString next;
    // The chooser captures next by reference. It is empty while the window loads, so the first
    // search fails, and it holds the real path by the time the button asks again.
    FormDBMSH &u = open(1, [&](QWidget *) { return next; });
    ASSERT_TRUE(u.cmdSearchDB->isEnabled());
    next = real;
    u.cmdSearchDB_Click();
    EXPECT_EQ(u.labelWarn->text(), "TABELLA IN USO:" + CRLF + real);
    EXPECT_EQ(u.lablNome->text(), "TABELLA PARAMETRI ARCHIVIATI");
    EXPECT_TRUE(u.cmdReadDB->isEnabled() && u.cmdSavePar->isEnabled() && u.cmdClear->isEnabled());
    EXPECT_FALSE(u.cmdSearchDB->isEnabled());
    EXPECT_TRUE(st.arc.DbConn);
}

}  // namespace
