// The eight painters in every visual state, the edges of the windows' style,
// shapes, pictures, focus mark, gradients and the caption's layout.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <functional>

#include "ButtonHost.h"
#include "controls/QxButton.h"
#include "controls/QxButtonColors.h"
#include "controls/VbColor.h"

using controls::BandColor;
using controls::Sb;

namespace {

// vbRgb keeps red in the low byte, so this is 200 + 100 * 256 + 50 * 65536 = 3302600. Three
// unequal channels make a swapped red and blue show up in the pixel checks.
constexpr quint32 kBack = vbRgb(200, 100, 50);
constexpr quint32 kHover = vbRgb(50, 150, 250);

// Failure messages print the state as int(s), so the order gives the numbers to read there: 0 is
// Normal, 7 is Held. The table tests name states by enumerator and do not depend on the order.
enum class State { Normal, Hover, Pressed, Default, Disabled, Checked, CheckedHover, Held };

// Builds a button in known colours and brings it into a state by real events and setters, so the
// tests go through the control's own state logic before they look at pixels. The buttons are
// children of host, which deletes those a test leaves behind.
struct Paint : ButtonHost {
    qxButtons_H *make(int style, int shape = 0, const QString &caption = QString())
    {
        auto *b = new qxButtons_H(caption, &host);
        b->setGeometry(10, 10, 80, 24);
        // The probe reads inside at the moment the button asks, so a test can move the "cursor" on
        // or off the button after make() without touching the real pointer.
        b->setCursorProbe([this] { return inside; });
        b->setButtonStyle(style);
        b->setButtonShape(shape);
        // With both locks set, a later back colour leaves the hover face alone, so kHover stays in
        // force whatever a test changes afterwards.
        b->setHoverColorLocks(3);
        b->setBackColor(kBack);
        b->setHoverBackColor(kHover);
        b->show();
        return b;
    }
    void mouse(qxButtons_H *b, QEvent::Type type, Qt::MouseButton button)
    {
        // The middle of the 80 x 24 button that make() builds.
        const QPoint at(40, 12);
        // Qt reports the buttons still down after the event, so a release carries none while a
        // press carries its own button. A move sent with NoButton is a plain hover.
        QMouseEvent e(type, at, b->mapToGlobal(at), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
        QCoreApplication::sendEvent(b, &e);
    }
    // Expects a fresh button from make() and inside set to false: Normal does nothing here, and no
    // branch undoes what an earlier state left behind.
    void enter(qxButtons_H *b, State s)
    {
        switch (s) {
        case State::Normal: break;
        case State::Hover:
            // Set before the move is sent, so that the probe already says "inside" when the button
            // handles the event.
            inside = true;
            mouse(b, QEvent::MouseMove, Qt::NoButton);
            break;
        case State::Pressed:
            inside = true;
            mouse(b, QEvent::MouseMove, Qt::NoButton);
            mouse(b, QEvent::MouseButtonPress, Qt::LeftButton);
            break;
        case State::Default: b->setFocus(Qt::TabFocusReason); break;
        case State::Disabled: b->setEnabled(false); break;
        case State::Checked:
            // The mode has to come first, because a button in mode 0 refuses a value of true.
            b->setMode(1);
            b->setValue(true);
            break;
        case State::CheckedHover:
            b->setMode(1);
            b->setValue(true);
            inside = true;
            mouse(b, QEvent::MouseMove, Qt::NoButton);
            break;
        // A check button pressed but not released. expectedFace wants the hover face for it, not
        // the checked one.
        case State::Held:
            b->setMode(1);
            inside = true;
            mouse(b, QEvent::MouseMove, Qt::NoButton);
            mouse(b, QEvent::MouseButtonPress, Qt::LeftButton);
            break;
        }
    }
};

// The face each style fills with for each state, for kBack and kHover.
quint32 expectedFace(int style, State s)
{
    // The faces come from the control's own derivation, so the tests check which face a painter
    // picks for a state, not how the faces are computed.
    const controls::FaceColors f = controls::DeriveFaceColors(style, kBack, kHover);
    switch (s) {
    case State::Hover:
    case State::Held: return f.Hover;
    // Styles 2, 3 and 7 have a face of their own while pressed. The others go back to the normal
    // face, although the mouse is over the button.
    case State::Pressed: return (style == 2 || style == 3 || style == 7) ? f.Down : f.Face;
    case State::Disabled: return style == 2 ? Sb(f.Face, -24) : f.Face;
    // The checked face wins over the hover face, so moving the mouse over a checked button changes
    // nothing here.
    case State::Checked:
    case State::CheckedHover: return f.Value;
    default: return f.Face;
    }
}

TEST_F(Paint, EveryPainterInEveryStateFillsItsFace)
{
    const State states[] = {State::Normal, State::Hover,   State::Pressed,      State::Default,
                            State::Disabled, State::Checked, State::CheckedHover, State::Held};
    for (int style = 0; style <= 7; ++style) {
        for (State s : states) {
            // The fixture shares inside between rounds. Left true by a hover round, it would make
            // the next button's probe report the mouse over it.
            inside = false;
            qxButtons_H *b = make(style);
            enter(b, s);
            const QImage img = b->snapshot();
            ASSERT_EQ(img.size(), QSize(80, 24));
            quint32 face = expectedFace(style, s);
            // The windows' style shades its enabled face from top to bottom.
            if (style == 2 && s != State::Disabled)
                face = BandColor(face, 12, 24);
            // Column 10 is clear of the edge rings, and the button has no caption or picture that
            // could cover the face there.
            EXPECT_EQ(img.pixelColor(10, 12), vbColor(face)) << "style " << style << " state " << int(s);
            delete b;
        }
    }
}

// Runs 9 shapes x 8 styles x 6 states, 432 drawings, and asks only that the shape is accepted and
// an image comes back. Colours are left to the other tests.
TEST_F(Paint, EveryShapeAndStyleDrawsWithoutFault)
{
    QImage pic(24, 24, QImage::Format_RGB32);
    pic.fill(Qt::white);
    for (int y = 4; y < 20; ++y)
        for (int x = 4; x < 20; ++x)
            pic.setPixelColor(x, y, QColor(0, 0, 200));
    const State states[] = {State::Normal, State::Hover, State::Pressed, State::Default, State::Disabled,
                            State::Checked};
    for (int shape = 0; shape <= 8; ++shape)
        for (int style = 0; style <= 7; ++style)
            for (State s : states) {
                inside = false;
                // The caption holds both an access key mark and a line break, so both paths of the
                // caption drawing run in each round.
                qxButtons_H *b = make(style, 0, QStringLiteral("Va&i||oltre"));
                b->setPicture(pic);
                // The remainders spread the options over the styles and stay in their accepted
                // ranges: 0 to 5, 0 to 2 and 0 to 4. Style 7, for example, gets image alignment 1,
                // caption style 1 and gradient mode 2.
                b->setImageAlign(style % 6);
                b->setCaptionStyle(style % 3);
                b->setGradientMode(style % 5);
                // Set after the picture, because shapes 7 and 8 are refused without a bitmap and
                // the check below would then read 0.
                b->setButtonShape(shape);
                EXPECT_EQ(b->ButtonShape(), shape);
                enter(b, s);
                EXPECT_FALSE(b->snapshot().isNull());
                delete b;
            }
}

TEST_F(Paint, TheWindowsStyleEdgesByState)
{
    const quint32 face = controls::DeriveFaceColors(2, kBack, kHover).Face;
    struct Case {
        State state;
        // innerLeft is read two pixels in from the left edge, on the inner ring, and frame on the
        // outermost column.
        quint32 innerLeft, frame;
    };
    const Case cases[] = {
        {State::Normal, Sb(face, -10), 7552000},
        {State::Hover, 7064575, 7552000},
        {State::Pressed, Sb(face, -22), 7552000},
        {State::Default, 15782325, 7552000},
        {State::Checked, Sb(Sb(vbRgb(255, 255, 255), -32), -22), 7552000},  // pushed, from the checked face
    };
    for (const auto &c : cases) {
        inside = false;
        qxButtons_H *b = make(2);
        enter(b, c.state);
        const QImage img = b->snapshot();
        EXPECT_EQ(img.pixelColor(2, 12), vbColor(c.innerLeft)) << int(c.state);
        EXPECT_EQ(img.pixelColor(0, 12), vbColor(c.frame)) << int(c.state);
        // The pixels inside the cut corners round them.
        EXPECT_EQ(img.pixelColor(1, 1), vbColor(c.frame)) << int(c.state);
        // The corner opposite to (1, 1): 80 - 2 and 24 - 2.
        EXPECT_EQ(img.pixelColor(78, 22), vbColor(c.frame)) << int(c.state);
        delete b;
    }
    // Disabled: no inner rings, a frame shaded from the face.
    qxButtons_H *b = make(2);
    b->setEnabled(false);
    const QImage img = b->snapshot();
    EXPECT_EQ(img.pixelColor(0, 12), vbColor(Sb(face, -84)));
    EXPECT_EQ(img.pixelColor(2, 12), vbColor(Sb(face, -24)));
    // Without the focus mark the default look is the normal one.
    qxButtons_H *n = make(2);
    n->setShowFocusRect(false);
    n->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(n->snapshot().pixelColor(2, 12), vbColor(Sb(face, -10)));
}

// Checked turns the relief round: the dark edges lie left and top, the white ones right and
// bottom, the reverse of the raised look that OuterEdgesOfEachStyleByState expects for style 0.
TEST_F(Paint, ClassicStyleSunkenWhenChecked)
{
    qxButtons_H *b = make(0);
    enter(b, State::Checked);
    const QImage img = b->snapshot();
    EXPECT_EQ(img.pixelColor(0, 12), QColor(0, 0, 0));        // outer left
    EXPECT_EQ(img.pixelColor(40, 0), QColor(0, 0, 0));        // outer top
    EXPECT_EQ(img.pixelColor(79, 12), QColor(255, 255, 255)); // outer right
    EXPECT_EQ(img.pixelColor(40, 23), QColor(255, 255, 255)); // outer bottom
    EXPECT_EQ(img.pixelColor(78, 12), vbColor(15329769));     // middle right
}

TEST_F(Paint, FocusMarkDottedOrSolid)
{
    qxButtons_H *b = make(0);
    b->setFocus(Qt::TabFocusReason);
    // Without the default state there is no mark to look at, so the test stops here instead of
    // reporting misleading pixels.
    ASSERT_TRUE(b->StateBits() & qxButtons_H::IsDefault);
    QImage img = b->snapshot();
    const QColor face = vbColor(kBack);
    // The dots invert the face below them: (200, 100, 50) gives (55, 155, 205). The mark starts at
    // (4, 4) and leaves each second pixel alone.
    const QColor inverted(255 - face.red(), 255 - face.green(), 255 - face.blue());
    EXPECT_EQ(img.pixelColor(4, 4), inverted);
    EXPECT_EQ(img.pixelColor(5, 4), face);
    EXPECT_EQ(img.pixelColor(6, 4), inverted);
    // Checked: a solid mark through the same corners, in black.
    b->setMode(1);
    b->setValue(true);
    img = b->snapshot();
    // (5, 4) was a gap in the dotted mark above, so black here shows that the line is now
    // unbroken.
    EXPECT_EQ(img.pixelColor(5, 4), QColor(0, 0, 0));
    EXPECT_EQ(img.pixelColor(4, 10), QColor(0, 0, 0));
}

TEST_F(Paint, RegionsOfTheShapes)
{
    // Style 2 drops the outermost corner pixels from the mask, while (1, 1) stays in and takes the
    // frame colour. Style 0 keeps the full rectangle up to (79, 23).
    qxButtons_H *r2 = make(2);
    EXPECT_FALSE(r2->mask().contains(QPoint(0, 0)));
    EXPECT_FALSE(r2->mask().contains(QPoint(79, 23)));
    EXPECT_TRUE(r2->mask().contains(QPoint(1, 1)));
    EXPECT_TRUE(r2->mask().contains(QPoint(40, 0)));
    qxButtons_H *r0 = make(0);
    EXPECT_TRUE(r0->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(r0->mask().contains(QPoint(79, 23)));

    // A slanted button too narrow for its slant grows by fives.
    qxButtons_H *s = make(2, 1);
    s->resize(20, 24);
    // From 20 the width goes over 25 to 30. At 40, as for the wide button below, there is room
    // enough and the width stays.
    EXPECT_EQ(s->width(), 30);
    EXPECT_EQ(s->FaceLeft(), 25);
    qxButtons_H *wide = make(2, 3);
    wide->resize(40, 24);
    EXPECT_EQ(wide->width(), 40);

    // Style 3 trims its corners only while enabled.
    qxButtons_H *e = make(3);
    EXPECT_FALSE(e->mask().contains(QPoint(79, 0)));
    // The same button is used again, so this also checks that a change of the enabled state
    // rebuilds the region.
    e->setEnabled(false);
    EXPECT_TRUE(e->mask().contains(QPoint(79, 0)));

    // An ellipse keeps a 1-pixel ring outside its face.
    qxButtons_H *el = make(2, 4);
    EXPECT_TRUE(el->FaceRegion().contains(QPoint(40, 12)));
    EXPECT_FALSE(el->FaceRegion().contains(QPoint(0, 12)));
    EXPECT_TRUE(el->mask().contains(QPoint(0, 12)));
}

TEST_F(Paint, EllipseOutlinedForTheDefaultAndTheHoverLook)
{
    qxButtons_H *b = make(2, 4);
    // Walks row 12 from the left to the first pixel of the face region, so the test need not know
    // where the ellipse begins. If none is found the colour is invalid and equals none of the
    // expected ones.
    auto outlineAtLeft = [b] {
        const QImage img = b->snapshot();
        for (int x = 0; x < 40; ++x)
            if (b->FaceRegion().contains(QPoint(x, 12)))
                return img.pixelColor(x, 12);
        return QColor();
    };
    const QColor plain = outlineAtLeft();
    b->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(outlineAtLeft(), vbColor(15696491));
    inside = true;
    // The focus is still held here, so this shows the hover outline winning over the default one.
    mouse(b, QEvent::MouseMove, Qt::NoButton);
    EXPECT_EQ(outlineAtLeft(), vbColor(38631));
    b->clearFocus();
    inside = false;
    // Called by hand, so the test need not wait for a timer. No leave event is sent: the probe's
    // new answer has to bring the button back to its plain look.
    b->HoverTimerTick();
    EXPECT_EQ(outlineAtLeft(), plain);
    EXPECT_NE(plain, vbColor(38631));
}

TEST_F(Paint, PictureGreyedWhenDisabled)
{
    QImage pic(16, 16, QImage::Format_RGB32);
    pic.fill(Qt::white);  // the top-left colour is transparent
    // A black square of 8 x 8 pixels in the middle. The centre of the 16 pixel wide image falls 7
    // columns in, well inside the square, and the corners keep the key colour.
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x)
            pic.setPixelColor(x, y, QColor(0, 0, 0));
    qxButtons_H *b = make(0, 0, QStringLiteral("Foto"));
    b->setPicture(pic);
    const QRect ir = b->ImageRect();
    ASSERT_EQ(ir.width(), 16);  // its bottom row is cut at the caption's margin
    EXPECT_EQ(b->snapshot().pixelColor(ir.center()), QColor(0, 0, 0));
    EXPECT_EQ(b->snapshot().pixelColor(ir.topLeft()), vbColor(kBack));  // keyed out
    b->setEnabled(false);
    // Disabling turns the black pixels grey, while the keyed-out corner still shows the face,
    // which style 0 keeps unchanged when disabled.
    EXPECT_EQ(b->snapshot().pixelColor(ir.center()), QColor(128, 128, 128));
    EXPECT_EQ(b->snapshot().pixelColor(ir.topLeft()), vbColor(kBack));
}

TEST_F(Paint, GradientModesMirrorEachOther)
{
    qxButtons_H *a = make(0);
    a->setGradientColor(vbRgb(0, 0, 255));
    a->setGradientMode(3);
    qxButtons_H *b = make(0);
    b->setGradientColor(vbRgb(0, 0, 255));
    b->setGradientMode(4);
    const QImage ia = a->snapshot(), ib = b->snapshot();
    // Modes 3 and 4 mirror from top to bottom: row 5 matches row 23 - 5 = 18. The next check makes
    // sure that the two rows differ at all, since a flat face would pass the first.
    EXPECT_EQ(ia.pixelColor(10, 5), ib.pixelColor(10, 18));
    EXPECT_NE(ia.pixelColor(10, 5), ia.pixelColor(10, 18));
    a->setGradientMode(1);
    b->setGradientMode(2);
    // Modes 1 and 2 mirror from left to right: column 10 matches column 79 - 10 = 69.
    EXPECT_EQ(a->snapshot().pixelColor(10, 12), b->snapshot().pixelColor(69, 12));
}

TEST_F(Paint, CaptionLayout)
{
    qxButtons_H *flat = make(0, 0, QStringLiteral("Ab"));
    qxButtons_H *emb = make(0, 0, QStringLiteral("Ab"));
    emb->setCaptionStyle(1);
    // At the usual height of 24 the margins leave the caption 15 rows, which could cut both boxes
    // to the same size and hide the difference of 2.
    flat->resize(80, 40);
    emb->resize(80, 40);
    EXPECT_EQ(emb->CaptionRect().width(), flat->CaptionRect().width() + 2);
    EXPECT_EQ(emb->CaptionRect().height(), flat->CaptionRect().height() + 2);

    qxButtons_H *two = make(0, 0, QStringLiteral("Ab||Cd"));
    two->resize(80, 60);
    flat->resize(80, 60);
    // "||" breaks the line, so the box is about twice as high. The 2 pixels of slack allow for
    // line spacing that is not an exact multiple.
    EXPECT_GE(two->CaptionRect().height(), 2 * flat->CaptionRect().height() - 2);

    // Too large a caption stays inside the margins.
    qxButtons_H *big = make(0, 0, QStringLiteral("Una didascalia molto lunga che non ci sta"));
    const QRect r = big->CaptionRect();
    EXPECT_GE(r.top(), 4);
    EXPECT_GE(r.left(), 4);
    // left + width is the first column after the box, so the box ends by column 76 and, below, by
    // row 19. The bottom margin is 5, one more than the others.
    EXPECT_LE(r.left() + r.width(), 80 - 4);
    EXPECT_LE(r.top() + r.height(), 24 - 5);
}

} // namespace

namespace {

TEST_F(Paint, CustomShapeMovesWhilePressedAndBack)
{
    QImage pic(40, 24, QImage::Format_RGB32);
    pic.fill(QColor(255, 0, 255));  // the key: cut out of the shape
    for (int y = 2; y < 22; ++y)
        for (int x = 2; x < 38; ++x)
            pic.setPixelColor(x, y, QColor(0, 128, 0));
    qxButtons_H *b = make(0);
    b->setPicture(pic);
    // Set after the picture it is cut from. Taking the shape also resizes the button, from 80 x 24
    // to 40 x 24, which is why position and size are recorded only further down.
    b->setButtonShape(7);
    ASSERT_EQ(b->ButtonShape(), 7);
    EXPECT_EQ(b->size(), QSize(40, 24));  // the picture's aspect within the old size
    EXPECT_FALSE(b->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(b->mask().contains(QPoint(20, 12)));
    b->setCustomClick(4);
    const QPoint at = b->pos();
    const QSize size = b->size();
    inside = true;
    mouse(b, QEvent::MouseMove, Qt::NoButton);
    mouse(b, QEvent::MouseButtonPress, Qt::LeftButton);
    EXPECT_EQ(b->pos(), at + QPoint(1, 1));
    EXPECT_TRUE(b->StateBits() & qxButtons_H::IsMoved);
    // The release has to undo the move completely. An offset left over would make the button creep
    // one pixel down and right with each click.
    mouse(b, QEvent::MouseButtonRelease, Qt::LeftButton);
    EXPECT_EQ(b->pos(), at);
    EXPECT_EQ(b->size(), size);
    EXPECT_FALSE(b->StateBits() & qxButtons_H::IsMoved);
}

} // namespace

namespace {

TEST_F(Paint, EtchedStyleMarksTheCaptionAndTintedStyleRoundsItsCorners)
{
    qxButtons_H *e = make(3, 0, QStringLiteral("Ab"));
    e->setFocus(Qt::TabFocusReason);
    const QRect cr = e->CaptionRect();
    const QImage ie = e->snapshot();
    EXPECT_EQ(ie.pixelColor(cr.left() - 2, cr.center().y()), vbColor(13408665));
    // Both marks leave one free column beside the caption. With left 30 and width 20 the text
    // fills 30 to 49 and the marks stand at 28 and 51.
    EXPECT_EQ(ie.pixelColor(cr.left() + cr.width() + 1, cr.center().y()), vbColor(13408665));

    qxButtons_H *t = make(7);
    const QImage it = t->snapshot();
    EXPECT_EQ(it.pixelColor(1, 1), QColor(0, 0, 0));
    EXPECT_EQ(it.pixelColor(78, 1), QColor(0, 0, 0));
    const quint32 c = controls::DeriveFaceColors(7, kBack, kHover).Face;
    EXPECT_EQ(it.pixelColor(2, 2), vbColor(Sb(c, 31)));  // the middle ring's top colour
    EXPECT_EQ(it.pixelColor(0, 12), QColor(0, 0, 0));     // black frame
}

} // namespace

namespace {

TEST_F(Paint, OuterEdgesOfEachStyleByState)
{
    const QColor white(255, 255, 255), black(0, 0, 0), grey(128, 128, 128);
    const QColor light(231, 231, 231), dark(102, 102, 102), face = vbColor(kBack);
    struct Case {
        int style;
        State state;
        QColor left, right;
    };
    // A raised look has the light colour left and the dark one right, and pressing or checking
    // swaps them: style 4 goes from white and grey to grey and white. Style 3 loses its white
    // right edge when disabled.
    const Case cases[] = {
        {0, State::Normal, white, black},   {0, State::Default, black, black},
        {1, State::Normal, black, black},   {4, State::Normal, white, grey},
        {4, State::Pressed, grey, white},   {5, State::Normal, face, face},  // flat: no edge while away
        {5, State::Hover, white, grey},     {5, State::Checked, grey, white},
        {6, State::Normal, light, grey},    {6, State::Pressed, grey, light},
        {3, State::Normal, dark, white},    {3, State::Disabled, dark, dark},
        {7, State::Normal, black, black},
    };
    for (const auto &c : cases) {
        inside = false;
        qxButtons_H *b = make(c.style);
        enter(b, c.state);
        const QImage img = b->snapshot();
        EXPECT_EQ(img.pixelColor(0, 12), c.left) << c.style << " " << int(c.state);
        EXPECT_EQ(img.pixelColor(79, 12), c.right) << c.style << " " << int(c.state);
        delete b;
    }
}

} // namespace

namespace {

// Counts exact matches only, so blended pixels at the glyph edges do not count. The area is
// widened a little to catch shades beside the text, then clamped to the image. A box with rows 4
// to 23 is scanned from 2 to 26.
int countColor(const QImage &img, const QRect &area, const QColor &c)
{
    int n = 0;
    for (int y = qMax(0, area.top() - 2); y <= qMin(img.height() - 1, area.bottom() + 3); ++y)
        for (int x = qMax(0, area.left() - 2); x <= qMin(img.width() - 1, area.right() + 3); ++x)
            n += img.pixelColor(x, y) == c;
    return n;
}

TEST_F(Paint, EmbossedAndEngravedCaptionsShadeFromTheFace)
{
    QFont f = host.font();
    // Large bold letters with straight stems give pixels of the pure shade colours, which
    // countColor needs because it ignores blended ones.
    f.setPixelSize(16);
    f.setBold(true);
    const QColor darker = vbColor(controls::S(kBack, -40)), lighter = vbColor(controls::S(kBack, 40));
    struct Case {
        int captionStyle;
        bool enabled;
        bool shades;
    };
    // Styles 1 and 2 must show both shades. The plain style shows neither, and neither does an
    // embossed caption once the button is disabled.
    const Case cases[] = {{0, true, false}, {1, true, true}, {2, true, true}, {1, false, false}};
    for (const auto &c : cases) {
        qxButtons_H *b = make(0, 0, QStringLiteral("HHH"));
        b->setFont(f);
        b->resize(80, 40);
        b->setCaptionStyle(c.captionStyle);
        b->setEnabled(c.enabled);
        const QImage img = b->snapshot();
        const QRect area = b->CaptionRect();
        // Compares presence, not numbers, because the number of shaded pixels depends on the font.
        EXPECT_EQ(countColor(img, area, darker) > 0, c.shades) << c.captionStyle << c.enabled;
        EXPECT_EQ(countColor(img, area, lighter) > 0, c.shades) << c.captionStyle << c.enabled;
        delete b;
    }
}

TEST_F(Paint, DisabledCaptionOnePassOrWhiteShadow)
{
    QFont f = host.font();
    f.setPixelSize(16);
    f.setBold(true);
    const QColor white(255, 255, 255), grey(128, 128, 128);
    for (int gradient : {0, 1}) {
        qxButtons_H *b = make(0, 0, QStringLiteral("HHH"));
        b->setFont(f);
        b->resize(80, 40);
        b->setMode(1);  // a check box's disabled caption is grey
        // Both ends of the gradient are kBack, so mode 1 switches the gradient on without adding
        // colours of its own that could be counted.
        b->setGradientColor(kBack);  // a gradient that keeps the face one colour
        b->setGradientMode(gradient);
        b->setEnabled(false);
        const QImage img = b->snapshot();
        const QRect area = b->CaptionRect();
        EXPECT_GT(countColor(img, area, grey), 0) << gradient;
        // White belongs to the shadow drawn with a gradient. The caption starts at column 4 or
        // later and the scan 2 before it, so the button's white outer edge in column 0 is not
        // counted.
        EXPECT_EQ(countColor(img, area, white) > 0, gradient == 1) << gradient;
        delete b;
    }
}

} // namespace
