// The parameter window's archive button: the archive window opens over it,
// a stored set picked there comes back into the editor, the window is
// enabled again.
#include <gtest/gtest.h>

#include <memory>
#include <QLabel>
#include <QLineEdit>

#include "AppState.h"
#include "archive/ArchiveStore.h"
#include "archive/ui/FormDBMSH.h"
#include "editor/FormProgGPRS.h"
#include "params/ParGPRS.h"
#include "params/ParamTable.h"
#include "params/Records.h"
#include "BoardRig.h"
#include "TempArchive.h"

TEST(ParamWindowArchive, AStoredSetPickedInTheArchiveWindowIsShownAndMarked)
{
    testsupport::TempArchive tmp;
    ASSERT_TRUE(tmp.createArchive());
    auto st = std::make_unique<AppState>();
    st->arc.DbPathOverride = tmp.path;
    auto w = std::make_unique<FormProgGPRS>(*st, nullptr);
    w->setAttribute(Qt::WA_DeleteOnClose, false);

    // The editor shows board 000120 / 000000A1; its set was stored with a
    // value the editor does not show now.
    st->par.ParamSet.PeriphCode = 120;
    st->par.ParamSet.IdentBytes = {0x00, 0x00, 0x00, 0xA1};
    const uint8_t shown = st->par.ParamSet.ASTO;
    const ParGPRS before = st->par.ParamSet;
    st->par.ParamSet.ASTO = uint8_t(shown + 5);
    params::BuildParamBlob(*st);
    {
        ArchiveState other;
        other.DbPathOverride = tmp.path;
        ASSERT_TRUE(SaveParamRow(other, "000120", "000000A1", "3.10", st->rec.ParamText).ok());
    }
    st->par.ParamSet = before;
    w->txtCodeLista->setText(QStringLiteral("000120"));

    w->qxRdWrFile_Click();
    FormDBMSH *a = w->archiveWindow();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(st->shell.FormAperti.DBMSH);
    EXPECT_EQ(st->arc.ChiamanteArchivio, 1);
    EXPECT_FALSE(w->isEnabled());
    EXPECT_TRUE(a->isEnabled()) << "a window of its own, not disabled with the editor";
    w->qxRdWrFile_Click();
    EXPECT_EQ(w->archiveWindow(), a) << "a second click while it is open does nothing";

    a->Timer1_Timer();
    ASSERT_EQ(a->dataRows(), 1);
    a->clickRow(1);
    a->cmdReadDB_Click();
    EXPECT_EQ(st->par.ParamSet.ASTO, shown + 5);
    EXPECT_TRUE(st->par.ParamTable[ParIdx::ASTO].Modified);
    EXPECT_EQ(st->ex.tbMyCode, "000120");
    EXPECT_EQ(st->ex.tbOmissis, "000000A1");
    EXPECT_FALSE(st->shell.FormAperti.DBMSH);
    EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(st->ex.Cmd.qxRdWrFile);

    w.reset();
    EXPECT_FALSE(st->arc.DbConn);
}

// After a read, the archive window's reference board is the board just read,
// so that "Salva" stores the set under it.
TEST(ParamWindowArchive, TheReferenceBoardIsTheBoardJustRead)
{
    testsupport::TempArchive tmp;
    ASSERT_TRUE(tmp.createArchive());
    testsupport::BoardRig rig;
    ASSERT_TRUE(rig.start({}));
    rig.st.arc.DbPathOverride = tmp.path;
    auto w = std::make_unique<FormProgGPRS>(rig.st, &rig.pump);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_TRUE(rig.fullRead());
    rig.st.arc.Panel.WarnQuestion = 0;  // the question after the read answered

    w->qxRdWrFile_Click();
    FormDBMSH *a = w->archiveWindow();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->txtCodeConn->text(), QStringLiteral("123456"));
    EXPECT_EQ(a->txtIdentConn->text(), QStringLiteral("4C3B2A19"));
    a->Timer1_Timer();
    a->txtCode->setText(QStringLiteral("123456"));  // the board typed in as the selection
    a->cmdSavePar_Click();
    EXPECT_FALSE(a->labelWarn->text().contains(QStringLiteral("Funzione non ammessa.")))
        << a->labelWarn->text().toStdString();
    a->Timer1_Timer();
    EXPECT_EQ(a->dataRows(), 1) << "the set stored under the board read";
}
