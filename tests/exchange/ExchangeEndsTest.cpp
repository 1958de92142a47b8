// Every way an exchange of the maintenance window, the event viewer and the
// scan window ends gives the window's buttons back as that end allows, and
// the first status line says how it ended: never "IN CORSO" above a loss.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <functional>

#include "MaintenanceRoutes.h"
#include "controls/QxButton.h"
#include "maintenance/ui/FormScan.h"

namespace {

using testsupport::MaintenanceRig;
namespace Cmd = maintenance::Cmd;
namespace TS = maintenance::TargetState;

// Takes the text before the first CR LF, or the whole text when there is none, so "A\r\nB" gives
// "A" and a one-line status comes back unchanged.
QString firstLine(const QString &t)
{
    return t.section(QStringLiteral("\r\n"), 0, 0);
}

// The status carries this line after the one naming the interrupted operation. The PortLost cases
// therefore look for it with endsWith, while their firstLine field holds the "INTERROTTA" text.
const QString kLostLine = QStringLiteral("PORTA SERIALE CHIUSA: DISPOSITIVO SCOLLEGATO!");

// --- the maintenance window --------------------------------------------------

struct TargetEnd {
    const char *name;
    // Appended after the profile arguments when the board is started. The faults are already in
    // force while the link is made, so a case can use only a fault that lets the link succeed.
    QStringList faults;                    // periph-sim's fault arguments
    // An ASSERT inside this function ends the function alone, not the test that called it, so the
    // caller has to check HasFatalFailure afterwards.
    std::function<void(MaintenanceRig &)> run;  // from a made link to the end
    QString firstLine;                     // of the status
    bool commandsBack;                     // the link's commands offered again
};

class MaintenanceEnds : public ::testing::TestWithParam<TargetEnd> {};

// Each case starts from the same made link, lets its run function bring about one end, and is then
// judged by the same checks: engine listening, first status line, buttons.
TEST_P(MaintenanceEnds, ButtonsAndFirstStatusLine)
{
    const TargetEnd &c = GetParam();
    MaintenanceRig m;
    m.boardArgs = QStringList{QStringLiteral("--profile"), QStringLiteral("GPRS 3.10")} + c.faults;
    ASSERT_TRUE(m.openTarget(QStringLiteral("GPRS 3.10")));
    // openTarget started the board of its profile: the one with the faults instead.
    ASSERT_TRUE(m.rig.start(QStringList{QStringLiteral("--profile"), QStringLiteral("GPRS 3.10")} + c.faults));
    ASSERT_TRUE(m.command(Cmd::Link));
    c.run(m);
    if (::testing::Test::HasFatalFailure())
        return;
    EXPECT_EQ(m.rig.st.maint.StatoTarget, TS::Listening);
    EXPECT_FALSE(m.rig.st.shell.AttesaInCorso);
    EXPECT_EQ(firstLine(m.label()), c.firstLine) << m.label().toStdString();
    // "IN CORSO" by itself is allowed, since the time-out text quotes the operation's own caption.
    // What may not happen is that it stands together with "CHIUSA" in one status.
    EXPECT_FALSE(m.label().contains(QStringLiteral("IN CORSO")) && m.label().contains(QStringLiteral("CHIUSA")))
        << m.label().toStdString();
    for (int i : {int(Cmd::Link), int(Cmd::General), int(Cmd::Inputs), int(Cmd::Outputs)})
        EXPECT_EQ(m.target->cmdread(i)->isEnabled(), c.commandsBack) << i;
    EXPECT_TRUE(m.target->qxButtons_close->isEnabled());
}

// The true result of command() means that the exchange ended, not that it succeeded: the Refused
// and TimedOut cases assert it as well and leave the outcome to the status line.
const TargetEnd kTargetEnds[] = {
    {"Answered", {}, [](MaintenanceRig &m) { ASSERT_TRUE(m.command(Cmd::General)); },
     QStringLiteral("LETTURA STATO GENERALE COMPLETATA"), true},
    {"Refused", {QStringLiteral("--fault"), QStringLiteral("refuse-write=OTst")},
     [](MaintenanceRig &m) { ASSERT_TRUE(m.command(Cmd::SwitchOutputs)); },
     QStringLiteral("Comando di attivazione uscite fallito!"), true},
    {"TimedOut", {},
     [](MaintenanceRig &m) {
         // The board is changed after the link was made, so the window still offers its commands
         // and the request goes out before it times out.
         ASSERT_TRUE(m.otherBoard());
         ASSERT_TRUE(m.command(Cmd::General, 3000));
     },
     QStringLiteral("...LETTURA STATO GENERALE IN CORSO...: Time Out!"), true},
    {"PortClosed", {},
     [](MaintenanceRig &m) {
         m.pullAdapter();
         // Taken after the adapter is pulled, so whatever the pull itself logs is not counted
         // against the click.
         const int mark = m.logSize();
         m.press(Cmd::General);
         // Refused at the click: nothing goes out, the status says why.
         EXPECT_EQ(m.logSize(), mark);
         EXPECT_EQ(m.label(), QStringLiteral("PORTA SERIALE CHIUSA!"));
     },
     QStringLiteral("PORTA SERIALE CHIUSA!"), true},
    {"PortLost", {},
     [](MaintenanceRig &m) {
         // press() is used here instead of command() because the exchange must still be open when
         // the line is cut. The next assertion proves that a request is pending; without it the
         // cut could hit an idle port and test another end.
         m.press(Cmd::General);
         ASSERT_TRUE(TS::IsRequest(m.rig.st.maint.StatoTarget));
         m.cutLine();
         // Within two ticks the exchange has ended and says how.
         m.rig.tick();
         m.rig.tick();
         EXPECT_TRUE(m.label().endsWith(kLostLine)) << m.label().toStdString();
     },
     QStringLiteral("LETTURA STATO GENERALE INTERROTTA"), true},
};

// The lambda makes the case's name the last part of the test's name, as in
// EachEnd/MaintenanceEnds.ButtonsAndFirstStatusLine/PortLost. Names must be unique within the
// table and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(EachEnd, MaintenanceEnds, ::testing::ValuesIn(kTargetEnds),
                         [](const ::testing::TestParamInfo<TargetEnd> &p) { return std::string(p.param.name); });

// --- the event viewer ---------------------------------------------------------

struct ViewerEnd {
    const char *name;
    QStringList faults;
    // Gets the opened viewer before any read has been started, so each case makes its own reads.
    std::function<void(MaintenanceRig &, archive::ui::FormEventi &)> run;
    QString firstLine;
};

class EventiEnds : public ::testing::TestWithParam<ViewerEnd> {};

TEST_P(EventiEnds, ButtonsAndFirstStatusLine)
{
    const ViewerEnd &c = GetParam();
    MaintenanceRig m;
    m.boardArgs = QStringList{QStringLiteral("--profile"), QStringLiteral("GPRS 3.10")};
    // The viewer needs no second start of the board: the faults go in with the first one, and
    // boardArgs keeps the arguments without them.
    ASSERT_TRUE(m.start(m.boardArgs + c.faults));
    archive::ui::FormEventi *v = m.openEventi();
    ASSERT_NE(v, nullptr);
    c.run(m, *v);
    if (::testing::Test::HasFatalFailure())
        return;
    EXPECT_EQ(m.rig.st.maint.StatoTarget, TS::Listening);
    EXPECT_FALSE(m.rig.st.shell.AttesaInCorso);
    EXPECT_EQ(firstLine(m.label()), c.firstLine) << m.label().toStdString();
    EXPECT_TRUE(v->cmdread[0]->isEnabled());
    EXPECT_TRUE(v->cmdread[1]->isEnabled());
    EXPECT_TRUE(v->qxButtons_close->isEnabled());
}

const ViewerEnd kViewerEnds[] = {
    {"Answered", {}, [](MaintenanceRig &m, archive::ui::FormEventi &) { ASSERT_TRUE(m.readEvents()); },
     QStringLiteral("LETTURA EVENTI COMPLETATA")},
    // The version's reply is the first scrambled frame, the first block the second.
    {"Refused", {QStringLiteral("--fault"), QStringLiteral("bad-crc-once=2")},
     [](MaintenanceRig &m, archive::ui::FormEventi &) { ASSERT_TRUE(m.readEvents()); },
     QStringLiteral("...LETTURA DEGLI EVENTI MEMORIZZATI IN CORSO... fallita!")},
    {"TimedOut", {},
     [](MaintenanceRig &m, archive::ui::FormEventi &) {
         // This first read has to be over before the board is changed. The common checks then see
         // the status of the second read, the one that times out.
         ASSERT_TRUE(m.readEvents());
         ASSERT_TRUE(m.otherBoard());
         ASSERT_TRUE(m.readEvents());
     },
     QStringLiteral("...LETTURA DEGLI EVENTI MEMORIZZATI IN CORSO...: Time Out!")},
    {"PortClosed", {},
     [](MaintenanceRig &m, archive::ui::FormEventi &v) {
         m.pullAdapter();
         const int mark = m.logSize();
         MaintenanceRig::click(v.cmdread[0]);
         EXPECT_EQ(m.logSize(), mark);
     },
     QStringLiteral("PORTA SERIALE CHIUSA!")},
    {"PortLost", {},
     [](MaintenanceRig &m, archive::ui::FormEventi &v) {
         MaintenanceRig::click(v.cmdread[0]);
         // Waits for the stage in which the events themselves are awaited. A cut right after the
         // click could fall in an earlier stage, and the status would not have to name the reading
         // of the stored events.
         ASSERT_TRUE(m.runViewer([&] { return m.rig.st.maint.StatoTarget == TS::ReplyEVNT; }));
         m.cutLine();
         // Within two ticks the read has ended and says how.
         m.runViewer([] { return false; }, 2);
         EXPECT_TRUE(m.label().endsWith(kLostLine)) << m.label().toStdString();
     },
     QStringLiteral("LETTURA DEGLI EVENTI MEMORIZZATI INTERROTTA")},
};

INSTANTIATE_TEST_SUITE_P(EachEnd, EventiEnds, ::testing::ValuesIn(kViewerEnds),
                         [](const ::testing::TestParamInfo<ViewerEnd> &p) { return std::string(p.param.name); });

// --- the scan window -------------------------------------------------------------

struct ScanEnd {
    const char *name;
    QStringList faults;
    std::function<void(MaintenanceRig &, maintenance::ui::FormScan &)> run;
    // Compared whole, not by its first line, so a leading line feed such as the one in kBanner
    // counts.
    QString label1;
    bool modemCommands;  // "Start Controllo Campo", "Identifica Cella", "Invia Comando AT"
};

const QString kReady = QStringLiteral("MODEM DISPONIBILE IN MODALITA' TEST");
const QString kBanner = QStringLiteral("\nPORTA SERIALE CHIUSA!");

// Clicks the test button and runs until the engine is idle or the limit of 2000 is reached. The
// result of the wait is dropped on purpose of sharing: a completed test and a silent board both
// pass through here, and label1 tells them apart.
void modemTest(MaintenanceRig &m, maintenance::ui::FormScan &f)
{
    MaintenanceRig::click(f.cmdTRANSPARENT);
    m.rig.runUntil([&] { return m.engineIdle(); }, 2000);
}

class ScanEnds : public ::testing::TestWithParam<ScanEnd> {};

TEST_P(ScanEnds, ButtonsAndBanner)
{
    const ScanEnd &c = GetParam();
    MaintenanceRig m;
    ASSERT_TRUE(m.openTarget(QStringLiteral("GPRS 3.10")));
    ASSERT_TRUE(m.rig.start(QStringList{QStringLiteral("--profile"), QStringLiteral("GPRS 3.10")} + c.faults));
    // The scan window is opened without a link being made first, unlike the runs of the
    // maintenance cases.
    m.press(Cmd::Scan);
    maintenance::ui::FormScan *f = m.scanWindow();
    ASSERT_NE(f, nullptr);
    c.run(m, *f);
    if (::testing::Test::HasFatalFailure())
        return;
    EXPECT_EQ(m.rig.st.maint.StatoTarget, TS::Listening);
    EXPECT_FALSE(m.rig.st.shell.AttesaInCorso);
    EXPECT_EQ(f->label1->text(), c.label1);
    // Binds only the cases that end without modem commands: there the test button must be offered
    // again so that the test can be repeated. After a completed test either state passes.
    EXPECT_TRUE(f->cmdTRANSPARENT->isEnabled() || c.modemCommands);
    EXPECT_TRUE(f->cmdStart->isEnabled());
    for (auto *b : {f->cmdCAMPO, f->cmdCELL, f->cmdAT})
        EXPECT_EQ(b->isEnabled(), c.modemCommands) << b->Caption().toStdString();
    // Matters most for PortLost, which turns the caption to "Stop Controllo Campo" before the cut;
    // the end has to turn it back.
    EXPECT_EQ(f->cmdCAMPO->Caption(), QStringLiteral("Start Controllo Campo"));
}

const ScanEnd kScanEnds[] = {
    {"Answered", {}, modemTest, kReady, true},
    {"TimedOut", {QStringLiteral("--fault"), QStringLiteral("silence")}, modemTest,
     QStringLiteral("\nSCANSIONE NON ESEGUITA!"), false},
    {"PortClosed", {},
     [](MaintenanceRig &m, maintenance::ui::FormScan &f) {
         m.pullAdapter();
         const int mark = m.logSize();
         MaintenanceRig::click(f.cmdTRANSPARENT);
         EXPECT_EQ(m.logSize(), mark);
     },
     kBanner, false},
    {"PortLost", {},
     [](MaintenanceRig &m, maintenance::ui::FormScan &f) {
         // The field control can be started only once the modem test has completed, so the test
         // comes first and its label is asserted before the click.
         modemTest(m, f);
         ASSERT_EQ(f.label1->text(), kReady);
         MaintenanceRig::click(f.cmdCAMPO);
         ASSERT_EQ(f.cmdCAMPO->Caption(), QStringLiteral("Stop Controllo Campo"));
         // The condition never holds, so the rig runs the full 45 and the line is cut while the
         // field control is under way.
         m.rig.runUntil([] { return false; }, 45);
         m.cutLine();
         m.rig.tick();
         m.rig.tick();
         EXPECT_EQ(f.label1->text(), kBanner);
         EXPECT_FALSE(f.cmdSendSMS->isEnabled());
         // Open again: the banner goes; what needs the modem test waits for it.
         m.openFromCom();
         EXPECT_EQ(f.label1->text(),
                   QStringLiteral("LA SCANSIONE ED IL TEST DEL MODEM GSM-GPRS E' POSSIBILE SOLO SE IL MODEM RISULTA ABILITATO."));
         // Marked after the port is open again, so that only traffic from the following 60 counts.
         // A field control that survived the loss would add to the log here.
         const int mark = m.logSize();
         m.rig.runUntil([] { return false; }, 60);
         EXPECT_EQ(m.logSize(), mark) << "no AT+CSQ poll goes on";
     },
     QStringLiteral("LA SCANSIONE ED IL TEST DEL MODEM GSM-GPRS E' POSSIBILE SOLO SE IL MODEM RISULTA ABILITATO."), false},
};

INSTANTIATE_TEST_SUITE_P(EachEnd, ScanEnds, ::testing::ValuesIn(kScanEnds),
                         [](const ::testing::TestParamInfo<ScanEnd> &p) { return std::string(p.param.name); });

}  // namespace
