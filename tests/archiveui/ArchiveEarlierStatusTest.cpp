// An archive of an earlier version (none of the archive's indexes) met
// outside the archive window, through the main window over the simulated
// board: the read's question, its "Sì" and an event memory stored each build
// the indexes when they are the first to write, told in the main window's
// status while the build runs, and the build is done once.
#include <gtest/gtest.h>

#include <QLabel>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "CaseNames.h"
#include "MainBoardRig.h"
#include "OtherProgram.h"
#include "archive/ArchiveSchema.h"
#include "archive/ArchiveStore.h"
#include "archive/ParamArchiving.h"
#include "archive/ui/FormEventi.h"

namespace {

using testsupport::MainBoardRig;

const QString kIdent = QStringLiteral("0A1B2C3D");

using Other = testsupport::OtherProgram;

struct Board : MainBoardRig {
    int builds = 0;
    QStringList shown;   // the status text while each build ran

    bool begin()
    {
        if (!start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10"), QStringLiteral("--code"),
                    QStringLiteral("4711"), QStringLiteral("--ident"), kIdent}))
            return false;
        std::function<void(bool)> inner = rig.st.arc.OnIndexBuild;
        rig.st.arc.OnIndexBuild = [this, inner](bool building) {
            if (inner)
                inner(building);
            if (building) {
                ++builds;
                shown << main->lablWarning()->text();
            }
        };
        return true;
    }
    bool readToItsQuestion()
    {
        click(w->cmdREAD);
        return rig.runUntil([&] { return rig.idle() && w->cmdREAD->isEnabled(); }, 3000)
               && rig.st.arc.Panel.WarnQuestion == archive::kWarnSaveRead;
    }
    int storedSets() const { return Other(path).count(QStringLiteral("SELECT count(*) FROM tabParam")); }
};

const int kAllIndexes = int(std::size(ArchiveSchema::kIndexes));

TEST(ArchiveEarlierStatus, TheReadsQuestionBuildsTheIndexesToldInTheStatus)
{
    Board b;
    ASSERT_TRUE(b.begin());
    ASSERT_TRUE(b.openProgrammazione());
    ASSERT_TRUE(b.readToItsQuestion());
    EXPECT_EQ(b.builds, 1);
    EXPECT_EQ(b.shown, QStringList{kArchiveIndexBuildText});
    EXPECT_NE(b.label(), kArchiveIndexBuildText) << "the word goes once the build is over";
    EXPECT_EQ(Other(b.path).indexes().size(), kAllIndexes);

    MainBoardRig::click(b.w->cmdResponse[0]);   // "Sì"
    EXPECT_EQ(b.storedSets(), 1);
    EXPECT_EQ(b.builds, 1) << "built once";
}

TEST(ArchiveEarlierStatus, YesBuildsTheIndexesWhenTheQuestionsCheckMetALock)
{
    Board b;
    ASSERT_TRUE(b.begin());
    ASSERT_TRUE(b.openProgrammazione());
    {
        Other o(b.path);
        ASSERT_TRUE(o.exec(QStringLiteral("BEGIN IMMEDIATE")));   // another program writing as the read ends
        ASSERT_TRUE(b.readToItsQuestion());
        o.exec(QStringLiteral("ROLLBACK"));
    }
    EXPECT_EQ(Other(b.path).indexes().size(), 0);
    b.builds = 0;
    b.shown.clear();
    MainBoardRig::click(b.w->cmdResponse[0]);   // "Sì"
    EXPECT_EQ(b.storedSets(), 1);
    EXPECT_EQ(b.builds, 1);
    EXPECT_EQ(b.shown, QStringList{kArchiveIndexBuildText});
    EXPECT_EQ(Other(b.path).indexes().size(), kAllIndexes);
}

TEST(ArchiveEarlierStatus, AnEventMemoryStoredBuildsTheIndexesToldInTheStatus)
{
    Board b;
    ASSERT_TRUE(b.begin());
    ASSERT_NE(b.openEventi(), nullptr);
    ASSERT_TRUE(b.readEvents());
    EXPECT_EQ(Other(b.path).count(QStringLiteral("SELECT count(*) FROM tabEventi")), 1);
    EXPECT_EQ(b.builds, 1);
    EXPECT_EQ(b.shown, QStringList{kArchiveIndexBuildText});
    EXPECT_EQ(Other(b.path).indexes().size(), kAllIndexes);

    ASSERT_TRUE(b.readEvents());
    EXPECT_EQ(Other(b.path).count(QStringLiteral("SELECT count(*) FROM tabEventi")), 2);
    EXPECT_EQ(b.builds, 1) << "built once";
}

}  // namespace
