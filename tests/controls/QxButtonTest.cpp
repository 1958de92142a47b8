// Click rules of the command button.
#include <gtest/gtest.h>

#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include "controls/QxButton.h"
#include "controls/VbColor.h"

namespace {

// Counts Click signals from a button in a shown window. It sets no cursor probe, unlike the
// painter tests, and host owns the button.
struct ButtonFixture : ::testing::Test {
    QWidget host;
    qxButtons_H *b = nullptr;
    int clicks = 0;
    void SetUp() override
    {
        host.resize(300, 100);
        b = new qxButtons_H(QStringLiteral("&Apri porta"), &host);
        b->setGeometry(10, 10, 120, 30);
        QObject::connect(b, &qxButtons_H::Click, [this] { ++clicks; });
        host.show();
        // A fatal failure in SetUp skips the test body, so no click is sent to a window that never
        // appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    void send(QEvent::Type type, Qt::MouseButton button, QPoint at)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, at, b->mapToGlobal(at), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(b, &e);
    }
};

TEST_F(ButtonFixture, LeftClickCountsOnce)
{
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonFixture, PressInsideReleaseOutsideDoesNotClick)
{
    send(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(5, 5));
    // x = 200 lies beyond the width of 120. The event still goes straight to the button, as it
    // would while a pressed button holds the mouse.
    send(QEvent::MouseMove, Qt::LeftButton, QPoint(200, 5));
    send(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(200, 5));
    EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonFixture, RightClickDoesNotClick)
{
    QTest::mouseClick(b, Qt::RightButton);
    QTest::mouseClick(b, Qt::MiddleButton);
    EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonFixture, DisabledOrHiddenButtonNeverClicks)
{
    b->setEnabled(false);
    QTest::mouseClick(b, Qt::LeftButton);
    QTest::keyClick(b, Qt::Key_Space);
    // The call from code must obey the disabled state as well, not only mouse and keyboard.
    b->click();
    EXPECT_EQ(clicks, 0);
    b->setEnabled(true);
    b->setVisible(false);
    // (20, 20) lies in the place of the hidden button, and Alt+A is the access key from "&Apri
    // porta".
    QTest::mouseClick(&host, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::keyClick(&host, Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonFixture, SpaceAndAccessKeyClickOnce)
{
    b->setFocus();
    QTest::keyClick(b, Qt::Key_Space);
    EXPECT_EQ(clicks, 1);
    // Sent to the host, not the button, so the key has to find its way by the access key. The
    // counter runs on, hence 2.
    QTest::keyClick(&host, Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonFixture, DoubleClickCountsOnce)
{
    send(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(5, 5));
    send(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(5, 5));
    // Qt sends the second press as a double click event. The release after it must not add a
    // click.
    send(QEvent::MouseButtonDblClick, Qt::LeftButton, QPoint(5, 5));
    send(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(5, 5));
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonFixture, MembersRedrawWithTheirColours)
{
    b->setCaption(QStringLiteral("Sì"));
    EXPECT_EQ(b->Caption(), QStringLiteral("Sì"));
    b->setGradientMode(0);
    b->setGradientMode(7);  // ignored
    EXPECT_EQ(b->GradientMode(), 0);
    b->setBackColor(vbRgb(238, 162, 173));
    const QImage img = b->grab().toImage();
    EXPECT_EQ(img.pixelColor(6, 15), QColor(238, 162, 173));

    // Lock 1: the hover face stays; without it the hover face follows.
    b->setHoverColorLocks(1);
    b->setHoverBackColor(8454143);
    b->setBackColor(vbRgb(10, 20, 30));
    // Lock 1 held the hover face against the new back colour. With lock 0 the same call replaces
    // it.
    EXPECT_EQ(b->HoverBackColor(), 8454143u);
    b->setHoverColorLocks(0);
    b->setBackColor(vbRgb(10, 20, 30));
    EXPECT_NE(b->HoverBackColor(), 8454143u);
}

TEST(VbColor, RedIsInTheLowByte)
{
    // 12701121 is 193 + 205 * 256 + 193 * 65536.
    EXPECT_EQ(vbColor(12701121), QColor(193, 205, 193));
    EXPECT_EQ(vbColor(8454143), QColor(255, 255, 128));
    EXPECT_EQ(vbValue(QColor(255, 69, 0)), 0x0045FFu);
    EXPECT_EQ(vbRgb(0, 238, 0), vbValue(vbColor(vbRgb(0, 238, 0))));
}

} // namespace
