// The question after a read that a PROGRAM run closed is asked again, when
// the run does not end well, in the words it stood in as the run began: its
// form for an archive another program holds, and the panel a refused "Sì"
// left ("RIPROVARE A SALVARE ..."). "Sì" then stores the set as read.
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

enum class Form { HeldAsTheReadEnds, RetryAfterARefusedYes };

struct Case {
    const char *name;
    Form form;
};

std::unique_ptr<archivetest::OtherProgram> Hold(const QString &path)
{
    auto p = std::make_unique<archivetest::OtherProgram>(path);
    EXPECT_TRUE(p->exec(QStringLiteral("BEGIN EXCLUSIVE")));
    return p;
}

class QuestionWordsAgain : public ::testing::TestWithParam<Case> {};

TEST_P(QuestionWordsAgain, AreTheWordsItStoodInAsTheRunBegan)
{
    const Case &c = GetParam();
    archivetest::QuestionBoard b;
    const testsupport::QuietMessageBoxes quiet;
    ASSERT_TRUE(b.begin());
    auto holder = c.form == Form::HeldAsTheReadEnds ? Hold(b.path) : nullptr;
    ASSERT_TRUE(b.readToItsQuestion());
    const QByteArray asRead = b.rig.st.rec.ParamText;
    if (c.form == Form::RetryAfterARefusedYes) {
        holder = Hold(b.path);
        MainBoardRig::click(b.w->cmdResponse[0]);  // "Sì", refused by the hold
        ASSERT_TRUE(b.w->labelWarn->text().contains(QStringLiteral("RIPROVARE A SALVARE")))
            << b.w->labelWarn->text().toStdString();
    } else {
        ASSERT_TRUE(b.w->labelWarn->text().contains(QStringLiteral("quando l'altro programma ha lasciato")))
            << b.w->labelWarn->text().toStdString();
    }
    const QString words = b.w->labelWarn->text();
    holder.reset();

    // The cable on another board: the run goes and is not acknowledged.
    ASSERT_TRUE(b.rig.start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10"), QStringLiteral("--code"),
                             QStringLiteral("4242"), QStringLiteral("--ident"), QStringLiteral("0BADCAFE")}));
    MainBoardRig::click(b.w->cmdPROG);
    ASSERT_EQ(b.rig.st.arc.Panel.WarnQuestion, archive::kWarnNone) << b.label().toStdString();
    ASSERT_TRUE(b.rig.runUntil([&] { return b.rig.idle() && b.w->cmdREAD->isEnabled(); }, 6000));
    EXPECT_FALSE(b.label().startsWith(QStringLiteral("PROGRAMMAZIONE ESEGUITA!"))) << b.label().toStdString();

    ASSERT_EQ(b.rig.st.arc.Panel.WarnQuestion, archive::kWarnSaveRead);
    EXPECT_TRUE(b.w->frameWARN->isVisible());
    EXPECT_EQ(b.w->labelWarn->text().toStdString(), words.toStdString());
    EXPECT_EQ(b.w->cmdResponse[0]->Caption(), QStringLiteral("Sì"));
    EXPECT_EQ(b.w->cmdResponse[2]->Caption(), QStringLiteral("No"));

    MainBoardRig::click(b.w->cmdResponse[0]);  // "Sì"
    EXPECT_EQ(b.rig.st.arc.Panel.WarnQuestion, archive::kWarnNone);
    QByteArray stored;
    ASSERT_TRUE(b.storedRow(kCode, kIdent, stored));
    EXPECT_EQ(stored, asRead);
}

const Case kCases[] = {
    {"HeldAsTheReadEnds", Form::HeldAsTheReadEnds},
    {"RetryAfterARefusedYes", Form::RetryAfterARefusedYes},
};

INSTANTIATE_TEST_SUITE_P(Forms, QuestionWordsAgain, ::testing::ValuesIn(kCases), testsupport::CaseName{});

}  // namespace
