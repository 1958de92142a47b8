// The boxes that hide what they hold (the PIN, the mail password): after any
// key, the undo included, what the box holds when it is left is what PROGRAM
// sends, and a new read shows it back.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include "CaseNames.h"
#include "MainBoardRig.h"
#include "editor/pages/GeneralPage.h"
#include "shell/ui/MsgBox.h"

using testsupport::MainBoardRig;

namespace {

struct PasswordCase {
    const char *name;
    const char *profile;
    const char *box;
    const char *code;  // the board's record
    const char *read;  // what the board holds at first
    const char *typed;
};

class PasswordBoxesProgram : public ::testing::TestWithParam<PasswordCase> {
protected:
    void SetUp() override
    {
        MsgBox::setObserverForTests([this](const MsgBox::Shown &s) { boxes << s.text; });
        ASSERT_TRUE(m.open(QString::fromLatin1(GetParam().profile)));
        ASSERT_TRUE(m.read());
    }
    void TearDown() override { MsgBox::setObserverForTests(nullptr); }

    // The box clicked, its frame shown first where it has one.
    QLineEdit *box()
    {
        GeneralPage *g = m.w->generalPage();
        auto *f = g->findChild<QLineEdit *>(QString::fromLatin1(GetParam().box));
        if (f && !f->isVisible()) {
            QRadioButton *show = g->opbMostra[2];
            QStyleOptionButton opt;
            opt.initFrom(show);
            const QRect r = show->style()->subElementRect(QStyle::SE_RadioButtonClickRect, &opt, show);
            QTest::mouseClick(show, Qt::LeftButton, Qt::NoModifier, r.center());
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(f && f->isVisible() && f->isEnabled());
        MainBoardRig::click(f);
        EXPECT_EQ(QApplication::focusWidget(), f);
        return f;
    }

    // The box left for the code box beside it; what it shows then.
    QString leave()
    {
        MainBoardRig::click(m.w->generalPage()->tbMyCode);
        return m.w->generalPage()->findChild<QLineEdit *>(QString::fromLatin1(GetParam().box))->text();
    }

    QByteArray board() const
    {
        return m.rig.board.memory().find(GetParam().code)->data.split('\0').value(0);
    }

    // PROGRAM and a new read: the board holds what the box showed when left,
    // and the box shows it again.
    void programAndCompare(const QString &left)
    {
        ASSERT_TRUE(m.program()) << m.label().toStdString();
        EXPECT_EQ(m.label(), QStringLiteral("PROGRAMMAZIONE ESEGUITA!"));
        ASSERT_TRUE(m.read());
        EXPECT_EQ(QString::fromLatin1(board()), left);
        auto *f = m.w->generalPage()->findChild<QLineEdit *>(QString::fromLatin1(GetParam().box));
        EXPECT_EQ(f->text(), left);
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
    }

    MainBoardRig m;
    QStringList boxes;
};

TEST_P(PasswordBoxesProgram, WhatTheBoxHoldsIsWhatProgramSends)
{
    const PasswordCase &c = GetParam();
    const QString read = QString::fromLatin1(c.read);
    ASSERT_EQ(board(), QByteArray(c.read));

    // Backspace, then Ctrl+Z: the text read comes back.
    {
        SCOPED_TRACE("Backspace and Ctrl+Z");
        QLineEdit *f = box();
        ASSERT_EQ(f->echoMode(), QLineEdit::Password);
        ASSERT_EQ(f->text(), read);
        QTest::keyClick(f, Qt::Key_End);
        QTest::keyClick(f, Qt::Key_Backspace);
        ASSERT_EQ(f->text(), read.left(read.size() - 1));
        QTest::keyClick(f, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(f->text(), read);
        programAndCompare(leave());
    }
    // Emptied by Ctrl+A and Delete: nothing is sent as nothing.
    {
        SCOPED_TRACE("Ctrl+A and Delete");
        QLineEdit *f = box();
        QTest::keyClick(f, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(f, Qt::Key_Delete);
        EXPECT_TRUE(f->text().isEmpty());
        const QString left = leave();
        EXPECT_TRUE(left.isEmpty());
        programAndCompare(left);
    }
    // A new text typed into the empty box.
    const QString typed = QString::fromLatin1(c.typed);
    {
        SCOPED_TRACE("typed");
        QLineEdit *f = box();
        QTest::keyClicks(f, typed);
        EXPECT_EQ(f->text(), typed);
        const QString left = leave();
        EXPECT_EQ(left, typed);
        programAndCompare(left);
    }
    // Ctrl+Z with no edit, then an edit undone: the text read stands.
    {
        SCOPED_TRACE("Ctrl+Z alone, then a key undone");
        QLineEdit *f = box();
        QTest::keyClick(f, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(f->text(), typed);
        QTest::keyClick(f, Qt::Key_Home);
        QTest::keyClick(f, Qt::Key_Delete);
        QTest::keyClick(f, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(f->text(), typed);
        programAndCompare(leave());
        EXPECT_EQ(QString::fromLatin1(board()), typed);
    }
}

INSTANTIATE_TEST_SUITE_P(Boxes, PasswordBoxesProgram,
                         ::testing::Values(PasswordCase{"Pin", "GPRS 3.10", "tbPIN", "PINN", "1234", "5678"},
                                           PasswordCase{"MailPassword", "LAN", "tbUserPwd(1)", "MLpw", "prova",
                                                        "Nuova7Parola"}),
                         testsupport::CaseName());

}  // namespace
