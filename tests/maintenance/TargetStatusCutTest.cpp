// A status message of the board's own cut by the line where the maintenance
// window idles: whatever its length so far (a SYNC's 23 bytes included), the
// head waits for its rest as any cut message does, at idle and into the wait
// of the command clicked meanwhile; it is counted and acknowledged once, and
// the command is told as on a quiet line. Ahead of the handshake reply, any
// number of messages the window cannot read (another board's, or under keys
// it never had) are skipped, however the line hands them over.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <string>
#include <tuple>

#include "LinkedTarget.h"
#include "StatusPlaces.h"
#include "maintenance/MaintStates.h"

namespace {

using testsupport::LinkedTarget;
using testsupport::TargetCommandCase;
namespace Cmd = maintenance::Cmd;
namespace TS = maintenance::TargetState;

// Where the head is cut: a byte count, or (below 0) that many bytes short
// of the whole message.
struct CutCase {
    const char *name;
    int at;
};
const CutCase kCuts[] = {{"At1", 1},   {"At6", 6},   {"At22", 22},
                         {"At23", 23}, {"At24", 24}, {"OneShortOfWhole", -1}};

int cutOf(const CutCase &c, int len)
{
    return c.at > 0 ? c.at : len + c.at;
}

// No command: the rest comes while the window idles.
constexpr int kIdle = -100;

const TargetCommandCase kWhen[] = {{"Idle", kIdle},
                                   {"Inputs", Cmd::Inputs},
                                   {"Analog", Cmd::Analog},
                                   {"Outputs", Cmd::Outputs},
                                   {"Events", Cmd::Events},
                                   {"SwitchOutputs", Cmd::SwitchOutputs},
                                   {"Link", Cmd::Link},
                                   {"Plants", Cmd::Plants},
                                   {"SetClock", Cmd::SetClock},
                                   {"SetControl", Cmd::SetControl},
                                   {"ReadControl", Cmd::ReadControl},
                                   {"General", Cmd::General},
                                   {"Diagnostics", Cmd::Diagnostics}};

struct Outcome {
    QString told;
    QStringList asked;
    int acks = 0;
    int counted = 0;
    bool ended = false;
};

// The command `index` (or none) on a linked board; with `cut`, a message the
// board sent before the click has only its head on the line, left a few idle
// ticks, and its rest comes ahead of the first answer (at idle: later on).
Outcome run(int index, const CutCase *cut, bool longForm)
{
    LinkedTarget r;
    QByteArray rest;
    if (cut) {
        r.board.sendStatusMessage(longForm);
        const QByteArray m = r.board.takeAll();
        const int at = cutOf(*cut, int(m.size()));
        r.feed(m.left(at));
        rest = m.mid(at);
        for (int i = 0; i < 3; ++i)
            r.tick();
        EXPECT_EQ(r.st.maint.StatoTarget, TS::Listening) << "the head is taken for something else";
    }
    if (index != kIdle) {
        maintenance::cmdread_Click(r.st, index);
    } else if (!rest.isEmpty()) {
        r.feed(std::exchange(rest, QByteArray()));
    }
    for (int i = 0; i < 3000 && (r.st.maint.StatoTarget != TS::Listening || !rest.isEmpty() || i < 2); ++i) {
        QByteArray bytes = r.board.takeAll();
        if (!bytes.isEmpty() && !rest.isEmpty())
            bytes.prepend(std::exchange(rest, QByteArray()));
        r.feed(bytes);
        r.tick();
    }
    Outcome o;
    o.ended = rest.isEmpty() && r.st.maint.StatoTarget == TS::Listening;
    // The acknowledgement's wait and what the board says to it.
    for (int i = 0; i < 120; ++i) {
        r.deliver();
        r.tick();
    }
    o.told = index == kIdle ? QString() : r.st.maint.TestoStatoTarget;
    o.asked = r.requested().filter(QRegularExpression(QStringLiteral("^[^+]")));
    o.acks = r.board.acksSeen();
    o.counted = r.st.maint.ContaSpontanee;
    EXPECT_TRUE(r.st.shell.LinkUp);
    return o;
}

using Row = std::tuple<TargetCommandCase, CutCase, testsupport::StatusFormCase>;

class StatusMessageCutAtIdle : public ::testing::TestWithParam<Row> {};

TEST_P(StatusMessageCutAtIdle, WaitsForItsRestCountedAndAcknowledgedOnce)
{
    const int index = std::get<0>(GetParam()).index;
    const CutCase &cut = std::get<1>(GetParam());
    const bool longForm = std::get<2>(GetParam()).longForm;

    const Outcome quiet = run(index, nullptr, longForm);
    ASSERT_TRUE(quiet.ended);
    const Outcome o = run(index, &cut, longForm);
    ASSERT_TRUE(o.ended);
    EXPECT_EQ(o.told.toStdString(), quiet.told.toStdString());
    EXPECT_EQ(o.asked, quiet.asked) << o.asked.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(o.acks, 1);
    EXPECT_EQ(o.counted, 1);
}

INSTANTIATE_TEST_SUITE_P(EachCutEachCommand, StatusMessageCutAtIdle,
                         ::testing::Combine(::testing::ValuesIn(kWhen), ::testing::ValuesIn(kCuts),
                                            ::testing::ValuesIn(testsupport::kStatusForms)),
                         testsupport::JoinedCaseNames());

// Messages ahead of the "Link" handshake reply that this window cannot read
// (scrambled under keys it never had): the reply behind them is found and
// the link made at its first handshake, the line handing the bytes over whole
// or one a tick.
struct UnreadableCase {
    const char *name;
    int messages;
    bool longForm;
    bool byteATick;
};

class HandshakeBehindUnreadable : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(HandshakeBehindUnreadable, FoundAndLinkedAtTheFirstHandshake)
{
    const UnreadableCase &c = GetParam();
    LinkedTarget r;
    QByteArray ahead;
    for (int i = 0; i < c.messages; ++i) {
        r.board.sendStatusMessage(c.longForm);
        ahead += r.board.takeAll();
    }
    // Not the keys the board holds: another board's messages, to this window.
    r.st.link.LinkPcNonce = {1, 2, 3, 4};
    r.st.link.LinkDevNonce = {5, 6, 7, 8};
    r.st.link.scr.PcNonce = {1, 2, 3, 4};
    r.st.link.scr.DevNonce = {5, 6, 7, 8};
    const int handshakes = r.countHandshakesSent();
    maintenance::cmdread_Click(r.st, Cmd::Link);
    ASSERT_EQ(r.st.maint.StatoTarget, TS::HandshakeReply);
    QByteArray bytes = ahead + r.board.takeAll();
    ASSERT_GT(bytes.size(), ahead.size()) << "the board answered the handshake";
    if (c.byteATick) {
        for (int i = 0; i < bytes.size(); ++i) {
            r.feed(bytes.mid(i, 1));
            r.tick();
        }
    } else {
        r.feed(bytes);
    }
    ASSERT_TRUE(r.runUntil([&] { return r.st.maint.StatoTarget == TS::Listening; }, 600));
    EXPECT_TRUE(r.st.shell.LinkUp);
    EXPECT_EQ(r.countHandshakesSent(), handshakes + 1);
    EXPECT_TRUE(r.st.shell.warning().startsWith(QStringLiteral("Lettura versione fw: OK!")))
        << r.st.shell.warning().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Messages, HandshakeBehindUnreadable,
                         ::testing::Values(UnreadableCase{"OneShortWhole", 1, false, false},
                                           UnreadableCase{"OneLongWhole", 1, true, false},
                                           UnreadableCase{"OneShortByteATick", 1, false, true},
                                           UnreadableCase{"OneLongByteATick", 1, true, true},
                                           UnreadableCase{"TwoLongByteATick", 2, true, true},
                                           UnreadableCase{"ThreeLongByteATick", 3, true, true},
                                           UnreadableCase{"ThreeShortByteATick", 3, false, true},
                                           UnreadableCase{"ThreeLongWhole", 3, true, false}),
                         testsupport::CaseName());

}  // namespace
