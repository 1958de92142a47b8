// What the window paints from the replies of the board's status reads.
#include <gtest/gtest.h>

#include "BoardRig.h"
#include "maintenance/ReplyPaint.h"

namespace {

using namespace maintenance;

struct Painted : testsupport::BoardRig {
    Painted()
    {
        openTarget();
        // ASSERT cannot be used in a constructor, so a failed link is recorded as a failure and
        // the test body still runs.
        EXPECT_TRUE(runTarget(Cmd::Link));
    }
    StatusPaint after(int command)
    {
        // Drops what earlier commands left, Link included, so that the result holds the paints of
        // this command's replies only.
        targetUi.replies.clear();
        EXPECT_TRUE(runTarget(command));
        StatusPaint all;
        for (const auto &r : targetUi.replies) {
            const StatusPaint p = PaintReply(r);
            // Only the labels are joined, in reply order, so a label painted twice has its later
            // paint further back. Anything else a paint carries, such as startTimerEventi, does
            // not reach the caller.
            all.labels.insert(all.labels.end(), p.labels.begin(), p.labels.end());
        }
        return all;
    }
};

QString textOf(const StatusPaint &p, StatusLabel l, int i)
{
    const LabelPaint *lp = p.last(l, i);
    // A label not painted and one painted without a text both give an empty string, so the
    // non-empty texts expected below fail in either case.
    return lp && lp->text ? *lp->text : QString();
}

TEST(ReplyPaint, SingleReadsShowTheirOwnTexts)
{
    Painted rig;
    const StatusPaint inputs = rig.after(Cmd::Inputs);
    // The board's mains are present, shown as the single read says it.
    EXPECT_EQ(textOf(inputs, StatusLabel::lblDia, 4), QStringLiteral("Rete presente"));
    EXPECT_EQ(textOf(inputs, StatusLabel::lblDia, 1), QStringLiteral("Batteria regolare"));
    EXPECT_EQ(textOf(inputs, StatusLabel::lblINP, 1), QStringLiteral("Chiuso"));
    EXPECT_EQ(textOf(inputs, StatusLabel::lblINP, 0), QStringLiteral("Aperto"));

    const StatusPaint analog = rig.after(Cmd::Analog);
    // The single read gives the full word; the general status below paints the same label as
    // "Norm".
    EXPECT_EQ(textOf(analog, StatusLabel::lblSoglia, 0), QStringLiteral("Normale"));
    EXPECT_EQ(textOf(analog, StatusLabel::lblSoglia, 2), QStringLiteral("HIGH"));
    EXPECT_EQ(textOf(analog, StatusLabel::lblSoglia, 3), QStringLiteral("LOW"));

    const StatusPaint plants = rig.after(Cmd::Plants);
    EXPECT_EQ(textOf(plants, StatusLabel::lblIMP, 0), QStringLiteral("Inserito regolare"));
    EXPECT_EQ(plants.last(StatusLabel::lblIMP, 0)->back, StatusColor::PlantOk);
}

TEST(ReplyPaint, GeneralStatusPaintsEveryRecord)
{
    Painted rig;
    const StatusPaint all = rig.after(Cmd::General);
    // The walk's own mains text, not the single read's.
    EXPECT_EQ(textOf(all, StatusLabel::lblDia, 4), QStringLiteral("Presenza rete"));
    EXPECT_EQ(textOf(all, StatusLabel::lblOUT, 1), QStringLiteral("Chiusa"));
    EXPECT_EQ(textOf(all, StatusLabel::lablCONTROL, 0), QStringLiteral("Totale"));
    EXPECT_EQ(textOf(all, StatusLabel::lblSoglia, 0), QStringLiteral("Norm"));
}

}  // namespace
