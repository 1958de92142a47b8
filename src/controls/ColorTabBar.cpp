/*
 * Paints a tab strip in which each tab has its own colour, and a tab widget whose page and
 * background match it. The colour table is public and read at each repaint, so a new tab colour
 * shows once the bar is updated. A band or body colour of 0 is filled in from the parent's palette
 * before painting. The tab widget copies both colours into a style sheet, so refreshColors() must
 * run after either is changed.
 */
#include "controls/ColorTabBar.h"

#include <QPainter>
#include <QPainterPath>

#include "controls/VbColor.h"

ColorTabBar::ColorTabBar(QWidget *parent) : QTabBar(parent)
{
    setDrawBase(false);
    setExpanding(false);
    setAutoFillBackground(false);
}

quint32 ColorTabBar::colorOfTab(int i) const
{
    const int n = i + 1;
    // Entry 0 is never used: index 0 reads TabColor[1], index 14 reads TabColor[15], and index 15
    // or -1 gives 0, black.
    return (n >= 1 && n < int(TabColor.size())) ? TabColor[size_t(n)] : 0;
}

QString ColorTabBar::GetTabCaption(int n) const
{
    if (n < 1 || n > count())
        return {};
    return tabText(n - 1).left(254);
}

QRect ColorTabBar::iconRect(int i) const
{
    const QSize s = tabIcon(i).isNull() ? QSize() : iconSize();
    const QRect r = tabRect(i);
    const int x = r.left() + (i == currentIndex() ? 6 : 2);
    const int y = r.top() + (r.height() - s.height()) / 2;
    return QRect(QPoint(x, y), s);
}

void ColorTabBar::resolveColors()
{
    // Asked once: the colour found stays until a caller writes another.
    const QWidget *host = parentWidget() ? parentWidget() : this;
    const quint32 bg = vbValue(host->palette().color(host->backgroundRole()));
    // Since 0 means "not set", black cannot be asked for here: it is replaced by the parent's
    // background.
    if (TabBandColor == 0)
        TabBandColor = bg;
    if (TabBodyColor == 0)
        TabBodyColor = bg;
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
    resolveColors();
    QPainter p(this);
    p.fillRect(rect(), vbColor(TabBandColor));
    for (int i = 0; i < count(); ++i) {
        QRectF r = QRectF(tabRect(i)).adjusted(1.5, 2.5, -1.5, 0);
        const bool cur = i == currentIndex();
        if (!cur)
            r.adjust(0, 3, 0, 0);
        QPainterPath path;
        // The rounded shape reaches 6 pixels below the clip, more than its corner radius of 5, so
        // the lower corners are cut off and the tab ends flat against the page.
        path.addRoundedRect(r.adjusted(0, 0, 0, 6), 5, 5);
        // Every tab keeps its own colour; the current one stands raised.
        const QColor c = vbColor(colorOfTab(i));
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipRect(r);
        p.fillPath(path, c);
        p.setPen(QPen(QColor(90, 100, 110), 1));
        p.drawPath(path);
        p.restore();
        QRectF text = r;
        if (!tabIcon(i).isNull()) {
            // The caption is centred in the part right of the icon.
            const QRect ir = iconRect(i);
            p.drawPixmap(ir, tabIcon(i).pixmap(ir.size(), isTabEnabled(i) ? QIcon::Normal : QIcon::Disabled));
            text.setLeft(ir.right() + 2);
        }
        QFont f = font();
        f.setBold(cur);
        p.setFont(f);
        p.setPen(isTabEnabled(i) ? vbColor(TabTextColor) : QColor(130, 130, 130));
        p.drawText(text, Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine, GetTabCaption(i + 1));
    }
}

ColorTabWidget::ColorTabWidget(QWidget *parent) : QTabWidget(parent), bar_(new ColorTabBar(this))
{
    // The bar must be installed before any page is added; QTabWidget does not support a later
    // change.
    setTabBar(bar_);
    setDocumentMode(false);
    refreshColors();
}

void ColorTabWidget::refreshColors()
{
    // Called from the constructor too, so here the colours are settled before the first repaint,
    // from the palette of that moment.
    bar_->resolveColors();
    const QColor band = vbColor(bar_->TabBandColor);
    const QColor body = vbColor(bar_->TabBodyColor);
    setStyleSheet(QStringLiteral("QTabWidget::pane { background: %1; border: 1px solid #5a646e; top: -1px; }"
                                 "QTabWidget { background: %2; }")
                      .arg(body.name(), band.name()));
    bar_->update();
}
