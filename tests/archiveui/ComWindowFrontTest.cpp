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
#include <functional>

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
using testsupport::FrameOf;
using testsupport::MainBoardRig;

namespace {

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
    return m.comWindow();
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

// --- the refusal names what holds the port, and goes once it no longer does ---

// A person's click on the line of `path` in the COM window's list.
void ClickLine(FormPropComm *f, const QString &path)
{
    QListWidget *l = f->lstPorte();
    for (int i = 0; i < l->count(); ++i) {
        if (l->item(i)->text().contains(path)) {
            QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(i)).center());
            QCoreApplication::processEvents();
            return;
        }
    }
    ADD_FAILURE() << "no line " << path.toStdString();
}

const QString kAdapter = QStringLiteral("/dev/ttyUSB0");

// Demo mode with the parameter window open, the simulated board's process
// ended (so "COM" is offered).
bool DemoBoardGone(DemoBoardRig &m)
{
    if (!m.openDemo())
        return false;
    m.boardEnds();
    return true;
}

const QString kWindowHolds = FormContainer::portHeldText(QStringLiteral("PROGRAMMAZIONE"), false);
const QString kRunHolds = FormContainer::portHeldText(QString(), false);

// "COM" while the parameter window is open and idle: the window named; once
// it is closed the words are gone and "COM" opens the COM window.
TEST(PortHeldRefusal, TheOpenWindowIsNamedAndTheRefusalGoesWithIt)
{
    testsupport::QuietMessageBoxes quiet;
    MainBoardRig m;
    ASSERT_TRUE(m.open(QStringLiteral("GPRS 3.10")));
    QTest::mouseClick(m.main->cmdComm(), Qt::LeftButton);
    EXPECT_FALSE(m.rig.st.shell.FormAperti.PropComm);
    EXPECT_TRUE(m.label().endsWith(kWindowHolds)) << m.label().toStdString();
    EXPECT_FALSE(m.label().contains(kRunHolds));

    MainBoardRig::click(m.w->qxButtons_close);  // "Fine"
    m.rig.tick();
    m.rig.tick();
    EXPECT_FALSE(m.label().contains(QStringLiteral("NON MODIFICABILE"))) << m.label().toStdString();
    EXPECT_NE(OpenComWindow(m), nullptr) << m.label().toStdString();
}

// "COM" during a read: the run named; once it has ended the run's own
// outcome stands, and "COM" names the window that is still open.
TEST(PortHeldRefusal, ARunUnderWayIsNamedAndThenTheWindowThatStaysOpen)
{
    testsupport::QuietMessageBoxes quiet;
    MainBoardRig m;
    ASSERT_TRUE(m.open(QStringLiteral("GPRS 3.10")));
    MainBoardRig::click(m.w->cmdREAD);
    m.rig.tick();
    ASSERT_FALSE(m.rig.idle());
    QTest::mouseClick(m.main->cmdComm(), Qt::LeftButton);
    EXPECT_FALSE(m.rig.st.shell.FormAperti.PropComm);
    EXPECT_TRUE(m.label().endsWith(kRunHolds)) << m.label().toStdString();

    ASSERT_TRUE(m.rig.runUntil([&] { return m.rig.idle() && m.w->cmdPROG->isEnabled(); }, 3000));
    EXPECT_FALSE(m.label().contains(QStringLiteral("NON MODIFICABILE"))) << m.label().toStdString();
    QTest::mouseClick(m.main->cmdComm(), Qt::LeftButton);
    EXPECT_FALSE(m.rig.st.shell.FormAperti.PropComm);
    EXPECT_TRUE(m.label().endsWith(kWindowHolds)) << m.label().toStdString();
}

// Demo mode, the simulated board's process ended: "Apri porta" on an
// adapter is refused while the parameter window is open, naming it; closing
// that window takes the red line away, and "Apri porta" then opens the adapter.
TEST(PortHeldRefusal, TheComWindowsRedLineGoesWhenTheWindowThatHeldThePortCloses)
{
    testsupport::QuietMessageBoxes quiet;
    DemoBoardRig m;
    ASSERT_TRUE(DemoBoardGone(m));
    const QString adapter = kAdapter;
    testsupport::reopenFromComWindow(*m.main, adapter);
    FormPropComm *f = m.comWindow();
    ASSERT_NE(f, nullptr);
    const QString refused = FormContainer::portHeldText(QStringLiteral("PROGRAMMAZIONE"), true);
    EXPECT_TRUE(f->lablFailure()->isVisible());
    EXPECT_EQ(f->lablFailure()->text(), QStringLiteral("Porta non aperta.\n") + refused);
    EXPECT_TRUE(m.label().contains(refused)) << m.label().toStdString();

    MainBoardRig::click(m.w->qxButtons_close);  // "Fine"
    m.rig.tick();
    m.rig.tick();
    ASSERT_FALSE(m.rig.st.shell.FormAperti.ProgGPRS);
    ASSERT_EQ(m.comWindow(), f);
    EXPECT_FALSE(f->lablFailure()->isVisible()) << f->lablFailure()->text().toStdString();
    EXPECT_FALSE(m.label().contains(QStringLiteral("NON MODIFICABILE"))) << m.label().toStdString();

    MainBoardRig::click(f->cmdOK(0));  // "Apri porta", the adapter still chosen
    EXPECT_EQ(m.comWindow(), nullptr) << f->lablFailure()->text().toStdString();
    EXPECT_TRUE(m.rig.port.isOpen());
    EXPECT_EQ(m.rig.port.path(), adapter);
}

// --- the buttons stay under the mouse while the message lines change ---

struct Places {
    QList<QPoint> buttons;
    QRect frame;
    bool operator==(const Places &o) const { return buttons == o.buttons && frame == o.frame; }
};

Places PlacesOf(FormPropComm *f)
{
    Places p;
    for (QWidget *b : {static_cast<QWidget *>(f->cmdOK(0)), static_cast<QWidget *>(f->cmdOK(1)),
                       static_cast<QWidget *>(f->cmdCancel())})
        p.buttons.append(b->mapToGlobal(QPoint(0, 0)));
    p.frame = FrameOf(f)->geometry();
    return p;
}

std::string Describe(const Places &p)
{
    std::string out = "frame " + std::to_string(p.frame.y()) + "+" + std::to_string(p.frame.height()) + ", buttons y";
    for (const QPoint &b : p.buttons)
        out += " " + std::to_string(b.y());
    return out;
}

void PrintTo(const Places &p, std::ostream *os)
{
    *os << Describe(p);
}

// Every line of a label shows whole in its room.
void ExpectWhole(QLabel *l, const char *what)
{
    if (!l->isVisible() || l->text().isEmpty())
        return;
    EXPECT_GE(l->height(), l->heightForWidth(l->width())) << what << ": " << l->text().toStdString();
}

TEST(ComWindowButtons, StayInTheirPlacesWhileTheMessageLinesComeAndGo)
{
    testsupport::QuietMessageBoxes quiet;
    DemoBoardRig m;
    ASSERT_TRUE(DemoBoardGone(m));
    const QString adapter = kAdapter;
    const QString busy = QStringLiteral("/dev/ttyUSB1");
    PortProbe probe;
    probe.probe = [=](const QString &p) {
        return p == adapter ? DeviceAccess::Free : p == busy ? DeviceAccess::Busy : DeviceAccess::Absent;
    };
    probe.devices = [=] { return QStringList{adapter, busy}; };
    m.main->setPortProbe(probe);
    FormPropComm *f = OpenComWindow(m);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(FrameOf(f));
    const Places first = PlacesOf(f);
    const QRect area = m.main->workArea()->viewport()->rect();
    EXPECT_TRUE(area.contains(first.frame)) << "the COM window lies whole in the work area";

    struct Step {
        const char *what;
        std::function<void()> act;
        bool redLine;
    };
    const Step steps[] = {
        {"the adapter chosen", [&] { ClickLine(f, adapter); }, false},
        {"\"Apri porta\" refused", [&] { MainBoardRig::click(f->cmdOK(0)); }, true},
        {"Xon/Xoff chosen", [&] { MainBoardRig::click(f->optFlow(1)); }, true},
        {"the busy device chosen", [&] { ClickLine(f, busy); }, true},
        {"\"Nessuno\" chosen", [&] { MainBoardRig::click(f->optFlow(0)); }, true},
        {"the adapter again", [&] { ClickLine(f, adapter); }, false},
        {"\"Apri porta\" refused again", [&] { MainBoardRig::click(f->cmdOK(0)); }, true},
        {"the parameter window closed", [&] {
             MainBoardRig::click(m.w->qxButtons_close);
             m.rig.tick();
             m.rig.tick();
         }, false},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        QCoreApplication::processEvents();
        ASSERT_EQ(m.comWindow(), f);
        EXPECT_EQ(f->lablFailure()->isVisible(), s.redLine) << f->lablFailure()->text().toStdString();
        ExpectWhole(f->lablFailure(), "red line");
        ExpectWhole(f->findChild<QLabel *>(QStringLiteral("lablNote")), "device and flow note");
        const Places now = PlacesOf(f);
        EXPECT_EQ(now, first);
    }
}

}  // namespace
