// Tabs 4-7 inside the parameter window: the refresh fills them, and a tab
// shows what a choice on another tab changed once it is selected.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <memory>

#include "AppState.h"
#include "editor/FormProgGPRS.h"
#include "editor/pages/PlantsPage.h"
#include "editor/pages/InputsPage.h"

TEST(IoTabsWindow, PlantTabShowsAnInputAssignedOnTheInputTab)
{
    AppState st;
    auto w = std::make_unique<FormProgGPRS>(st, nullptr);
    auto *in = qobject_cast<InputsPage *>(w->pages[3]);
    auto *plants = qobject_cast<PlantsPage *>(w->pages[5]);
    ASSERT_TRUE(in && plants);
    ASSERT_TRUE(w->pages[4] && w->pages[6]);

    st.par.ParamSet.INTP[2] = 3;
    st.par.ParamSet.INHY = 12;
    w->AggiornaGsm();
    EXPECT_EQ(in->comboTx[2]->currentIndex(), 3);
    EXPECT_EQ(in->ComboIstMis->currentText(), QStringLiteral("12"));
    EXPECT_EQ(plants->lblImpianto[1]->text(), QStringLiteral(" Nessuno"));

    w->selectTab(4);
    in->comboTx_GotFocus();
    in->comboTx[2]->setCurrentIndex(5);
    emit in->comboTx[2]->activated(5);
    ASSERT_EQ(st.par.ParamSet.INTPImpianto[1], 3);

    w->selectTab(6);
    EXPECT_EQ(plants->lblImpianto[1]->text(), QStringLiteral(" Ingresso n°3"));
    EXPECT_TRUE(plants->comboSTATOIN[1]->isEnabled());
    // A plant that gets its input has a filter time.
    EXPECT_EQ(plants->tbFILTROIMP[1]->text(), QString::number(st.par.ParamSet.ISDL[1]));
    EXPECT_GT(st.par.ParamSet.ISDL[1], 0);
}
