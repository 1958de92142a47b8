// The tab strip paints tab n with TabColor[n].
#include <gtest/gtest.h>

#include <QImage>
#include <QIcon>
#include <QLabel>
#include <QPixmap>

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

TEST(ColorTabBar, UnwrittenTabsAreBlackAndZeroColoursTakeTheParents)
{
    QWidget parent;
    QPalette pal = parent.palette();
    pal.setColor(QPalette::Window, QColor(10, 120, 30));
    parent.setPalette(pal);
    auto *tabs = new ColorTabWidget(&parent);
    for (int i = 0; i < 3; ++i)
        tabs->addTab(new QLabel(QStringLiteral("pagina")), QStringLiteral("Tab %1").arg(i + 1));
    ColorTabBar *bar = tabs->colorTabBar();
    bar->TabColor[1] = vbRgb(255, 0, 0);
    bar->TabBandColor = 0;
    tabs->resize(400, 200);
    parent.resize(420, 220);
    parent.show();
    const QImage img = bar->grab().toImage();
    // Tab 2 was never coloured.
    const QRect r1 = bar->tabRect(1);
    EXPECT_EQ(img.pixelColor(r1.left() + 5, r1.center().y() + 2), QColor(0, 0, 0));
    EXPECT_EQ(bar->colorOfTab(15), 0u);  // past the table's end: as never coloured
    // The band behind the row took a real colour and keeps it.
    EXPECT_NE(bar->TabBandColor, 0u);
    const quint32 band = bar->TabBandColor;
    EXPECT_EQ(img.pixelColor(bar->width() - 2, 1), vbColor(band));
    bar->grab();
    EXPECT_EQ(bar->TabBandColor, band);
    EXPECT_EQ(bar->GetTabCaption(2), QStringLiteral("Tab 2"));
    EXPECT_EQ(bar->GetTabCaption(0), QString());
    EXPECT_EQ(bar->GetTabCaption(4), QString());
}

TEST(ColorTabBar, TheCurrentTabsIconStandsFurtherIn)
{
    ColorTabWidget tabs;
    QPixmap px(16, 16);
    px.fill(Qt::blue);
    tabs.addTab(new QLabel(QStringLiteral("a")), QIcon(px), QStringLiteral("Uno"));
    tabs.addTab(new QLabel(QStringLiteral("b")), QIcon(px), QStringLiteral("Due"));
    tabs.addTab(new QLabel(QStringLiteral("c")), QStringLiteral("Tre"));
    tabs.resize(400, 200);
    tabs.show();
    ColorTabBar *bar = tabs.colorTabBar();
    tabs.setCurrentIndex(0);
    EXPECT_EQ(bar->iconRect(0).left(), bar->tabRect(0).left() + 6);
    EXPECT_EQ(bar->iconRect(1).left(), bar->tabRect(1).left() + 2);
    EXPECT_TRUE(bar->iconRect(2).isEmpty());  // no icon, the caption spans the tab
    const QImage img = bar->grab().toImage();
    EXPECT_EQ(img.pixelColor(bar->iconRect(0).center()), QColor(0, 0, 255));
}
