// Demo mode in the main window over the simulated board in process: the
// board's process ends while a function window holds its archive (the save
// question, the archive window with a row chosen); "COM", another port and
// "Apri porta" are refused with words, so the simulated board's sets stay in
// its own archive; the board started again, or no function window open,
// keeps working as before.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include "ComWindow.h"
#include "DemoBoardRig.h"
#include "archive/ArchiveSchema.h"
#include "archive/ArchiveStore.h"
#include "archive/ParamArchiving.h"
#include "archive/ui/FormDBMSH.h"
#include "controls/QxButton.h"
#include "shell/core/Pump.h"
#include "shell/ui/FormContainer.h"
#include "shell/ui/FormPropComm.h"

using testsupport::MainBoardRig;

namespace {

const QString kBoardPath = testsupport::DemoBoardRig::kBoardPath;
const QString kAdapter = QStringLiteral("/dev/ttyUSB0");
const QString kCode = testsupport::DemoBoardRig::kCode;
const QString kIdent = testsupport::DemoBoardRig::kIdent;
// The parameter window holds the simulated board's archive: named as the person opened it.
const QString kRefused = FormContainer::portHeldText(QStringLiteral("PROGRAMMAZIONE"), true);

QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct DemoRig : testsupport::DemoBoardRig {
    // "COM", the adapter's line, "Apri porta": refused with words, the COM
    // window left open for another choice, the port and demo mode as they were.
    void adapterRefused()
    {
        testsupport::reopenFromComWindow(*main, kAdapter);
        FormPropComm *f = comWindow();
        ASSERT_NE(f, nullptr) << "the COM window closed as if the port had opened";
        EXPECT_FALSE(rig.port.isOpen());
        EXPECT_NE(rig.port.path(), kAdapter);
        EXPECT_TRUE(f->lablFailure()->isVisible());
        EXPECT_TRUE(f->lablFailure()->text().contains(kRefused))
            << f->lablFailure()->text().toStdString();
        EXPECT_TRUE(main->lablWarning()->text().contains(kRefused));
        EXPECT_TRUE(rig.st.shell.PerifericaSimulata);
        EXPECT_EQ(stops, 0);
        EXPECT_EQ(rig.st.arc.DbFileName, QString::fromLatin1(ArchiveSchema::kSimFileName));
        // "Annulla": the COM window closes, nothing changed.
        click(f->cmdCancel());
        EXPECT_EQ(comWindow(), nullptr);
        EXPECT_TRUE(rig.st.shell.PerifericaSimulata);
    }
};

TEST(DemoPortChange, RefusedWhileTheSaveQuestionIsOpenAndTheQuestionStoresIntoTheSimulatedArchive)
{
    DemoRig m;
    ASSERT_TRUE(m.openDemo());
    ASSERT_TRUE(m.read());
    ASSERT_EQ(m.rig.st.arc.Panel.WarnQuestion, archive::kWarnSaveRead);
    ASSERT_FALSE(m.w->frameWARN->isHidden());
    const QString dbPath = m.rig.st.arc.DbPath;

    m.boardEnds();
    m.adapterRefused();
    if (::testing::Test::HasFatalFailure())
        return;
    EXPECT_EQ(m.rig.st.arc.DbPath, dbPath) << "the archive file the question was asked for";

    // The question still answers, into the simulated board's archive.
    ASSERT_EQ(m.rig.st.arc.Panel.WarnQuestion, archive::kWarnSaveRead);
    QTest::mouseClick(m.w->cmdResponse[0], Qt::LeftButton);  // "Sì"
    QCoreApplication::processEvents();
    QByteArray blob;
    EXPECT_TRUE(m.storedRow(kCode, kIdent, blob));
    EXPECT_FALSE(blob.isEmpty());
    EXPECT_EQ(m.rig.st.arc.DbFileName, QString::fromLatin1(ArchiveSchema::kSimFileName));
}

TEST(DemoPortChange, RefusedWhileTheArchiveWindowIsOpenWithARowChosen)
{
    DemoRig m;
    ASSERT_TRUE(m.openDemo());
    ASSERT_TRUE(m.read());
    QTest::mouseClick(m.w->cmdResponse[0], Qt::LeftButton);  // "Sì": a row in the archive
    QCoreApplication::processEvents();
    ASSERT_EQ(m.rowCount(), 1);

    QTest::mouseClick(m.w->qxRdWrFile, Qt::LeftButton);  // "Apri Archivio"
    QPointer<FormDBMSH> a = m.w->archiveWindow();
    ASSERT_TRUE(a);
    a->Timer1_Timer();
    ASSERT_EQ(a->dataRows(), 1);
    a->clickRow(1);
    ASSERT_EQ(a->currentRow(), 1);
    const QString shown = a->labelWarn->text();
    const QString dbPath = m.rig.st.arc.DbPath;
    const QByteArray file = FileBytes(m.path);

    m.boardEnds();
    m.adapterRefused();
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_TRUE(a);
    EXPECT_EQ(a->currentRow(), 1);
    EXPECT_EQ(a->labelWarn->text(), shown);
    EXPECT_EQ(m.rig.st.arc.DbPath, dbPath) << "the file the archive window was opened for";
    EXPECT_EQ(m.rig.st.arc.DbFileName, QString::fromLatin1(ArchiveSchema::kSimFileName));
    ReleaseArchive(m.rig.st.arc);
    EXPECT_EQ(FileBytes(m.path), file) << "the archive byte for byte as before";
}

// The simulated board started again from the COM window, or another port
// once no function window is open: both allowed as before.
TEST(DemoPortChange, TheSameBoardAgainOrNoFunctionWindowIsAllowed)
{
    {
        SCOPED_TRACE("the simulated board started again");
        DemoRig m;
        ASSERT_TRUE(m.openDemo());
        m.boardEnds();
        m.rig.st.shell.restartSimulatedBoard = [&m] {
            m.boardAlive = true;
            return kBoardPath;
        };
        QTest::mouseClick(m.main->cmdComm(), Qt::LeftButton);
        FormPropComm *f = m.comWindow();
        ASSERT_NE(f, nullptr);
        MainBoardRig::click(f->cmdOK(0));  // the board's line is chosen: "Apri porta"
        EXPECT_EQ(m.comWindow(), nullptr) << f->lablFailure()->text().toStdString();
        EXPECT_TRUE(m.rig.port.isOpen());
        EXPECT_TRUE(m.rig.st.shell.PerifericaSimulata);
        EXPECT_EQ(m.rig.st.arc.DbFileName, QString::fromLatin1(ArchiveSchema::kSimFileName));
    }
    {
        SCOPED_TRACE("no function window open");
        DemoRig m;
        ASSERT_TRUE(m.openDemo());
        MainBoardRig::click(m.w->qxButtons_close);  // "Fine"
        m.rig.tick();
        m.rig.tick();
        ASSERT_FALSE(m.rig.st.shell.FormAperti.ProgGPRS);
        ASSERT_EQ(m.rig.st.shell.TipoFunzione, 0);
        m.boardEnds();
        testsupport::reopenFromComWindow(*m.main, kAdapter);
        EXPECT_EQ(m.comWindow(), nullptr);
        EXPECT_TRUE(m.rig.port.isOpen());
        EXPECT_EQ(m.rig.port.path(), kAdapter);
        EXPECT_FALSE(m.rig.st.shell.PerifericaSimulata);
        EXPECT_EQ(m.stops, 1);
        EXPECT_EQ(m.rig.st.arc.DbFileName, QString::fromLatin1(ArchiveSchema::kFileName));
    }
}

}  // namespace
