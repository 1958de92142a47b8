// The COM window among the other windows of the work area, as a person
// meets it with the mouse: a box opened while it is open comes in front of
// it; the calendar stays in front of the parameter window whatever is clicked;
// a refused port names what holds it and the refusal goes once it no longer
// applies; the window's buttons stay under the mouse while its message lines
// come and go.
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <QWindow>

#include "ComWindow.h"
#include "DemoBoardRig.h"
#include "controls/QxButton.h"
#include "editor/FormFASCE.h"
#include "editor/FormProgGPRS.h"
#include "shell/core/Pump.h"
#include "shell/core/SerialPort.h"
#include "shell/ui/FormContainer.h"
#include "shell/ui/FormPropComm.h"
#include "shell/ui/MsgBox.h"

using testsupport::DemoBoardRig;
using testsupport::MainBoardRig;

namespace {

QMdiSubWindow *FrameOf(QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget())
        if (auto *s = qobject_cast<QMdiSubWindow *>(p))
            return s;
    return nullptr;
}

// The windows of the work area from the bottom up.
QList<QMdiSubWindow *> Stack(const FormContainer &main)
{
    QList<QMdiSubWindow *> out;
    for (QMdiSubWindow *s : main.workArea()->subWindowList(QMdiArea::StackingOrder))
        if (s->isVisible())
            out.append(s);
    return out;
}

std::string Names(const QList<QMdiSubWindow *> &stack)
{
    std::string out;
    for (QMdiSubWindow *s : stack)
        out += "[" + (s->widget() ? s->widget()->windowTitle().trimmed().toStdString() : std::string("?")) + "] ";
    return out;
}

// The COM window opened from "COM" (the probe lists the rig's own port).
FormPropComm *OpenComWindow(MainBoardRig &m)
{
    QTest::mouseClick(m.main->cmdComm(), Qt::LeftButton);
    QCoreApplication::processEvents();
    for (FormPropComm *f : m.main->findChildren<FormPropComm *>())
        if (!f->unloaded())
            return f;
    return nullptr;
}

// A person's click at a point of the work area, handed over by the window
// system to the main window.
void ClickWorkArea(FormContainer &main, const QPoint &inArea)
{
    const QPoint inMain = main.workArea()->viewport()->mapTo(&main, inArea);
    QTest::mouseClick(main.windowHandle(), Qt::LeftButton, {}, inMain);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Points of a window that lie in view, not under any of `over`: its title
// bar, its edges and, unless only its frame is to be clicked (its contents
// hold buttons), the corners of its contents.
QList<QPoint> PointsInView(const FormContainer &main, QMdiSubWindow *w, const QList<QMdiSubWindow *> &over,
                           bool contents = true)
{
    const QRect g = w->geometry();
    const int title = qMax(4, w->widget()->y() / 2);
    const int top = w->widget()->y();
    const QList<QPoint> at = {
        {12, title}, {g.width() / 2, title}, {g.width() - 60, title}, {2, g.height() / 2},
        {g.width() - 3, g.height() / 2}, {g.width() / 2, g.height() - 3}, {20, g.height() - 20},
        {g.width() - 20, g.height() - 20}, {20, top + 20}, {g.width() - 20, top + 20}, {20, top + 140},
    };
    QList<QPoint> out;
    for (const QPoint &p : contents ? at : at.mid(0, 6)) {
        const QPoint inArea = g.topLeft() + p;
        bool hidden = !main.workArea()->viewport()->rect().contains(inArea);
        for (QMdiSubWindow *o : over)
            hidden = hidden || o->geometry().contains(inArea);
        if (!hidden)
            out.append(inArea);
    }
    return out;
}

// --- a box opened while the COM window is open ---

TEST(ComWindowFront, TheAboutBoxOpenedWhileItIsOpenComesInFrontAndStaysThere)
{
    testsupport::QuietMessageBoxes quiet;
    MainBoardRig m;
    ASSERT_TRUE(m.start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10")}));
    FormPropComm *f = OpenComWindow(m);
    ASSERT_NE(f, nullptr);
    QMdiSubWindow *com = FrameOf(f);

    const int delay = MsgBox::delayOverrideForTests();
    MsgBox::setDelayOverrideForTests(-1);  // shown, not answered at once
    QTest::mouseClick(m.main->cmdCHI(), Qt::LeftButton);
    MsgBox::setDelayOverrideForTests(delay);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QMessageBox *box = m.main->workArea()->findChild<QMessageBox *>();
    ASSERT_NE(box, nullptr);
    QMdiSubWindow *about = FrameOf(box);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(Stack(*m.main), (QList<QMdiSubWindow *>{com, about})) << Names(Stack(*m.main));

    // A click on what shows of the COM window leaves the box in front: it is
    // answered first, as a box is.
    const QList<QPoint> points = PointsInView(*m.main, com, {about}, false);
    ASSERT_GE(points.size(), 4);
    for (const QPoint &p : points) {
        SCOPED_TRACE(testing::Message() << "at " << p.x() << "," << p.y());
        ClickWorkArea(*m.main, p);
        ASSERT_FALSE(f->unloaded());
        EXPECT_EQ(Stack(*m.main), (QList<QMdiSubWindow *>{com, about})) << Names(Stack(*m.main));
    }

    // Its OK closes it; the COM window is in front again.
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(Stack(*m.main), (QList<QMdiSubWindow *>{com})) << Names(Stack(*m.main));
}

// --- the calendar in front of the parameter window, the COM window open ---

enum class ComOpened { BeforeTheParameterWindow, AfterTheCalendar };

struct CalendarCase {
    const char *name;
    ComOpened order;
};

class CalendarWithComWindow : public ::testing::TestWithParam<CalendarCase> {};

TEST_P(CalendarWithComWindow, AClickOnTheGreyedParameterWindowLeavesTheCalendarInFrontOfIt)
{
    testsupport::QuietMessageBoxes quiet;
    MainBoardRig m;
    ASSERT_TRUE(m.start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10")}));
    FormPropComm *f = nullptr;
    if (GetParam().order == ComOpened::BeforeTheParameterWindow) {
        f = OpenComWindow(m);
        ASSERT_NE(f, nullptr);
    }
    ASSERT_TRUE(m.openProgrammazione());
    m.clickTab(6);
    MainBoardRig::click(m.w->findChild<qxButtons_H *>(QStringLiteral("cmdFASCE")));
    auto *cal = m.main->workArea()->findChild<FormFASCE *>();
    ASSERT_NE(cal, nullptr);
    if (GetParam().order == ComOpened::AfterTheCalendar) {
        // "COM" is offered under a function once its port has gone.
        m.rig.port.close();
        m.rig.port.onComm(Pump::EventDeviceGone);
        m.rig.tick();
        f = OpenComWindow(m);
        ASSERT_NE(f, nullptr);
    }
    QMdiSubWindow *param = FrameOf(m.w);
    QMdiSubWindow *calendar = FrameOf(cal);
    QMdiSubWindow *com = FrameOf(f);
    const QList<QMdiSubWindow *> expected{param, calendar, com};
    ASSERT_EQ(Stack(*m.main), expected) << Names(Stack(*m.main));

    // The person goes to another program and back: the window system
    // activates the main window again, and the work area gives the focus back.
    {
        QWidget other;
        other.setWindowTitle(QStringLiteral("un altro programma"));
        other.resize(200, 100);
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        m.main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m.main.get()));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(Stack(*m.main), expected) << "back from another program: " << Names(Stack(*m.main));

    const QList<QPoint> points = PointsInView(*m.main, param, {calendar, com});
    ASSERT_GE(points.size(), 4);
    for (const QPoint &p : points) {
        SCOPED_TRACE(testing::Message() << "at " << p.x() << "," << p.y());
        ClickWorkArea(*m.main, p);
        ASSERT_TRUE(calendar->isVisible());
        ASSERT_FALSE(f->unloaded());
        EXPECT_EQ(Stack(*m.main), expected) << Names(Stack(*m.main));
        EXPECT_FALSE(m.w->isEnabled());
    }
    // The calendar itself, clicked, stays under the COM window.
    for (const QPoint &p : PointsInView(*m.main, calendar, {com})) {
        SCOPED_TRACE(testing::Message() << "calendar at " << p.x() << "," << p.y());
        ClickWorkArea(*m.main, p);
        EXPECT_EQ(Stack(*m.main), expected) << Names(Stack(*m.main));
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, CalendarWithComWindow,
                         ::testing::Values(CalendarCase{"ComWindowFirst", ComOpened::BeforeTheParameterWindow},
                                           CalendarCase{"ComWindowLast", ComOpened::AfterTheCalendar}),
                         [](const ::testing::TestParamInfo<CalendarCase> &i) { return std::string(i.param.name); });

}  // namespace
