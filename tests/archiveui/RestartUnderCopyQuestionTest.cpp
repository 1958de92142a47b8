// A board of firmware 4.20 read; another board's stored set loaded ("Leggi")
// asks whether to take the connected board's code; the restart, offered
// under the question, runs; "No" then shows the stored board's code, as the
// question said, in the colour of another board's code.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "MainBoardRig.h"
#include "archive/ArchiveLoad.h"
#include "archive/ParamArchiving.h"
#include "archive/ui/FormDBMSH.h"
#include "controls/VbColor.h"
#include "editor/pages/GeneralPage.h"

using testsupport::MainBoardRig;

namespace {

const QString kStored = QStringLiteral("000111");
const QString kConnected = QStringLiteral("000222");

QStringList Board(const QString &code)
{
    return {QStringLiteral("--profile"), QStringLiteral("GPRS 4.20"), QStringLiteral("--code"), code};
}

bool ReadToEnd(MainBoardRig &m)
{
    MainBoardRig::click(m.w->cmdREAD);
    return m.rig.runUntil([&] { return m.rig.idle() && m.w->cmdREAD->isEnabled(); }, 3000) && m.rig.st.ex.EsitoOk;
}

TEST(RestartUnderCopyQuestion, NoShowsTheStoredBoardsCode)
{
    MainBoardRig m;
    const testsupport::QuietMessageBoxes quiet;
    ASSERT_TRUE(m.start(Board(kStored)) && m.openProgrammazione());
    ASSERT_TRUE(ReadToEnd(m)) << m.label().toStdString();
    MainBoardRig::click(m.w->cmdResponse[0]);  // "Sì": board 000111 stored
    ASSERT_TRUE(m.rig.start(Board(kConnected)));
    ASSERT_TRUE(ReadToEnd(m)) << m.label().toStdString();
    MainBoardRig::click(m.w->cmdResponse[2]);  // "No"
    ASSERT_EQ(m.w->txtCodeLista->text(), kConnected);

    // The stored row of 000111, "Leggi": the copy question.
    FormDBMSH *a = m.openArchive();
    ASSERT_NE(a, nullptr);
    int row = 0;
    for (int r = 1; r <= a->dataRows(); ++r)
        if (a->cell(r, 2) == kStored)
            row = r;
    ASSERT_NE(row, 0);
    a->clickRow(row);
    MainBoardRig::click(a->cmdReadDB);
    ASSERT_EQ(m.rig.st.arc.Panel.WarnQuestion, archive::kWarnLoadCopy) << m.w->labelWarn->text().toStdString();

    // "Riavvia Periferica" under the question, to its end.
    ASSERT_TRUE(m.w->cmdBOOT->isEnabled());
    MainBoardRig::click(m.w->cmdBOOT);
    ASSERT_TRUE(m.rig.runUntil([&] { return m.rig.idle() && m.w->cmdREAD->isEnabled(); }, 400));
    EXPECT_TRUE(m.label().startsWith(QStringLiteral("FINE CONNESSIONE"))) << m.label().toStdString();
    ASSERT_EQ(m.rig.st.arc.Panel.WarnQuestion, archive::kWarnLoadCopy);

    MainBoardRig::click(m.w->cmdResponse[2]);  // "No"
    QLineEdit *code = m.w->generalPage()->tbMyCode;
    EXPECT_EQ(code->text(), kStored);
    EXPECT_EQ(m.rig.st.par.ParamSet.PeriphCode, 111u);
    EXPECT_EQ(code->palette().color(QPalette::Base), vbColor(archive::kForeignCodeColor));
}

}  // namespace
