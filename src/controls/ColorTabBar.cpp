#include "controls/ColorTabBar.h"

#include <QPainter>
#include <QPainterPath>

#include "controls/VbColor.h"

ColorTabBar::ColorTabBar(QWidget *parent) : QTabBar(parent)
{
    TabColor.fill(vbRgb(230, 230, 230));
    setDrawBase(false);
    setExpanding(false);
    setAutoFillBackground(false);
}

quint32 ColorTabBar::colorOfTab(int i) const
{
    const int n = i + 1;
    return (n >= 0 && n < int(TabColor.size())) ? TabColor[n] : TabColor[0];
}

QSize ColorTabBar::tabSizeHint(int index) const
{
    QSize s = QTabBar::tabSizeHint(index);
    s.setHeight(qMax(s.height(), fontMetrics().height() + 12));
    s.setWidth(s.width() + 12);
    return s;
}

void ColorTabBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), vbColor(TabBandColor));
    for (int i = 0; i < count(); ++i) {
        QRectF r = QRectF(tabRect(i)).adjusted(1.5, 2.5, -1.5, 0);
        const bool cur = i == currentIndex();
        if (!cur)
            r.adjust(0, 3, 0, 0);
        QPainterPath path;
        path.addRoundedRect(r.adjusted(0, 0, 0, 6), 5, 5);
        // Every tab keeps its own colour; the current one stands raised.
        const QColor c = vbColor(colorOfTab(i));
        p.save();
        p.setClipRect(r);
        p.fillPath(path, c);
        p.setPen(QPen(QColor(90, 100, 110), 1));
        p.drawPath(path);
        p.restore();
        QFont f = font();
        f.setBold(cur);
        p.setFont(f);
        p.setPen(isTabEnabled(i) ? vbColor(TabTextColor) : QColor(130, 130, 130));
        p.drawText(r, Qt::AlignCenter | Qt::TextShowMnemonic, tabText(i));
    }
}

ColorTabWidget::ColorTabWidget(QWidget *parent) : QTabWidget(parent), bar_(new ColorTabBar(this))
{
    setTabBar(bar_);
    setDocumentMode(false);
    refreshColors();
}

void ColorTabWidget::refreshColors()
{
    const QColor band = vbColor(bar_->TabBandColor);
    const QColor body = vbColor(bar_->TabBodyColor);
    setStyleSheet(QStringLiteral("QTabWidget::pane { background: %1; border: 1px solid #5a646e; top: -1px; }"
                                 "QTabWidget { background: %2; }")
                      .arg(body.name(), band.name()));
    bar_->update();
}
