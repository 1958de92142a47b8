// The tab strips of the parameter window and of the maintenance window as
// they reach the screen: the selected tab in the selection colour, every other
// tab in the normal one, and the selection moving with a click on a tab.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include "BoardRig.h"
#include "controls/ColorTabBar.h"
#include "editor/FormProgGPRS.h"
#include "maintenance/ui/FormTarget.h"

namespace {

const QColor kSelection(240, 128, 128);  // 8421616
const QColor kNormal(224, 255, 255);     // 16777184

// The colour inside tab i, clear of its caption and its outline.
QColor inside(const ColorTabBar *bar, const QImage &img, int i)
{
    const QRect r = bar->tabRect(i);
    return img.pixelColor(r.left() + 5, r.center().y() + 2);
}

void expectSelected(ColorTabBar *bar, int selected)
{
    const QImage img = bar->grab().toImage();
    for (int i = 0; i < bar->count(); ++i)
        EXPECT_EQ(inside(bar, img, i), i == selected ? kSelection : kNormal) << "tab " << i + 1;
}

void clickTab(ColorTabBar *bar, int i)
{
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(i).center());
    QCoreApplication::processEvents();
}

TEST(TabStripWindows, ParameterWindowShowsTheSelectedTabInTheSelectionColour)
{
    testsupport::BoardRig rig;
    FormProgGPRS w(rig.st, nullptr);
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.resize(w.minimumSize());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ColorTabBar *bar = w.tbsPROG->colorTabBar();
    ASSERT_EQ(bar->count(), 7);
    expectSelected(bar, 0);
    for (int i : {3, 6, 0}) {
        clickTab(bar, i);
        ASSERT_EQ(w.tbsPROG->currentIndex(), i);
        expectSelected(bar, i);
    }
    w.close();
}

TEST(TabStripWindows, MaintenanceWindowShowsTheSelectedTabInTheSelectionColour)
{
    testsupport::BoardRig rig;
    rig.st.shell.TipoFunzione = 3;
    maintenance::ui::FormTarget w(rig.st, &rig.pump);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ColorTabBar *bar = w.tbsCAMPO->colorTabBar();
    ASSERT_EQ(bar->count(), 6);
    // Every tab is whole on the strip, none behind scroll arrows.
    EXPECT_FALSE(bar->usesScrollButtons());
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(bar->rect().contains(bar->tabRect(i))) << i;
    expectSelected(bar, 0);
    for (int i : {2, 5, 1}) {
        clickTab(bar, i);
        ASSERT_EQ(w.tbsCAMPO->currentIndex(), i);
        expectSelected(bar, i);
    }
}

} // namespace
