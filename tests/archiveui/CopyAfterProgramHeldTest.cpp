// The copy of the programmed set into the archive, at the end of a PROGRAM
// run over the simulated board, while another program holds the file in
// each lock form (a write of its own, a transaction that keeps readers out,
// a read in progress): the person is told that the file is in use and the
// set is not stored yet, and asked; "Sì" while the file is still held asks
// again with the same set; once the file is free "Sì" stores the programmed
// set once. And the notice at a read's end over a read-only file says what
// to do, not to repeat a step that cannot help.
#include <QLabel>
#include <gtest/gtest.h>
#include <memory>

#include "ArchiveWindowRig.h"
#include "CaseNames.h"
#include "QuestionBoard.h"
#include "archive/ParamArchiving.h"

namespace {

using testsupport::MainBoardRig;

const QString kCode = QStringLiteral("004711");
const QString kIdent = QStringLiteral("0A1B2C3D");
const QString kWaitWords = QStringLiteral("L'archivio è in uso da un altro programma: riprovare tra poco.");

enum class Lock { Exclusive, Immediate, Reader };
enum class Held { OneSecond, ForGood, LetGoMidMessage };

struct CopyCase {
    const char *name;
    Lock lock;
    Held held;
};

std::unique_ptr<archivetest::OtherProgram> Take(const QString &path, Lock lock)
{
    auto p = std::make_unique<archivetest::OtherProgram>(path);
    switch (lock) {
    case Lock::Exclusive:
        EXPECT_TRUE(p->exec(QStringLiteral("BEGIN EXCLUSIVE")));
        break;
    case Lock::Immediate:
        EXPECT_TRUE(p->exec(QStringLiteral("BEGIN IMMEDIATE")));
        break;
    case Lock::Reader:
        EXPECT_TRUE(p->exec(QStringLiteral("BEGIN")));
        p->rows();   // its transaction keeps the shared lock
        break;
    }
    return p;
}

struct Board : archivetest::QuestionBoard {
    testsupport::QuietMessageBoxes quiet;
};

class CopyAfterProgramHeld : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyAfterProgramHeld, IsAskedAboutAndStoredOnceTheFileIsFree)
{
    const CopyCase &c = GetParam();
    Board b;
    ASSERT_TRUE(b.begin());
    ASSERT_TRUE(b.readToItsQuestion());
    MainBoardRig::click(b.w->cmdResponse[2]);   // "No": nothing stored after the read
    ASSERT_EQ(b.rowCount(), 0);

    auto holder = Take(b.path, c.lock);
    MainBoardRig::click(b.w->cmdPROG);
    ASSERT_TRUE(b.rig.runUntil([&] { return b.rig.st.ex.ExchangeState == params::ExState::Idle
                                            && b.rig.st.arc.Panel.WarnQuestion != archive::kWarnNone; }, 6000))
        << b.label().toStdString();
    EXPECT_TRUE(b.rig.st.shell.warning().startsWith(QStringLiteral("PROGRAMMAZIONE ESEGUITA!")))
        << b.rig.st.shell.warning().toStdString();
    const QByteArray programmed = b.rig.st.rec.ParamText;
    ASSERT_FALSE(programmed.isEmpty());
    const auto asked = [&] {
        const QString t = b.w->labelWarn->text();
        EXPECT_EQ(b.rig.st.arc.Panel.WarnQuestion, archive::kWarnSaveRead) << t.toStdString();
        EXPECT_FALSE(b.w->frameWARN->isHidden());
        EXPECT_TRUE(t.contains(kWaitWords)) << t.toStdString();
        EXPECT_FALSE(t.contains(QStringLiteral("ripetere"))) << t.toStdString();
        EXPECT_EQ(b.w->cmdResponse[0]->Caption(), QStringLiteral("Sì"));
        EXPECT_EQ(b.rowCount(), 0) << "nothing stored while held";
    };
    asked();
    EXPECT_TRUE(b.w->labelWarn->text().contains(QStringLiteral("CODICE: 004711")));
    EXPECT_TRUE(b.w->labelWarn->text().contains(QStringLiteral("PARAMETRI PROGRAMMATI")));

    switch (c.held) {
    case Held::OneSecond:
        for (int i = 0; i < 20; ++i)
            b.rig.tick();   // a second of the pump, the question waiting
        asked();
        MainBoardRig::click(b.w->cmdResponse[0]);   // "Sì" while still held: asked again
        asked();
        holder.reset();
        break;
    case Held::LetGoMidMessage:
        holder.reset();   // while the question is shown
        break;
    case Held::ForGood:
        MainBoardRig::click(b.w->cmdResponse[0]);
        asked();
        MainBoardRig::click(b.w->cmdResponse[2]);   // "No"
        EXPECT_EQ(b.rig.st.arc.Panel.WarnQuestion, archive::kWarnNone);
        holder.reset();
        EXPECT_EQ(b.rowCount(), 0);
        return;
    }
    b.rig.st.rec.ParamText = "SOMETHING ELSE";   // the editor moved on meanwhile
    MainBoardRig::click(b.w->cmdResponse[0]);   // "Sì"
    EXPECT_EQ(b.rig.st.arc.Panel.WarnQuestion, archive::kWarnNone) << b.w->labelWarn->text().toStdString();
    EXPECT_TRUE(b.w->frameWARN->isHidden());
    QByteArray blob;
    ASSERT_TRUE(b.storedRow(kCode, kIdent, blob));
    EXPECT_EQ(blob, programmed) << "the set programmed, not what the editor holds now";
    EXPECT_EQ(b.rowCount(), 1) << "stored once";
}

std::vector<CopyCase> AllCases()
{
    static std::vector<std::string> names;
    names.reserve(16);
    std::vector<CopyCase> out;
    const std::pair<Lock, const char *> locks[] = {
        {Lock::Exclusive, "Exclusive"}, {Lock::Immediate, "Immediate"}, {Lock::Reader, "Reader"}};
    const std::pair<Held, const char *> helds[] = {
        {Held::OneSecond, "OneSecond"}, {Held::ForGood, "ForGood"}, {Held::LetGoMidMessage, "LetGoMidMessage"}};
    for (const auto &l : locks)
        for (const auto &h : helds) {
            names.push_back(std::string(l.second) + h.second);
            out.push_back({names.back().c_str(), l.first, h.first});
        }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Locks, CopyAfterProgramHeld, ::testing::ValuesIn(AllCases()), testsupport::CaseName());

// A read-only archive at a read's end: the notice says what to do (the file
// made writable, the board read again), never to repeat what cannot help.
TEST(ReadEndReadOnly, TheNoticeSaysWhatToDo)
{
    Board b;
    ASSERT_TRUE(b.begin());
    b.makeReadOnly();
    EXPECT_FALSE(b.readToItsQuestion());
    EXPECT_EQ(b.rig.st.arc.Panel.WarnQuestion, archive::kWarnNotice);
    const QString t = b.w->labelWarn->text();
    EXPECT_EQ(t, QStringLiteral("ATTENZIONE: Il file dell'archivio è in sola lettura: non è possibile salvare.\r\n"
                                "Togliere la sola lettura al file dell'archivio, poi leggere di nuovo la periferica "
                                "per archiviarne i parametri."));
    EXPECT_FALSE(t.contains(QStringLiteral("ripetere")));
}

}  // namespace
