#include "shell/ui/CompactStyle.h"

#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

namespace {

// Room around and between the controls, in pixels: the original layout kept
// about 4 px to a window's edge and 3 px between neighbours.
constexpr int kMargin = 4;
constexpr int kSpacing = 3;
// What a one-line control adds to its font's height (the original's text
// box is 19 px high with an 8-point font, its list box 21 px).
constexpr int kLineExtra = 6;
constexpr int kComboExtra = 8;
constexpr int kButtonExtra = 9;

int lineHeight(const QStyleOption *option, const QWidget *widget, int extra)
{
    const QFontMetrics fm = widget ? widget->fontMetrics() : option->fontMetrics;
    return fm.height() + extra;
}

}  // namespace

CompactStyle::CompactStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
    setObjectName(QStringLiteral("compact"));
}

int CompactStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_LayoutLeftMargin:
    case PM_LayoutTopMargin:
    case PM_LayoutRightMargin:
    case PM_LayoutBottomMargin:
        return kMargin;
    case PM_LayoutHorizontalSpacing:
    case PM_LayoutVerticalSpacing:
        return kSpacing;
    case PM_TabBarTabHSpace:
        return 16;
    case PM_TabBarTabVSpace:
        return 6;
    case PM_ButtonMargin:
        return 4;
    case PM_CheckBoxLabelSpacing:
    case PM_RadioButtonLabelSpacing:
        return 4;
    case PM_MdiSubWindowFrameWidth:
        return 3;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QSize CompactStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                     const QWidget *widget) const
{
    QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
    switch (type) {
    case CT_LineEdit:
    case CT_SpinBox:
        s.setHeight(qMin(s.height(), qMax(size.height(), lineHeight(option, widget, kLineExtra))));
        break;
    case CT_ComboBox:
        s.setHeight(qMin(s.height(), lineHeight(option, widget, kComboExtra)));
        break;
    case CT_PushButton:
        s.setHeight(qMin(s.height(), qMax(size.height() + 4, lineHeight(option, widget, kButtonExtra))));
        break;
    default:
        break;
    }
    return s;
}
