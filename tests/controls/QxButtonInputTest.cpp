// The button towards the user: presses, the hover poll, keys, check boxes
// and option groups.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <functional>
#include <memory>

#include "controls/QxButton.h"

namespace {

// Drives buttons with hand-made mouse and key events and checks the order in which their signals
// arrive. The fixture's factory connects each button to one shared log, so a test can compare
// whole sequences, across several buttons if need be. Hover depends on a flag that stands for the
// cursor and on ticks called by hand, so no test waits for the timer. Tests make their buttons and
// then show the window; those that rely on focus or access keys also activate it.
struct Input : ::testing::Test {
    QWidget host;
    bool cursorInside = false;
    QStringList log;

    void SetUp() override { host.resize(400, 200); }

    qxButtons_H *make(int x, int mode = 0)
    {
        // The host owns the button, which therefore lives until the fixture goes unless a test
        // deletes it. Each place is 90 wide for a button of 80, so neighbours never overlap.
        auto *b = new qxButtons_H(QStringLiteral("B%1").arg(x), &host);
        b->setGeometry(10 + x * 90, 10, 80, 24);
        b->setButtonStyle(2);
        b->setMode(mode);
        // Read at each call, so changing the flag moves the cursor for all buttons of the fixture
        // at once.
        b->setCursorProbe([this] { return cursorInside; });
        // The name is copied now, so the log keeps saying B0 even if a test changes the caption
        // later.
        const QString name = b->Caption();
        QObject::connect(b, &qxButtons_H::Click, [this, name] { log << name + QStringLiteral(":Click"); });
        QObject::connect(b, &qxButtons_H::MouseOnButton,
                         [this](bool on) { log << (on ? QStringLiteral("On") : QStringLiteral("Off")); });
        QObject::connect(b, &qxButtons_H::MouseDown,
                         [this](int button, int, float, float) { log << QStringLiteral("Down%1").arg(button); });
        QObject::connect(b, &qxButtons_H::DoubleClick,
                         [this](int button) { log << QStringLiteral("Dbl%1").arg(button); });
        QObject::connect(b, &qxButtons_H::KeyUp, [this](int k, int) { log << QStringLiteral("KeyUp%1").arg(k); });
        QObject::connect(b, &qxButtons_H::KeyDown, [this](int k, int) { log << QStringLiteral("KeyDown%1").arg(k); });
        return b;
    }
    void showHost()
    {
        host.show();
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    static void mouse(qxButtons_H *b, QEvent::Type type, Qt::MouseButton button, QPoint at)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton
                                    : type == QEvent::MouseMove        ? Qt::MouseButtons(button)
                                                                       : Qt::MouseButtons(button);
        // The held buttons are part of the event. A move sent with LeftButton is a drag, and a
        // release says that nothing is held any more.
        QMouseEvent e(type, at, b->mapToGlobal(at), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(b, &e);
    }
    static void key(qxButtons_H *b, QEvent::Type type, int k, bool repeat = false)
    {
        // Space carries its text as a real key press would, while other keys send none. The repeat
        // flag marks the events of a key that is kept down.
        QKeyEvent e(type, k, Qt::NoModifier, k == Qt::Key_Space ? QStringLiteral(" ") : QString(), repeat);
        QCoreApplication::sendEvent(b, &e);
    }
    // Counts the clicks of all buttons since the log was last cleared. The colon keeps other
    // entries out.
    int clicks() const { return int(log.filter(QStringLiteral(":Click")).size()); }
};

TEST_F(Input, HoverStartsOnAMoveAndEndsOnTheFirstTickOutside)
{
    qxButtons_H *b = make(0);
    showHost();
    cursorInside = true;
    // The move event starts the hover; setting the flag alone does nothing.
    mouse(b, QEvent::MouseMove, Qt::NoButton, {5, 5});
    EXPECT_TRUE(b->HoverTimerOn());
    EXPECT_TRUE(b->StateBits() & qxButtons_H::IsOver);
    EXPECT_TRUE(b->hoverTimer()->isActive());
    EXPECT_EQ(b->hoverTimer()->interval(), 50);
    // A second move inside says nothing new.
    mouse(b, QEvent::MouseMove, Qt::NoButton, {6, 6});
    // Called directly in place of waiting 50 ms. The real timer is running too, but it cannot fire
    // here because no event loop runs between these lines.
    b->HoverTimerTick();  // still inside: nothing
    EXPECT_TRUE(b->HoverTimerOn());
    cursorInside = false;
    b->HoverTimerTick();
    EXPECT_FALSE(b->HoverTimerOn());
    EXPECT_FALSE(b->StateBits() & qxButtons_H::IsOver);
    EXPECT_FALSE(b->hoverTimer()->isActive());
    // The exact list also proves that the second move and the tick inside raised nothing.
    EXPECT_EQ(log, (QStringList{QStringLiteral("On"), QStringLiteral("Off")}));
}

TEST_F(Input, PressedLookGoesWhenTheCursorLeavesAndComesBack)
{
    qxButtons_H *b = make(0);
    showHost();
    cursorInside = true;
    mouse(b, QEvent::MouseMove, Qt::NoButton, {5, 5});
    mouse(b, QEvent::MouseButtonPress, Qt::LeftButton, {5, 5});
    EXPECT_TRUE(b->isPressed());
    cursorInside = false;
    // Leaving is noticed by the tick, not by a mouse event, and it takes away the pressed look
    // although the left button was never released.
    b->HoverTimerTick();
    EXPECT_FALSE(b->isPressed());
    EXPECT_FALSE(b->HeldDown());
    cursorInside = true;
    // The left button is still held in this event, which brings the pressed look back without a
    // new press.
    mouse(b, QEvent::MouseMove, Qt::LeftButton, {5, 5});
    EXPECT_TRUE(b->isPressed());
    EXPECT_TRUE(b->HeldDown());
    mouse(b, QEvent::MouseButtonRelease, Qt::LeftButton, {5, 5});
    EXPECT_FALSE(b->isPressed());
    EXPECT_EQ(clicks(), 1);
    // Two entries and one exit: the cursor is still over the button at the end, so the second On
    // has no Off yet.
    EXPECT_EQ(log.filter(QStringLiteral("On")).size(), 2);
    EXPECT_EQ(log.filter(QStringLiteral("Off")).size(), 1);
}

TEST_F(Input, DoubleClickRaisesDoubleClickThenMouseDown)
{
    qxButtons_H *b = make(0);
    showHost();
    mouse(b, QEvent::MouseButtonPress, Qt::LeftButton, {5, 5});
    mouse(b, QEvent::MouseButtonRelease, Qt::LeftButton, {5, 5});
    mouse(b, QEvent::MouseButtonDblClick, Qt::LeftButton, {5, 5});
    EXPECT_TRUE(b->StateBits() & qxButtons_H::IsDown);  // pressed again
    // This second release gives no Click: the expected log has one Click for the whole double
    // click, from the first release.
    mouse(b, QEvent::MouseButtonRelease, Qt::LeftButton, {5, 5});
    EXPECT_EQ(log, (QStringList{QStringLiteral("Down1"), QStringLiteral("B0:Click"), QStringLiteral("Dbl1"),
                                QStringLiteral("Down1")}));
    log.clear();
    mouse(b, QEvent::MouseButtonPress, Qt::RightButton, {5, 5});
    mouse(b, QEvent::MouseButtonRelease, Qt::RightButton, {5, 5});
    mouse(b, QEvent::MouseButtonDblClick, Qt::RightButton, {5, 5});
    // The right button raises the same mouse signals but never sets the down bit and never clicks.
    EXPECT_FALSE(b->StateBits() & qxButtons_H::IsDown);
    mouse(b, QEvent::MouseButtonRelease, Qt::RightButton, {5, 5});
    EXPECT_EQ(log, (QStringList{QStringLiteral("Down2"), QStringLiteral("Dbl2"), QStringLiteral("Down2")}));
}

TEST_F(Input, SpaceOrderOfClickAndKeyUpByMode)
{
    // The same keys go to a command button and a check box, because the two raise Click and KeyUp
    // in opposite order.
    qxButtons_H *cmd = make(0, 0);
    qxButtons_H *check = make(1, 1);
    showHost();
    key(cmd, QEvent::KeyPress, Qt::Key_Space);
    EXPECT_TRUE(cmd->StateBits() & qxButtons_H::IsDown);
    EXPECT_FALSE(cmd->StateBits() & qxButtons_H::IsOver);  // no hover: not kept over
    key(cmd, QEvent::KeyPress, Qt::Key_Space, true);  // held: only KeyDown again
    key(cmd, QEvent::KeyRelease, Qt::Key_Space);
    // The command button clicks before KeyUp; 32 is the key code of Space.
    EXPECT_EQ(log, (QStringList{QStringLiteral("KeyDown32"), QStringLiteral("KeyDown32"), QStringLiteral("B0:Click"),
                                QStringLiteral("KeyUp32")}));
    log.clear();
    key(check, QEvent::KeyPress, Qt::Key_Space);
    key(check, QEvent::KeyRelease, Qt::Key_Space);
    // For the check box KeyUp comes first, so a KeyUp handler runs before Click is raised.
    EXPECT_EQ(log, (QStringList{QStringLiteral("KeyDown32"), QStringLiteral("KeyUp32"), QStringLiteral("B1:Click")}));
    EXPECT_TRUE(check->Value());
}

TEST_F(Input, ArrowKeysNeverRaiseKeyDownAndSwitchAnOptionOn)
{
    // The only option in its container, so the arrow has no other member to move to.
    qxButtons_H *o = make(0, 2);
    showHost();
    key(o, QEvent::KeyPress, Qt::Key_Right);
    EXPECT_TRUE(log.filter(QStringLiteral("KeyDown")).isEmpty());
    key(o, QEvent::KeyRelease, Qt::Key_Right);
    EXPECT_TRUE(o->Value());
    EXPECT_EQ(clicks(), 1);
    // The release is silent as well: the only sign of an arrow key is the Click from switching on.
    EXPECT_TRUE(log.filter(QStringLiteral("KeyUp")).isEmpty());
}

TEST_F(Input, CheckBoxTogglesOnEveryClick)
{
    qxButtons_H *c = make(0, 1);
    showHost();
    for (int i = 1; i <= 3; ++i) {
        QTest::mouseClick(c, Qt::LeftButton);
        // The box starts off, so odd clicks leave it on and even ones off.
        EXPECT_EQ(c->Value(), i % 2 == 1) << i;
    }
    EXPECT_EQ(clicks(), 3);
}

TEST_F(Input, OptionGroupKeepsOneOnAndNoClickForTheOneOn)
{
    qxButtons_H *a = make(0, 2);
    qxButtons_H *b = make(1, 2);
    qxButtons_H *c = make(2, 2);
    showHost();
    // The group belongs to the parent widget and lists its members in the order they joined.
    EXPECT_EQ(qxButtons_H::OptionGroup(&host), (QList<qxButtons_H *>{a, b, c}));
    // The member count is also kept as a dynamic property of the container and must agree with the
    // list.
    EXPECT_EQ(host.property("qx_OptCount").toInt(), 3);
    QTest::mouseClick(a, Qt::LeftButton);
    EXPECT_TRUE(a->Value());
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_FALSE(a->Value());
    EXPECT_TRUE(b->Value());
    EXPECT_FALSE(c->Value());
    // Drops the first two clicks so that the count below is about the repeated click alone.
    log.clear();
    QTest::mouseClick(b, Qt::LeftButton);  // already on
    EXPECT_TRUE(b->Value());
    EXPECT_EQ(clicks(), 0);
    // Set from code, the others go off too.
    c->setValue(true);
    EXPECT_FALSE(b->Value());
    // Enter or Esc reaching an option does nothing; its access key clicks.
    a->setCaption(QStringLiteral("&Alfa"));
    // Sent to the window and not to the button, since an access key has to work wherever the focus
    // is.
    QTest::keyClick(&host, Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(a->Value());
    EXPECT_FALSE(c->Value());
}

TEST_F(Input, FocusSwitchesOnAnOptionWhenNoneIsOn)
{
    qxButtons_H *a = make(0, 2);
    qxButtons_H *b = make(1, 2);
    showHost();
    host.activateWindow();
    // Focus is given only in an active window, so nothing below holds before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    // The window gave its first button the focus, which switched it on.
    ASSERT_TRUE(a->hasFocus());
    EXPECT_TRUE(a->Value());
    EXPECT_EQ(clicks(), 1);
    // Leaves the group with none on, which is the condition for focus to switch an option on. The
    // option that has the focus stays off.
    a->setValue(false);
    b->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(b->Value());
    EXPECT_FALSE(a->Value());
    // The default mark follows the focus from button to button, whatever the values are.
    EXPECT_TRUE(b->StateBits() & qxButtons_H::IsDefault);
    a->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(a->Value());  // one is on already
    EXPECT_FALSE(b->StateBits() & qxButtons_H::IsDefault);
}

TEST_F(Input, MembersLeaveInOrderAndADestroyedOneIsGone)
{
    qxButtons_H *a = make(0, 2);
    qxButtons_H *b = make(1, 2);
    qxButtons_H *c = make(2, 2);
    // Changing the mode is enough to leave the group; the button itself goes on living in the
    // container.
    a->setMode(0);
    EXPECT_EQ(qxButtons_H::OptionGroup(&host), (QList<qxButtons_H *>{b, c}));
    EXPECT_EQ(host.property("qx_OptCount").toInt(), 2);
    c->setValue(true);
    // The member that is on is deleted, so a pointer to it left in the group would be used by the
    // next setValue.
    delete c;
    EXPECT_EQ(qxButtons_H::OptionGroup(&host), (QList<qxButtons_H *>{b}));
    // Switching the others off with a member gone must not touch it.
    b->setValue(true);
    EXPECT_TRUE(b->Value());
    b->setMode(1);
    EXPECT_TRUE(qxButtons_H::OptionGroup(&host).isEmpty());
    // When the last member leaves, the property is removed, not set to 0.
    EXPECT_FALSE(host.property("qx_OptCount").isValid());

    // Another container has a group of its own.
    QWidget other;
    auto *d = new qxButtons_H(QStringLiteral("D"), &other);
    d->setMode(2);
    // Joins after the group on this host was emptied, so it starts a new one.
    auto *e = make(3, 2);
    e->setValue(true);
    d->setValue(true);
    // Both are on at once, because switching one on reaches only the members under the same
    // parent.
    EXPECT_TRUE(e->Value());
    // Moved to this container, it joins the group here.
    d->setParent(&host);
    // The newcomer goes to the end: order is by joining, not by creation, as d was made before e.
    EXPECT_EQ(qxButtons_H::OptionGroup(&host), (QList<qxButtons_H *>{e, d}));
    EXPECT_TRUE(qxButtons_H::OptionGroup(&other).isEmpty());
}

TEST_F(Input, RightClickAndDisabledGiveNoPressedLook)
{
    qxButtons_H *b = make(0);
    showHost();
    cursorInside = true;
    // Hover is on first, so the missing pressed look comes from the right button and not from a
    // cursor outside.
    mouse(b, QEvent::MouseMove, Qt::NoButton, {5, 5});
    mouse(b, QEvent::MouseButtonPress, Qt::RightButton, {5, 5});
    EXPECT_FALSE(b->isPressed());
    mouse(b, QEvent::MouseButtonRelease, Qt::RightButton, {5, 5});
    EXPECT_EQ(clicks(), 0);
    b->setEnabled(false);
    // A disabled button must swallow both mouse and key, so the click count stays at 0.
    QTest::mouseClick(b, Qt::LeftButton);
    QTest::keyClick(b, Qt::Key_Space);
    EXPECT_EQ(clicks(), 0);
}

// Every way a person clicks a command button, and click() from code: Click
// and QAbstractButton::clicked each come exactly once, so a window may
// connect either.
struct ClickWay {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must be unique in the list.
    const char *name;
    // Gets the window as well as the button, because the access key is sent to the window.
    std::function<void(qxButtons_H *, QWidget *)> act;
};

// Adds the parameter to the input fixture, so each way of clicking runs as its own test with a
// fresh window and log.
class ClickWays : public Input, public ::testing::WithParamInterface<ClickWay> {};

TEST_P(ClickWays, RaiseClickAndClickedOnceEach)
{
    qxButtons_H *b = make(0);
    b->setCaption(QStringLiteral("&Leggi"));
    int clicked = 0;
    // Counted apart from the log, so a signal raised twice or not at all can be told from the
    // other one.
    QObject::connect(b, &QAbstractButton::clicked, [&clicked] { ++clicked; });
    showHost();
    host.activateWindow();
    // The access key needs an active window; the other ways run under the same conditions.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    b->setFocus();
    GetParam().act(b, &host);
    // Exactly one also shows that giving a command button the focus does not click it, unlike an
    // option in a group with none on.
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(clicked, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Input, ClickWays,
    ::testing::Values(
        ClickWay{"Mouse", [](qxButtons_H *b, QWidget *) { QTest::mouseClick(b, Qt::LeftButton); }},
        ClickWay{"Space", [](qxButtons_H *b, QWidget *) { QTest::keyClick(b, Qt::Key_Space); }},
        ClickWay{"AccessKey", [](qxButtons_H *, QWidget *host) { QTest::keyClick(host, Qt::Key_L, Qt::AltModifier); }},
        ClickWay{"FromCode", [](qxButtons_H *b, QWidget *) { b->click(); }}),
    [](const ::testing::TestParamInfo<ClickWay> &i) { return std::string(i.param.name); });

TEST_F(Input, NoClickedFromAPressReleasedOutside)
{
    qxButtons_H *b = make(0);
    int clicked = 0;
    QObject::connect(b, &QAbstractButton::clicked, [&clicked] { ++clicked; });
    showHost();
    mouse(b, QEvent::MouseButtonPress, Qt::LeftButton, {5, 5});
    // x = 200 is well past the button's width of 80, so the press is dropped without a click.
    mouse(b, QEvent::MouseButtonRelease, Qt::LeftButton, {200, 5});
    b->setEnabled(false);
    QTest::mouseClick(b, Qt::LeftButton);
    // Even a call from code must do nothing while the button is disabled.
    b->click();
    EXPECT_EQ(clicks(), 0);
    EXPECT_EQ(clicked, 0);
}

} // namespace
