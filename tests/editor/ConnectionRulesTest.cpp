// The connection tab's rules: the keep-alive list, the traffic estimate, the
// connection mode, the LAN always-on option and the filler's corrections.
#include <gtest/gtest.h>

#include "Marks.h"

#include "editor/rules/Connection.h"

namespace {

// Checks the rules behind the connection tab by calling them directly, with no window. Tests of
// rules that store something fill a ParamState, whose ParamSet is the working set and ParamSetRead
// the copy read from the board, call the rule, then compare the values left in ParamSet and the
// parameter indexes Marked reports. The two must agree: a rule that changes nothing is expected to
// mark nothing, except where a test forces the mark. Tests of lookups and conversions compare
// return values, mostly at the edges where a step size or a mode changes.
TEST(ConnectionRules, PingListMatchesTheMinutesBothWays)
{
    const QStringList items = editor::ComboPingItems();
    ASSERT_EQ(items.size(), 33);
    EXPECT_EQ(items[0], QStringLiteral(" Non previsto"));
    EXPECT_EQ(items[6], QStringLiteral(" Ogni 60 minuti"));
    EXPECT_EQ(items[7], QStringLiteral(" Ogni 2 ore"));
    EXPECT_EQ(items[13], QStringLiteral(" Ogni 8 ore"));
    EXPECT_EQ(items[32], QStringLiteral(" Ogni 96 ore"));
    const QStringList ip = editor::ComboIPItems();
    ASSERT_EQ(ip.size(), 251);
    EXPECT_EQ(ip[1], QStringLiteral(" Ogni 60 minuti"));
    EXPECT_EQ(ip[250], QStringLiteral(" Ogni 250 ore"));

    // The pairs sit where the step changes: items 1 to 6 go by ten minutes, 7 to 29 by hours from
    // 2 to 24, and item 30 jumps to 48 hours. Each is checked in both directions.
    struct { int item, minutes; } pairs[] = {{0, 0}, {1, 10}, {6, 60}, {7, 120}, {29, 1440}, {30, 2880}, {32, 5760}};
    for (const auto &c : pairs) {
        EXPECT_EQ(editor::MinutesForPingItem(c.item), c.minutes) << c.item;
        EXPECT_EQ(editor::PingItemForMinutes(c.minutes), c.item) << c.minutes;
    }
    // Truncating divisions, and periods no item stands for.
    EXPECT_EQ(editor::PingItemForMinutes(15), 1);
    // 45 / 10 truncates to 4, the item for 40 minutes. Beyond an hour nothing is rounded down to a
    // neighbour: 90 lies between items 6 and 7 and gives -1.
    EXPECT_EQ(editor::PingItemForMinutes(45), 4);
    EXPECT_EQ(editor::PingItemForMinutes(90), -1);
    // 5 / 10 would truncate to 0, and item 0 means no keep-alive at all, so a period under ten
    // minutes has to come back as -1.
    EXPECT_EQ(editor::PingItemForMinutes(5), -1);
    EXPECT_EQ(editor::PingItemForMinutes(2000), -1);
    EXPECT_EQ(editor::MinutesForPingItem(-1), -1);
    EXPECT_EQ(editor::MinutesForPingItem(33), -1);
}

TEST(ConnectionRules, TrafficEstimateForAFewPeriods)
{
    // The figures fit 43800 / minutes, truncated: 43800 / 7 = 6257 and 43800 / 5760 = 7. A period
    // of 0 means no traffic and must not reach the division.
    struct { int minutes, kbytes; } cases[] = {{60, 730}, {10, 4380}, {1440, 30}, {0, 0}, {7, 6257}, {5760, 7}};
    for (const auto &c : cases) {
        ParGPRS p;
        p.SYNT[0] = c.minutes;
        EXPECT_EQ(editor::TrafficKBytesPerMonth(p), c.kbytes) << c.minutes;
    }
    // From firmware 3.10 on the GPRS period is its own element.
    ParGPRS p;
    p.AbilitaFw310 = true;
    // The two periods differ so that the element used shows in the result: 60 gives 730, while
    // element 0 with its 10 would give 4380.
    p.SYNT = {10, 60, 0, 0};
    EXPECT_EQ(editor::TrafficKBytesPerMonth(p), 730);
    EXPECT_EQ(editor::TrafficText(730), QStringLiteral("730 KBytes/Mese"));
}

TEST(ConnectionRules, PingChoiceStoresOneOrAllElements)
{
    ParamState par;
    // Item 7 is 120 minutes. Without the 3.10 flag the four elements take the same period, under a
    // single mark.
    EXPECT_TRUE(editor::StorePingChoice(par, 7));
    EXPECT_EQ(par.ParamSet.SYNT, (std::array<int32_t, 4>{120, 120, 120, 120}));
    EXPECT_EQ(Marked(par), std::vector<int>{ParIdx::SYNT});

    ParamState fw310;
    fw310.ParamSet.AbilitaFw310 = true;
    // Item 6 is 60 minutes, which element 0 already holds, so the choice succeeds without a mark
    // and the other three periods stay as they are.
    fw310.ParamSet.SYNT = fw310.ParamSetRead.SYNT = {60, 180, 360, 1440};
    EXPECT_TRUE(editor::StorePingChoice(fw310, 6));  // the value it already has
    EXPECT_EQ(fw310.ParamSet.SYNT, (std::array<int32_t, 4>{60, 180, 360, 1440}));
    EXPECT_TRUE(Marked(fw310).empty());
    EXPECT_FALSE(editor::StorePingChoice(fw310, -1));

    // An ID2 board with 3.10 firmware keeps its GSM data-call period.
    ParamState id2;
    id2.ParamSet.Protocollo = 1;
    id2.ParamSet.AbilitaFw310 = true;
    id2.ParamSet.SYNT = id2.ParamSetRead.SYNT = {360, 180, 360, 1440};
    EXPECT_EQ(editor::PingElement(id2.ParamSet), 2u);
    // Item 12 is 7 hours, so element 2 goes from 360 to 420 and its neighbours keep their values.
    EXPECT_TRUE(editor::StorePingChoice(id2, 12));
    EXPECT_EQ(id2.ParamSet.SYNT, (std::array<int32_t, 4>{360, 180, 420, 1440}));
    EXPECT_EQ(Marked(id2), std::vector<int>{ParIdx::SYNT});
    EXPECT_EQ(editor::PingElement(fw310.ParamSet), 0u);
}

TEST(ConnectionRules, AlwaysConnectHours)
{
    // The hours are stored as 32768 + hours x 360. A remainder of 359 truncates to 0 hours, and
    // 200, below the 32768 offset, is an ordinary time and gives 0 too.
    EXPECT_EQ(editor::AlwaysConnectHours(32768 + 4 * 360), 4);
    EXPECT_EQ(editor::AlwaysConnectHours(32768 + 24 * 360), 24);
    EXPECT_EQ(editor::AlwaysConnectHours(32768 + 359), 0);
    EXPECT_EQ(editor::AlwaysConnectHours(200), 0);
}

TEST(ConnectionRules, ModeOptionFollowsTheStoredMode)
{
    ParGPRS p;
    EXPECT_EQ(editor::ConnectionModeOption(p, true), 1);
    // The same object is changed step by step, so each expectation builds on the last: one
    // always-connect hour gives option 2, GPls then outranks it with 0, and Protocollo 1 outranks
    // both with 1.
    p.DTTO[1] = 32768 + 360;
    EXPECT_EQ(editor::ConnectionModeOption(p, true), 2);
    EXPECT_EQ(editor::ConnectionModeOption(p, false), 1);
    p.GPls = true;
    EXPECT_EQ(editor::ConnectionModeOption(p, true), 0);
    p.Protocollo = 1;
    EXPECT_EQ(editor::ConnectionModeOption(p, true), 1);
    EXPECT_TRUE(editor::ConnectionModeNeedsConfirmation(0));
    EXPECT_FALSE(editor::ConnectionModeNeedsConfirmation(1));
    EXPECT_TRUE(editor::ConnectionModeNeedsConfirmation(2));
}

TEST(ConnectionRules, LanAlwaysOnOptions)
{
    // No: the LAN times come from the set, else the read copy, else the usual ones.
    ParamState off;
    off.ParamSet.TCbt = 60;
    // DTTO[0] is known only to the read copy, so 300 comes from there; CNTO[0] is given in neither
    // and falls back to 25.
    off.ParamSetRead.DTTO[0] = 300;
    const auto f = editor::StoreLanAlwaysOn(off, false);
    EXPECT_EQ(f.tbCoda0, QStringLiteral("25"));
    EXPECT_EQ(f.tbMAXCONN0, QStringLiteral("300"));
    EXPECT_EQ(f.tbPingLan, QStringLiteral("-"));
    EXPECT_EQ(off.ParamSet.CNTO[0], 25);
    EXPECT_EQ(off.ParamSet.DTTO[0], 300);
    EXPECT_EQ(off.ParamSet.TCbt, 0);
    EXPECT_EQ(Marked(off), (std::vector<int>{ParIdx::DTTO, ParIdx::CNTO, ParIdx::TCbt}));

    // Si: the check period 30 s when none is known; the LAN times cleared.
    ParamState on;
    on.ParamSet.CNTO[0] = 20;
    on.ParamSet.DTTO[0] = 240;
    const auto g = editor::StoreLanAlwaysOn(on, true);
    EXPECT_EQ(g.tbCoda0, QStringLiteral("-"));
    EXPECT_EQ(g.tbMAXCONN0, QStringLiteral("-"));
    EXPECT_EQ(g.tbPingLan, QStringLiteral("30"));
    EXPECT_EQ(on.ParamSet.TCbt, 30);
    EXPECT_EQ(on.ParamSet.CNTO[0], 0);
    EXPECT_EQ(on.ParamSet.DTTO[0], 0);
    EXPECT_EQ(Marked(on), (std::vector<int>{ParIdx::DTTO, ParIdx::CNTO}));
}

TEST(ConnectionRules, FillerCorrections)
{
    ParamState par;
    par.ParamSet.CNTO = {25, 10, 10};
    par.ParamSet.DPdl = 100;  // 10 s
    par.ParamSet.ASTO = 22;
    editor::CorrectCntoMinimum(par);
    editor::CorrectGprsWait(par);
    EXPECT_EQ(par.ParamSet.CNTO[1], 25);
    // DPdl counts tenths of a second, so 220 is 22 s, and ASTO ends two seconds above it at 24.
    EXPECT_EQ(par.ParamSet.DPdl, 220);
    EXPECT_EQ(par.ParamSet.ASTO, 24);
    EXPECT_EQ(Marked(par), (std::vector<int>{ParIdx::ASTO, ParIdx::CNTO, ParIdx::DPdl}));

    ParamState fine;
    fine.ParamSet.CNTO = {30, 30, 30};
    fine.ParamSet.DPdl = 300;
    fine.ParamSet.ASTO = 35;
    editor::CorrectCntoMinimum(fine);
    editor::CorrectGprsWait(fine);
    editor::MarkCntoPair(fine, false);
    EXPECT_TRUE(Marked(fine).empty());
    editor::MarkCntoPair(fine, true);  // 4.28 sends it on every run
    EXPECT_EQ(Marked(fine), std::vector<int>{ParIdx::CNTO});
}

// A single-value board: the GPRS element (as the tab shows it) in every element.
TEST(ConnectionRules, OneDataLessTimeForEveryCarrier)
{
    struct Case {
        std::array<int32_t, 3> before;
        bool marked;
    };
    // Element 1 is the one copied to the others. In the second case only the last element differs,
    // which is still a change to mark; three equal values leave no mark.
    for (const Case &c : {Case{{14, 25, 14}, true}, Case{{25, 25, 10}, true}, Case{{30, 30, 30}, false}}) {
        ParamState par;
        par.ParamSet.CNTO = c.before;
        editor::KeepOneCnto(par);
        EXPECT_EQ(par.ParamSet.CNTO, (std::array<int32_t, 3>{c.before[1], c.before[1], c.before[1]}));
        EXPECT_EQ(Marked(par), c.marked ? std::vector<int>{ParIdx::CNTO} : std::vector<int>{});
    }
}

// The longest data exchange of a single-value board: the element the tab
// shows (GPRS from 3.10 on, element 0 before) in every element.
TEST(ConnectionRules, OneDataExchangeTimeForEveryCarrier)
{
    struct Case {
        bool fw310;
        std::array<int32_t, 3> before;
        int32_t shown;
        bool marked;
    };
    // The first two cases hold the same times and differ in the firmware flag alone, so 200
    // (element 1) against 240 (element 0) shows which element was taken.
    for (const Case &c : {Case{true, {240, 200, 270}, 200, true}, Case{false, {240, 200, 270}, 240, true},
                          Case{true, {180, 180, 180}, 180, false}}) {
        ParamState par;
        par.ParamSet.AbilitaFw310 = c.fw310;
        par.ParamSet.DTTO = c.before;
        editor::KeepOneDtto(par);
        EXPECT_EQ(par.ParamSet.DTTO, (std::array<int32_t, 3>{c.shown, c.shown, c.shown}));
        EXPECT_EQ(Marked(par), c.marked ? std::vector<int>{ParIdx::DTTO} : std::vector<int>{});
    }
}

}  // namespace
