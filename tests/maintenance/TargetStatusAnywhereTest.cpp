// The board's own status message wherever it stands in a command's wait:
// ahead of the first answer (whole, or handed over a byte at a time as some
// USB adapters do), begun before the click, ahead of the handshake reply of
// a command that links first, behind the answer, cut behind it, or cut behind
// it for good. The command is told as on a quiet line, with the same
// requests; the message is counted, shown and acknowledged once (never, when
// its rest never comes, and then the wait ends within a few ticks).
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "LinkedTarget.h"
#include "maintenance/MaintStates.h"
#include "maintenance/UpLoadWindow.h"
#include "params/LinkOwner.h"

namespace {

using testsupport::LinkedTarget;
namespace Cmd = maintenance::Cmd;
namespace TS = maintenance::TargetState;

// The upload window's first click: its version read (linking first when the
// link is down).
constexpr int kUpLoadFirstClick = -1;

enum class Where { AheadWhole, AheadBytes, BegunBefore, AheadOfHandshake, Behind, CutBehind, RestNeverComes };

struct CommandCase {
    const char *name;
    int index;
};
struct WhereCase {
    const char *name;
    Where where;
};
struct FormCase {
    const char *name;
    bool longForm;
};

const CommandCase kCommands[] = {
    {"Inputs", Cmd::Inputs},
    {"Analog", Cmd::Analog},
    {"Outputs", Cmd::Outputs},
    {"Events", Cmd::Events},
    {"SwitchOutputs", Cmd::SwitchOutputs},
    {"Plants", Cmd::Plants},
    {"SetClock", Cmd::SetClock},
    {"SetControl", Cmd::SetControl},
    {"ReadControl", Cmd::ReadControl},
    {"General", Cmd::General},
    {"Diagnostics", Cmd::Diagnostics},
    {"Link", Cmd::Link},
    {"UpLoadFirstClick", kUpLoadFirstClick},
};

const WhereCase kWhere[] = {
    {"AheadWhole", Where::AheadWhole},   {"AheadBytes", Where::AheadBytes}, {"BegunBefore", Where::BegunBefore},
    {"AheadOfHandshake", Where::AheadOfHandshake}, {"Behind", Where::Behind}, {"CutBehind", Where::CutBehind},
    {"RestNeverComes", Where::RestNeverComes},
};

const FormCase kForms[] = {{"Short", false}, {"Long", true}};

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

// Bytes handed over one receive event each, a tick now and then.
void feedByBytes(LinkedTarget &r, const QByteArray &bytes)
{
    for (int i = 0; i < bytes.size(); ++i) {
        r.feed(bytes.mid(i, 1));
        if (i % 16 == 15)
            r.tick();
    }
}

// The command run on a linked board (on one whose link is down when it must
// link first); the board's first answer goes with a status message as
// `where` says (none when null).
Outcome run(int index, bool linkFirst, const Where *where, bool longForm)
{
    LinkedTarget r;
    if (linkFirst)
        params::LinkGone(r.st);
    auto message = [&r, longForm] {
        r.board.sendStatusMessage(longForm);
        return r.board.takeAll();
    };
    // A message the board sent before the click, on the link it holds.
    QByteArray ahead;
    if (where && (*where == Where::AheadWhole || *where == Where::AheadBytes || *where == Where::AheadOfHandshake))
        ahead = message();
    if (where && *where == Where::BegunBefore) {
        const QByteArray m = message();
        const int cut = int(m.size()) / 3;
        r.feed(m.left(cut));
        r.tick();  // idle: the head is left for its rest
        ahead = m.mid(cut);
    }
    const long start = r.ticks;
    click(r, index);
    QByteArray second;
    bool placed = where == nullptr;
    for (int i = 0; i < 3000 && r.st.maint.StatoTarget != TS::Listening; ++i) {
        QByteArray bytes = r.board.takeAll();
        if (!second.isEmpty()) {
            bytes = second + bytes;
            second.clear();
        } else if (!placed && !bytes.isEmpty()) {
            placed = true;
            switch (*where) {
            case Where::AheadWhole:
            case Where::BegunBefore:
            case Where::AheadOfHandshake: bytes = ahead + bytes; break;
            case Where::AheadBytes:
                feedByBytes(r, ahead + bytes);
                bytes.clear();
                break;
            case Where::Behind: bytes += message(); break;
            case Where::CutBehind:
            case Where::RestNeverComes: {
                const QByteArray m = message();
                const int cut = int(m.size()) / 2;
                bytes += m.left(cut);
                if (*where == Where::CutBehind)
                    second = m.mid(cut);
                break;
            }
            }
        }
        r.feed(bytes);
        r.tick();
    }
    Outcome o;
    o.ended = placed && r.st.maint.StatoTarget == TS::Listening;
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

using Row = std::tuple<CommandCase, WhereCase, FormCase>;

class StatusMessageAnywhere : public ::testing::TestWithParam<Row> {};

TEST_P(StatusMessageAnywhere, ToldAsOnAQuietLineMessageAcknowledgedOnce)
{
    const CommandCase &c = std::get<0>(GetParam());
    const Where where = std::get<1>(GetParam()).where;
    const bool longForm = std::get<2>(GetParam()).longForm;
    const bool linkFirst = where == Where::AheadOfHandshake;

    const Outcome quiet = run(c.index, linkFirst, nullptr, longForm);
    ASSERT_TRUE(quiet.ended);
    ASSERT_FALSE(quiet.told.contains(QStringLiteral("fallit")) || quiet.told.contains(QStringLiteral("Time Out")))
        << quiet.told.toStdString();

    const Outcome o = run(c.index, linkFirst, &where, longForm);
    ASSERT_TRUE(o.ended);
    EXPECT_EQ(o.told.toStdString(), quiet.told.toStdString());
    EXPECT_EQ(o.asked, quiet.asked) << o.asked.join(QLatin1Char(' ')).toStdString();
    if (where == Where::RestNeverComes) {
        EXPECT_EQ(o.acks, 0);
        EXPECT_EQ(o.counted, 0);
        EXPECT_LE(o.ticks, quiet.ticks + 6) << "the piece waited for a few ticks only";
    } else {
        EXPECT_EQ(o.acks, 1);
        EXPECT_EQ(o.counted, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(EachCommandEachPlace, StatusMessageAnywhere,
                         ::testing::Combine(::testing::ValuesIn(kCommands), ::testing::ValuesIn(kWhere),
                                            ::testing::ValuesIn(kForms)),
                         [](const ::testing::TestParamInfo<Row> &p) {
                             return std::string(std::get<0>(p.param).name) + "_" + std::get<1>(p.param).name + "_"
                                    + std::get<2>(p.param).name;
                         });

}  // namespace
