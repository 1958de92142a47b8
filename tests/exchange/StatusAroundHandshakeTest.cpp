// The board's own status message wherever it stands beside the first answer
// of a READ (its handshake reply) or a PROGRAM (the first write's
// acknowledgement, or the handshake reply of a link that had gone down):
// ahead of it whole or a byte at a time, begun before the click, behind it,
// cut behind it. The run ends as on a quiet line, with the same requests and
// one handshake, and the message is acknowledged once. A board that speaks
// every second is linked at the first handshake of every read.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "Board.h"
#include "BoardRig.h"
#include "StatusPlaces.h"
#include "params/ExchangeStates.h"
#include "params/LinkOwner.h"

using testsupport::BoardRig;

namespace {

using testsupport::StatusPlace;

enum class Runs { Read, Program, ProgramRelink };

struct RunCase {
    const char *name;
    Runs run;
};

const RunCase kRuns[] = {{"Read", Runs::Read}, {"Program", Runs::Program}, {"ProgramRelink", Runs::ProgramRelink}};
// A READ's first answer is its handshake reply, and so is a PROGRAM's on a
// link that had gone down: every "ahead" is ahead of a handshake reply there.
const testsupport::StatusPlaceCase kPlaces[] = {{"AheadWhole", StatusPlace::AheadWhole},
                                                {"AheadBytes", StatusPlace::AheadBytes},
                                                {"BegunBefore", StatusPlace::BegunBefore},
                                                {"Behind", StatusPlace::Behind},
                                                {"CutBehind", StatusPlace::CutBehind}};

struct Outcome {
    QString told;
    QStringList asked;  // letter and code of each frame the board received, acknowledgements aside
    int handshakes = 0;
    int acks = 0;
    bool ended = false;
};

QStringList asked(const BoardRig &rig, int from)
{
    QStringList c;
    for (int i = from; i < rig.log.size(); ++i) {
        const auto &e = rig.log[i];
        if (e.dir == QLatin1String("rx") && e.letter != '+')
            c << QString(QLatin1Char(e.letter)) + QString::fromLatin1(e.code);
    }
    return c;
}

// A board read once (its keys known to the tool), then the run; the board's
// first answer goes with a status message as `place` says (none when null).
Outcome run(Runs what, const StatusPlace *place, bool longForm)
{
    BoardRig rig;
    Outcome o;
    if (!rig.fullRead() || !rig.st.ex.EsitoOk) {
        ADD_FAILURE() << "the first read";
        return o;
    }
    if (what == Runs::ProgramRelink)
        params::LinkGone(rig.st);
    const int from = int(rig.log.size());
    const int handshakes = rig.countHandshakesSent();
    const int acks = rig.board.acksSeen();
    testsupport::StatusPlacer placer(
        place,
        [&rig, longForm] {
            rig.board.sendStatusMessage(longForm);
            return rig.board.takeAll();
        },
        [&rig](const QByteArray &b) { rig.feed(b); }, [&rig] { rig.tick(); });
    placer.beforeClick();
    if (what == Runs::Read)
        params::cmdread_Click(rig.st);
    else if (!params::cmdPROG_Click(rig.st))
        return o;
    auto done = [&] { return rig.idle() && rig.st.ex.Cmd.cmdREAD; };
    for (int t = 0; t < 3000 && !done(); ++t) {
        placer.handOver(rig.board.takeAll());
        rig.tick();
    }
    o.ended = placer.placed() && done();
    o.told = rig.labels.isEmpty() ? QString() : rig.labels.last();
    o.asked = asked(rig, from);
    o.handshakes = rig.countHandshakesSent() - handshakes;
    o.acks = rig.board.acksSeen() - acks;
    return o;
}

using Row = std::tuple<RunCase, testsupport::StatusPlaceCase, testsupport::StatusFormCase>;

class StatusAroundFirstAnswer : public ::testing::TestWithParam<Row> {};

TEST_P(StatusAroundFirstAnswer, EndsAsOnAQuietLineMessageAcknowledgedOnce)
{
    const Runs what = std::get<0>(GetParam()).run;
    const StatusPlace place = std::get<1>(GetParam()).place;
    const bool longForm = std::get<2>(GetParam()).longForm;
    const Outcome quiet = run(what, nullptr, longForm);
    ASSERT_TRUE(quiet.ended);
    ASSERT_TRUE(quiet.told.startsWith(QStringLiteral("LETTURA ESEGUITA"))
                || quiet.told == QStringLiteral("PROGRAMMAZIONE ESEGUITA!"))
        << quiet.told.toStdString();

    const Outcome o = run(what, &place, longForm);
    ASSERT_TRUE(o.ended);
    EXPECT_EQ(o.told.toStdString(), quiet.told.toStdString());
    EXPECT_EQ(o.asked, quiet.asked) << o.asked.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(o.handshakes, quiet.handshakes);
    EXPECT_EQ(o.acks, 1);
}

INSTANTIATE_TEST_SUITE_P(EachRunEachPlace, StatusAroundFirstAnswer,
                         ::testing::Combine(::testing::ValuesIn(kRuns), ::testing::ValuesIn(kPlaces),
                                            ::testing::ValuesIn(testsupport::kStatusForms)),
                         testsupport::JoinedCaseNames());

// A board whose inputs change often: a status message every second while it
// is linked, over a line that hands the bytes over one at a time. Each of
// three reads links at its first handshake and ends well; every message is
// acknowledged once.
TEST(StatusEverySecond, EachReadLinksAtItsFirstHandshake)
{
    BoardRig rig;
    int sent = 0;
    auto step = [&](long t, bool speaks = true) {
        if (speaks && t % 20 == 0 && rig.board.linked()) {
            rig.board.sendStatusMessage(false);
            ++sent;
        }
        const QByteArray bytes = rig.board.takeAll();
        for (int i = 0; i < bytes.size(); ++i)
            rig.feed(bytes.mid(i, 1));
        rig.tick();
    };
    long t = 0;
    for (int read = 0; read < 3; ++read) {
        const int handshakes = rig.countHandshakesSent();
        params::cmdread_Click(rig.st);
        for (int i = 0; i < 3000 && !rig.idle(); ++i)
            step(++t);
        ASSERT_TRUE(rig.idle()) << read;
        EXPECT_TRUE(rig.labels.last().startsWith(QStringLiteral("LETTURA ESEGUITA"))) << rig.labels.last().toStdString();
        EXPECT_EQ(rig.countHandshakesSent(), handshakes + 1) << "read " << read;
        // Idle a while between reads, the board still speaking.
        for (int i = 0; i < 45; ++i)
            step(++t);
    }
    for (int i = 0; i < 100; ++i)
        step(++t, false);  // the last messages answered, none sent
    EXPECT_GT(sent, 3);
    EXPECT_EQ(rig.board.acksSeen(), sent);
}

// A status message ahead of the handshake reply under keys this window never
// had (another program linked the board last): it cannot be read, so it is
// skipped by its length and the reply behind it is taken, whole or handed
// over a byte at a time.
struct UnknownKeysCase {
    const char *name;
    bool longForm;
    bool byBytes;
};

class StatusUnderUnknownKeys : public ::testing::TestWithParam<UnknownKeysCase> {};

TEST_P(StatusUnderUnknownKeys, SkippedAndTheReadLinksAtItsFirstHandshake)
{
    const UnknownKeysCase &c = GetParam();
    BoardRig rig;
    ASSERT_TRUE(rig.fullRead());
    rig.st.link.LinkPcNonce = {1, 2, 3, 4};  // not the keys the board holds
    rig.st.link.LinkDevNonce = {5, 6, 7, 8};
    const int handshakes = rig.countHandshakesSent();
    rig.board.sendStatusMessage(c.longForm);
    const QByteArray message = rig.board.takeAll();
    params::cmdread_Click(rig.st);
    rig.tick();
    const QByteArray bytes = message + rig.board.takeAll();
    if (c.byBytes) {
        for (int i = 0; i < bytes.size(); ++i)
            rig.feed(bytes.mid(i, 1));
    } else {
        rig.feed(bytes);
    }
    EXPECT_TRUE(rig.st.shell.LinkUp) << "linked on the reply behind the message";
    ASSERT_TRUE(rig.runUntil([&] { return rig.idle(); }, 600));
    EXPECT_TRUE(rig.labels.last().startsWith(QStringLiteral("LETTURA ESEGUITA"))) << rig.labels.last().toStdString();
    EXPECT_EQ(rig.countHandshakesSent(), handshakes + 1);
}

INSTANTIATE_TEST_SUITE_P(Messages, StatusUnderUnknownKeys,
                         ::testing::Values(UnknownKeysCase{"ShortWhole", false, false},
                                           UnknownKeysCase{"LongWhole", true, false},
                                           UnknownKeysCase{"ShortByBytes", false, true},
                                           UnknownKeysCase{"LongByBytes", true, true}),
                         testsupport::CaseName());

}  // namespace
