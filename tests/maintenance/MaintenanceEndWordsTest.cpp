// What the main window's status says once a maintenance flow ends: a close
// refused under a transfer is told for the transfer's time only, not under
// its outcome; the maintenance window closed over a scan window that started
// nothing says the function's end, not the window's caption.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMdiSubWindow>

#include "UpLoadRig.h"
#include "maintenance/MaintStates.h"
#include "maintenance/ui/FormScan.h"
#include "maintenance/ui/FormTarget.h"
#include "maintenance/ui/FormUpLoad.h"
#include "shell/ui/FormContainer.h"

namespace {

using testsupport::UpLoadRig;
namespace S = maintenance::UpLoadStep;
namespace C = maintenance::UpLoadCmd;
namespace Cmd = maintenance::Cmd;

enum class Refused { MainCloseBox, UpLoadChiudi, UpLoadCloseBox };

struct RefusedCase {
    const char *name;
    Refused close;
    bool boardStopsHearing;  // the transfer fails instead of completing
};

class CloseRefusedUnderTransfer : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(CloseRefusedUnderTransfer, IsNotToldUnderTheOutcome)
{
    const RefusedCase &c = GetParam();
    UpLoadRig r;
    ASSERT_TRUE(r.openWithFile());
    ASSERT_TRUE(r.connect());
    r.startTransfer();
    ASSERT_TRUE(r.run([&] { return r.st().maint.PassoUpLoad == S::BlockReply && r.st().upl.UpLoadOffset >= 1000; }, 200));
    switch (c.close) {
    case Refused::MainCloseBox: EXPECT_FALSE(r.main->close()); break;
    case Refused::UpLoadChiudi: UpLoadRig::click(r.up->cmdUpLoad[C::Close]); break;
    case Refused::UpLoadCloseBox: UpLoadRig::frameOf(r.up)->close(); break;
    }
    UpLoadRig::settle();
    ASSERT_TRUE(r.up);
    ASSERT_TRUE(r.st().shell.warning().endsWith(FormContainer::kCloseRefusedText)) << r.st().shell.warning().toStdString();
    if (c.boardStopsHearing)
        r.deaf();
    ASSERT_TRUE(r.runToIdle());
    const QString outcome = r.st().upl.lablUpLoad;
    EXPECT_TRUE(outcome.startsWith(c.boardStopsHearing ? QStringLiteral("RETRY DI BLOCCO FALLITA!")
                                                       : QStringLiteral("UP LOAD PERIFERICA COMPLETATO!")))
        << outcome.toStdString();
    const QString status = r.st().shell.warning();
    EXPECT_FALSE(status.contains(FormContainer::kCloseRefusedText)) << status.toStdString();
    EXPECT_FALSE(r.main->lablWarning()->text().contains(FormContainer::kCloseRefusedText));
    EXPECT_EQ(status.toStdString(), "PROCEDURA DI AGGIORNAMENTO FW CON UP LOAD");
}

INSTANTIATE_TEST_SUITE_P(EachClose, CloseRefusedUnderTransfer,
                         ::testing::Values(RefusedCase{"MainCloseBoxCompleted", Refused::MainCloseBox, false},
                                           RefusedCase{"UpLoadChiudiCompleted", Refused::UpLoadChiudi, false},
                                           RefusedCase{"UpLoadCloseBoxCompleted", Refused::UpLoadCloseBox, false},
                                           RefusedCase{"MainCloseBoxFailed", Refused::MainCloseBox, true},
                                           RefusedCase{"UpLoadChiudiFailed", Refused::UpLoadChiudi, true}),
                         testsupport::CaseName{});

// "Scansione rete" opened and nothing started in it; then the maintenance
// window closed, by its "Fine" or its close box: the function's end is what
// the status says. The scan window closed alone gives the maintenance
// window's caption back.
struct ScanCloseCase {
    const char *name;
    bool closeBox;
    bool scanFirst;
};

class ScanWindowThatStartedNothing : public ::testing::TestWithParam<ScanCloseCase> {};

TEST_P(ScanWindowThatStartedNothing, LeavesTheFunctionsEndText)
{
    const ScanCloseCase &c = GetParam();
    UpLoadRig r;
    ASSERT_TRUE(r.openTarget());
    r.press(Cmd::Scan);
    QPointer<maintenance::ui::FormScan> scan = r.scanWindow();
    ASSERT_TRUE(scan);
    if (c.scanFirst) {
        UpLoadRig::click(scan->cmdClose);
        UpLoadRig::settle();
        ASSERT_FALSE(scan);
        EXPECT_EQ(r.label().toStdString(), "MANUTENZIONE, TEST E AGGIORNAMENTO FW");
    }
    if (c.closeBox)
        UpLoadRig::frameOf(r.target)->close();
    else
        UpLoadRig::click(r.target->qxButtons_close);
    UpLoadRig::settle();
    ASSERT_FALSE(r.target);
    ASSERT_FALSE(scan);
    EXPECT_EQ(r.label().toStdString(), "FUNZIONE DI TEST TERMINATA");
}

INSTANTIATE_TEST_SUITE_P(EachClose, ScanWindowThatStartedNothing,
                         ::testing::Values(ScanCloseCase{"FineWithScanOpen", false, false},
                                           ScanCloseCase{"CloseBoxWithScanOpen", true, false},
                                           ScanCloseCase{"ScanThenFine", false, true}),
                         testsupport::CaseName{});

}  // namespace
