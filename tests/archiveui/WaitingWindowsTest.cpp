// A window of the work area that waits for another (the parameter window
// while the calendar or the archive window is open, the event viewer while
// its archive window is open, any window while the COM window is open): a
// person's click at several points of it, title bar, edges and contents,
// through the main window as the window system hands it over, never brings
// it in front of the window it waits for.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <functional>

#include "MainBoardRig.h"
#include "archive/ui/FormDBMSH.h"
#include "archive/ui/FormEventi.h"
#include "controls/QxButton.h"
#include "editor/FormFASCE.h"
#include "editor/FormProgGPRS.h"
#include "shell/core/Pump.h"
#include "shell/ui/FormContainer.h"
#include "shell/ui/FormPropComm.h"

using testsupport::FrameOf;
using testsupport::MainBoardRig;

namespace {

enum class Waits { Calendar, ParamArchive, ViewerArchive, ComWindow };

struct WaitCase {
    const char *name;
    Waits waits;
};

class WaitingWindow : public ::testing::TestWithParam<WaitCase> {};

TEST_P(WaitingWindow, AClickOnItLeavesTheWindowItWaitsForInFront)
{
    const WaitCase &c = GetParam();
    testsupport::QuietMessageBoxes quiet;
    MainBoardRig m;
    QMdiSubWindow *waiting = nullptr;
    QMdiSubWindow *front = nullptr;
    if (c.waits == Waits::ViewerArchive) {
        ASSERT_TRUE(m.start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10")}));
        archive::ui::FormEventi *v = m.openEventi();
        ASSERT_NE(v, nullptr);
        MainBoardRig::click(v->cmdread[1]);  // "Ricerca eventi in archivio locale"
        ASSERT_NE(v->archiveWindow(), nullptr);
        waiting = FrameOf(v);
        front = FrameOf(v->archiveWindow());
    } else {
        ASSERT_TRUE(m.open(QStringLiteral("GPRS 3.10")));
        ASSERT_TRUE(m.read());
        waiting = FrameOf(m.w);
        switch (c.waits) {
        case Waits::Calendar: {
            m.clickTab(6);
            auto *b = m.w->findChild<qxButtons_H *>(QStringLiteral("cmdFASCE"));
            ASSERT_NE(b, nullptr);
            MainBoardRig::click(b);
            auto *cal = m.main->workArea()->findChild<FormFASCE *>();
            ASSERT_NE(cal, nullptr);
            front = FrameOf(cal);
            break;
        }
        case Waits::ParamArchive:
            MainBoardRig::click(m.w->qxRdWrFile);  // "Apri Archivio"
            ASSERT_NE(m.w->archiveWindow(), nullptr);
            front = FrameOf(m.w->archiveWindow());
            break;
        case Waits::ComWindow: {
            // "COM" is offered under a function once its port has gone.
            m.rig.port.close();
            m.rig.port.onComm(Pump::EventDeviceGone);
            m.rig.tick();
            QTest::mouseClick(m.main->cmdComm(), Qt::LeftButton);
            FormPropComm *f = m.comWindow();
            ASSERT_NE(f, nullptr);
            front = FrameOf(f);
            break;
        }
        default:
            break;
        }
    }
    ASSERT_NE(waiting, nullptr);
    ASSERT_NE(front, nullptr);
    QMdiArea *area = m.main->workArea();
    QCoreApplication::processEvents();
    ASSERT_EQ(area->subWindowList(QMdiArea::StackingOrder).last(), front);

    // Points of the waiting window left in view: its title bar, its edges,
    // the corners of its contents.
    const QRect g = waiting->geometry();
    const int title = qMax(4, waiting->widget()->y() / 2);
    const QList<QPoint> candidates = {
        {12, title},           {g.width() / 2, title}, {g.width() - 60, title}, {2, g.height() / 2},
        {g.width() - 3, g.height() / 2}, {g.width() / 2, g.height() - 3}, {20, g.height() - 20},
        {g.width() - 20, g.height() - 20}, {20, waiting->widget()->y() + 20}, {g.width() - 20, waiting->widget()->y() + 20},
    };
    int clicked = 0;
    for (const QPoint &p : candidates) {
        const QPoint inArea = g.topLeft() + p;
        if (front->geometry().contains(inArea) || !area->viewport()->rect().contains(inArea))
            continue;
        SCOPED_TRACE(QStringLiteral("at %1,%2").arg(p.x()).arg(p.y()).toStdString());
        const QPoint inMain = area->viewport()->mapTo(m.main.get(), inArea);
        QTest::mouseClick(m.main->windowHandle(), Qt::LeftButton, {}, inMain);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        ++clicked;
        ASSERT_TRUE(front->isVisible()) << "the window waited for was closed";
        ASSERT_TRUE(waiting->isVisible());
        EXPECT_EQ(area->subWindowList(QMdiArea::StackingOrder).last(), front)
            << "the waiting window came in front";
        if (c.waits != Waits::ComWindow) {
            EXPECT_EQ(area->activeSubWindow(), front);
            EXPECT_FALSE(waiting->widget()->isEnabled());
        }
    }
    EXPECT_GE(clicked, 4) << "too few points left in view";
}

INSTANTIATE_TEST_SUITE_P(Windows, WaitingWindow,
                         ::testing::Values(WaitCase{"ParameterWindowAndCalendar", Waits::Calendar},
                                           WaitCase{"ParameterWindowAndArchive", Waits::ParamArchive},
                                           WaitCase{"EventViewerAndArchive", Waits::ViewerArchive},
                                           WaitCase{"ParameterWindowAndComWindow", Waits::ComWindow}),
                         [](const ::testing::TestParamInfo<WaitCase> &i) { return std::string(i.param.name); });

}  // namespace
