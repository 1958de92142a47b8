// The question after a read is answered into the archive file it was asked
// on: its file was not there as the archive window opened, the file dialog
// took the window to another archive, and once the file is back "Sì" stores
// the set there, nothing into the file browsed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

#include "MainBoardRig.h"
#include "TempArchive.h"
#include "archive/ParamArchiving.h"
#include "archive/ui/FormDBMSH.h"

using testsupport::MainBoardRig;

TEST(QuestionFileAfterBrowsing, YesStoresIntoTheFileTheQuestionWasAskedOn)
{
    MainBoardRig m;
    const testsupport::QuietMessageBoxes quiet;
    testsupport::TempArchive other;
    ASSERT_TRUE(other.createArchive());
    ASSERT_TRUE(m.open(QStringLiteral("GPRS 3.10")));
    ASSERT_TRUE(m.read()) << m.label().toStdString();
    ASSERT_EQ(m.rig.st.arc.Panel.WarnQuestion, archive::kWarnSaveRead);
    const QString code = m.w->txtCodeLista->text();
    const QString ident = m.w->txtIDLista->text();

    // "Apri Archivio" with the file away: the dialog's file browsed, "Chiudi".
    const QString away = m.path + QStringLiteral(".away");
    ASSERT_TRUE(QFile::rename(m.path, away));
    int asked = 0;
    m.w->setArchiveFileChooser([&](QWidget *) {
        ++asked;
        return other.path;
    });
    FormDBMSH *a = m.openArchive();
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(asked, 1);
    ASSERT_EQ(QFileInfo(m.rig.st.arc.DbPath).absoluteFilePath(), QFileInfo(other.path).absoluteFilePath());
    MainBoardRig::click(a->Command1);
    ASSERT_TRUE(QFile::rename(away, m.path));
    ASSERT_FALSE(m.rig.st.shell.FormAperti.DBMSH);
    ASSERT_EQ(m.rig.st.arc.Panel.WarnQuestion, archive::kWarnSaveRead);

    MainBoardRig::click(m.w->cmdResponse[0]);  // "Sì"
    QByteArray stored;
    EXPECT_TRUE(m.storedRow(code, ident, stored)) << "stored where the question was asked";
    EXPECT_EQ(stored, m.rig.st.rec.ParamText);
    EXPECT_EQ(other.rowCount(), 0) << "nothing into the file browsed";
}
