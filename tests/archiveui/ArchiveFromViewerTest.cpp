// A stored event memory shown again as a person does it, with the mouse:
// "MEMORIA EVENTI", "Ricerca eventi in archivio locale", the row, "Leggi
// eventi". The archive window opens beside the viewer in the work area, so
// the viewer disabling itself leaves it usable.
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "AppState.h"
#include "FakePort.h"
#include "TempArchive.h"
#include "archive/ArchiveStore.h"
#include "archive/EventRecords.h"
#include "archive/ui/FormDBMSH.h"
#include "archive/ui/FormEventi.h"
#include "controls/QxButton.h"
#include "shell/ui/FormContainer.h"

namespace {

using archive::ui::FormEventi;

void click(QWidget *w, QPoint at = {})
{
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at.isNull() ? w->rect().center() : at);
    QCoreApplication::processEvents();
}

TEST(ArchiveFromViewer, PickedMemoryIsShownByTheViewer)
{
    testsupport::TempArchive archive;
    ASSERT_TRUE(archive.createArchive());
    AppState st;
    st.arc.DbPathOverride = archive.path;
    {
        // An event memory an earlier read stored: one event, the rest empty.
        QByteArray memory(archive::kEventRawSize, char(0xFF));
        memory.replace(0, 8, QByteArray::fromHex("1C2D3C4542E4A5F9"));
        ArchiveState other;
        other.DbPathOverride = archive.path;
        ASSERT_TRUE(InsertEventRow(other, "000777", "0000ABCD", memory, QDateTime(QDate(2025, 3, 4), QTime(9, 5))).ok());
    }
    testsupport::FakePort port;
    FormContainer main(st, &port);
    main.setFunctionFactory(FormContainer::MemoriaEventi,
                            [](FormContainer &fc) -> QWidget * { return new FormEventi(fc.state(), &fc.pump()); });
    main.Form_Load();
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));

    click(main.qxButtons(1));
    auto *viewer = main.workArea()->findChild<FormEventi *>();
    ASSERT_NE(viewer, nullptr);
    for (int i = 0; i < 6; ++i)
        viewer->TimerWait_Timer();
    ASSERT_TRUE(viewer->cmdread[1]->isEnabled());
    click(viewer->cmdread[1]);
    FormDBMSH *a = viewer->archiveWindow();
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(viewer->isEnabled());
    // Its own window of the work area, enabled while the viewer waits.
    EXPECT_FALSE(viewer->isAncestorOf(a));
    EXPECT_TRUE(a->isEnabled());
    EXPECT_TRUE(a->cmdReadDB->isEnabled());
    ASSERT_NE(qobject_cast<QMdiSubWindow *>(a->parentWidget()), nullptr);

    if (a->Timer1->isActive())
        a->Timer1_Timer();  // the window's 50 ms sort, as its timer runs it
    ASSERT_EQ(a->dataRows(), 1);
    QTableView *grid = a->msFlex;
    click(grid->viewport(), grid->visualRect(grid->model()->index(0, 2)).center());
    EXPECT_EQ(a->txtCode->text(), "000777");
    click(a->cmdReadDB);

    EXPECT_TRUE(viewer->isEnabled());
    EXPECT_FALSE(st.shell.FormAperti.DBMSH);
    EXPECT_EQ(viewer->tbMyCode->text(), "000777");
    EXPECT_EQ(viewer->tbOmissis->text(), "0000ABCD");
    EXPECT_EQ(viewer->Label1->text(), ArchiveDateText(QDateTime(QDate(2025, 3, 4), QTime(9, 5))));
    EXPECT_EQ(viewer->lablNEv->text(), "1");
    EXPECT_EQ(viewer->lablDataEv->text(), "5/12 22:20");
    main.close();
}

}  // namespace
