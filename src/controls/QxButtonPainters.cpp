// The eight painters of the button and the redraw that hands the back
// buffer to the screen in one copy.
#include "controls/QxButtonColors.h"
#include "controls/QxButtonPainter.h"
#include "controls/VbColor.h"

using namespace controls;

namespace {

// System-colour codes have the top bit set, so the cast turns them negative, the form the painters
// use for colours that are not plain RGB: 0x8000000F becomes -2147483633.
int sig(quint32 c)
{
    return int(c);
}

// Colour constants of the painters.
constexpr int kDarkBlue = 7552000;
constexpr int kDefault1 = 15782325;
constexpr int kDefault2 = 16242621;
constexpr int kDefault3 = 15183500;
constexpr int kDefault4 = 16768959;
constexpr int kDefault5 = 15696491;
constexpr int kHot1 = 7064575;
constexpr int kHot2 = 9231359;
constexpr int kHot3 = 3257087;
constexpr int kHot4 = 10938879;
constexpr int kHot5 = 38631;
constexpr int kLite = 15329769;
constexpr int kStyle3Focus = 13408665;
constexpr int kWhiteI = 0xFFFFFF;
constexpr int kGreyI = 0x808080;

} // namespace

// ---------------------------------------------------------------- painters

int QxButtonPainter::paint()
{
    // The result starts at 0 again on each run. The painters below give up when it is still 0
    // after fillFace, so that call has to raise it before a caption or an edge is drawn.
    drawResult_ = 0;
    switch (b_.buttonStyle_) {
    case 2: paintStyle2(); break;
    case 7: paintStyle7(); break;
    // Styles 0, 1, 3, 4, 5 and 6 share one painter and differ there in their colours and in the
    // edges routine they pick.
    default: paintCommon(); break;
    }
    return drawResult_;
}

// Works with two base colours: F fills the face, B is the base from which the edge colours are
// derived. They differ only in mode 0, when the button is pressed without a gradient or is
// disabled, so the edges keep to the normal face colour.
void QxButtonPainter::paintStyle2()
{
    const int faceC = sig(b_.faceColor_);
    int B, F;
    if (b_.mode_ == 0) {
        B = faceC;
        if (pressed() && b_.gradientMode_ == 0)
            F = sig(b_.downColor_);
        else
            F = enabled() ? faceC : int(Sb(quint32(faceC), -24));
    } else {
        B = F = b_.value_ ? sig(b_.valueColor_) : faceC;
    }
    const int A = int(Sb(quint32(F), -104));
    // Without a gradient the second colour equals F, so both ends of the fill are the same.
    int g2 = b_.gradientMode_ != 0 ? int(Sb(vbTranslate(b_.gradientColor_), 48)) : F;
    int hover = sig(b_.hoverColor_);
    fillFace(F, g2, hover);
    if (drawResult_ == 0)
        return;
    bool single = true;
    drawCaption(F, A, b_.value_, single);

    // Shapes from 4 on have no straight edges, so the edge table is skipped. Only entry 12
    // matters, because outlineColor() hands it to RedrawButton. When neither the default mark nor
    // the mouse asks for an outline, result 1 asks for the buffer alone.
    if (b_.buttonShape_ >= 4) {
        if ((b_.stateBits_ & qxButtons_H::IsDefault) && !b_.hoverTimerOn_)
            edge_[12] = kDefault5;
        else if (b_.hoverTimerOn_)
            edge_[12] = kHot5;
        else
            drawResult_ = 1;
        return;
    }
    int K;
    if (enabled()) {
        // The state picks a row of the table below: 0 plain, 1 default button, 2 on or held, 3
        // mouse over. The order matters: a checked default button starts at 1, goes to 3 while the
        // mouse is over it without pressing, and otherwise drops to 0 if focus is not to be shown.
        if (b_.value_ || (b_.mode_ > 0 && b_.heldDown_))
            visualState_ = (b_.stateBits_ & qxButtons_H::IsDefault) ? 1 : 2;
        if ((b_.stateBits_ & qxButtons_H::IsOver) && !(b_.stateBits_ & qxButtons_H::IsDown))
            visualState_ = 3;
        else if (visualState_ == 1 && !b_.showFocusRect_)
            visualState_ = 0;
        const quint32 b = quint32(B);
        const int table[4][8] = {
            {int(Sb(b, -10)), int(Sb(b, 10)), int(Sb(b, -24)), int(Sb(b, -32)), int(Sb(b, -5)), int(Sb(b, 16)),
             int(Sb(b, -36)), int(Sb(b, -48))},
            {kDefault1, kDefault2, kDefault1, kDefault3, kDefault3, kDefault4, kDefault3, kDefault5},
            {int(Sb(b, -22)), int(Sb(b, -24)), B, int(Sb(b, 10)), int(Sb(b, -32)), int(Sb(b, -32)), int(Sb(b, 5)),
             int(Sb(b, 16))},
            {kHot1, kHot2, kHot1, kHot3, kHot3, kHot4, kHot3, kHot5},
        };
        // Table columns 0..7 land in entries 1..8, since entry 0 is not used. visualState_ must be
        // within 0..3 here, as it indexes the four rows directly.
        for (int i = 0; i < 8; ++i)
            edge_[size_t(i + 1)] = table[visualState_][i];
        K = kDarkBlue;
    } else {
        for (int i = 1; i <= 8; ++i)
            edge_[size_t(i)] = -1;
        K = int(Sb(quint32(B), -84));
    }
    // Entries 9 to 12 are the frame and share one colour, also used for the corner pixels below.
    for (int i = 9; i <= 12; ++i)
        edge_[size_t(i)] = K;
    drawBorder(-1);
    // The window region cuts the corners; the pixels inside them round them.
    if (b_.faceLeft_ == 0) {
        // faceLeft_ is 0 only when the left side is upright; a slanted left side has no square
        // corners to round. The right side is tested the same way, by faceRight_ being equal to
        // the width.
        setPixel(1, h_ - 2, K);
        setPixel(1, 1, K);
    }
    if (w_ == b_.faceRight_) {
        setPixel(w_ - 2, h_ - 2, K);
        setPixel(w_ - 2, 1, K);
    }
}

// Decides whether RedrawButton may add an outline. Shapes up to 5 drop it, shape 6 keeps it only
// while hovered or pressed, and later shapes leave the result from fillFace as it is. It has to
// run after drawBorder, because it overwrites entry 12 of the edge colours.
void QxButtonPainter::outline()
{
    const int shape = b_.buttonShape_;
    if (shape <= 5)
        drawResult_ = 1;
    else if (shape == 6) {
        if (b_.hoverTimerOn_ || pressed())
            edge_[12] = 0;
        else
            drawResult_ = 1;
    } else {
        edge_[12] = 0;
    }
}

void QxButtonPainter::paintCommon()
{
    const int style = b_.buttonStyle_;
    int F;
    // The value colour needs a mode above 0 and the value on, so it cannot meet the pressed case
    // of mode 0. Of the styles painted here only style 3 changes its base colour when pressed.
    if (checked())
        F = sig(b_.valueColor_);
    else if (style == 3 && b_.mode_ == 0 && pressed())
        F = sig(b_.downColor_);
    else
        F = sig(b_.faceColor_);
    int g2 = sig(vbTranslate(b_.gradientColor_));
    int hover = sig(b_.hoverColor_);
    fillFace(F, g2, hover);
    if (drawResult_ == 0)
        return;
    int A;
    bool single;
    bool offset;
    if (style == 3) {
        A = enabled() ? kGreyI : int(S(kGrey, -16));
        single = true;
        offset = false;
    } else {
        A = (enabled() || b_.mode_ == 0) ? -1 : kGreyI;
        single = b_.mode_ > 0;
        offset = b_.value_;
    }
    drawCaption(F, A, offset, single);

    // The focus colour starts as the alternative caption colour. The edge routines get it by
    // reference and replace it only in some states, so on a plain rectangle an unchecked button
    // can keep the starting value.
    int focus = A;
    if (b_.buttonShape_ <= 3) {
        switch (style) {
        case 0: edgesStyle0(focus); break;
        case 1: edgesStyle1(focus, false); break;
        case 4: edgesStyle1(focus, true); break;
        case 3: edgesStyle3(F); break;
        case 5: edgesStyle5(); break;
        case 6: edgesStyle6(focus, F); break;
        default: break;
        }
        drawBorder(style == 5 ? 0 : -1);
    }
    outline();
    bool around = false;
    if (style == 3) {
        focus = kStyle3Focus;
        around = true;
        drawFocus(focus, true, around);
    } else {
        // Style 5 ignores what was set before: unchecked and not a plain rectangle, it derives the
        // focus colour from the container's background; otherwise it uses black.
        if (style == 5)
            focus = (!checked() && b_.buttonShape_ != 0) ? int(S(b_.containerBackColor_, -32)) : 0;
        drawFocus(focus, b_.value_, around);
    }
}

void QxButtonPainter::edgesStyle0(int &focus)
{
    if (checkedOrHeld()) {
        visualState_ = 3;
        focus = 0;
    } else if (b_.buttonShape_ >= 1) {
        focus = int(S(quint32(sig(b_.faceColor_)), -48));
    }
    // A checked button has state 3 and traces as follows: entries 1 to 6 are -1 and not drawn, 7
    // and 8 are kLite, 9 and 10 black, 11 and 12 white. In state 1 all eight inner entries are
    // drawn.
    const int v = visualState_;
    edge_[1] = edge_[2] = v == 1 ? kLite : -1;
    edge_[3] = edge_[4] = v == 1 ? kGreyI : -1;
    edge_[5] = edge_[6] = v == 0 ? kLite : v == 1 ? kWhiteI : -1;
    edge_[7] = edge_[8] = v == 0 ? kGreyI : v == 1 ? 0 : v == 2 ? kGreyI : kLite;
    if (checkedOrHeld()) {
        edge_[9] = edge_[10] = 0;
        edge_[11] = edge_[12] = kWhiteI;
    } else {
        // The default button differs from a plain one only in this pair, black instead of white.
        edge_[9] = edge_[10] = (b_.stateBits_ & qxButtons_H::IsDefault) ? 0 : kWhiteI;
        edge_[11] = edge_[12] = 0;
    }
}

// Serves styles 1 and 4. With fourOnly the light and dark pairs go into entries 9 to 12 and the
// inner eight are off; otherwise they fill the inner eight and 9 to 12 become a black frame. Being
// down swaps light and dark.
void QxButtonPainter::edgesStyle1(int &focus, bool fourOnly)
{
    if (checkedOrHeld()) {
        focus = 0;
        visualState_ = 2;
    } else {
        if (b_.buttonShape_ >= 1)
            focus = int(S(quint32(sig(b_.faceColor_)), -48));
        // A state of 2 set earlier survives this line, so a button can look down without being
        // checked or held.
        if (visualState_ < 2)
            visualState_ = 1;
    }
    const bool down = visualState_ == 2;
    if (fourOnly) {
        for (int i = 1; i <= 8; ++i)
            edge_[size_t(i)] = -1;
        edge_[9] = edge_[10] = down ? kGreyI : kWhiteI;
        edge_[11] = edge_[12] = down ? kWhiteI : kGreyI;
        return;
    }
    const int first = down ? kGreyI : kWhiteI;
    const int second = down ? kWhiteI : kGreyI;
    edge_[1] = edge_[2] = edge_[5] = edge_[6] = first;
    edge_[3] = edge_[4] = edge_[7] = edge_[8] = second;
    edge_[9] = edge_[10] = edge_[11] = edge_[12] = 0;
}

void QxButtonPainter::edgesStyle3(int face)
{
    const int dark = int(S(kGrey, -26));
    int white = kWhiteI;
    // A disabled button of mode 0 takes the other branch: its inner entries get the face colour
    // and so vanish into it, and white is replaced by dark, which leaves one even frame.
    if (enabled() || b_.mode_ > 0) {
        for (int i = 1; i <= 4; ++i)
            edge_[size_t(i)] = -1;
        // With a mode above 0 the state is fixed here as 2 or 3, so the raise to 1 below affects
        // mode 0 only.
        if (b_.mode_ > 0)
            visualState_ = (b_.value_ || b_.heldDown_) ? 2 : 3;
        if (visualState_ < 2)
            visualState_ = 1;
        edge_[5] = edge_[6] = visualState_ == 2 ? face : white;
        edge_[7] = edge_[8] = dark;
    } else {
        for (int i = 1; i <= 8; ++i)
            edge_[size_t(i)] = face;
        white = dark;
    }
    edge_[9] = edge_[10] = dark;
    edge_[11] = edge_[12] = white;
}

void QxButtonPainter::edgesStyle5()
{
    for (int i = 1; i <= 8; ++i)
        edge_[size_t(i)] = -1;
    // A value that is on keeps the edges visible even when the mouse is away.
    if ((b_.stateBits_ & qxButtons_H::IsOver) || b_.value_) {
        if (checkedOrHeld())
            visualState_ = 2;
        else if (visualState_ < 2)
            visualState_ = 1;
        const bool down = visualState_ == 2;
        edge_[9] = edge_[10] = down ? kGreyI : kWhiteI;
        edge_[11] = edge_[12] = down ? kWhiteI : kGreyI;
    } else {
        // A flat button shows no edge while the mouse is away.
        for (int i = 9; i <= 12; ++i)
            edge_[size_t(i)] = -1;
    }
}

// The state is worked out afresh, whatever it was before. Entries 5, 6, 9 and 10 share one colour
// and 7, 8, 11 and 12 the other; exchanging the two turns the raised look into the pressed one.
void QxButtonPainter::edgesStyle6(int &focus, int face)
{
    const int light = int(S(14671839, 8));
    if (checkedOrHeld()) {
        focus = 0;
        visualState_ = 1;
    } else {
        visualState_ = pressed() ? 1 : 0;
        if (b_.buttonShape_ >= 1)
            focus = int(S(quint32(face), -48));
    }
    const bool v1 = visualState_ == 1;
    for (int i = 1; i <= 4; ++i)
        edge_[size_t(i)] = -1;
    edge_[5] = edge_[6] = edge_[9] = edge_[10] = v1 ? kGreyI : light;
    edge_[7] = edge_[8] = edge_[11] = edge_[12] = v1 ? light : kGreyI;
}

void QxButtonPainter::paintStyle7()
{
    const int faceC = sig(b_.faceColor_);
    const bool pressedCmd = b_.mode_ == 0 && pressed();
    int C = faceC;
    if (pressedCmd)
        C = sig(b_.downColor_);
    if (checked())
        C = sig(b_.valueColor_);
    int g2;
    // While a gradient is on and the value is off, a pressed button goes back to the face colour,
    // so the down colour shows only on a flat fill. In the other cases g2 equals C.
    if (!b_.value_ && b_.gradientMode_ != 0) {
        g2 = int(S(vbTranslate(b_.gradientColor_), 31));
        if (pressedCmd)
            C = faceC;
    } else {
        g2 = C;
    }
    int hover = sig(b_.hoverColor_);
    fillFace(C, g2, hover);
    if (drawResult_ == 0)
        return;
    int A;
    // A pressed or switched-on button writes its caption in the face colour, as its fill has
    // changed. A disabled button of mode 0 gets -1, no alternative colour.
    if (pressedCmd || b_.value_)
        A = (!enabled() && b_.value_) ? int(Sb(quint32(C), -32)) : faceC;
    else if (!enabled() && b_.mode_ > 0)
        A = kGreyI;
    else if (enabled())
        A = sig(vbTranslate(b_.foreColor_));
    else
        A = -1;
    bool single = b_.mode_ > 0;
    int focus;
    if (b_.hoverForeColor_ == b_.foreColor_ || b_.value_) {
        // The mouse-over caption follows the caption colour of the painter.
        const quint32 kept = b_.hoverForeColor_;
        focus = sig(kept);
        // The member is borrowed for the length of one drawCaption call and must be put back: the
        // test above compares it with foreColor_ on the next redraw, and the colour of this state
        // would otherwise stick.
        b_.hoverForeColor_ = quint32(A);
        drawCaption(C, A, b_.value_, single);
        b_.hoverForeColor_ = kept;
    } else {
        focus = -1;
        drawCaption(C, A, b_.value_, single);
    }
    if (b_.buttonShape_ <= 3) {
        if (checkedOrHeld())
            visualState_ = b_.value_ ? 2 : 0;
        int hi = int(Sb(quint32(C), 31)), lo = int(Sb(quint32(C), -64)), w = kWhiteI;
        // In the on state all four tones are rebuilt from one base, the face colour under a
        // gradient or else grey. C is overwritten too, because the corner pixels below use it
        // after drawBorder.
        if (visualState_ == 2) {
            const int t = b_.gradientMode_ != 0 ? faceC : kGreyI;
            C = t;
            w = int(S(quint32(t), -32));
            hi = int(S(quint32(t), -64));
            lo = int(S(quint32(t), -16));
        }
        edge_[1] = edge_[2] = w;
        edge_[3] = edge_[4] = C;
        edge_[5] = edge_[6] = hi;
        edge_[7] = edge_[8] = lo;
        edge_[9] = edge_[10] = edge_[11] = edge_[12] = 0;
        drawBorder(-1);
        if (b_.faceLeft_ == 0) {
            setPixel(3, 3, w);
            setPixel(1, h_ - 3, C);
            setPixel(2, 2, hi);
            setPixel(1, h_ - 2, 0);
            setPixel(1, 1, 0);
        }
        if (w_ == b_.faceRight_) {
            setPixel(w_ - 4, h_ - 4, C);
            setPixel(w_ - 3, 1, C);
            setPixel(w_ - 3, h_ - 3, lo);
            setPixel(w_ - 2, h_ - 2, 0);
            setPixel(w_ - 2, 1, 0);
        }
    }
    outline();
    bool around = true;
    drawFocus(focus, b_.value_, around);
}

// ---------------------------------------------------------------- redraw

void qxButtons_H::RedrawButton()
{
    // CreateButtonRegion sets drawingDelayed_ around its own resize calls, so no redraw runs while
    // the buffer and the regions disagree with the new size.
    if (drawingDelayed_ || buffer_.isNull())
        return;
    ++redraws_;
    int result;
    int outlineColor;
    {
        // The inner block ends the QPainter before anything else happens. Qt allows one active
        // painter per image, and the nested call below opens its own on the same buffer; the
        // outline colour is copied out for the same reason.
        QPainter p(&buffer_);
        if (bufferClipOn_)
            p.setClipRegion(bufferClip_);
        QxButtonPainter painter(*this, p);
        result = painter.paint();
        outlineColor = painter.outlineColor();
    }
    if (result == 0) {
        // The button was just moved for its press: the moved window draws
        // itself at once, pressed.
        if (stateBits_ & IsMoved)
            RedrawButton();
        return;
    }
    // The old outline is dropped first, so a redraw that finds no region below also removes the
    // one shown before.
    outlineOn_ = false;
    if (result > 1) {
        quint32 color = quint32(outlineColor);
        QRegion region;
        if (buttonShape_ >= 4 && buttonShape_ <= 6) {
            if (buttonStyle_ == 2 && !isPressed())
                region = faceRegion_;
            else if (buttonShape_ == 6)
                region = windowRegion_;
        } else if (buttonShape_ >= 7) {
            if (hoverTimerOn_ && !isPressed()) {
                if (buttonStyle_ != 2)
                    color = hoverColor_;
                // A hover colour equal to the background would give an invisible ring, so it is
                // left out, except in style 2, which keeps the colour of its painter.
                if (!(color == vbTranslate(backColor_) && buttonStyle_ != 2))
                    region = windowRegion_;
            } else if (stateBits_ & IsDefault) {
                region = buttonShape_ == 8 ? innerRegion_ : faceRegion_;
                if (value_ && buttonStyle_ != 2)
                    color = controls::S(downColor_, -32);
            }
        }
        if (!region.isEmpty()) {
            outline_ = region;
            outlineColor_ = color;
            outlineOn_ = true;
        }
    }
    update();
}

QImage qxButtons_H::snapshot() const
{
    QImage img = buffer_.copy();
    if (outlineOn_) {
        QPainter p(&img);
        // A pixel stays in inner only if its four direct neighbours are in the region too, so the
        // difference is a ring one pixel wide. For a 10 by 10 square inner is 8 by 8 and 36 pixels
        // are painted. They go on a copy, which keeps buffer_ free of the outline.
        const QRegion inner = outline_ & outline_.translated(1, 0) & outline_.translated(-1, 0)
            & outline_.translated(0, 1) & outline_.translated(0, -1);
        for (const QRect &r : outline_ - inner)
            p.fillRect(r, vbColor(outlineColor_));
    }
    return img;
}

void qxButtons_H::paintEvent(QPaintEvent *)
{
    // The image is drawn unscaled at the origin, so a buffer of another size is rebuilt before it
    // is shown.
    if (buffer_.size() != size())
        Rebuild();
    QPainter p(this);
    p.drawImage(0, 0, snapshot());
}
