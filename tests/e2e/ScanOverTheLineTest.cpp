// The GSM scan window over the real serial port on periph-sim's
// pseudo-terminal: the modem switched by the handshake, a survey into the
// grid, then a test SMS.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include "OverTheLine.h"
#include "controls/QxButton.h"
#include "maintenance/TargetEngine.h"
#include "maintenance/ui/FormScan.h"

namespace {

using namespace maintenance;
using maintenance::ui::FormScan;
namespace TS = TargetState;

struct ScanLine : e2e::LineRig {
    testsupport::RecordingTargetUi targetUi;

    // One tick; a wait about to run out gets ample real time, and the
    // survey (which the board spreads over some seconds) a little more per tick.
    void tick()
    {
        const int s = st.maint.StatoTarget;
        const bool lastTick = TS::IsRequest(s) && st.maint.ContaAttesaTarget == 1;
        e2e::deliver(lastTick ? 500 : (s == TS::SurveyEnded ? 5 : 2));
        pump.tick();
    }
    bool runUntil(const std::function<bool()> &done, int maxTicks)
    {
        for (int i = 0; i < maxTicks && !done(); ++i)
            tick();
        return done();
    }
};

TEST(ScanOverTheLine, SurveyThroughTheHandshakeThenAnSms)
{
    ScanLine rig;
    ASSERT_TRUE(rig.start({}));
    testsupport::plugTargetWindow(rig.st, rig.pump, rig.targetUi);
    FormScan form(rig.st);

    form.cmdStart_Click();
    ASSERT_TRUE(rig.runUntil([&] { return form.cmdVista[0]->isEnabled(); }, 6000));
    EXPECT_EQ(rig.st.maint.StatoTarget, TS::Listening);
    EXPECT_TRUE(rig.st.shell.LinkUp);
    EXPECT_TRUE(rig.st.maint.ScanText.contains("Network survey ended"));
    form.cmdVista_Click(1);  // "A bassa priorità"
    ASSERT_EQ(form.msFlex->rowCount(), 1);
    EXPECT_EQ(form.msFlex->item(0, 0)->text(), QStringLiteral("Vodafone"));
    EXPECT_EQ(form.msFlex->item(0, 3)->text(), QStringLiteral("GSM 1800    (1728)"));

    // The survey leaves the modem transparent: the SMS goes straight to it.
    form.Text3->setText(QStringLiteral("3331234567"));
    form.Text1->setText(QStringLiteral("Test GSM"));
    form.cmdSendSMS_Click();
    ASSERT_TRUE(rig.runUntil([&] { return form.Text1->isEnabled(); }, 400));
    EXPECT_EQ(form.label1->text(), QStringLiteral("\nSMS INOLTRATO CON SUCCESSO!"));
}

// periph-sim's board keeps the line for its modem after a survey: a status
// read is refused at once with words and nothing goes out; the board's reset
// ("reset" on its standard input) ends transparent mode, and "Link" with
// the scan window closed is answered by the board itself.
TEST(ScanOverTheLine, AfterASurveyTheBoardIsReachedOnlyOnceReset)
{
    ScanLine rig;
    ASSERT_TRUE(rig.start({QStringLiteral("--boot-ms"), QStringLiteral("300")}));
    testsupport::plugTargetWindow(rig.st, rig.pump, rig.targetUi);
    FormScan form(rig.st);
    form.cmdStart_Click();
    ASSERT_TRUE(rig.runUntil([&] { return form.cmdVista[0]->isEnabled(); }, 6000));

    cmdread_Click(rig.st, Cmd::General);
    EXPECT_EQ(rig.st.maint.StatoTarget, TS::Listening);
    EXPECT_TRUE(rig.st.shell.warning().contains(QStringLiteral("RESET DELLA PERIFERICA")))
        << rig.st.shell.warning().toStdString();

    ASSERT_TRUE(rig.sim.sendLine("reset"));
    e2e::deliver(600);
    form.close();
    cmdread_Click(rig.st, Cmd::Link);
    ASSERT_TRUE(rig.runUntil([&] { return rig.st.maint.StatoTarget == TS::Listening; }, 400));
    EXPECT_TRUE(rig.st.shell.LinkUp);
    EXPECT_EQ(rig.st.shell.warning().toStdString(), "Lettura versione fw: OK!");
}

}  // namespace
