// The COM window dragged by its title bar towards each edge of the work
// area and past it stops at the edge: it stays whole inside the area, and
// the area grows no scroll bars.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include "AppState.h"
#include "CaseNames.h"
#include "PortProbes.h"
#include "TestSupport.h"
#include "controls/QxButton.h"
#include "shell/ui/FormContainer.h"
#include "shell/ui/FormPropComm.h"

namespace {

// Delivers one synthetic mouse event straight to `w`, then runs the event loop so that what it
// posted is handled before the next one. `held` is the button state after the event, so a press
// passes LeftButton and a release NoButton.
void send(QWidget *w, QEvent::Type type, const QPoint &at, Qt::MouseButtons held)
{
    // The global point is worked out from where the widget stands at the call: once the window has
    // moved, the same local point lies elsewhere on the screen. A move has no button of its own
    // that caused it.
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
    QCoreApplication::processEvents();
}

struct DragCase {
    const char *name;
    // The signs also choose the edges checked: positive is right or bottom, negative left or top,
    // and 0 leaves that axis without an edge check.
    QPoint by;  // how far the mouse goes, in pixels
};

class ComWindowDragged : public ::testing::TestWithParam<DragCase> {};

TEST_P(ComWindowDragged, StopsAtTheWorkAreasEdge)
{
    clearSettings();
    BoxRecorder boxes;
    FakePort port;
    port.setExplicitPath(QStringLiteral("/dev/ttyUSB0"));
    AppState st;
    FormContainer main(st, &port);
    main.setPortProbe(testsupport::freePortsProbe([](const QString &p) { return p == QStringLiteral("/dev/ttyUSB0"); }));
    main.Form_Load();
    main.TimerAttesa().stop();
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QTest::mouseClick(main.cmdComm(), Qt::LeftButton);
    auto *w = main.workArea()->findChild<FormPropComm *>();
    ASSERT_NE(w, nullptr);
    auto *frame = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    ASSERT_NE(frame, nullptr);
    // In the viewport's own coordinates, as the frame's geometry is, so the two compare directly.
    const QRect room(QPoint(0, 0), main.workArea()->viewport()->size());
    ASSERT_TRUE(room.contains(frame->geometry())) << "not inside at its opening";

    const QPoint opened = frame->pos();
    // Pressed on the title bar, moved in a few steps, released.
    const int title = frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frame);
    // Half-way down the title bar, but at least 2 pixels from the top: a height of 24 gives y =
    // 12, a height of 0 gives 2.
    const QPoint grip(frame->width() / 2, qMax(2, title / 2));
    send(frame, QEvent::MouseMove, grip, Qt::NoButton);  // the mouse comes over the title bar first
    send(frame, QEvent::MouseButtonPress, grip, Qt::LeftButton);
    const QPoint by = GetParam().by;
    // For 2000 the offsets are 500, 1000, 1500 and 2000, each added to the grip in the frame's
    // coordinates of that moment.
    for (int step = 1; step <= 4; ++step)
        send(frame, QEvent::MouseMove, grip + by * step / 4, Qt::LeftButton);
    // Without this, a drag that never started would still pass the containment check below.
    EXPECT_NE(frame->pos(), opened) << "the drag did not move the window";
    send(frame, QEvent::MouseButtonRelease, grip + by, Qt::NoButton);

    EXPECT_TRUE(room.contains(frame->geometry()))
        << "at " << frame->x() << "," << frame->y() << " size " << frame->width() << "x" << frame->height()
        << " in " << room.width() << "x" << room.height();
    EXPECT_FALSE(main.workArea()->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(main.workArea()->verticalScrollBar()->isVisible());
    // Against the edge it was dragged to.
    if (by.x() > 0) {
        // QRect::right() is left + width - 1 on both sides, so a room 800 wide compares 799 with
        // 799.
        EXPECT_EQ(frame->geometry().right(), room.right());
    }
    if (by.x() < 0) {
        EXPECT_EQ(frame->x(), 0);
    }
    if (by.y() > 0) {
        EXPECT_EQ(frame->geometry().bottom(), room.bottom());
    }
    if (by.y() < 0) {
        EXPECT_EQ(frame->y(), 0);
    }
    QTest::mouseClick(w->cmdCancel(), Qt::LeftButton);
    main.close();
    clearSettings();
}

// Each distance has to exceed the free space on its axis, since the test expects the window flush
// against the edge.
INSTANTIATE_TEST_SUITE_P(Edges, ComWindowDragged,
                         ::testing::Values(DragCase{"PastTheRight", QPoint(2000, 0)},
                                           DragCase{"PastTheBottom", QPoint(0, 1500)},
                                           DragCase{"PastTheLeftAndTop", QPoint(-2000, -1500)},
                                           DragCase{"PastTheBottomRightCorner", QPoint(2000, 1500)}),
                         testsupport::CaseName());

}  // namespace
