// The board's own status message wherever it stands in a command's wait
// (StatusPlaces.h): ahead of the first answer whole or a byte at a time,
// begun before the click, ahead of the handshake reply of a command that
// links first, behind the answer, cut behind it, or cut behind it for good.
// The command is told as on a quiet line, with the same requests; the
// message is counted, shown and acknowledged once (never, when its rest
// never comes, and then the wait ends within a few ticks of the quiet run).
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "LinkedTarget.h"
#include "StatusPlaces.h"
#include "maintenance/MaintStates.h"
#include "maintenance/UpLoadWindow.h"
#include "params/LinkOwner.h"

namespace {

using testsupport::LinkedTarget;
using testsupport::StatusPlace;
using testsupport::TargetCommandCase;
namespace Cmd = maintenance::Cmd;
namespace TS = maintenance::TargetState;

// The upload window's first click: its version read (linking first when the
// link is down).
constexpr int kUpLoadFirstClick = -1;

const TargetCommandCase kLinking[] = {{"Link", Cmd::Link}, {"UpLoadFirstClick", kUpLoadFirstClick}};

const testsupport::StatusPlaceCase kPlaces[] = {
    {"AheadWhole", StatusPlace::AheadWhole},
    {"AheadBytes", StatusPlace::AheadBytes},
    {"BegunBefore", StatusPlace::BegunBefore},
    {"AheadOfHandshake", StatusPlace::AheadOfHandshake},
    {"Behind", StatusPlace::Behind},
    {"CutBehind", StatusPlace::CutBehind},
    {"RestNeverComes", StatusPlace::RestNeverComes},
};

struct Outcome {
    QString told;
    QStringList asked;  // letter and code of each frame the board received, acknowledgements aside
    int acks = 0;
    int counted = 0;
    long ticks = 0;
    bool ended = false;
};

void click(LinkedTarget &r, int index)
{
    if (index != kUpLoadFirstClick) {
        maintenance::cmdread_Click(r.st, index);
        return;
    }
    r.st.shell.FormAperti.UpLoad = true;
    ASSERT_TRUE(maintenance::VersionFirst(r.st, false, maintenance::UpLoadCmd::Select, false));
}

// The command run on a linked board (on one whose link is down when it must
// link first); the board's first answer goes with a status message as
// `place` says (none when null).
Outcome run(int index, bool linkFirst, const StatusPlace *place, bool longForm)
{
    LinkedTarget r;
    if (linkFirst)
        params::LinkGone(r.st);
    testsupport::StatusPlacer placer(
        place,
        [&r, longForm] {
            r.board.sendStatusMessage(longForm);
            return r.board.takeAll();
        },
        [&r](const QByteArray &b) { r.feed(b); }, [&r] { r.tick(); });
    placer.beforeClick();
    const long start = r.ticks;
    click(r, index);
    for (int i = 0; i < 3000 && r.st.maint.StatoTarget != TS::Listening; ++i) {
        placer.handOver(r.board.takeAll());
        r.tick();
    }
    Outcome o;
    o.ended = placer.placed() && r.st.maint.StatoTarget == TS::Listening;
    o.ticks = r.ticks - start;
    // Nothing of the message is left to be taken again at idle.
    for (int i = 0; i < 20; ++i)
        r.tick();
    o.told = r.st.maint.TestoStatoTarget;
    o.asked = r.requested().filter(QRegularExpression(QStringLiteral("^[^+]")));
    o.acks = r.board.acksSeen();
    o.counted = r.st.maint.ContaSpontanee;
    EXPECT_EQ(r.st.maint.Target.lablCount, QString::number(o.counted));
    EXPECT_TRUE(r.st.shell.LinkUp);
    return o;
}

using Row = std::tuple<TargetCommandCase, testsupport::StatusPlaceCase, testsupport::StatusFormCase>;

class StatusMessageAnywhere : public ::testing::TestWithParam<Row> {};

TEST_P(StatusMessageAnywhere, ToldAsOnAQuietLineMessageAcknowledgedOnce)
{
    const int index = std::get<0>(GetParam()).index;
    const StatusPlace place = std::get<1>(GetParam()).place;
    const bool longForm = std::get<2>(GetParam()).longForm;
    const bool linkFirst = place == StatusPlace::AheadOfHandshake;

    const Outcome quiet = run(index, linkFirst, nullptr, longForm);
    ASSERT_TRUE(quiet.ended);
    ASSERT_FALSE(quiet.told.contains(QStringLiteral("fallit")) || quiet.told.contains(QStringLiteral("Time Out")))
        << quiet.told.toStdString();

    const Outcome o = run(index, linkFirst, &place, longForm);
    ASSERT_TRUE(o.ended);
    EXPECT_EQ(o.told.toStdString(), quiet.told.toStdString());
    EXPECT_EQ(o.asked, quiet.asked) << o.asked.join(QLatin1Char(' ')).toStdString();
    if (place == StatusPlace::RestNeverComes) {
        EXPECT_EQ(o.acks, 0);
        EXPECT_EQ(o.counted, 0);
        EXPECT_LE(o.ticks, quiet.ticks + 6) << "the piece waited for a few ticks only";
    } else {
        EXPECT_EQ(o.acks, 1);
        EXPECT_EQ(o.counted, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(EachCommandEachPlace, StatusMessageAnywhere,
                         ::testing::Combine(::testing::ValuesIn(testsupport::kFrameCommands),
                                            ::testing::ValuesIn(kPlaces),
                                            ::testing::ValuesIn(testsupport::kStatusForms)),
                         testsupport::JoinedCaseNames());

INSTANTIATE_TEST_SUITE_P(LinkAndUpLoadEachPlace, StatusMessageAnywhere,
                         ::testing::Combine(::testing::ValuesIn(kLinking), ::testing::ValuesIn(kPlaces),
                                            ::testing::ValuesIn(testsupport::kStatusForms)),
                         testsupport::JoinedCaseNames());

}  // namespace
