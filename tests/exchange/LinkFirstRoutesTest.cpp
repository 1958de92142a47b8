// After a loss, or a request the board did not answer, the link is down for
// every window: the next exchange from the maintenance window, the event
// viewer or the scan window begins with the handshake, then does what was
// asked, on whichever board is on the line by then. Never a wait on the old
// link's keys.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include "MaintenanceRoutes.h"
#include "archive/ArchiveStore.h"
#include "controls/QxButton.h"
#include "maintenance/ui/FormScan.h"

namespace {

using testsupport::LineRoute;
using testsupport::MaintenanceRig;
namespace Cmd = maintenance::Cmd;

const LineRoute kRoutes[] = {LineRoute::LossSameBoard, LineRoute::LossBoardRestarted, LineRoute::UnansweredOtherBoard};

bool endedBadly(const QString &text)
{
    for (const char *bad : {"Time Out", "fallit", "NOK", "CHIUSA", "IN CORSO"})
        if (text.contains(QLatin1String(bad)))
            return true;
    return false;
}

// --- the maintenance window's commands --------------------------------------

struct CommandCase {
    const char *name;
    int index;
    const char *profile;
};

const CommandCase kCommands[] = {
    {"Inputs", Cmd::Inputs, "GPRS 3.10"},          {"Analog", Cmd::Analog, "GPRS 3.10"},
    {"Outputs", Cmd::Outputs, "GPRS 3.10"},        {"Events", Cmd::Events, "GPRS 3.10"},
    {"SwitchOutputs", Cmd::SwitchOutputs, "GPRS 3.10"}, {"Plants", Cmd::Plants, "GPRS 3.10"},
    {"SetClock", Cmd::SetClock, "GPRS 3.10"},      {"SetControl", Cmd::SetControl, "GPRS 3.10"},
    {"ReadControl", Cmd::ReadControl, "GPRS 3.10"}, {"General", Cmd::General, "GPRS 3.10"},
    {"Diagnostics", Cmd::Diagnostics, "GPRS 3.10"}, {"Restart", Cmd::Restart, "GPRS 4.20"},
};

using CommandRoute = std::tuple<CommandCase, LineRoute>;

class MaintenanceLinkFirst : public ::testing::TestWithParam<CommandRoute> {};

TEST_P(MaintenanceLinkFirst, HandshakeThenTheCommandAnswered)
{
    const CommandCase &c = std::get<0>(GetParam());
    const LineRoute route = std::get<1>(GetParam());
    MaintenanceRig m;
    ASSERT_TRUE(m.openTarget(QString::fromLatin1(c.profile)));
    ASSERT_TRUE(m.command(Cmd::Link));
    ASSERT_TRUE(m.rig.st.shell.LinkUp);

    m.follow(route, [&] {
        // The request goes out on the first board's keys: nobody answers it.
        ASSERT_TRUE(m.command(c.index, 3000));
        ASSERT_TRUE(m.rig.st.maint.TestoStatoTarget.contains(QStringLiteral("Time Out!")))
            << m.rig.st.maint.TestoStatoTarget.toStdString();
    });
    if (::testing::Test::HasFatalFailure())
        return;
    // The window still offers the command, as it did.
    const int mark = m.logSize();
    ASSERT_TRUE(m.command(c.index));
    const QStringList rx = m.received(mark);
    ASSERT_FALSE(rx.isEmpty());
    EXPECT_EQ(rx.first(), QStringLiteral("@")) << rx.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(rx.value(1), QStringLiteral("R:VERS")) << rx.join(QLatin1Char(' ')).toStdString();
    EXPECT_GE(rx.size(), 3) << "the command itself after the link: " << rx.join(QLatin1Char(' ')).toStdString();
    // The command's own outcome heads the status.
    EXPECT_FALSE(endedBadly(m.label().section(QStringLiteral("\r\n"), 0, 0))) << m.label().toStdString();
    // The restart the board acknowledged ends the link it made.
    EXPECT_EQ(m.rig.st.shell.LinkUp, c.index != Cmd::Restart);
    if (route == LineRoute::UnansweredOtherBoard) {
        EXPECT_EQ(m.target->tbMyCode->text(), testsupport::kOtherCode);
        EXPECT_EQ(m.target->tbOmissis->text(), testsupport::kOtherIdent);
    }
    // The buttons are back once the command has ended.
    EXPECT_TRUE(m.target->cmdread(Cmd::Link)->isEnabled());
    EXPECT_TRUE(m.target->cmdread(Cmd::General)->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(EachCommandEachRoute, MaintenanceLinkFirst,
                         ::testing::Combine(::testing::ValuesIn(kCommands), ::testing::ValuesIn(kRoutes)),
                         [](const ::testing::TestParamInfo<CommandRoute> &p) {
                             return std::string(std::get<0>(p.param).name) + "_"
                                    + testsupport::routeName(std::get<1>(p.param));
                         });

// --- after a restart the board acknowledged ---------------------------------

class MaintenanceAfterRestart : public ::testing::TestWithParam<CommandCase> {};

// "Riavvia Periferica", confirmed: the board reboots and the link is over.
// The command after it links first, waiting for the board as any link does,
// and is answered: never a request on the rebooting board's old keys.
TEST_P(MaintenanceAfterRestart, TheNextCommandLinksFirstAndIsAnswered)
{
    const CommandCase &c = GetParam();
    MaintenanceRig m;
    ASSERT_TRUE(m.openTarget(QStringLiteral("GPRS 4.20")));
    ASSERT_TRUE(m.command(Cmd::Link));
    ASSERT_TRUE(m.command(Cmd::Restart));
    ASSERT_TRUE(m.label().contains(QStringLiteral("RIAVVIO"))) << m.label().toStdString();
    const int mark = m.logSize();
    ASSERT_TRUE(m.command(c.index, 3000));
    const QStringList rx = m.received(mark);
    ASSERT_FALSE(rx.isEmpty());
    EXPECT_EQ(rx.first(), QStringLiteral("@")) << rx.join(QLatin1Char(' ')).toStdString();
    const QStringList linked = rx.mid(rx.lastIndexOf(QStringLiteral("@")));
    EXPECT_EQ(linked.value(1), QStringLiteral("R:VERS")) << rx.join(QLatin1Char(' ')).toStdString();
    EXPECT_GE(linked.size(), 3) << "the command itself after the link: " << rx.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(endedBadly(m.label().section(QStringLiteral("\r\n"), 0, 0))) << m.label().toStdString();
    // A second restart ends the link it made.
    EXPECT_EQ(m.rig.st.shell.LinkUp, c.index != Cmd::Restart);
}

INSTANTIATE_TEST_SUITE_P(EachCommand, MaintenanceAfterRestart, ::testing::ValuesIn(kCommands),
                         testsupport::CaseName());

// With the scan window open beside it, a command after a loss and "Apri
// porta" links first for itself: the board gets "@" and never "#", and the
// modem is left out of its test mode.
class MaintenanceLinkFirstScanOpen : public ::testing::TestWithParam<CommandCase> {};

TEST_P(MaintenanceLinkFirstScanOpen, HandshakeThenTheCommandNoModemTest)
{
    const CommandCase &c = GetParam();
    MaintenanceRig m;
    ASSERT_TRUE(m.openTarget(QString::fromLatin1(c.profile)));
    ASSERT_TRUE(m.command(Cmd::Link));
    m.press(Cmd::Scan);
    ASSERT_NE(m.scanWindow(), nullptr);
    m.follow(LineRoute::LossSameBoard, {});
    if (::testing::Test::HasFatalFailure())
        return;
    const int mark = m.logSize();
    ASSERT_TRUE(m.command(c.index));
    const QStringList rx = m.received(mark);
    ASSERT_GE(rx.size(), 3) << rx.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(rx.mid(0, 2), (QStringList{QStringLiteral("@"), QStringLiteral("R:VERS")})) << rx.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(rx.contains(QStringLiteral("#"))) << rx.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(endedBadly(m.label().section(QStringLiteral("\r\n"), 0, 0))) << m.label().toStdString();
    EXPECT_FALSE(m.rig.st.maint.BoardTransparent);
    EXPECT_FALSE(m.rig.st.maint.ModemReady);
    EXPECT_EQ(m.rig.st.link.HandshakeLetter, '@');
    EXPECT_TRUE(m.target->cmdread(Cmd::General)->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(EachCommand, MaintenanceLinkFirstScanOpen, ::testing::ValuesIn(kCommands),
                         [](const ::testing::TestParamInfo<CommandCase> &p) { return std::string(p.param.name); });

// --- the event viewer's read ------------------------------------------------

class EventiLinkFirst : public ::testing::TestWithParam<LineRoute> {};

TEST_P(EventiLinkFirst, TheNextReadLinksAndStoresTheMemoryUnderTheBoardOnTheLine)
{
    const LineRoute route = GetParam();
    MaintenanceRig m;
    m.boardArgs = {QStringLiteral("--profile"), QStringLiteral("GPRS 3.10")};
    ASSERT_TRUE(m.start(m.boardArgs));
    archive::ui::FormEventi *v = m.openEventi();
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(m.readEvents());
    ASSERT_EQ(v->lablNEv->text(), QStringLiteral("6"));

    m.follow(route, [&] {
        ASSERT_TRUE(m.readEvents());
        ASSERT_TRUE(m.label().contains(QStringLiteral("Time Out!"))) << m.label().toStdString();
    });
    if (::testing::Test::HasFatalFailure())
        return;
    const int mark = m.logSize();
    ASSERT_TRUE(m.readEvents()) << m.label().toStdString();
    const QStringList rx = m.received(mark);
    ASSERT_FALSE(rx.isEmpty());
    EXPECT_EQ(rx.first(), QStringLiteral("@")) << rx.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(rx.contains(QStringLiteral("R:EVNT"))) << rx.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(m.label(), QStringLiteral("LETTURA EVENTI COMPLETATA"));
    EXPECT_EQ(v->lablNEv->text(), QStringLiteral("6"));

    // The memory is stored under the board that gave it.
    ArchiveState other;
    other.DbPathOverride = m.path;
    ASSERT_TRUE(OpenArchive(other, ArchiveOpen::ReadOnly).ok());
    ASSERT_TRUE(ListArchive(other, ArchiveTable::Eventi).ok());
    ASSERT_EQ(other.DbRs.size(), 2u);
    const bool swapped = route == LineRoute::UnansweredOtherBoard;
    EXPECT_EQ(other.DbRs[1].Codice, swapped ? testsupport::kOtherCode : QStringLiteral("123456"));
    EXPECT_EQ(other.DbRs[1].Ident, swapped ? testsupport::kOtherIdent : QStringLiteral("4C3B2A19"));
    EXPECT_EQ(v->tbMyCode->text(), other.DbRs[1].Codice);
    ReleaseArchive(other);
}

INSTANTIATE_TEST_SUITE_P(EachRoute, EventiLinkFirst, ::testing::ValuesIn(kRoutes),
                         [](const ::testing::TestParamInfo<LineRoute> &p) { return std::string(testsupport::routeName(p.param)); });

// --- the scan window's modem test -------------------------------------------

class ScanLinkFirst : public ::testing::TestWithParam<LineRoute> {};

TEST_P(ScanLinkFirst, TheModemTestLinksFirst)
{
    const LineRoute route = GetParam();
    MaintenanceRig m;
    ASSERT_TRUE(m.openTarget(QStringLiteral("GPRS 3.10")));
    ASSERT_TRUE(m.command(Cmd::Link));
    auto modemTest = [&] {
        maintenance::ui::FormScan *f = m.scanWindow();
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(f->cmdTRANSPARENT->isEnabled());
        MaintenanceRig::click(f->cmdTRANSPARENT);
        ASSERT_TRUE(m.rig.runUntil([&] { return m.rig.st.maint.ModemReady && m.engineIdle(); }, 2000))
            << m.label().toStdString();
    };
    if (route != LineRoute::UnansweredOtherBoard) {
        m.press(Cmd::Scan);
        modemTest();
    }
    m.follow(route, [&] {
        ASSERT_TRUE(m.command(Cmd::General, 3000));
        ASSERT_TRUE(m.label().contains(QStringLiteral("Time Out!"))) << m.label().toStdString();
        m.press(Cmd::Scan);
    });
    if (::testing::Test::HasFatalFailure())
        return;
    maintenance::ui::FormScan *f = m.scanWindow();
    ASSERT_NE(f, nullptr);
    // The port is open: no closed-port banner over it.
    EXPECT_NE(f->label1->text(), QStringLiteral("\nPORTA SERIALE CHIUSA!"));
    const int mark = m.logSize();
    modemTest();
    if (::testing::Test::HasFatalFailure())
        return;
    // What the board itself took: frames, and "text" for a modem check that
    // reached it while it spoke frames (it answers none).
    QStringList rx = m.received(mark);
    rx.removeAll(QStringLiteral("text"));
    if (route == LineRoute::LossSameBoard) {
        // It kept running in transparent mode: its modem answers the check
        // and no frame goes into it.
        EXPECT_TRUE(rx.isEmpty()) << rx.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(m.rig.board.transparent());
    } else {
        ASSERT_GE(rx.size(), 2);
        EXPECT_EQ(rx.mid(0, 2), (QStringList{QStringLiteral("@"), QStringLiteral("#")}))
            << rx.join(QLatin1Char(' ')).toStdString();
    }
    EXPECT_EQ(f->label1->text(), QStringLiteral("MODEM DISPONIBILE IN MODALITA' TEST"));
    EXPECT_TRUE(f->cmdCAMPO->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(EachRoute, ScanLinkFirst, ::testing::ValuesIn(kRoutes),
                         [](const ::testing::TestParamInfo<LineRoute> &p) { return std::string(testsupport::routeName(p.param)); });

}  // namespace
