// Rows of the archive carry the board they came from, as a person meets it
// through the main window over the simulated board: an event memory read
// after a stored memory of another board was shown is stored under the board
// that was read, and a board's code matches in either of its forms (111 and
// 000111), so the rows an earlier version wrote are still that board's.
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

#include "MainBoardRig.h"
#include "Memory.h"
#include "archive/ArchiveStore.h"
#include "archive/EventRecords.h"
#include "archive/ParamArchiving.h"
#include "archive/ui/FormDBMSH.h"
#include "archive/ui/FormEventi.h"
#include "params/Records.h"

namespace {

using archive::ui::FormEventi;

// The rows of a table that a lookup by this code and Ident finds, as
// another run of the program would look them up.
std::vector<ArchiveRow> RowsOf(const QString &archivePath, ArchiveTable t, const QString &code, const QString &ident)
{
    ArchiveState a;
    a.DbPathOverride = archivePath;
    RebuildDbPath(a);
    EXPECT_TRUE(OpenArchive(a, ArchiveOpen::ReadOnly).ok());
    EXPECT_TRUE(LookupArchive(a, t, ArchiveKey::byCodeIdent(code, ident)).ok());
    std::vector<ArchiveRow> rows = a.DbRs;
    ReleaseArchive(a);
    return rows;
}

std::vector<ArchiveRow> AllRows(const QString &archivePath, ArchiveTable t)
{
    ArchiveState a;
    a.DbPathOverride = archivePath;
    RebuildDbPath(a);
    EXPECT_TRUE(OpenArchive(a, ArchiveOpen::ReadOnly).ok());
    EXPECT_TRUE(ListArchive(a, t).ok());
    std::vector<ArchiveRow> rows = a.DbRs;
    ReleaseArchive(a);
    return rows;
}

// The grid row (1..) whose Codice cell reads `code`.
int RowOf(const FormDBMSH &a, const QString &code)
{
    for (int r = 1; r <= a.dataRows(); ++r)
        if (a.cell(r, 2) == code)
            return r;
    return 0;
}

// A person's click on the Codice cell of grid row r.
void ClickRow(FormDBMSH &a, int r)
{
    QTableView *g = a.msFlex;
    ASSERT_GT(r, 0);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, g->visualRect(g->model()->index(r - 1, 2)).center());
    QCoreApplication::processEvents();
}

// An event memory of another board: one event, the rest empty slots.
QByteArray OtherMemory()
{
    QByteArray m(archive::kEventRawSize, char(0xFF));
    m.replace(0, 8, QByteArray::fromHex("1C2D3C4542E4A5F9"));
    return m;
}

TEST(ArchiveBoardCode, AMemoryReadAfterAStoredOneIsStoredUnderTheBoardRead)
{
    testsupport::MainBoardRig m;
    ASSERT_TRUE(m.start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10")}));
    {
        ArchiveState other;
        other.DbPathOverride = m.path;
        ASSERT_TRUE(InsertEventRow(other, "000777", "0000ABCD", OtherMemory()).ok());
    }
    FormEventi *v = m.openEventi();
    ASSERT_NE(v, nullptr);

    // The board's memory read and stored under the board.
    ASSERT_TRUE(m.readEvents());
    ASSERT_TRUE(m.rig.st.shell.LinkUp);
    EXPECT_EQ(v->tbMyCode->text(), "123456");

    // The other board's stored memory shown.
    m.click(v->cmdread[1]);
    FormDBMSH *a = v->archiveWindow();
    ASSERT_NE(a, nullptr);
    a->Timer1_Timer();
    ClickRow(*a, RowOf(*a, "000777"));
    m.click(a->cmdReadDB);
    ASSERT_FALSE(m.rig.st.shell.FormAperti.DBMSH) << a->labelWarn->text().toStdString();
    ASSERT_EQ(v->tbMyCode->text(), "000777");
    ASSERT_EQ(v->lablNEv->text(), "1");

    // Read again on the link still up: the board's memory, the board's row.
    ASSERT_TRUE(m.readEvents());
    EXPECT_EQ(v->tbMyCode->text(), "123456");
    EXPECT_EQ(v->tbOmissis->text(), "4C3B2A19");
    EXPECT_EQ(v->lablNEv->text(), "6");
    const std::vector<ArchiveRow> rows = AllRows(m.path, ArchiveTable::Eventi);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].Codice, "123456");
    EXPECT_EQ(rows[2].Ident, "4C3B2A19");
    EXPECT_EQ(rows[2].Dati, simboard::eventMemory());

    const std::vector<ArchiveRow> others = RowsOf(m.path, ArchiveTable::Eventi, "000777", "0000ABCD");
    ASSERT_EQ(others.size(), 1u) << "the other board has only its own memory";
    EXPECT_EQ(others[0].Dati, OtherMemory());
    EXPECT_EQ(RowsOf(m.path, ArchiveTable::Eventi, "123456", "4C3B2A19").size(), 2u);

    // And the other board's row, looked up again, shows its own memory.
    m.click(v->cmdread[1]);
    a = v->archiveWindow();
    ASSERT_NE(a, nullptr);
    a->Timer1_Timer();
    ClickRow(*a, RowOf(*a, "000777"));
    m.click(a->cmdReadDB);
    EXPECT_EQ(v->tbMyCode->text(), "000777");
    EXPECT_EQ(v->lablNEv->text(), "1");
}

TEST(ArchiveBoardCode, ABoardsRowsMatchInEitherFormOfItsCode)
{
    const QString ident = QStringLiteral("0A1B2C3D");
    testsupport::MainBoardRig m;
    ASSERT_TRUE(m.start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10"), QStringLiteral("--code"),
                         QStringLiteral("111"), QStringLiteral("--ident"), ident}));
    // Rows an earlier version wrote with the code as the link wrote it.
    QByteArray oldSet;
    {
        ParGPRS &p = m.rig.st.par.ParamSet;
        const ParGPRS before = p;
        p.ASTO = uint8_t(p.ASTO + 5);
        p.PeriphCode = 111;
        params::BuildParamBlob(m.rig.st);
        oldSet = m.rig.st.rec.ParamText;
        p = before;
        ArchiveState other;
        other.DbPathOverride = m.path;
        ASSERT_TRUE(InsertEventRow(other, "111", ident, OtherMemory()).ok());
        ASSERT_TRUE(SaveParamRow(other, "111", ident, "3.10", oldSet).ok());
    }

    // Its events read through the viewer: a row in the six-digit form.
    FormEventi *v = m.openEventi();
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(m.readEvents());
    EXPECT_EQ(v->tbMyCode->text(), "000111");
    const std::vector<ArchiveRow> events = AllRows(m.path, ArchiveTable::Eventi);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].Codice, "000111");
    EXPECT_EQ(events[1].Ident, ident);
    for (const char *form : {"111", "000111"})
        EXPECT_EQ(RowsOf(m.path, ArchiveTable::Eventi, QString::fromLatin1(form), ident).size(), 2u) << form;
    m.click(v->qxButtons_close);
    ASSERT_TRUE(m.rig.runUntil([&] { return m.main->qxButtons(FormContainer::Programmazione)->isEnabled(); }, 10));

    // Its parameters read: the old row is the board's ("SOVRASCRIVERE").
    ASSERT_TRUE(m.openProgrammazione());
    FormProgGPRS *w = m.w;
    ASSERT_TRUE(m.read()) << m.label().toStdString();
    ASSERT_EQ(m.rig.st.arc.Panel.WarnQuestion, archive::kWarnSaveRead);
    EXPECT_TRUE(w->labelWarn->text().contains(QStringLiteral("SOVRASCRIVERE"))) << w->labelWarn->text().toStdString();
    m.click(w->cmdResponse[2]);  // "No"

    // Loaded from the archive window, it is the connected board's set: no
    // question about copying another board's set.
    m.click(w->qxRdWrFile);
    FormDBMSH *a = w->archiveWindow();
    ASSERT_NE(a, nullptr);
    a->Timer1_Timer();
    EXPECT_EQ(a->txtCodeConn->text(), "000111");
    EXPECT_EQ(a->txtIdent->text(), ident) << "the board's row is chosen";
    m.click(a->cmdReadDB);
    ASSERT_FALSE(m.rig.st.shell.FormAperti.DBMSH) << a->labelWarn->text().toStdString();
    EXPECT_EQ(m.rig.st.arc.Panel.WarnQuestion, archive::kWarnNone) << w->labelWarn->text().toStdString();
    EXPECT_EQ(m.rig.st.ex.tbMyCode, "000111");

    // Read and kept ("Sì"): the old row overwritten, in the six-digit form.
    ASSERT_TRUE(m.read()) << m.label().toStdString();
    ASSERT_EQ(m.rig.st.arc.Panel.WarnQuestion, archive::kWarnSaveRead);
    m.click(w->cmdResponse[0]);  // "Sì"
    EXPECT_EQ(m.rig.st.arc.Panel.WarnQuestion, archive::kWarnNone) << w->labelWarn->text().toStdString();
    const std::vector<ArchiveRow> params = AllRows(m.path, ArchiveTable::Param);
    ASSERT_EQ(params.size(), 1u);
    EXPECT_EQ(params[0].Codice, "000111");
    EXPECT_EQ(params[0].Dati, m.rig.st.rec.ParamText);
    for (const char *form : {"111", "000111"})
        EXPECT_EQ(RowsOf(m.path, ArchiveTable::Param, QString::fromLatin1(form), ident).size(), 1u) << form;
}

}  // namespace
