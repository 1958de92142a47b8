// The drawing tools of the button's back buffer: face fills, shape clips,
// edges, focus mark, caption and gradients.
#include <QGuiApplication>
#include <QScreen>

#include "controls/QxButtonColors.h"
#include "controls/QxButtonPainter.h"
#include "controls/VbColor.h"

using namespace controls;

namespace {

int sig(quint32 c)
{
    return int(c);
}

QColor qc(int c)
{
    return vbColor(quint32(c));
}

constexpr int kWhiteI = 0xFFFFFF;
constexpr int kGreyI = 0x808080;

} // namespace

QxButtonPainter::QxButtonPainter(qxButtons_H &b, QPainter &p)
    : b_(b), p_(p), w_(b.buffer_.width()), h_(b.buffer_.height())
{
    // Each edge starts as black, not as absent; drawBorder leaves out an edge only when its entry
    // is negative.
    edge_.fill(0);
}

// ---------------------------------------------------------------- primitives

void QxButtonPainter::setClip(const QRegion &r)
{
    b_.bufferClip_ = r;
    // An empty region means no clipping at all, not a clip that hides everything; setShapeClip
    // relies on this when it passes {}.
    b_.bufferClipOn_ = !r.isEmpty();
    if (b_.bufferClipOn_)
        p_.setClipRegion(r);
    else
        p_.setClipping(false);
}

// Only records the pen in the button; nothing is passed to the QPainter. line takes its colour and
// style as arguments, and drawBorder reads them back from these fields.
void QxButtonPainter::selectPen(int color, int style)
{
    b_.penColor_ = color;
    b_.penStyle_ = style;
}

void QxButtonPainter::setPixel(int x, int y, int color)
{
    p_.fillRect(QRect(x, y, 1, 1), qc(color));
}

// r and b lie just outside the rectangle. A border of -1 means none, and the pen is left at the
// border colour or else the fill; an empty rectangle returns before it touches the pen.
void QxButtonPainter::drawRect(int l, int t, int r, int b, int fill, int border)
{
    if (r <= l || b <= t)
        return;
    p_.fillRect(QRect(l, t, r - l, b - t), qc(fill));
    if (border != -1) {
        const QColor c = qc(border);
        p_.fillRect(QRect(l, t, r - l, 1), c);
        p_.fillRect(QRect(l, b - 1, r - l, 1), c);
        p_.fillRect(QRect(l, t, 1, b - t), c);
        p_.fillRect(QRect(r - 1, t, 1, b - t), c);
        selectPen(border, 0);
    } else {
        selectPen(fill, 0);
    }
}

void QxButtonPainter::line(QPoint a, QPoint z, int color, int style)
{
    // Stepped from a towards z, z itself left out; a dotted pen draws every
    // other pixel.
    const QColor c = qc(color);
    int x = a.x(), y = a.y();
    const int dx = std::abs(z.x() - x), dy = -std::abs(z.y() - y);
    const int sx = x < z.x() ? 1 : -1, sy = y < z.y() ? 1 : -1;
    // err weighs the two directions, with dy held negative, so one turn may step x, y or both.
    // From (0,0) to (3,1) it paints (0,0), (1,0) and (2,1). Equal ends paint nothing.
    int err = dx + dy;
    for (int n = 0; !(x == z.x() && y == z.y()); ++n) {
        if (style != 2 || n % 2 == 0)
            p_.fillRect(QRect(x, y, 1, 1), c);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void QxButtonPainter::frameRegion(const QRegion &r, int color)
{
    if (r.isEmpty())
        return;
    // A pixel is inner when its four direct neighbours are in the region as well, so the rest is a
    // line one pixel wide inside the outline: a 5 by 4 rectangle keeps 3 by 2 and frames 14
    // pixels.
    const QRegion inner = r & r.translated(1, 0) & r.translated(-1, 0) & r.translated(0, 1) & r.translated(0, -1);
    const QRegion frame = r - inner;
    const QColor c = qc(color);
    for (const QRect &rc : frame)
        p_.fillRect(rc, c);
}

void QxButtonPainter::gradientFill(int colorA, int colorB, int mode)
{
    const bool vertical = mode == 3 || mode == 4;
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize s = screen ? screen->size() : QSize(1024, 768);
    const int extent = vertical ? h_ : w_;
    const GradientBands g = GradientBandsFor(extent, vertical ? s.height() : s.width());
    if (g.count <= 0)
        return;
    const std::vector<quint32> ramp = BuildColorRamp(g.count, quint32(colorA), quint32(colorB));
    for (int i = 0; i < g.count; ++i) {
        const int c = int(ramp[size_t(GradientIndex(mode, i, g.count))]);
        if (vertical)
            drawRect(0, i * g.width, w_, i * g.width + g.width, c);
        else
            drawRect(i * g.width, 0, i * g.width + g.width, h_, c);
    }
}

// ---------------------------------------------------------------- face

bool qxButtons_H::CustomClickMove()
{
    if (customClick_ < 1 || customClick_ > 8 || mode_ != 0)
        return false;
    static const int dx[9] = {0, 0, 1, -1, 1, -1, 1, 0, -1};
    static const int dy[9] = {0, -1, -1, -1, 1, 1, 0, 1, 0};
    const QPoint d(dx[customClick_], dy[customClick_]);
    // IsMoved makes the shift happen once per press, however often the button is painted. True
    // tells setShapeClip to drop this paint, as update has asked for another; moving back returns
    // false and the paint goes on.
    if (isPressed() && !(stateBits_ & IsMoved)) {
        move(pos() + d);
        stateBits_ |= IsMoved;
        update();
        return true;
    }
    if ((stateBits_ & IsMoved) && !isPressed()) {
        move(pos() - d);
        stateBits_ &= ~IsMoved;
    }
    return false;
}

// Prepares the clip for fillFace and leaves the outcome in drawResult_: 0 when the button has just
// moved and this paint is dropped, 3 when clipped to the face region, 4 when a gradient lies
// beneath and the clip is the inner region, 1 otherwise.
void QxButtonPainter::setShapeClip()
{
    if (b_.CustomClickMove()) {
        drawResult_ = 0;
        return;
    }
    drawResult_ = 1;
    const int shape = b_.buttonShape_;
    if (b_.buttonStyle_ == 5 && !b_.hoverTimerOn_ && !pressed() && !b_.value_) {
        setClip({});
        return;
    }
    setClip({});
    if (b_.buttonStyle_ == 5 && (b_.value_ || (shape != 6 && shape != 7))) {
        gradientFill(kWhiteI, kGreyI, 3);
        setClip(b_.innerRegion_);
        drawResult_ = 4;
    }
    if ((pressed() || b_.value_) && shape != 6 && shape != 7) {
        // Grey at the top running to white at the bottom fills the face region first. The switch
        // to innerRegion_ then keeps fillFace off whatever lies outside it, so that part of the
        // gradient stays as a pressed edge.
        setClip(b_.faceRegion_);
        gradientFill(kGreyI, kWhiteI, 3);
        setClip(b_.innerRegion_);
        drawResult_ = 4;
    } else if (shape == 7 || (shape == 6 && b_.hoverTimerOn_)) {
        // The outline is drawn while the clip is still off; after the switch to faceRegion_ any
        // part outside that region would be lost.
        frameRegion(b_.windowRegion_, shape == 6 ? 0 : int(vbTranslate(b_.backColor_)));
        setClip(b_.faceRegion_);
        drawResult_ = 3;
    } else if (shape != 6) {
        setClip(b_.faceRegion_);
        drawResult_ = 3;
    }
}

void QxButtonPainter::fillFace(int face, int &gradient, int &hover)
{
    setShapeClip();
    if (drawResult_ == 0)
        return;
    visualState_ = pressed() ? 2 : (b_.stateBits_ & qxButtons_H::IsDefault) ? 1 : 0;
    if (hover < 0)
        hover = face;
    // Mode 0 loses its hover colour while pressed, the modes above it while they are on.
    const bool useHover =
        b_.hoverTimerOn_ && ((b_.mode_ == 0 && !pressed()) || (b_.mode_ > 0 && !b_.value_));
    const int fill = useHover ? hover : face;
    if (b_.gradientMode_ != 0 && !b_.value_ && b_.buttonShape_ < 7) {
        // Under the cursor a flat hover colour replaces the gradient, unless it equals the
        // gradient colour; then the gradient stays.
        if (b_.hoverTimerOn_ && !pressed() && b_.gradientColor_ != b_.hoverBackColor_) {
            drawRect(0, 0, w_, h_, hover);
        } else {
            if (gradient < 0)
                gradient = face;
            gradientFill(face, gradient, b_.gradientMode_);
        }
    } else if (b_.buttonStyle_ == 2 && (enabled() || b_.mode_ > 0)) {
        for (int i = 0; i <= h_; ++i)
            drawRect(0, i, w_, i + 1, int(BandColor(quint32(fill), i, h_)));
    } else {
        drawRect(0, 0, w_, h_, fill);
    }
}

// ---------------------------------------------------------------- edges

void QxButtonPainter::drawBorder(int outerPenStyle)
{
    const int shape = b_.buttonShape_;
    const int L = (shape == 1 || shape == 3) ? 1 : 0;
    const int R = (shape == 2 || shape == 3) ? 1 : 0;
    const int FL = b_.faceLeft_, FR = b_.faceRight_, W = w_, H = h_;
    auto &p = pts_;
    // Three nested outlines of five points each, from the inside out: 0 to 4, 5 to 9 and 10 to 14.
    // line omits its end, so on a straight shape each fifth point lies one pixel past the corner.
    // With a face from 0 to 100 and H 30, p[0] is (2,27) and p[4] is (1,27), which lets the bottom
    // line reach x 2.
    p[0] = {FL + 2 - 4 * L, H - 3};
    p[1] = {2 + 2 * L, 2};
    p[2] = {FR - 3 + 3 * R, 2};
    p[3] = {W - 3 - 3 * R, H - 3};
    p[4] = {FL + 1 - 4 * L, H - 3};
    p[5] = {p[0].x() + L - 1, p[0].y() + 1};
    p[6] = {p[1].x() - 1 - L, p[1].y() - 1};
    p[7] = {p[2].x() + 1 - R, p[2].y() - 1};
    p[8] = {p[3].x() + 1 + R, p[3].y() + 1};
    p[9] = {p[4].x() - 1, p[4].y() + 1};
    p[10] = {FL - L, H - 1 + L};
    p[11] = {0, 0};
    p[12] = {FR - 1 + R, 0};
    p[13] = {W - 1, H - 1 + R};
    p[14] = {FL - 1 - 2 * L, H - 1};
    p[15] = {W - 1, H - 1};

    // Steps 4 and 9 are left out because they would join one outline to the next.
    static const int steps[] = {0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13};
    int style = 0;
    bool haveLast = false;
    int last = 0;
    for (int step : steps) {
        if (step >= 9 && outerPenStyle >= 0)
            style = outerPenStyle;
        // Closes the gaps in the steps, so that edge_ is read from 1 to 12: step 3 takes entry 4,
        // step 5 entry 5 and step 10 entry 9.
        const int entry = step < 4 ? step + 1 : step < 9 ? step : step - 1;
        const int c = edge_[size_t(entry)];
        if (c < 0)
            continue;
        // One pen per colour: the same colour keeps the pen, style and all.
        if (!haveLast || c != last)
            selectPen(c, style);
        line(p[size_t(step)], p[size_t(step) + 1], b_.penColor_, b_.penStyle_);
        last = c;
        haveLast = true;
    }
    line(p[14], p[15], b_.penColor_, b_.penStyle_);
}

void QxButtonPainter::drawFocusRect(int l, int t, int r, int b)
{
    // The system's focus mark: every other pixel of the frame inverted.
    if (r <= l || b <= t)
        return;
    // The region joins the dots before anything is painted. A corner is met by both loops, and
    // inverting it twice would bring back the old pixel.
    QRegion dots;
    auto dot = [&](int x, int y) {
        if ((x + y) % 2 == 0)
            dots += QRect(x, y, 1, 1);
    };
    for (int x = l; x < r; ++x) {
        dot(x, t);
        dot(x, b - 1);
    }
    for (int y = t; y < b; ++y) {
        dot(l, y);
        dot(r - 1, y);
    }
    p_.save();
    p_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    for (const QRect &rc : dots)
        p_.fillRect(rc, Qt::white);
    p_.restore();
}

void QxButtonPainter::drawFocus(int &focusColor, bool solid, bool &aroundCaption)
{
    if (!(b_.stateBits_ & qxButtons_H::IsDefault))
        return;
    const int shape = b_.buttonShape_;
    if (shape >= 7)
        return;
    if (shape >= 4) {
        if (b_.buttonStyle_ == 2)
            return;
        aroundCaption = true;
    }
    const int W = w_, H = h_;
    if (shape == 0 || shape >= 4) {
        if (focusColor < 0)
            focusColor = 0;
        selectPen(focusColor, 0);
        auto poly = [&](std::initializer_list<QPoint> pts) {
            const QPoint *prev = nullptr;
            for (const QPoint &q : pts) {
                if (prev)
                    line(*prev, q, focusColor, 0);
                prev = &q;
            }
        };
        if (aroundCaption) {
            QRect start;
            int l, t, r, bt;
            if (!b_.text().isEmpty()) {
                start = b_.captionRect_;
                l = start.left(); t = start.top(); r = start.left() + start.width(); bt = start.top() + start.height();
            } else {
                start = b_.imageRect_;
                l = start.left(); t = start.top();
                r = qMin(start.left() + start.width(), W - 4);
                bt = qMin(start.top() + start.height(), H - 4);
            }
            const QRect cr = b_.captionRect_;
            const int m = (cr.left() + cr.width() >= b_.faceRight_ - 4 || cr.left() <= b_.faceLeft_ + 4) ? 1 : 2;
            const int d = ((b_.value_ || pressed()) && b_.buttonStyle_ != 3) ? 1 : 0;
            const int s = shape < 4 ? 1 : 0;
            // An unpressed caption from x 20 to 60 with margin 2 gets a mark from 18 to 62. d
            // follows the one-pixel shift drawCaption gives a pressed caption, sideways only below
            // shape 4.
            const int L = l + d * s - m, T = t + d - m, R = r + 2 * d * s + m, B = bt + 2 * d + m;
            if (solid)
                poly({{L, T}, {R - 1, T}, {R - 1, B - 1}, {L, B - 1}, {L, T}});
            else
                drawFocusRect(L, T, R, B);
        } else {
            const int L = b_.faceLeft_ + 4, T = 4, R = b_.faceRight_ - 4, B = (H - 8) + 4;
            if (solid)
                poly({{L, B}, {L, T}, {R, T}, {R, B}, {L, B}});
            else
                drawFocusRect(L, T, R, B);
        }
        return;
    }
    // Slanted shapes: a mark about 4 pixels inside the outline. A colour that
    // is none draws black.
    const int sL = b_.faceLeft_ != 0 ? 1 : 0;
    const int sR = W > b_.faceRight_ ? 1 : 0;
    const int c = focusColor < 0 ? 0 : focusColor;
    selectPen(c, 0);
    // With a face from 0 to 85 in a width of 100 and H 30, the points are (4,25), (4,4), (84,4),
    // (89,25) and (3,25).
    const QPoint q[5] = {{b_.faceLeft_ + 4 - 6 * sL, H - 5},
                         {4 + 4 * sL, 4},
                         {b_.faceRight_ - 5 + 4 * sR, 4},
                         {W - 5 - 6 * sR, H - 5},
                         {b_.faceLeft_ + 3 - 4 * sL, H - 5}};
    for (int i = 0; i < 4; ++i)
        line(q[i], q[i + 1], c, 0);
}

// ---------------------------------------------------------------- caption

void QxButtonPainter::drawText(const QRect &r, const QString &text, int color)
{
    int flags = Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic;
    flags |= b_.captionAlign_ == 0 ? Qt::AlignLeft : b_.captionAlign_ == 1 ? Qt::AlignRight : Qt::AlignHCenter;
    p_.setPen(qc(color));
    p_.drawText(r, flags, text);
}

void QxButtonPainter::drawCaption(int face, int altColor, bool pressedOffset, bool &singleDisabled)
{
    QRect cr = b_.captionRect_;
    QRect pr = b_.imageRect_;
    if ((pressedOffset || pressed()) && b_.buttonStyle_ != 3) {
        const int dx = b_.buttonShape_ < 4 ? 1 : 0;
        cr.translate(dx, 1);
        pr.translate(dx, 1);
    }
    // The picture goes first, so the caption lies on top. Shapes from 7 up show the picture only
    // while off, and shapes above 4 show the caption only while on.
    if (!b_.value_ || b_.buttonShape_ < 7)
        b_.DrawPicture(p_, pr);
    if (b_.text().isEmpty() || (b_.buttonShape_ > 4 && !b_.value_))
        return;
    QString text = b_.text();
    text.replace(QLatin1String("||"), QLatin1String("\n"));
    p_.setFont(b_.font());
    int color;
    if (enabled()) {
        if (b_.hoverTimerOn_ && !pressed())
            color = sig(vbTranslate(b_.hoverForeColor_));
        else if ((!b_.value_ && b_.gradientMode_ != 0) || b_.buttonStyle_ != 7)
            color = sig(vbTranslate(b_.foreColor_));
        else
            color = altColor;
        // Two shifted copies, one darker and one lighter than the face by 40, sit on either side
        // of the caption: face 0x808080 in style 1 gives 0x585858 at (-1,0) and 0xA8A8A8 at (1,2).
        // The move by (0,1) puts the caption midway between them.
        if (b_.captionStyle_ == 1 || b_.captionStyle_ == 2) {
            const int k = b_.captionStyle_ == 1 ? -40 : 40;
            drawText(cr.translated(-1, 0), text, int(S(quint32(face), k)));
            drawText(cr.translated(1, 2), text, int(S(quint32(face), -k)));
            cr.translate(0, 1);
        }
    } else if (altColor < 0 || b_.gradientMode_ != 0) {
        color = kWhiteI;
        // The white copy goes one pixel down and right, and the grey one then lands over it at the
        // original place; clearing singleDisabled is what lets that second copy through.
        cr.translate(1, 1);
        singleDisabled = false;
    } else {
        color = altColor;
    }
    drawText(cr, text, color);
    if (!enabled() && !singleDisabled)
        drawText(cr.translated(-1, -1), text, kGreyI);
}

