// The event viewer over the real serial port on periph-sim's pseudo-terminal:
// one click links, reads the event memory, shows it and stores it.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include "Memory.h"
#include "OverTheLine.h"
#include "TempArchive.h"
#include "archive/ArchiveStore.h"
#include "archive/ui/FormEventi.h"
#include "controls/QxButton.h"
#include "maintenance/MaintStates.h"

namespace {

// The test plays the main window's event loop: each tick delivers the board's bytes, runs the
// pump, then the viewer's timer if it is active. After the click it ticks until all is idle, then
// compares the viewer's fields and the stored record.
TEST(EventiOverTheLine, OneClickLinksReadsShowsAndStoresTheEventMemory)
{
    e2e::LineRig rig;
    testsupport::TempArchive archive;
    ASSERT_TRUE(archive.createArchive());
    ASSERT_TRUE(rig.start({QStringLiteral("--profile"), QStringLiteral("LAN")}));
    AppState &st = rig.st;
    st.arc.DbPathOverride = archive.path;
    st.shell.TipoFunzione = 2;
    st.shell.FormAperti.ProgGPRS = false;

    auto *w = new archive::ui::FormEventi(st, &rig.pump);
    // The main window's tick and the viewer's TimerWait, as the event loop runs them.
    auto tick = [&] {
        // A request with its count at 1 is about to run out of time, so the board gets 500 ms
        // instead of 2 and a slow machine is not taken for a silent board.
        const bool lastTick = maintenance::TargetState::IsRequest(st.maint.StatoTarget) && st.maint.ContaAttesaTarget == 1;
        e2e::deliver(lastTick ? 500 : 2);
        rig.pump.tick();
        if (w->TimerWait->isActive())
            w->TimerWait_Timer();
    };
    for (int i = 0; i < 6; ++i)
        tick();
    ASSERT_TRUE(w->cmdread[0]->isEnabled());

    w->cmdread[0]->click();
    // All four conditions must hold in the same pass. The limit of 2000 ticks keeps a stuck
    // exchange from hanging the test; the checks below then fail.
    for (int i = 0; i < 2000 && !(w->cmdread[0]->isEnabled() && !st.shell.AttesaInCorso && !w->TimerWait->isActive()
                                   && st.maint.StatoTarget == maintenance::TargetState::Listening);
         ++i)
        tick();
    EXPECT_EQ(w->tbMyCode->text(), QStringLiteral("654321"));
    EXPECT_EQ(w->tbOmissis->text(), QStringLiteral("5E6F7A8B"));
    EXPECT_EQ(w->lablNEv->text(), QStringLiteral("6"));
    EXPECT_EQ(w->lablDataEv->text(), QStringLiteral("RIAVVIO APPARATO"));

    // A second state opened on the same path, so the record compared comes from the archive, not
    // from the viewer's own state.
    ArchiveState other;
    other.DbPathOverride = archive.path;
    ASSERT_TRUE(OpenArchive(other, ArchiveOpen::ReadOnly).ok());
    ASSERT_TRUE(ListArchive(other, ArchiveTable::Eventi).ok());
    ASSERT_EQ(other.DbRs.size(), 1u);
    EXPECT_EQ(other.DbRs[0].Codice, QStringLiteral("654321"));
    EXPECT_EQ(other.DbRs[0].Dati, simboard::eventMemory());
    ReleaseArchive(other);
    delete w;
    EXPECT_FALSE(st.shell.FormAperti.Target);
}

}  // namespace
