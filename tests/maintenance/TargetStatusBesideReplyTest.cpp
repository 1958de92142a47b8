// A status message of the board's own that arrives with a command's reply:
// ahead of it, behind it, or cut across two chunks. The command is told as
// the board carried it out, with the same requests as on a quiet line (no
// resend), and the message is counted, shown and acknowledged once.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "LinkedTarget.h"
#include "maintenance/MaintStates.h"

namespace {

using testsupport::LinkedTarget;
namespace Cmd = maintenance::Cmd;
namespace TS = maintenance::TargetState;

enum class Beside { Ahead, Behind, CutAhead, CutBehind };

struct BesideCase {
    const char *name;
    Beside beside;
};

using CommandCase = testsupport::TargetCommandCase;
using testsupport::kFrameCommands;

const BesideCase kBeside[] = {
    {"Ahead", Beside::Ahead},
    {"Behind", Beside::Behind},
    {"CutAhead", Beside::CutAhead},
    {"CutBehind", Beside::CutBehind},
};

using Row = std::tuple<CommandCase, BesideCase>;

// The command run to its end; the board's first answer goes with a status
// message of its own as `beside` says (none when null).
bool runWithMessage(LinkedTarget &r, int index, const Beside *beside)
{
    maintenance::cmdread_Click(r.st, index);
    QByteArray second;  // the cut message's second piece, for the next chunk
    bool placed = beside == nullptr;
    for (int i = 0; i < 3000 && r.st.maint.StatoTarget != TS::Listening; ++i) {
        QByteArray bytes = r.board.takeAll();
        if (!second.isEmpty()) {
            bytes = second + bytes;
            second.clear();
        } else if (!placed && !bytes.isEmpty()) {
            placed = true;
            r.board.sendStatusMessage(false);
            const QByteArray message = r.board.takeAll();
            const int cut = int(message.size()) / 2;
            switch (*beside) {
            case Beside::Ahead: bytes = message + bytes; break;
            case Beside::Behind: bytes = bytes + message; break;
            case Beside::CutAhead:
                second = message.mid(cut) + bytes;
                bytes = message.left(cut);
                break;
            case Beside::CutBehind:
                second = message.mid(cut);
                bytes = bytes + message.left(cut);
                break;
            }
        }
        r.feed(bytes);
        r.tick();
    }
    return placed && r.st.maint.StatoTarget == TS::Listening;
}

class StatusBesideReply : public ::testing::TestWithParam<Row> {};

TEST_P(StatusBesideReply, CommandToldAsDoneMessageAcknowledgedOnce)
{
    const CommandCase &c = std::get<0>(GetParam());
    const Beside beside = std::get<1>(GetParam()).beside;

    // The same command on a quiet line: what the board is asked, and what
    // the window tells.
    LinkedTarget quiet;
    ASSERT_TRUE(runWithMessage(quiet, c.index, nullptr));
    const QString told = quiet.st.maint.TestoStatoTarget;
    ASSERT_FALSE(told.contains(QStringLiteral("fallit")) || told.contains(QStringLiteral("Time Out")))
        << told.toStdString();

    LinkedTarget r;
    ASSERT_TRUE(runWithMessage(r, c.index, &beside));
    EXPECT_EQ(r.st.maint.TestoStatoTarget, told);
    EXPECT_EQ(r.requested().filter(QRegularExpression(QStringLiteral("^[^+]"))), quiet.requested())
        << r.requested().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(r.board.acksSeen(), 1);
    EXPECT_EQ(r.st.maint.ContaSpontanee, 1);
    EXPECT_EQ(r.st.maint.Target.lablCount, QStringLiteral("1"));
    EXPECT_TRUE(r.st.shell.LinkUp);
    // Nothing of the message is left to be taken again at idle.
    for (int i = 0; i < 20; ++i)
        r.tick();
    EXPECT_EQ(r.board.acksSeen(), 1);
    EXPECT_EQ(r.st.maint.ContaSpontanee, 1);
}

INSTANTIATE_TEST_SUITE_P(EachCommandEachPlace, StatusBesideReply,
                         ::testing::Combine(::testing::ValuesIn(kFrameCommands), ::testing::ValuesIn(kBeside)),
                         [](const ::testing::TestParamInfo<Row> &p) {
                             return std::string(std::get<0>(p.param).name) + "_" + std::get<1>(p.param).name;
                         });

// The handshake reply is plain and the keys change with it: a message that
// follows it is taken over the new link, with the version read.
const CommandCase kLink[] = {{"Link", Cmd::Link}};
const BesideCase kBehind[] = {{"Behind", Beside::Behind}, {"CutBehind", Beside::CutBehind}};

INSTANTIATE_TEST_SUITE_P(LinkMessageBehind, StatusBesideReply,
                         ::testing::Combine(::testing::ValuesIn(kLink), ::testing::ValuesIn(kBehind)),
                         [](const ::testing::TestParamInfo<Row> &p) {
                             return std::string(std::get<0>(p.param).name) + "_" + std::get<1>(p.param).name;
                         });

}  // namespace
