// The parameter window (offscreen) over the simulated board: its load step, the
// read started from its button, the tab it reopens on and its closing rules.
#include <gtest/gtest.h>

#include "BoardRig.h"
#include "params/ExchangeStates.h"
#include "controls/ColorTabBar.h"
#include "controls/QxButton.h"
#include "editor/FormProgGPRS.h"

#include <QCoreApplication>
#include <QFrame>
#include <QPointer>

using testsupport::BoardRig;

namespace {

// Opening the window sends no read by itself: with the exchange idle and nothing read yet, only
// READ is offered, while PROGRAM and BOOT stay disabled.
TEST(ProgramWindow, LoadsIdleWithItsTabsAndButtons)
{
    BoardRig rig;
    ASSERT_TRUE(rig.start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10")}));
    rig.st.ex.ProgTabIndex = 9;  // out of range: the window opens on tab 1
    auto *w = new FormProgGPRS(rig.st, &rig.pump);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Cartelle di programmazione parametri"));
    EXPECT_TRUE(rig.st.shell.FormAperti.ProgGPRS);
    EXPECT_EQ(rig.st.ex.ProgTabIndex, 1);
    // Two ways of counting meet here: tabText and currentIndex start from 0, TabColor and
    // ProgTabIndex from 1. So tabText(2) is the third tab, whose colour is TabColor[3].
    ASSERT_EQ(w->tbsPROG->count(), 7);
    EXPECT_EQ(w->tbsPROG->tabText(2), QStringLiteral("Modalità di connessione"));
    EXPECT_EQ(w->tbsPROG->colorTabBar()->TabColor[1], FormProgGPRS::kSelectedTab);
    for (int k = 2; k <= 7; ++k)
        EXPECT_EQ(w->tbsPROG->colorTabBar()->TabColor[k], FormProgGPRS::kNormalTab) << k;
    EXPECT_TRUE(w->cmdREAD->isEnabled());
    EXPECT_FALSE(w->cmdPROG->isEnabled());
    EXPECT_FALSE(w->cmdBOOT->isEnabled());
    EXPECT_TRUE(w->frameWARN->isHidden());
    EXPECT_EQ(rig.st.ex.ExchangeState, params::ExState::Idle);
    EXPECT_EQ(rig.st.par.NumParam, 73);
    w->close();
    EXPECT_FALSE(rig.st.shell.FormAperti.ProgGPRS);
    // The pump belongs to the rig and outlives the window, so closing has to empty the hook; a
    // later call would otherwise reach a window already closed.
    EXPECT_FALSE(rig.pump.hooks.ReadParamID3);
}

TEST(ProgramWindow, ReadFromItsButtonThenReopensOnTheLastTab)
{
    BoardRig rig;
    ASSERT_TRUE(rig.start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10")}));
    int returns = 0;
    rig.st.shell.AbilitaAlRientro = [&] { ++returns; };
    // The pointer turns null if closing deletes the window, which lets the check after the close
    // run without touching a deleted object.
    QPointer<FormProgGPRS> w = new FormProgGPRS(rig.st, &rig.pump);

    emit w->cmdREAD->Click();
    // No tick has run since the click, so the button must be disabled by the click's own handling.
    EXPECT_FALSE(w->cmdREAD->isEnabled());  // busy
    ASSERT_TRUE(rig.runUntil([&] { return rig.idle(); }, 3000));
    EXPECT_TRUE(rig.st.ex.EsitoOk);
    EXPECT_TRUE(w->cmdREAD->isEnabled());
    EXPECT_TRUE(w->cmdPROG->isEnabled());
    EXPECT_TRUE(w->cmdBOOT->isEnabled() == rig.st.par.AbilitaFw420);

    w->selectTab(5);
    EXPECT_EQ(rig.st.ex.ProgTabIndex, 5);
    // Closed while linked: the main buttons come back two ticks later.
    emit w->qxButtons_close->Click();
    QCoreApplication::processEvents();
    // No tick follows the close, so the countdown still holds its full 2, while the callback has
    // already run once.
    EXPECT_EQ(rig.st.shell.ContaRientro, 2);
    EXPECT_EQ(returns, 1);
    EXPECT_TRUE(w.isNull() || !rig.st.shell.FormAperti.ProgGPRS);

    auto *again = new FormProgGPRS(rig.st, &rig.pump);
    EXPECT_EQ(again->currentTabIndex(), 5);
    // ProgTabIndex 5 survived in the shared state; counted from 0 it is index 4, for the tab bar
    // and framePara alike.
    EXPECT_EQ(again->tbsPROG->currentIndex(), 4);
    EXPECT_EQ(again->tbsPROG->colorTabBar()->TabColor[5], FormProgGPRS::kSelectedTab);
    EXPECT_EQ(again->tbsPROG->colorTabBar()->TabColor[1], FormProgGPRS::kNormalTab);
    EXPECT_TRUE(again->framePara[4]->isEnabled());
    EXPECT_FALSE(again->framePara[0]->isEnabled());
    // A fresh opening shows the defaults again, not the board's set.
    EXPECT_TRUE(rig.st.ex.ArchiveView);
    again->close();
}

TEST(ProgramWindow, QuestionPanelAsksOnlyWhenNoneIsOpen)
{
    AppState st;
    auto *w = new FormProgGPRS(st, nullptr);
    // The three labels go to cmdResponse[0] to [2] in order; the middle one is left out, so its
    // button stays hidden.
    EXPECT_TRUE(w->askQuestion(1, QStringLiteral("VUOI SALVARE?"), {QStringLiteral("Sì"), QString(), QStringLiteral("No")}));
    EXPECT_FALSE(w->frameWARN->isHidden());
    EXPECT_EQ(st.arc.Panel.WarnQuestion, 1);
    EXPECT_FALSE(w->cmdResponse[0]->isHidden());
    EXPECT_TRUE(w->cmdResponse[1]->isHidden());
    // Question 4 is refused while question 1 is up, and WarnQuestion keeps 1. Answering sets it
    // back to 0 and hides the panel.
    EXPECT_FALSE(w->askQuestion(4, QStringLiteral("ALTRO"), {QString(), QStringLiteral("Ok"), QString()}));
    EXPECT_EQ(st.arc.Panel.WarnQuestion, 1);
    emit w->cmdResponse[2]->Click();
    EXPECT_EQ(st.arc.Panel.WarnQuestion, 0);
    EXPECT_TRUE(w->frameWARN->isHidden());
    w->close();
}

}  // namespace
