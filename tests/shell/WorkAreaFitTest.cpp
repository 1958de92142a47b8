// Every function window and dialog opened through the main window, as a
// person opens it, in the program's font and look, on each screen of the
// table: a laptop's 1024x768 with a panel above it, the same screen less a
// 30 px and a 40 px taskbar, and a 1280x1024 desktop with a dock at its
// side. Its frame lies inside the work area's viewport with no scroll bar,
// every tab of its strip and every command button inside it, and the main
// window's frame inside the screen's free area.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <functional>

#include "MainRig.h"
#include "ScreenArea.h"
#include "archive/ui/FormDBMSH.h"
#include "archive/ui/FormEventi.h"
#include "controls/ColorTabBar.h"
#include "controls/QxButton.h"
#include "editor/FormFASCE.h"
#include "editor/FormProgGPRS.h"
#include "maintenance/ui/FormScan.h"
#include "maintenance/ui/FormTarget.h"
#include "maintenance/ui/FormUpLoad.h"
#include "shell/ui/FormContainer.h"
#include "shell/ui/FormPropComm.h"
#include "shell/ui/MsgBox.h"

namespace {

using archive::ui::FormEventi;
using maintenance::ui::FormScan;
using maintenance::ui::FormTarget;
using testsupport::MainRig;
using testsupport::ScreenArea;

// A screen and the free area its panels leave.
struct FreeArea {
    const char *name;
    QRect screen;
    QRect free;
};

const FreeArea kFreeAreas[] = {
    {"Free1024x768UnderATopPanel", QRect(0, 0, 1024, 798), QRect(0, 30, 1024, 768)},
    {"Free1024x738AboveATaskbar", QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 738)},
    {"Free1024x728AboveATaskbar", QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 728)},
    {"Free1280x1024BesideADock", QRect(0, 0, 1344, 1024), QRect(64, 0, 1280, 1024)},
};

class WorkAreaFit : public ::testing::TestWithParam<FreeArea> {
protected:
    ScreenArea screen_{GetParam().screen, GetParam().free};
};

// The frame of w in the work area's viewport, no scroll bar, every tab and
// command button of w inside w.
void expectWhole(MainRig &rig, QWidget *w, const std::string &what)
{
    ASSERT_NE(w, nullptr) << what;
    // What the window has laid out since, and its frame's answer to that.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QMdiArea *area = rig.main.workArea();
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    ASSERT_NE(sub, nullptr) << what << ": not a child window of the work area";
    EXPECT_EQ(sub->mdiArea(), area) << what;
    const QRect room(QPoint(0, 0), area->viewport()->size());
    EXPECT_TRUE(room.contains(sub->geometry()))
        << what << ": frame " << sub->geometry().width() << "x" << sub->geometry().height() << " at "
        << sub->x() << "," << sub->y() << " in a work area of " << room.width() << "x" << room.height();
    // The frame holds the whole window: nothing of it cut off at its edges.
    EXPECT_GE(w->width(), w->minimumSizeHint().width()) << what;
    EXPECT_GE(w->height(), w->minimumSizeHint().height()) << what;
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << what;
    EXPECT_FALSE(area->verticalScrollBar()->isVisible()) << what;
    // The main window is whole on the screen too.
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(rig.main.frameGeometry())) << what;
    const QRect inside = w->rect();
    for (QTabBar *bar : w->findChildren<QTabBar *>()) {
        if (!bar->isVisibleTo(w))
            continue;
        for (int i = 0; i < bar->count(); ++i) {
            const QRect tab(bar->mapTo(w, bar->tabRect(i).topLeft()), bar->tabRect(i).size());
            EXPECT_TRUE(inside.contains(tab) && bar->rect().contains(bar->tabRect(i)))
                << what << ": tab " << bar->tabText(i).toStdString() << " cut off";
        }
    }
    for (qxButtons_H *b : w->findChildren<qxButtons_H *>()) {
        if (!b->isVisibleTo(w))
            continue;
        const QRect r(b->mapTo(w, QPoint(0, 0)), b->size());
        EXPECT_TRUE(inside.contains(r)) << what << ": button " << b->Caption().toStdString() << " cut off";
    }
}

TEST_P(WorkAreaFit, TheScreenHasThePanelsOfTheTable)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    EXPECT_EQ(screen->geometry(), GetParam().screen);
    EXPECT_EQ(screen->availableGeometry(), GetParam().free);
    // The main window fits the free area with its frame allowance.
    MainRig rig;
    EXPECT_TRUE(GetParam().free.contains(rig.main.frameGeometry()));
    EXPECT_LE(rig.main.height() + 40, GetParam().free.height());
    EXPECT_FALSE(rig.main.windowFlags() & Qt::WindowMaximizeButtonHint);
}

// The bands over the whole width, in the design's proportions (an 11160
// twip window): the main buttons at 3000, 5660 and 8320 twips, 2595 wide, so
// no quarter of the first band is empty; the status label centred on the
// window, right of the busy ring.
TEST_P(WorkAreaFit, BandsInTheDesignsProportions)
{
    MainRig rig;
    const int w = rig.main.width();
    for (int k = 0; k < 3; ++k) {
        QWidget *b = rig.main.qxButtons(k);
        EXPECT_NEAR(b->x(), (3000 + k * 2660) * w / 11160.0, 1.0) << k;
        EXPECT_NEAR(b->width(), 2595 * w / 11160.0, 1.0) << k;
    }
    QWidget *last = rig.main.qxButtons(2);
    EXPECT_GE(last->x() + last->width(), w * 15 / 16);
    EXPECT_LE(last->x() + last->width(), w);
    QLabel *label = rig.main.lablWarning();
    EXPECT_NEAR(label->geometry().center().x(), (w - 1) / 2.0, 1.0);
    EXPECT_TRUE(label->alignment() & Qt::AlignHCenter);
    auto *ring = rig.main.findChild<QWidget *>(QStringLiteral("ShapeWait"));
    ASSERT_NE(ring, nullptr);
    EXPECT_LT(ring->x() + ring->width(), label->x());
}

// Shown with its frame past the free area's bottom (a window manager's
// title bar taller than the allowance pushes it there), the main window
// moves back inside it.
TEST_P(WorkAreaFit, MainWindowFrameBroughtBackInsideTheFreeArea)
{
    MainRig rig;
    const QRect free = GetParam().free;
    rig.main.hide();
    rig.main.move(free.left() + 5, free.top() + free.height() - rig.main.height() / 2);
    rig.main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.main));
    QCoreApplication::processEvents();
    EXPECT_TRUE(free.contains(rig.main.frameGeometry()))
        << rig.main.frameGeometry().y() << "+" << rig.main.frameGeometry().height();
    EXPECT_EQ(rig.main.size(), rig.main.maximumSize());  // moved, not shrunk
}

// The "?" box is a child window of the work area with its close box only
// (a window manager's frame would add a maximise box), and OK closes it.
TEST_P(WorkAreaFit, AboutBox)
{
    MainRig rig;
    const int delay = MsgBox::delayOverrideForTests();
    MsgBox::setDelayOverrideForTests(-1);  // shown, not answered at once
    rig.click(rig.main.cmdCHI());
    MsgBox::setDelayOverrideForTests(delay);
    auto *box = rig.open<QMessageBox>();
    ASSERT_NE(box, nullptr);
    expectWhole(rig, box, "about box");
    EXPECT_EQ(box->windowTitle(), QStringLiteral(" Norv Duzo Srl  -  COMZORL.EXE"));
    auto *sub = qobject_cast<QMdiSubWindow *>(box->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_FALSE(sub->windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(sub->windowFlags() & Qt::WindowCloseButtonHint);
    QAbstractButton *ok = box->button(QMessageBox::Ok);
    ASSERT_NE(ok, nullptr);
    rig.click(ok);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(rig.main.workArea()->subWindowList().isEmpty());
}

TEST_P(WorkAreaFit, ParameterWindowOnEachTabAndTheCalendarOnEachPage)
{
    MainRig rig;
    rig.click(rig.main.qxButtons(0));
    auto *w = rig.open<FormProgGPRS>();
    ASSERT_NE(w, nullptr);
    ColorTabBar *bar = w->tbsPROG->colorTabBar();
    ASSERT_EQ(bar->count(), 7);
    for (int i = 0; i < bar->count(); ++i) {
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(i).center());
        ASSERT_EQ(w->tbsPROG->currentIndex(), i);
        expectWhole(rig, w, "parameters, tab " + std::to_string(i + 1));
    }
    // The question panel, shown after a read, is in sight too.
    ASSERT_TRUE(w->askQuestion(1, QStringLiteral("VUOI SALVARE NELL'ARCHIVIO LOCALE?"),
                               {QStringLiteral("Sì"), QStringLiteral("No"), QString()}));
    expectWhole(rig, w, "parameters with the question");
    w->cmdResponse_Click(1);

    w->cmdFASCE_Click();
    auto *cal = rig.open<FormFASCE>();
    ASSERT_NE(cal, nullptr);
    for (int p = 0; p < 6; ++p) {
        rig.click(cal->cmdImp[size_t(p)]);
        expectWhole(rig, cal, "calendar, page " + std::to_string(p + 1));
    }
}

TEST_P(WorkAreaFit, ArchiveWindowFromTheParameterWindowInBothModes)
{
    MainRig rig;
    rig.click(rig.main.qxButtons(0));
    auto *w = rig.open<FormProgGPRS>();
    ASSERT_NE(w, nullptr);
    rig.click(w->qxRdWrFile);
    FormDBMSH *a = w->archiveWindow();
    ASSERT_NE(a, nullptr);
    if (a->Timer1->isActive())
        a->Timer1_Timer();  // its first sort shows the grid, as its timer does
    expectWhole(rig, a, "archive of parameters");
    // No minimise or maximise box.
    auto *sub = qobject_cast<QMdiSubWindow *>(a->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_FALSE(sub->windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint));
    rig.click(a->Command1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The mode that clears a duplicated Ident.
    rig.st.arc.Panel.IdentDuplicato = true;
    rig.st.arc.Panel.IdentDuplicatoValore = QStringLiteral("0A1B2C3D");
    rig.click(w->qxRdWrFile);
    ASSERT_NE(w->archiveWindow(), nullptr);
    if (w->archiveWindow()->Timer1->isActive())
        w->archiveWindow()->Timer1_Timer();
    expectWhole(rig, w->archiveWindow(), "archive, duplicated Ident");
}

TEST_P(WorkAreaFit, EventViewerAndItsArchiveWindow)
{
    MainRig rig;
    rig.click(rig.main.qxButtons(1));
    auto *w = rig.open<FormEventi>();
    expectWhole(rig, w, "event viewer");
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_FALSE(sub->windowFlags() & Qt::WindowMaximizeButtonHint);
    for (int i = 0; i < 6; ++i)
        w->TimerWait_Timer();
    rig.click(w->cmdread[1]);
    FormDBMSH *a = w->archiveWindow();
    ASSERT_NE(a, nullptr);
    if (a->Timer1->isActive())
        a->Timer1_Timer();
    expectWhole(rig, a, "archive of events");
    EXPECT_TRUE(a->isEnabled());
}

TEST_P(WorkAreaFit, MaintenanceWindowOnEachTabWithItsScanAndUploadWindows)
{
    MainRig rig;
    rig.click(rig.main.qxButtons(2));
    auto *w = rig.open<FormTarget>();
    ASSERT_NE(w, nullptr);
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_FALSE(sub->windowFlags() & Qt::WindowMaximizeButtonHint);
    ColorTabBar *bar = w->tbsCAMPO->colorTabBar();
    ASSERT_EQ(bar->count(), 6);
    for (int i = 0; i < bar->count(); ++i) {
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(i).center());
        ASSERT_EQ(w->tbsCAMPO->currentIndex(), i);
        expectWhole(rig, w, "maintenance, tab " + std::to_string(i + 1));
    }
    w->showScan();
    auto *scan = rig.open<FormScan>();
    expectWhole(rig, scan, "scan");
    auto *scanSub = qobject_cast<QMdiSubWindow *>(scan->parentWidget());
    ASSERT_NE(scanSub, nullptr);
    EXPECT_FALSE(scanSub->windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint));
    scan->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w->showUpLoad();
    expectWhole(rig, rig.open<FormUpLoad>(), "upload");
}

TEST_P(WorkAreaFit, ComWindow)
{
    MainRig rig;
    rig.click(rig.main.cmdComm());
    auto *w = rig.open<FormPropComm>();
    expectWhole(rig, w, "COM port");
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_FALSE(sub->windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint
                                       | Qt::WindowCloseButtonHint));
}

INSTANTIATE_TEST_SUITE_P(Screens, WorkAreaFit, ::testing::ValuesIn(kFreeAreas),
                         [](const ::testing::TestParamInfo<FreeArea> &i) { return std::string(i.param.name); });

}  // namespace
