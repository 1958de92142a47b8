// Layout, shapes and pictures of the button: where the caption and the
// picture go, the window region of each shape with its inner rings, and the
// picture drawn with its top-left colour transparent, greyed when disabled.
#include <QPolygon>
#include <memory>

#include "controls/QxButtonColors.h"
#include "controls/QxButtonPainter.h"
#include "controls/VbColor.h"

using controls::nint;

namespace {

// A Windows-style rectangle: right and bottom are outside it.
QRect ltrb(int l, int t, int r, int b)
{
    // QRect takes a width, while its own right() is the last column inside: ltrb(2, 0, 10, 5)
    // covers columns 2 to 9.
    return QRect(l, t, r - l, b - t);
}

// The pixels whose centres lie inside a small corner triangle.
QRegion cornerTriangle(QPoint a, QPoint b, QPoint c)
{
    // Only pixels whose centre lies strictly inside are cut: a centre on the
    // slanted side stays, so the pixel diagonally inside each cut corner is
    // left for the painter to round the frame with.
    const QRect box = QPolygon(QList<QPoint>{a, b, c}).boundingRect();
    // The sign tells on which side of the line p to q the point lies. Three equal signs mean
    // inside, and since both signs are accepted the corners may be given in either turning
    // direction.
    auto side = [](QPoint p, QPoint q, double x, double y) {
        return double(q.x() - p.x()) * (y - p.y()) - double(q.y() - p.y()) * (x - p.x());
    };
    QRegion out;
    for (int y = box.top() - 1; y <= box.bottom() + 1; ++y)
        for (int x = box.left() - 1; x <= box.right() + 1; ++x) {
            const double cx = x + 0.5, cy = y + 0.5;
            const double s1 = side(a, b, cx, cy), s2 = side(b, c, cx, cy), s3 = side(c, a, cx, cy);
            if ((s1 > 0 && s2 > 0 && s3 > 0) || (s1 < 0 && s2 < 0 && s3 < 0))
                out += QRect(x, y, 1, 1);
        }
    return out;
}

// The tolerance is per channel and includes its limits: a key value of 200 matches 197 to 203.
// Alpha is not compared.
bool nearKey(QRgb p, QRgb key)
{
    return std::abs(qRed(p) - qRed(key)) <= 3 && std::abs(qGreen(p) - qGreen(key)) <= 3
        && std::abs(qBlue(p) - qBlue(key)) <= 3;
}

} // namespace

// ---------------------------------------------------------------- layout

void qxButtons_H::CalcLayout(bool &rebuildPicture)
{
    // Relies on faceLeft_ and faceRight_ as CreateButtonRegion sets them, so the shape has to be
    // settled before the layout.
    const int SW = width(), SH = height();
    const int P = imgSize_ == 0 ? 16 : imgSize_;
    const bool pic = hasPicture();
    const int FL = faceLeft_, FR = faceRight_;
    // L and R bound the band for caption and picture, W is the width used for centring. A slanted
    // side lends a third of its slope: with a width of 100, a height of 29 and shape 2, faceRight_
    // is 70 and R becomes 30 / 3 + 70 = 80.
    int L, R, W;
    switch (buttonShape_) {
    case 1: L = FL - FL / 3 + 3; R = SW; W = SW - L; break;
    case 2: L = 0; R = (SW - FR) / 3 + FR; W = R; break;
    case 3: L = FL - FL / 3 + 3; R = (SW - FR) / 3 + FR; W = R - L; break;
    case 7:
    case 8: L = 3; R = FR - 3; W = FR - 3; break;
    default: L = 0; R = SW; W = FR; break;
    }
    int PL = 0, PR = 0, PT = 0, PB = 0;
    // Only pictures up to 32 take room away from the caption; larger ones lie behind it, and all
    // four reserves stay 0.
    if (pic && P <= 32) {
        switch (imageAlign_) {
        case 0:
        case 1: PL = P; break;
        case 2:
        case 3: PR = P; break;
        case 4: PT = P; break;
        case 5: PB = P; break;
        default: break;
        }
    }
    const QString caption = text();
    int TW = 0, TH = 0;
    if (!caption.isEmpty()) {
        QString t = caption;
        t.replace(QLatin1String("||"), QLatin1String("\r\n"));
        // The 8 covers a margin of 4 on both sides. The clamp to 0 keeps a very small button from
        // giving a negative measuring box.
        const QRect room(0, 0, qMax(0, W - 8 - ((PL || PR) ? P : 0)), qMax(0, SH - 8 - ((PT || PB) ? P : 0)));
        // The mnemonic flag leaves the ampersand out of the measured width, as it is not shown as
        // a character.
        const QRect m = QFontMetrics(font()).boundingRect(room, Qt::TextWordWrap | Qt::TextShowMnemonic, t);
        TW = m.width();
        TH = m.height();
        // A caption style other than 0 gets 2 more pixels each way.
        if (captionStyle_ != 0) {
            TW += 2;
            TH += 2;
        }
    }
    int x;
    if (captionAlign_ == 0)
        x = L + 4 + PL + (PL > 0 ? 4 : 0);
    else if (captionAlign_ == 1)
        x = R - PR - 4 - TW - (PR > 0 ? 4 : 0);
    else if (PL > 0 && imageAlign_ == 1)
        x = L + 4 + PL + (W - (TW + PL + 4)) / 2;
    else if (PR > 0 && imageAlign_ == 3)
        x = L + (W - (TW + PR + 4)) / 2;
    else
        x = L + PL + (W - (PL + PR) - TW) / 2;
    int cl = x, ct = 0, cr = x + TW, cb = TH;
    int il = 0, it = 0;
    if (pic) {
        int down = 0;
        switch (imageAlign_) {
        case 1: il = caption.isEmpty() ? L + 4 : cl - 4 - PL; break;
        case 2: il = R - 4 - PR; break;
        case 3: il = caption.isEmpty() ? R - 4 - PR : cr + 4; break;
        case 4: {
            // V is the height left over. For a height of 60, a text of 14 and a picture of 16 it
            // is 30: the picture covers 15 to 31 and the caption starts at 33. Case 5 mirrors
            // this, with the caption from 17 and the picture from 33.
            const int V = SH - (TH + PT);
            it = V / 2;
            down = V / 2 + 2 + PT;
            break;
        }
        case 5: {
            const int V = SH - (TH + PB);
            it = V / 2 + TH + 4;
            down = V / 2 + 2;
            break;
        }
        default: il = L + 4; break;
        }
        // Pictures above or below the caption are centred across the band; the others are centred
        // vertically, on their own and apart from the caption.
        if (imageAlign_ >= 4) {
            il = L + (W - P) / 2;
        } else {
            down = (SH - TH) / 2;
            it = (SH - P) / 2;
        }
        ct += down;
        cb += down;
    } else {
        ct += (SH - TH) / 2;
        cb += (SH - TH) / 2;
    }
    auto keepInside = [&](int &l, int &t, int &r, int &b) {
        t = qMax(t, 4);
        l = qMax(l, L + 4);
        r = qMin(r, R - 4);
        b = qMin(b, SH - 5);
    };
    keepInside(cl, ct, cr, cb);
    captionRect_ = ltrb(cl, ct, cr, cb);

    int ir = il + P, ib = it + P;
    if (!pic) {
        imageRect_ = QRect();
    } else if (P <= 32) {
        keepInside(il, it, ir, ib);
        imageRect_ = ltrb(il, it, ir, ib);
    } else if (P == 40) {
        // Size 40 stretches the picture over the button without keeping its proportions. The
        // prepared image depends on the button's size, hence the forced rebuild.
        imageRect_ = buttonShape_ == 6 ? ltrb(1, 1, SW - 1, SH - 1) : ltrb(3, 3, SW - 3, SH - 3);
        rebuildPicture = true;
    } else if (buttonShape_ >= 7) {
        // No rebuild is asked for here, because CreateButtonRegion has already prepared the
        // picture at this size while cutting the window region from it.
        imageRect_ = ltrb(0, 0, SW, SH);
    } else {
        int w = 0, h = 0;
        ScaleToFit(W - 12, SH - 12, w, h);
        const int l = L + (W - w) / 2, t = (SH - h) / 2;
        imageRect_ = ltrb(l, t, l + w, t + h);
        rebuildPicture = true;
    }
    if (rebuildPicture && pic)
        PrepareImage(imageRect_.width(), imageRect_.height(), nullptr);
}

// ---------------------------------------------------------------- shapes

void qxButtons_H::CreateButtonRegion()
{
    // Back to the values of an upright shape first, so that a slant, clip or inner ring of the
    // previous shape does not outlive a change.
    faceLeft_ = 0;
    faceRight_ = width();
    bufferClip_ = QRegion();
    bufferClipOn_ = false;
    faceRegion_ = QRegion();
    innerRegion_ = QRegion();
    int SW = width(), SH = height();
    const bool on = isEnabled();
    QRegion R;

    // This cuts one pixel, (0, 0): the centres of (1, 0) and (0, 1) lie on the slanted side and
    // stay. The bottom corners use legs of 3 and lose three pixels each. They are lambdas because
    // SW can still change before they are used.
    const QRegion cutTL = cornerTriangle({0, 0}, {2, 0}, {0, 2});
    auto cutBL = [&] { return cornerTriangle({0, SH}, {3, SH}, {0, SH - 3}); };
    auto cutTR = [&] { return cornerTriangle({SW, 0}, {SW - 2, 0}, {SW, 2}); };
    auto cutBR = [&] { return cornerTriangle({SW, SH}, {SW - 3, SH}, {SW, SH - 3}); };
    auto px = [](int x, int y) { return QRegion(x, y, 1, 1); };
    // The corner trims of a style, on the left or the right side only.
    auto trim = [&](QRegion &r, bool left, bool right) {
        switch (buttonStyle_) {
        case 1:
            if (left)
                r -= px(0, 0) + px(0, SH - 1);
            if (right)
                r -= px(SW - 1, SH - 1) + px(SW - 1, 0);
            break;
        case 3:
            // Style 3 loses its corner pixels only while enabled, so its region depends on the
            // enabled state and not just on size and style.
            if (on) {
                if (left)
                    r -= px(0, SH - 1);
                if (right)
                    r -= px(SW - 1, 0);
            }
            break;
        case 2:
        case 7:
            if (left)
                r -= cutTL + cutBL();
            if (right)
                r -= cutTR() + cutBR();
            break;
        default:
            break;
        }
    };

    // The painter is opened on first use, after any replacement of buffer_ below; opened earlier
    // it would still be active on the image being replaced. It is held here because the returned
    // QxButtonPainter only refers to it.
    std::unique_ptr<QPainter> painter;
    auto bufferPainter = [&]() -> QxButtonPainter {
        if (!painter)
            painter = std::make_unique<QPainter>(&buffer_);
        return QxButtonPainter(*this, *painter);
    };

    switch (buttonShape_) {
    case 0:
        R = QRegion(0, 0, SW + 1, SH + 1);
        trim(R, true, true);
        break;
    case 1:
    case 2:
    case 3: {
        const int k = SH + 1;
        // The slant takes k columns and at least 5 must remain beside it. The width grows in steps
        // of 5: with a height of 20, k is 21 and a width of 18 goes over 23 to 28.
        if (SW < k + 5) {
            int n = SW;
            while (n - k < 5)
                n += 5;
            drawingDelayed_ = true;
            resize(n, height());
            faceRight_ = width();
            drawingDelayed_ = false;
            // The width is read back instead of taking n, since Qt keeps a resize within the
            // widget's size limits.
            SW = width();
            if (buffer_.size() != size()) {
                buffer_ = QImage(size(), QImage::Format_RGB32);
                buffer_.fill(Qt::black);
            }
        }
        const int m = SW - k;
        // The points run top left, bottom left, bottom right, top right. Moving poly[1] slants the
        // left side and moving poly[3] the right one; shape 3 moves both and so has no upright
        // side to trim.
        QPolygon poly{QPoint(0, 0), QPoint(0, SH + 1), QPoint(SW + 1, SH + 1), QPoint(SW + 1, 0)};
        if (buttonShape_ != 2) {
            poly[1] = QPoint(k, SH + 1);
            faceLeft_ = k;
        }
        if (buttonShape_ != 1) {
            poly[3] = QPoint(m + 1, 0);
            faceRight_ = m;
        }
        R = QRegion(poly, Qt::WindingFill);
        if (buttonShape_ == 2)
            trim(R, true, false);
        else if (buttonShape_ == 1)
            trim(R, false, true);
        break;
    }
    case 4:
    case 5:
    case 6:
        R = QRegion(0, 0, SW, SH, QRegion::Ellipse);
        // The rim is painted into the buffer here, once per shape change, and not by the redraw.
        // Style 5 goes without it.
        if (buttonStyle_ != 5 && !buffer_.isNull()) {
            QxButtonPainter bp = bufferPainter();
            if (buttonShape_ == 6)
                bp.frameRegion(R, 0);
            else
                bp.gradientFill(0xFFFFFF, 0x808080, 3);
        }
        faceRegion_ = QRegion(1, 1, SW - 2, SH - 2, QRegion::Ellipse);
        innerRegion_ = QRegion(2, 2, SW - 4, SH - 4, QRegion::Ellipse);
        break;
    case 7:
    case 8: {
        if (imageWidth_ == 0 || imageHeight_ == 0)
            return;  // the window keeps its region
        int w = 0, h = 0;
        // The button gives up its own proportions and takes those of the picture, as large as fits
        // the present size.
        ScaleToFit(SW, SH, w, h);
        drawingDelayed_ = true;
        resize(w, h);
        faceRight_ = width();
        drawingDelayed_ = false;
        SW = width();
        SH = height();
        if (buffer_.size() != size()) {
            buffer_ = QImage(size(), QImage::Format_RGB32);
            buffer_.fill(Qt::black);
        }
        R = QRegion(0, 0, SW, SH);
        PrepareImage(SW, SH, &R);
        const QRect rb = R.boundingRect();
        const QRect fb = faceRegion_.boundingRect();
        // Moves the shrunken region so that its bounds start one pixel inside those of R. If R and
        // the region both start at column 0, the shift is 1; if R starts at 1 and the region
        // already at 2, it is 0. The inner region gets the same with 2.
        faceRegion_.translate(rb.left() - fb.left() + 1, rb.top() - fb.top() + 1);
        const QRect ib = innerRegion_.boundingRect();
        innerRegion_.translate(rb.left() - ib.left() + 2, rb.top() - ib.top() + 2);
        QxButtonPainter bp = bufferPainter();
        if (buttonShape_ == 8)
            bp.gradientFill(0xFFFFFF, 0x808080, 3);
        else
            bp.frameRegion(R, int(vbTranslate(backColor_)));
        // RedrawButton starts with this clip, which protects the rim just painted outside it. An
        // empty region turns the clip off.
        bufferClip_ = faceRegion_;
        bufferClipOn_ = !faceRegion_.isEmpty();
        break;
    }
    default:
        break;
    }
    windowRegion_ = R;
    // The visible part of the window is its region; the extra row and column
    // that the rectangle carries lie outside the widget anyway.
    setMask(R & QRegion(rect()));
    if (faceRight_ == 0)
        faceRight_ = width();
}

// The smaller of the two ratios wins, so the whole picture fits, and small pictures are enlarged:
// 64 by 32 in a box of 100 by 100 gives 1.5625 and 3.125, hence 100 by 50. A picture without a
// size gives 0 by 0.
void qxButtons_H::ScaleToFit(int boxW, int boxH, int &w, int &h) const
{
    if (imageWidth_ <= 0 || imageHeight_ <= 0) {
        w = h = 0;
        return;
    }
    const double rW = double(boxW) / imageWidth_;
    const double rH = double(boxH) / imageHeight_;
    const double r = rH < rW ? rH : rW;
    w = nint(imageWidth_ * r);
    h = nint(imageHeight_ * r);
}

// ---------------------------------------------------------------- pictures

void qxButtons_H::PrepareImage(int w, int h, QRegion *region)
{
    if (picture_.isNull())
        return;
    // Cleared ahead of the checks, so an icon or an empty size leaves no prepared image from an
    // earlier picture.
    imageHandle_ = QImage();
    if (imageType_ == 1)
        return;  // icons are drawn straight from the picture
    if (w <= 0 || h <= 0)
        return;
    // Fast scaling copies pixels without blending. Smooth scaling would mix the key colour into
    // its neighbours and leave a fringe that no longer matches. The 32-bit format is what allows
    // the rows to be read as QRgb.
    imageHandle_ = picture_.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                       .convertToFormat(QImage::Format_RGB32);
    const QRgb key = imageHandle_.pixel(0, 0);
    if (region) {
        faceRegion_ = QRegion(0, 0, width(), height());
        innerRegion_ = faceRegion_;
    }
    for (int y = 0; y < h; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(imageHandle_.scanLine(y));
        int start = -1;
        // x runs one step past the row, so that a run of key pixels reaching the right border is
        // closed as well.
        for (int x = 0; x <= w; ++x) {
            const bool match = x < w && nearKey(row[x], key);
            if (match) {
                // Near matches become the exact key, which lets BlitTransparent test for equality.
                row[x] = key;
                if (start < 0)
                    start = x;
            } else if (start >= 0) {
                if (region) {
                    *region -= QRegion(start, y, x - start, 1);
                    // Widening each run shrinks the shape by one pixel here and by two below. A
                    // run over columns 4 to 6 in row 5 takes columns 3 to 7 of rows 4 to 6 from
                    // the face, and 2 to 8 of rows 3 to 7 from the inner region.
                    faceRegion_ -= QRegion(start - 1, y - 1, x - start + 2, 3);
                    innerRegion_ -= QRegion(start - 2, y - 2, x - start + 4, 5);
                }
                start = -1;
            }
        }
    }
    imageDrawWidth_ = w;
    imageDrawHeight_ = h;
}

void qxButtons_H::BlitTransparent(QPainter &p, const QRect &dest, int width, int height)
{
    if (imageHandle_.isNull())
        return;
    const int dW = dest.width(), dH = dest.height();
    // Only shrinks: 40 by 20 into 20 by 20 gives a ratio of 0.5 and 20 by 10. The result keeps to
    // the top left of dest.
    if (width > dW || height > dH) {
        const float r = qMin(float(dW) / float(width), float(dH) / float(height));
        width = qRound(width * r);
        height = qRound(height * r);
    }
    if (width <= 0 || height <= 0)
        return;
    // The key colour is left out; everything else is copied.
    QImage keyed = imageHandle_.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = imageHandle_.pixel(0, 0) | 0xFF000000u;
    for (int y = 0; y < keyed.height(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x)
            if ((row[x] | 0xFF000000u) == key)
                row[x] = 0;
    }
    p.drawImage(QRect(dest.topLeft(), QSize(width, height)), keyed);
}

void qxButtons_H::DrawPicture(QPainter &p, QRect rect)
{
    if (!hasPicture())
        return;
    // Prepares the picture on demand when no scaled copy exists yet; icons have none by design.
    if (imageHandle_.isNull() && imageType_ != 1)
        PrepareImage(rect.width(), rect.height(), nullptr);
    if (buttonShape_ >= 7) {
        rect = QRect(0, 0, width(), height());
        // The pressed look comes from drawing the picture one pixel smaller on each side.
        if (isPressed())
            rect.adjust(1, 1, -1, -1);
    }
    const int w = rect.width(), h = rect.height();
    if (w <= 0 || h <= 0)
        return;
    auto drawInto = [&](QPainter &q, const QRect &r) {
        if (imageType_ == 1)
            q.drawImage(r, picture_);
        else
            BlitTransparent(q, r, w, h);
    };
    if (isEnabled()) {
        drawInto(p, rect);
        return;
    }
    // Greyed: where the picture is white the face stays, elsewhere the grey
    // brush shows, bit by bit: (S and D) or (not S and grey).
    QImage src(w, h, QImage::Format_RGB32);
    // White has all colour bits set, so the parts the picture leaves transparent later keep the
    // face unchanged under the AND.
    src.fill(Qt::white);
    {
        QPainter q(&src);
        drawInto(q, QRect(0, 0, w, h));
    }
    QImage notSAndGrey = src;
    for (int y = 0; y < h; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(notSAndGrey.scanLine(y));
        // A white pixel gives 0 here and a black one 0x808080; the alpha byte is set again because
        // the inversion has changed it.
        for (int x = 0; x < w; ++x)
            row[x] = 0xFF000000u | (~row[x] & 0x00808080u);
    }
    p.save();
    // AND has to come before OR. On a face of 0xC0C0C0 a black pixel first clears it and then
    // becomes 0x808080, while a white one leaves 0xC0C0C0 through both steps.
    p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    p.drawImage(rect.topLeft(), src);
    p.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
    p.drawImage(rect.topLeft(), notSAndGrey);
    p.restore();
}
