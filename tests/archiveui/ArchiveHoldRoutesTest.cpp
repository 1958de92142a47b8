// Another program's hold on the archive file, met by the archive window on
// the routes other than its plain opening: an earlier archive taken after
// the window is drawn, before its first tick builds the indexes and lists;
// a file found by the opening's own search; a file chosen with "Data Base".
// Every lock form another SQLite program takes (a write of its own, a
// transaction that keeps even readers out, a read in progress), held while
// the window's ticks run, for good, or let go while the window says it
// waits (or while the file dialog is up): the window never sends the person
// to look for a file that is there, says it waits while the file cannot be
// listed, lists it once it is free with the buttons of its mode, names the
// file in use, and leaves the file's rows as they were.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiSubWindow>
#include <gtest/gtest.h>
#include <memory>

#include "ArchiveWindowRig.h"
#include "CaseNames.h"
#include "OtherProgram.h"
#include "Printers.h"
#include "archive/ArchiveSchema.h"
#include "archive/ArchiveStore.h"
#include "shell/ui/MsgBox.h"

namespace {

using namespace archivetest;

enum class Lock { Exclusive, Immediate, Reader };
enum class Held { OneSecond, ForGood, LetGoMidMessage };
enum class Route { EarlierFirstTick, SearchAtOpening, DataBase };

struct HoldCase {
    const char *name;
    Lock lock;
    Held held;
    Route route;
};

// Another program's lock on the file, in the form it takes, until it goes.
std::unique_ptr<OtherProgram> Take(const QString &path, Lock lock)
{
    auto p = std::make_unique<OtherProgram>(path);
    switch (lock) {
    case Lock::Exclusive:
        EXPECT_TRUE(p->exec(QStringLiteral("BEGIN EXCLUSIVE")));
        break;
    case Lock::Immediate:
        EXPECT_TRUE(p->exec(QStringLiteral("BEGIN IMMEDIATE")));
        break;
    case Lock::Reader:
        // A read in progress: its transaction keeps the shared lock.
        EXPECT_TRUE(p->exec(QStringLiteral("BEGIN")));
        EXPECT_FALSE(p->rows().isEmpty());
        break;
    }
    return p;
}

const QString kWaitWords = QStringLiteral("L'archivio è in uso da un altro programma: riprovare tra poco.");

class ArchiveHoldRoutes : public ::testing::TestWithParam<HoldCase>, protected ArchiveWindowRig {
protected:
    void SetUp() override
    {
        MsgBox::setObserverForTests([this](const MsgBox::Shown &s) { boxes << s.text; });
        MakeArchive(rig.path, {{1, "000100", "00000100"}, {2, "000200", "00000200"}, {3, "000300", "00000300"}},
                    false);
        if (GetParam().route == Route::EarlierFirstTick) {
            // As an earlier version left it: none of the archive's indexes.
            OtherProgram p(rig.path);
            for (const ArchiveSchema::Index &ix : ArchiveSchema::kIndexes)
                ASSERT_TRUE(p.exec(QStringLiteral("DROP INDEX %1").arg(QLatin1String(ix.Name))));
        }
        before = OtherProgram(rig.path).exactRows("tabParam");
    }
    void TearDown() override { MsgBox::setObserverForTests(nullptr); }

    void step(int ticks)
    {
        for (int i = 0; i < ticks && a && a->Timer1->isActive(); ++i) {
            a->Timer1_Timer();
            QCoreApplication::processEvents();
        }
    }
    bool waits() const { return a->labelWarn->text().contains(kWaitWords); }
    void expectWaiting()
    {
        EXPECT_TRUE(waits()) << a->labelWarn->text().toStdString();
        EXPECT_TRUE(a->labelWarn->text().contains(QStringLiteral("<Chiudi>"))) << "says what the person can do";
        EXPECT_EQ(a->dataRows(), 0);
        for (auto *b : {a->cmdReadDB, a->cmdSavePar, a->cmdClear, a->cmdSearchDB})
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        EXPECT_TRUE(a->Command1->isEnabled());
        EXPECT_TRUE(rig.st.shell.FormAperti.DBMSH);
        EXPECT_TRUE(a->Timer1->isActive()) << "the wait goes on by itself";
    }
    void expectListed()
    {
        step(60);
        EXPECT_FALSE(a->Timer1->isActive());
        EXPECT_EQ(codes(*a), (QStringList{"000100", "000200", "000300"}));
        EXPECT_FALSE(waits()) << a->labelWarn->text().toStdString();
        EXPECT_NE(a->labelWarn->text(), kArchiveIndexBuildText);
        EXPECT_NE(a->labelWarn->text(), kArchiveWalkText);
        EXPECT_TRUE(a->cmdReadDB->isEnabled());
        EXPECT_TRUE(a->cmdSavePar->isEnabled());
        EXPECT_TRUE(a->cmdClear->isEnabled());
        EXPECT_FALSE(a->cmdSearchDB->isEnabled());
        if (GetParam().route != Route::EarlierFirstTick) {
            EXPECT_EQ(a->labelWarn->text(), QStringLiteral("TABELLA IN USO:\r\n") + QDir::toNativeSeparators(rig.path))
                << "the file in use named, no refusal of the file looked for first";
        }
    }

    QStringList boxes;
    QStringList before;
    int chosen = 0;
    QPointer<FormDBMSH> a;
};

TEST_P(ArchiveHoldRoutes, TheWindowWaitsSaysSoAndListsOnceTheFileIsFree)
{
    const HoldCase &c = GetParam();
    // The listing is kept from the file only by a hold that keeps readers out.
    const bool blocksListing = c.lock == Lock::Exclusive;
    std::unique_ptr<OtherProgram> holder;
    QString offer;   // what the file dialog gives
    std::function<void()> inDialog;
    openEditor();
    editor->setArchiveFileChooser([&](QWidget *) {
        ++chosen;
        if (inDialog)
            inDialog();
        return offer;
    });

    switch (c.route) {
    case Route::EarlierFirstTick:
        a = openArchive();
        ASSERT_TRUE(a);
        // On a loaded machine the window's own timer may have run its first
        // tick already, before the hold could be taken: nothing to see then.
        if (a->labelWarn->text() != kArchiveIndexBuildText)
            GTEST_SKIP() << "the first tick ran before the hold was taken";
        holder = Take(rig.path, c.lock);
        a->Timer1_Timer();   // the first tick: the build, then the listing
        QCoreApplication::processEvents();
        if (c.lock != Lock::Exclusive) {   // (which would keep this look out too)
            EXPECT_EQ(testsupport::OtherProgram(rig.path).indexes().size(), 0) << "no build through the lock";
        }
        EXPECT_TRUE(rig.st.arc.IndexesRefused.empty()) << "a lock is not the file's own refusal";
        break;
    case Route::SearchAtOpening:
    case Route::DataBase: {
        // The archive is not where the program looks for it.
        rig.st.arc.DbPathOverride = rig.dir.filePath(QStringLiteral("altrove/DBZorlLocal.mdb"));
        holder = Take(rig.path, c.lock);
        if (c.route == Route::DataBase) {
            a = openArchive();   // nothing chosen at the opening
            ASSERT_TRUE(a);
            ASSERT_TRUE(a->cmdSearchDB->isEnabled());
            chosen = 0;
        }
        offer = rig.path;
        if (c.held == Held::LetGoMidMessage)
            inDialog = [&] { holder.reset(); };   // let go while the dialog is up
        if (c.route == Route::SearchAtOpening)
            a = openArchive();
        else
            rig.click(a->cmdSearchDB);
        ASSERT_TRUE(a);
        EXPECT_EQ(chosen, 1) << "the file chosen is not looked for again";
        break;
    }
    }

    if (!blocksListing || (c.held == Held::LetGoMidMessage && c.route != Route::EarlierFirstTick)) {
        // Nothing keeps the listing from the file (any more): listed at once.
        expectListed();
    } else {
        expectWaiting();
        const QString told = a->labelWarn->text();
        switch (c.held) {
        case Held::OneSecond:
            step(20);   // a second of the window's ticks, each try meeting the lock
            expectWaiting();
            EXPECT_EQ(a->labelWarn->text(), told);
            holder.reset();
            expectListed();
            break;
        case Held::LetGoMidMessage:
            holder.reset();   // while the wait is told, before its next try
            expectListed();
            break;
        case Held::ForGood: {
            step(40);
            expectWaiting();
            rig.click(a->Command1);
            EXPECT_FALSE(rig.st.shell.FormAperti.DBMSH);
            EXPECT_TRUE(editor->isEnabled()) << "the opener usable again";
            break;
        }
        }
    }
    EXPECT_TRUE(boxes.filter(kWaitWords).isEmpty()) << "the wait is told in the window, not in a box";
    holder.reset();
    if (a)
        rig.click(a->Command1);
    EXPECT_EQ(OtherProgram(rig.path).exactRows("tabParam"), before) << "the rows as they were";
}

std::vector<HoldCase> AllCases()
{
    std::vector<HoldCase> out;
    static std::vector<std::string> names;
    names.reserve(64);
    const std::pair<Lock, const char *> locks[] = {
        {Lock::Exclusive, "Exclusive"}, {Lock::Immediate, "Immediate"}, {Lock::Reader, "Reader"}};
    const std::pair<Held, const char *> helds[] = {
        {Held::OneSecond, "OneSecond"}, {Held::ForGood, "ForGood"}, {Held::LetGoMidMessage, "LetGoMidMessage"}};
    const std::pair<Route, const char *> routes[] = {{Route::EarlierFirstTick, "EarlierFirstTick"},
                                                     {Route::SearchAtOpening, "SearchAtOpening"},
                                                     {Route::DataBase, "DataBase"}};
    for (const auto &r : routes)
        for (const auto &l : locks)
            for (const auto &h : helds) {
                names.push_back(std::string(r.second) + l.second + h.second);
                out.push_back({names.back().c_str(), l.first, h.first, r.first});
            }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Routes, ArchiveHoldRoutes, ::testing::ValuesIn(AllCases()), testsupport::CaseName());

}  // namespace
