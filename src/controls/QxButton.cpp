#include "controls/QxButton.h"

#include <QEnterEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "controls/VbColor.h"

qxButtons_H::qxButtons_H(const QString &caption, QWidget *parent) : QAbstractButton(parent)
{
    setText(caption);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] { emit Click(); });
}

void qxButtons_H::setCaption(const QString &c)
{
    setText(c);
    update();
}

void qxButtons_H::setBackColor(quint32 c)
{
    backColor_ = c & 0xFFFFFF;
    if (!(hoverLocks_ & 1))
        hoverColor_ = vbValue(vbColor(backColor_).lighter(115));
    update();
}

void qxButtons_H::setGradientColor(quint32 c)
{
    gradientColor_ = c & 0xFFFFFF;
    update();
}

void qxButtons_H::setGradientMode(int m)
{
    if (m < 0 || m >= 5)
        return;
    gradientMode_ = m;
    update();
}

void qxButtons_H::setFontStyle(int bits)
{
    fontStyle_ = bits;
    update();
}

void qxButtons_H::setHoverBackColor(quint32 c)
{
    hoverColor_ = c & 0xFFFFFF;
    update();
}

void qxButtons_H::setHoverColorLocks(int locks)
{
    hoverLocks_ = locks;
}

QSize qxButtons_H::sizeHint() const
{
    const QFontMetrics fm(font());
    return QSize(fm.horizontalAdvance(text()) + 24, fm.height() + 12);
}

void qxButtons_H::enterEvent(QEnterEvent *e)
{
    hover_ = true;
    update();
    QAbstractButton::enterEvent(e);
}

void qxButtons_H::leaveEvent(QEvent *e)
{
    hover_ = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void qxButtons_H::mouseDoubleClickEvent(QMouseEvent *e)
{
    // The first click of the pair already counted.
    e->accept();
}

bool qxButtons_H::event(QEvent *e)
{
    // An access key clicks at once (no animated press).
    if (e->type() == QEvent::Shortcut) {
        if (isEnabled() && isVisible())
            click();
        return true;
    }
    return QAbstractButton::event(e);
}

void qxButtons_H::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool on = isEnabled();

    // A disabled button keeps its face (the running function stays marked); its caption greys.
    QColor face = vbColor(backColor_);
    if (on && hover_ && !isDown())
        face = vbColor(hoverColor_);
    const QColor other = vbColor(gradientColor_);

    QBrush brush(face);
    if (gradientMode_ >= 1 && gradientMode_ <= 4) {
        QLinearGradient g;
        if (gradientMode_ <= 2)
            g = QLinearGradient(r.topLeft(), r.topRight());
        else
            g = QLinearGradient(r.topLeft(), r.bottomLeft());
        // 2 and 4 run from the gradient colour to the face colour (a raised face).
        const bool reverse = gradientMode_ == 1 || gradientMode_ == 3;
        g.setColorAt(0, reverse ? face : other);
        g.setColorAt(1, reverse ? other : face);
        brush = QBrush(g);
    }
    if (isDown())
        brush = QBrush(face.darker(112));

    QPainterPath path;
    path.addRoundedRect(r, 4, 4);
    p.fillPath(path, brush);
    if (on && !isDown()) {
        // A thin highlight inside the top edge.
        p.setPen(QPen(QColor(255, 255, 255, 150), 1));
        p.drawLine(QPointF(r.left() + 4, r.top() + 1.5), QPointF(r.right() - 4, r.top() + 1.5));
    }
    p.setPen(QPen(on ? QColor(52, 70, 88) : QColor(140, 150, 158), 1));
    p.drawPath(path);
    if (hasFocus() && on) {
        p.setPen(QPen(QColor(60, 70, 80, 140), 1, Qt::DotLine));
        p.drawRoundedRect(r.adjusted(3, 3, -3, -3), 2, 2);
    }

    QFont f = font();
    f.setBold(fontStyle_ & 2);
    f.setItalic(fontStyle_ & 4);
    f.setUnderline(fontStyle_ & 8);
    p.setFont(f);
    int align = Qt::AlignVCenter | Qt::TextShowMnemonic;
    align |= CaptionAlign == 0 ? Qt::AlignLeft : CaptionAlign == 1 ? Qt::AlignRight : Qt::AlignHCenter;
    QRectF tr = r.adjusted(6, 0, -6, 0);
    if (isDown())
        tr.translate(1, 1);
    if (!on) {
        // Etched caption.
        p.setPen(QColor(255, 255, 255, 170));
        p.drawText(tr.translated(1, 1), align, text());
        p.setPen(QColor(120, 126, 130));
    } else {
        p.setPen(QColor(20, 24, 28));
    }
    p.drawText(tr, align, text());
}
