// The row the archive window shows highlighted when it opens is the row its
// buttons act on: in each of its three modes, on an archive of one row and
// of several, "Leggi" / "Leggi eventi" / "Cancella" pressed by mouse at once,
// without a click on the grid. Opened through the main window as a person
// opens it.
#include <QLabel>
#include <QLineEdit>
#include <QBrush>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <vector>

#include "../shell/MainRig.h"
#include "Printers.h"
#include "archive/ArchiveStore.h"
#include "archive/EventRecords.h"
#include "archive/ui/FormDBMSH.h"
#include "archive/ui/FormEventi.h"
#include "controls/QxButton.h"
#include "controls/VbColor.h"
#include "editor/FormProgGPRS.h"

namespace {

using archive::ui::FormEventi;

const QString CRLF = QStringLiteral("\r\n");
const QString kSelectFirst = QStringLiteral("PER ESEGUIRE L'OPERAZIONE\r\nOCCORRE SELEZIONARE UN CODICE\r\n"
                                            "DI PERIFERICA COMPLETO DI IDENT");

enum class Mode { Events, Params, Duplicate };

struct Row {
    const char *code;
    const char *ident;
};

struct Case {
    const char *name;
    Mode mode;
    std::vector<Row> rows;
    const char *highlighted;  // the code of the row shown chosen; null: none
};

// The data rows whose Codice cell wears the highlight.
std::vector<int> HighlightedRows(const FormDBMSH &w)
{
    std::vector<int> out;
    for (int r = 1; r <= w.dataRows(); ++r)
        if (w.msFlex->model()->index(r - 1, 2).data(Qt::BackgroundRole).value<QBrush>().color() == vbColor(FormDBMSH::kCurrentBack))
            out.push_back(r);
    return out;
}

QByteArray MemoryOf(int n) { return QByteArray(archive::kEventRawSize, char(0x10 + n)); }

class ArchiveRowTaken : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        // The board connected at start and read by the parameter window.
        rig.st.par.CodiceCorrente = 4711;
        rig.st.par.IdentText = QStringLiteral("0A1B2C3D");
        ArchiveState other;
        other.DbPathOverride = rig.path;
        int n = 0;
        for (const Row &r : GetParam().rows) {
            if (GetParam().mode == Mode::Events)
                ASSERT_TRUE(InsertEventRow(other, r.code, r.ident, MemoryOf(n)).ok());
            else
                ASSERT_TRUE(SaveParamRow(other, r.code, r.ident, "3.10", QByteArray("SET ") + r.code).ok());
            ++n;
        }
    }

    // The archive window, opened with the mouse from the function's window.
    FormDBMSH *openArchive()
    {
        if (GetParam().mode == Mode::Events) {
            if (!viewer) {
                rig.click(rig.main.qxButtons(FormContainer::MemoriaEventi));
                viewer = rig.open<FormEventi>();
                EXPECT_NE(viewer, nullptr);
                if (!viewer)
                    return nullptr;
                for (int i = 0; i < 6; ++i)
                    viewer->TimerWait_Timer();
            }
            rig.click(viewer->cmdread[1]);
            return viewer->archiveWindow();
        }
        if (!editor) {
            rig.click(rig.main.qxButtons(FormContainer::Programmazione));
            editor = rig.open<FormProgGPRS>();
            EXPECT_NE(editor, nullptr);
            if (!editor)
                return nullptr;
        }
        // The duplicate-Ident mode as a failed save leaves it for the archive
        // window (the parameter window's load starts with nothing pending, and
        // the mode ends with the archive window it opened).
        if (GetParam().mode == Mode::Duplicate) {
            rig.st.arc.Panel.IdentDuplicato = true;
            rig.st.arc.Panel.IdentDuplicatoValore = QStringLiteral("0A1B2C3D");
            rig.st.arc.Panel.CodiceDuplicato = 4711;
        }
        rig.click(editor->qxRdWrFile);
        return editor->archiveWindow();
    }

    // The code of the row shown chosen, checked against the boxes of the
    // selected peripheral; empty when none is highlighted.
    QString shownChoice(FormDBMSH &a)
    {
        const std::vector<int> rows = HighlightedRows(a);
        EXPECT_LE(rows.size(), 1u);
        if (rows.empty())
            return {};
        const int r = rows.front();
        EXPECT_EQ(a.currentRow(), r);
        EXPECT_EQ(a.txtCode->text(), a.cell(r, 2));
        EXPECT_EQ(a.txtIdent->text(), a.cell(r, 3));
        return a.cell(r, 2);
    }

    QString identOf(const char *code) const
    {
        for (const Row &r : GetParam().rows)
            if (QLatin1String(r.code) == QLatin1String(code))
                return QString::fromLatin1(r.ident);
        return {};
    }

    testsupport::MainRig rig;
    FormEventi *viewer = nullptr;
    FormProgGPRS *editor = nullptr;
};

TEST_P(ArchiveRowTaken, TheButtonsActOnTheHighlightedRow)
{
    const Case &c = GetParam();
    const QString expected = c.highlighted ? QString::fromLatin1(c.highlighted) : QString();

    // "Leggi" / "Leggi eventi".
    FormDBMSH *a = openArchive();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(shownChoice(*a), expected);
    rig.click(a->cmdReadDB);
    if (c.highlighted) {
        EXPECT_FALSE(rig.st.shell.FormAperti.DBMSH) << "the row was handed over";
        EXPECT_EQ(rig.st.arc.DbCodice, expected);
        EXPECT_EQ(rig.st.arc.DbIdent, identOf(c.highlighted));
        if (c.mode == Mode::Events) {
            EXPECT_EQ(viewer->tbMyCode->text(), expected);
            int n = 0;
            while (c.rows[size_t(n)].code != std::string(c.highlighted))
                ++n;
            EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(rig.st.events.EventRaw.data()), archive::kEventRawSize),
                      MemoryOf(n));
        }
    } else {
        ASSERT_TRUE(rig.st.shell.FormAperti.DBMSH);
        EXPECT_EQ(a->labelWarn->text(), kSelectFirst);
        rig.click(a->Command1);
    }
    if (c.mode == Mode::Events)
        return;  // "Cancella" is off in the events archive

    // "Cancella", then "Sì".
    a = openArchive();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(shownChoice(*a), expected);
    const int before = a->dataRows();
    rig.click(a->cmdClear);
    if (!c.highlighted) {
        EXPECT_EQ(a->labelWarn->text(), kSelectFirst);
        EXPECT_FALSE(a->frameWARN->isVisibleTo(a));
        EXPECT_EQ(rig.rowCount(), int(c.rows.size()));
        return;
    }
    ASSERT_TRUE(a->frameWARN->isVisibleTo(a));
    rig.click(a->cmdYesNo[0]);
    EXPECT_EQ(a->dataRows(), before - 1);
    for (int r = 1; r <= a->dataRows(); ++r)
        EXPECT_NE(a->cell(r, 2), expected) << "the row deleted is the one shown chosen";
    if (c.mode == Mode::Params) {
        QByteArray blob;
        EXPECT_FALSE(rig.storedRow(expected, identOf(c.highlighted), blob));
        EXPECT_EQ(rig.rowCount(), int(c.rows.size()) - 1);
    } else {
        // The old board's row goes with the save of the new one; until then
        // no row is shown chosen, as "Salva" stores the new board.
        EXPECT_TRUE(HighlightedRows(*a).empty());
        EXPECT_TRUE(a->txtID->text().isEmpty());
        rig.click(a->cmdSavePar);
        QByteArray blob;
        EXPECT_FALSE(rig.storedRow(expected, identOf(c.highlighted), blob));
        EXPECT_TRUE(rig.storedRow(QStringLiteral("004711"), QStringLiteral("0A1B2C3D"), blob));
        EXPECT_EQ(rig.rowCount(), int(c.rows.size()));
    }
}

const Case kCases[] = {
    {"EventsOneRow", Mode::Events, {{"000777", "0000ABCD"}}, "000777"},
    {"EventsSeveralRows", Mode::Events, {{"000900", "00000009"}, {"000120", "00000001"}, {"000450", "00000004"}},
     "000120"},
    {"ParamsOneRowTheBoardRead", Mode::Params, {{"004711", "0A1B2C3D"}}, "004711"},
    {"ParamsSeveralRowsTheBoardReadAmongThem", Mode::Params,
     {{"000003", "000000B2"}, {"004711", "0A1B2C3D"}, {"000120", "000000A1"}}, "004711"},
    // "Salva" would rewrite a row shown chosen: none is until one is clicked.
    {"ParamsOneRowOfAnotherBoard", Mode::Params, {{"000120", "000000A1"}}, nullptr},
    {"ParamsSeveralRowsOfOtherBoards", Mode::Params, {{"000120", "000000A1"}, {"000003", "000000B2"}}, nullptr},
    {"DuplicateOneRow", Mode::Duplicate, {{"000120", "0A1B2C3D"}}, "000120"},
    {"DuplicateSeveralRows", Mode::Duplicate,
     {{"000003", "000000B2"}, {"000120", "0A1B2C3D"}, {"000045", "000000C3"}}, "000120"},
};

INSTANTIATE_TEST_SUITE_P(Modes, ArchiveRowTaken, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

// The arrow keys move the highlight, and the choice with it.
TEST(ArchiveRowTakenByKeys, TheArrowKeysMoveTheChoiceWithTheHighlight)
{
    testsupport::MainRig rig;
    ArchiveState other;
    other.DbPathOverride = rig.path;
    ASSERT_TRUE(InsertEventRow(other, "000900", "00000009", MemoryOf(0)).ok());
    ASSERT_TRUE(InsertEventRow(other, "000120", "00000001", MemoryOf(1)).ok());
    rig.click(rig.main.qxButtons(FormContainer::MemoriaEventi));
    auto *viewer = rig.open<FormEventi>();
    ASSERT_NE(viewer, nullptr);
    for (int i = 0; i < 6; ++i)
        viewer->TimerWait_Timer();
    rig.click(viewer->cmdread[1]);
    FormDBMSH *a = viewer->archiveWindow();
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(HighlightedRows(*a), std::vector<int>{1});
    a->msFlex->setFocus();
    QTest::keyClick(a->msFlex, Qt::Key_Down);
    EXPECT_EQ(HighlightedRows(*a), std::vector<int>{2});
    EXPECT_EQ(a->txtCode->text(), "000900");
    rig.click(a->cmdReadDB);
    EXPECT_EQ(viewer->tbMyCode->text(), "000900");
    EXPECT_EQ(rig.st.arc.DbIdent, "00000009");
}

}  // namespace
