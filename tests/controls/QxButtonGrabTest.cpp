// What reaches the screen: a grab of the window holding a windows'-style
// button in each state (frame, face, cut corners showing the window behind),
// and buttons or pictures of no size at all.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include "ButtonHost.h"
#include "controls/QxButton.h"
#include "controls/QxButtonColors.h"
#include "controls/VbColor.h"

using controls::BandColor;
using controls::Sb;

namespace {

// Draws a button on a coloured window and compares single pixels of the window's grab with the
// expected colours. The fixture first gives the window a known background, then makes buttons
// whose cursor probe reads a flag of the fixture, so hover and press do not depend on the real
// mouse. Events are sent straight to the button, and the grab is taken after them. A second test
// runs through empty and tiny sizes and pictures, where getting to the end is most of the check.
constexpr quint32 kBack = vbRgb(200, 100, 50);
constexpr quint32 kHover = vbRgb(50, 150, 250);
const QColor kWindow(20, 90, 160);  // the host's background, seen through the cut corners
const QRect kAt(10, 10, 80, 24);

struct Grab : ButtonHost {
    void SetUp() override
    {
        QPalette p = host.palette();
        p.setColor(QPalette::Window, kWindow);
        host.setPalette(p);
        host.setAutoFillBackground(true);
        showHost(QSize(200, 60));
    }
    qxButtons_H *make()
    {
        auto *b = new qxButtons_H(QString(), &host);
        b->setGeometry(kAt);
        // The lambda reads the flag each time it is called, so a test can move the cursor in or
        // out after the button is made.
        b->setCursorProbe([this] { return inside; });
        b->setButtonStyle(2);
        b->setHoverColorLocks(3);
        b->setBackColor(kBack);
        b->setHoverBackColor(kHover);
        // The window is already visible by now, and Qt does not show a child added to a visible
        // parent by itself.
        b->show();
        return b;
    }
    void mouse(qxButtons_H *b, QEvent::Type type, Qt::MouseButton button)
    {
        // The middle of an 80 by 24 button.
        const QPoint at(40, 12);
        QMouseEvent e(type, at, b->mapToGlobal(at), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
        QCoreApplication::sendEvent(b, &e);
    }
    // Grabs the window and not the button, so pixels outside the button's mask show the window's
    // background.
    QImage screen() { return host.grab(kAt).toImage(); }
};

enum class State { Normal, Hover, Pressed, Focused, Disabled };

TEST_F(Grab, WindowsStyleButtonOnTheWindowInEachState)
{
    // Takes the base colours from the function under test in the colour tests, so this table
    // checks only where and how they are painted.
    const controls::FaceColors f = controls::DeriveFaceColors(2, kBack, kHover);
    struct Case {
        State state;
        quint32 face;   // at row 12, before the top-to-bottom shading
        quint32 frame;  // outer ring and the pixels rounding the corners
        quint32 inner;  // the ring just inside the frame, left side
        bool shaded;
    };
    // The pressed ring is shaded from the normal face, not from the pressed one. A disabled button
    // has one flat colour, so its ring and face are equal.
    const Case cases[] = {
        {State::Normal, f.Face, 7552000, Sb(f.Face, -10), true},
        {State::Hover, f.Hover, 7552000, 7064575, true},
        {State::Pressed, f.Down, 7552000, Sb(f.Face, -22), true},
        {State::Focused, f.Face, 7552000, 15782325, true},
        {State::Disabled, Sb(f.Face, -24), Sb(f.Face, -84), Sb(f.Face, -24), false},
    };
    for (const auto &c : cases) {
        inside = false;
        // Made after the window became active, so the button has no focus until the Focused case
        // asks for it.
        qxButtons_H *b = make();
        switch (c.state) {
        case State::Normal: break;
        case State::Hover:
            inside = true;
            mouse(b, QEvent::MouseMove, Qt::NoButton);
            break;
        case State::Pressed:
            inside = true;
            // The move comes first so that the button is already hovered when the press arrives,
            // as with a real mouse.
            mouse(b, QEvent::MouseMove, Qt::NoButton);
            mouse(b, QEvent::MouseButtonPress, Qt::LeftButton);
            break;
        case State::Focused: b->setFocus(Qt::TabFocusReason); break;
        case State::Disabled: b->setEnabled(false); break;
        }
        const QImage img = screen();
        ASSERT_EQ(img.size(), kAt.size());
        const int s = int(c.state);
        // Row 12 of 24 gives 25 * 12 / 24 = 12.5, which rounds to the even 12, so the face is
        // expected 12 darker here.
        const quint32 face = c.shaded ? BandColor(c.face, 12, 24) : c.face;
        EXPECT_EQ(img.pixelColor(10, 12), vbColor(face)) << s;
        EXPECT_EQ(img.pixelColor(0, 12), vbColor(c.frame)) << s;
        EXPECT_EQ(img.pixelColor(40, 0), vbColor(c.frame)) << s;
        EXPECT_EQ(img.pixelColor(79, 12), vbColor(c.frame)) << s;
        EXPECT_EQ(img.pixelColor(2, 12), vbColor(c.inner)) << s;
        // The four corner pixels are outside the button: the window shows.
        for (QPoint corner : {QPoint(0, 0), QPoint(79, 0), QPoint(0, 23), QPoint(79, 23)}) {
            EXPECT_FALSE(b->mask().contains(corner)) << s;
            EXPECT_EQ(img.pixelColor(corner), kWindow) << s << " " << corner.x() << "," << corner.y();
        }
        // The pixels just inside them round the corners in the frame colour.
        for (QPoint round : {QPoint(1, 1), QPoint(78, 1), QPoint(1, 22), QPoint(78, 22)})
            EXPECT_EQ(img.pixelColor(round), vbColor(c.frame)) << s << " " << round.x() << "," << round.y();
        // Everything inside the outline is what the button drew.
        const QImage drawn = b->snapshot();
        // Mismatches are counted so that a bad drawing gives one failure per state and not one for
        // each pixel.
        int differing = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 80; ++x)
                if (b->mask().contains(QPoint(x, y)) && img.pixel(x, y) != drawn.pixel(x, y))
                    ++differing;
        EXPECT_EQ(differing, 0) << s;
        // The next state puts its button in the same place, so this one has to go first.
        delete b;
    }
}

TEST_F(Grab, ButtonsAndPicturesOfNoSizeDrawWithoutFault)
{
    QImage pic(16, 16, QImage::Format_RGB32);
    pic.fill(Qt::white);
    pic.setPixelColor(8, 8, QColor(0, 0, 0));
    const QImage pictures[] = {pic, QImage(), QImage(0, 16, QImage::Format_RGB32), QImage(1, 1, QImage::Format_RGB32)};
    const QSize sizes[] = {{0, 0}, {0, 24}, {80, 0}, {1, 1}, {6, 6}};
    // This makes 4 * 5 * 9 * 8 = 1440 buttons. Gradient, caption style and picture size follow
    // from style and shape by remainder, so they vary without more loops, but not in every
    // combination.
    for (const QImage &p : pictures)
        for (QSize size : sizes)
            for (int shape = 0; shape <= 8; ++shape)
                for (int style = 0; style <= 7; ++style) {
                    auto *b = new qxButtons_H(QStringLiteral("Ab||cd"), &host);
                    b->setButtonStyle(style);
                    b->setGradientMode(style % 5);
                    b->setCaptionStyle(style % 3);
                    b->setPicture(p);
                    b->setPictureSize(shape % 5);
                    b->setButtonShape(shape);
                    b->resize(size);
                    b->show();
                    b->setFocus(Qt::TabFocusReason);
                    (void)b->grab();
                    (void)b->snapshot();
                    inside = true;
                    b->setCursorProbe([this] { return inside; });
                    // The helper's point (40, 12) lies outside every size in the list, so these
                    // events also test positions beyond the button's edge.
                    mouse(b, QEvent::MouseMove, Qt::NoButton);
                    mouse(b, QEvent::MouseButtonPress, Qt::LeftButton);
                    (void)b->grab();
                    mouse(b, QEvent::MouseButtonRelease, Qt::LeftButton);
                    b->setEnabled(false);
                    (void)b->grab();
                    EXPECT_GE(b->width(), 0);
                    delete b;
                }
    // A button of no size still takes a size later and draws it.
    auto *b = make();
    b->resize(0, 0);
    (void)b->grab();
    b->resize(kAt.size());
    // The flag is still true from the loop, but normal and hovered buttons share this frame
    // colour.
    EXPECT_EQ(screen().pixelColor(0, 12), vbColor(7552000));
}

} // namespace
