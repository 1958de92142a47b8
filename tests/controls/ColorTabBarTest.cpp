// The tab strip paints tab n with TabColor[n].
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>

#include "controls/ColorTabBar.h"
#include "controls/VbColor.h"

TEST(ColorTabBar, TabNIsPaintedWithTabColorN)
{
    ColorTabWidget tabs;
    for (int i = 0; i < 3; ++i)
        tabs.addTab(new QLabel(QStringLiteral("pagina")), QStringLiteral("Tab %1").arg(i + 1));
    ColorTabBar *bar = tabs.colorTabBar();
    bar->TabColor[1] = vbRgb(255, 0, 0);
    bar->TabColor[2] = vbRgb(0, 0, 255);
    bar->TabColor[3] = vbRgb(0, 200, 0);
    bar->TabTextColor = vbRgb(255, 255, 255);
    tabs.resize(400, 200);
    tabs.show();
    tabs.setCurrentIndex(0);
    EXPECT_EQ(bar->colorOfTab(0), vbRgb(255, 0, 0));
    EXPECT_EQ(bar->colorOfTab(2), vbRgb(0, 200, 0));

    const QImage img = bar->grab().toImage();
    // A point inside the first (current) tab, clear of its caption.
    const QRect r0 = bar->tabRect(0);
    EXPECT_EQ(img.pixelColor(r0.left() + 5, r0.center().y()), QColor(255, 0, 0));
    // The tabs that are not current keep their own colour too.
    const QRect r1 = bar->tabRect(1);
    EXPECT_EQ(img.pixelColor(r1.left() + 5, r1.center().y() + 2), QColor(0, 0, 255));
    const QRect r2 = bar->tabRect(2);
    EXPECT_EQ(img.pixelColor(r2.left() + 5, r2.center().y() + 2), QColor(0, 200, 0));
    // A colour changed later shows at the next redraw.
    bar->TabColor[2] = vbRgb(250, 250, 0);
    const QImage again = bar->grab().toImage();
    EXPECT_EQ(again.pixelColor(r1.left() + 5, r1.center().y() + 2), QColor(250, 250, 0));
}
