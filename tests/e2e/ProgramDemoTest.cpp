// The demo path as a person takes it: the main window opens the parameter
// window from "PROGRAMMAZIONE", the read button reads the simulated board,
// the program button programs it, "Fine" closes the window.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QCoreApplication>
#include <functional>

#include "TestPty.h"
#include "FakePort.h"
#include "TempArchive.h"
#include "params/ExchangeStates.h"
#include "Launcher.h"
#include "OverTheLine.h"
#include "AppState.h"
#include "params/ParamCommands.h"
#include "shell/core/SerialPort.h"
#include "controls/QxButton.h"
#include "editor/FormProgGPRS.h"
#include "shell/ui/FormContainer.h"

namespace {

// Runs both windows against a simulator process, with AppState as the state they share. Each step
// emits a button's Click signal, ticks the pump by hand until the exchange is idle and the next
// button is enabled, then checks the texts shown. The steps build on one another: the read enables
// programming, the second read leaves a question open, and the reopened window must show neither
// that question nor the earlier results.
TEST(ProgramDemo, ReadAndProgramFromTheWindows)
{
    simlauncher::BoardProcess sim;
    ASSERT_TRUE(sim.start(QStringLiteral(PERIPH_SIM_PATH), {QStringLiteral("--profile"), QStringLiteral("GPRS 3.10")}))
        << sim.errorOutput().toStdString();
    const testsupport::OwnPath boardPath(sim.ptyPath());
    const QString pty = boardPath.path();

    {
        // The archive the demo keeps its sets in.
        testsupport::TempArchive archive;
        ASSERT_TRUE(archive.createArchive());
        AppState st;
        st.arc.DbPathOverride = archive.path;
        testsupport::CountingBeeper beeper;
        SerialPort port;
        port.setExplicitPath(pty);
        FormContainer fc(st, &port);
        // The factory keeps a reference to st and hands the window the container's pump. Both st
        // and port are declared before fc, so they are destroyed after it.
        fc.setFunctionFactory(FormContainer::Programmazione, [&st](FormContainer &f) -> QWidget * {
            return new FormProgGPRS(st, &f.pump());
        });
        fc.Form_Load();
        st.link.beeper = &beeper;
        fc.TimerAttesa().stop();  // the test ticks
        ASSERT_TRUE(port.isOpen());

        // Ticking by hand makes the number of ticks exact, which the two-tick check after closing
        // depends on.
        auto tick = [&] { e2e::tick(st, fc.pump()); };
        auto runUntil = [&](const std::function<bool()> &done, int max) {
            return e2e::runUntil(st, fc.pump(), done, max);
        };

        fc.qxButtons_Click(FormContainer::Programmazione);
        auto *w = fc.findChild<FormProgGPRS *>();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(st.shell.TipoFunzione, 1);

        emit w->cmdREAD->Click();
        // Idle alone would not be enough: the program button must be enabled too, because the next
        // step clicks it.
        ASSERT_TRUE(runUntil([&] { return st.ex.ExchangeState == params::ExState::Idle && !st.ex.TimerOndaEnabled && w->cmdPROG->isEnabled(); },
                             3000));
        EXPECT_EQ(fc.lablWarning()->text(),
                  QStringLiteral("LETTURA ESEGUITA. APPARATO IMPOSTATO PER COLLEGARSI IN RETE (GPRS-LAN) CON PROTOCOLLO ID3."));

        emit w->cmdPROG->Click();
        ASSERT_TRUE(runUntil([&] { return st.ex.ExchangeState == params::ExState::Idle && w->cmdREAD->isEnabled(); }, 3000));
        EXPECT_EQ(fc.lablWarning()->text(), QStringLiteral("PROGRAMMAZIONE ESEGUITA!"));
        // This also gives the later check its meaning: the label had text in this opening, so an
        // empty one after reopening shows a fresh start.
        EXPECT_FALSE(w->labelNTarget->text().isEmpty());
        // A new read leaves its question open.
        emit w->cmdREAD->Click();
        ASSERT_TRUE(runUntil([&] { return st.ex.ExchangeState == params::ExState::Idle && !st.ex.TimerOndaEnabled && w->cmdPROG->isEnabled(); },
                             3000));
        EXPECT_FALSE(w->frameWARN->isHidden());
        // A QPointer turns null if the closed window is destroyed. If that window is still a child
        // awaiting deletion, the pointer lets the search below skip it.
        const QPointer<FormProgGPRS> first = w;

        emit w->qxButtons_close->Click();
        QCoreApplication::processEvents();
        EXPECT_FALSE(st.shell.FormAperti.ProgGPRS);
        EXPECT_EQ(fc.lablWarning()->text(), QStringLiteral("FUNZIONE DI LETTURA E PROGRAMMAZIONE PARAMETRI TERMINATA"));
        // Closed while linked: the main buttons come back two ticks later.
        EXPECT_FALSE(fc.qxButtons(FormContainer::Programmazione)->isEnabled());
        tick();
        tick();
        EXPECT_TRUE(fc.qxButtons(FormContainer::Programmazione)->isEnabled());

        // Opened again: nothing of the last opening shows.
        fc.qxButtons_Click(FormContainer::Programmazione);
        FormProgGPRS *again = nullptr;
        for (auto *f : fc.findChildren<FormProgGPRS *>())
            if (f != first)
                again = f;
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(again->labelNTarget->text().isEmpty()) << again->labelNTarget->text().toStdString();
        EXPECT_TRUE(again->frameWARN->isHidden());
        // The pending question is kept in st, which outlives the window, so building a new window
        // does not by itself clear it.
        EXPECT_EQ(st.arc.Panel.WarnQuestion, 0);
        EXPECT_TRUE(fc.lablWarning()->text().startsWith(QStringLiteral("PROGRAMMAZIONE PARAMETRI")))
            << fc.lablWarning()->text().toStdString();
        emit again->qxButtons_close->Click();
        QCoreApplication::processEvents();
        port.close();
    }
    // Stopped only after the inner block has closed the port and destroyed the windows, so the
    // board does not vanish under an open line.
    sim.stop();
}

}  // namespace
