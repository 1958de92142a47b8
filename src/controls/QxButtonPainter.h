#pragma once
// The drawing tools of the button's back buffer, for the button's own files
// only: fills, edges, focus mark, caption, gradients and the eight painters.
// Colours here are signed: a negative colour means "not drawn" (or a
// system-colour code, turned into RGB where it is drawn).
#include <QPainter>
#include <QPoint>
#include <array>

#include "controls/QxButton.h"

class QxButtonPainter {
public:
    QxButtonPainter(qxButtons_H &b, QPainter &p);

    // Runs the painter of the button's style; returns what it left for the
    // screen: 0 nothing, 1 the buffer, 3 or 4 the buffer and the outline.
    int paint();
    int outlineColor() const { return edge_[12]; }

    // Primitives, also used by the shape routines.
    void drawRect(int l, int t, int r, int b, int fill, int border = -1);
    void setPixel(int x, int y, int color);
    void line(QPoint a, QPoint b, int color, int style);  // without its end point
    void frameRegion(const QRegion &r, int color);
    void gradientFill(int colorA, int colorB, int mode);
    void setClip(const QRegion &r);  // an empty region removes the clip

private:
    bool pressed() const { return b_.isPressed(); }
    bool checked() const { return b_.mode_ > 0 && b_.value_; }
    bool checkedOrHeld() const { return b_.value_ || (b_.mode_ > 0 && b_.heldDown_); }
    bool enabled() const { return b_.isEnabled(); }
    void selectPen(int color, int style);

    void fillFace(int face, int &gradient, int &hover);
    void setShapeClip();
    void drawBorder(int outerPenStyle);
    void drawFocus(int &focusColor, bool solid, bool &aroundCaption);
    void drawFocusRect(int l, int t, int r, int b);
    void drawCaption(int face, int altColor, bool pressedOffset, bool &singleDisabled);
    void drawText(const QRect &r, const QString &text, int color);

    void paintStyle2();
    void paintCommon();
    void paintStyle7();
    void edgesStyle0(int &focus);
    void edgesStyle1(int &focus, bool fourOnly);
    void edgesStyle3(int face);
    void edgesStyle5();
    void edgesStyle6(int &focus, int face);
    void outline();

    qxButtons_H &b_;
    QPainter &p_;
    int w_;
    int h_;
    std::array<QPoint, 16> pts_{};
    std::array<int, 13> edge_{};  // entries 1..12
    int visualState_ = 0;
    int drawResult_ = 0;
};
