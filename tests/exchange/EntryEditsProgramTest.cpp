// Values brought into entry fields in the other ways a person has: the
// field's own menu paste, a drop, Ctrl+Z back to the text read. Each is left,
// PROGRAM runs, and a new read finds at the board what the box showed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <memory>

#include "BoardRig.h"
#include "CaseNames.h"
#include "EntryRoutes.h"
#include "controls/QxButton.h"
#include "editor/FormProgGPRS.h"
#include "editor/pages/GeneralPage.h"
#include "link/Cp1252.h"
#include "params/ExchangeStates.h"
#include "shell/ui/MsgBox.h"

using testsupport::BoardRig;

namespace {

class EntryEditsProgram : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        MsgBox::setObserverForTests([this](const MsgBox::Shown &s) { boxes << s.text; });
        ASSERT_TRUE(rig.start({QStringLiteral("--profile"), QString::fromLatin1(GetParam())}));
        w = std::make_unique<FormProgGPRS>(rig.st, &rig.pump);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        ASSERT_TRUE(rig.fullRead() && rig.st.ex.EsitoOk);
    }
    void TearDown() override { MsgBox::setObserverForTests(nullptr); }

    // The field with the focus, or null when this board does not offer it.
    QLineEdit *field(int tab, const char *name)
    {
        w->selectTab(tab);
        auto *f = w->findChild<QLineEdit *>(QString::fromLatin1(name));
        if (!f || !f->isVisible() || !f->isEnabled())
            return nullptr;
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        f->setFocus(Qt::MouseFocusReason);
        return f;
    }

    // The field left for another tab, as a person leaves it.
    void leave() { ASSERT_TRUE(w->commitFields()) << boxes.join(" | ").toStdString(); }

    bool programAndReadBack()
    {
        QTest::mouseClick(w->cmdPROG, Qt::LeftButton);
        if (rig.st.ex.ExchangeState != params::ExState::WriteRequest)
            return false;
        return rig.runUntil(
                   [&] {
                       return rig.st.ex.ExchangeState == params::ExState::Idle && rig.st.ex.Cmd.cmdREAD
                              && !rig.st.ex.TimerOndaEnabled;
                   },
                   6000)
               && rig.fullRead() && rig.st.ex.EsitoOk;
    }

    // The texts of a record of texts at the board, each closed by a 0 byte.
    QList<QByteArray> boardTexts(const char *code) { return testsupport::TextsOf(rig.board.memory(), code); }

    BoardRig rig;
    std::unique_ptr<FormProgGPRS> w;
    QStringList boxes;
};

TEST_P(EntryEditsProgram, PasteDropAndUndoReachTheBoard)
{
    const uint8_t smsRead = uint8_t(rig.board.memory().find("SMSt")->data.at(0));
    int edits = 0;

    // The remote port pasted (as a middle click pastes the selection), copied
    // with a blank after it: the text is cleaned where it landed.
    QLineEdit *remote = field(1, "tbPorta(0)");
    if (remote) {
        ++edits;
        QApplication::clipboard()->setText(QStringLiteral("6000 "));
        remote->selectAll();
        remote->paste();
        ASSERT_EQ(remote->text(), QStringLiteral("6000"));
        leave();
    }

    // The local port dropped in from another program, with a blank before it.
    QLineEdit *local = field(1, "tbPorta(1)");
    if (local) {
        ++edits;
        local->selectAll();
        QTest::keyClick(local, Qt::Key_Delete);
        testsupport::DropText(local, QStringLiteral(" 7000"));
        ASSERT_EQ(local->text(), QStringLiteral("7000"));
        leave();
    }

    // The SMS window typed and left for the next field (stored), then
    // clicked again and undone key by key back to the text read, and left.
    QLineEdit *window = field(7, "tbWindow");
    auto *next = w->findChild<QLineEdit *>(QStringLiteral("tbNsms"));
    if (window && next && next->isEnabled()) {
        ++edits;
        const QString read = window->text();
        ASSERT_EQ(read, QString::number(smsRead));
        const QString typed = read == QStringLiteral("200") ? QStringLiteral("100") : QStringLiteral("200");
        window->selectAll();
        QTest::keyClicks(window, typed);
        QTest::mouseClick(next, Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_EQ(QString::number(rig.st.par.ParamSet.SMSt), typed);
        QTest::mouseClick(window, Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), window);
        for (int i = 0; i < 10 && window->text() != read; ++i)
            QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(window->text(), read);
        QTest::mouseClick(next, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(rig.st.par.ParamSet.SMSt, smsRead);
    }
    ASSERT_GT(edits, 0);

    ASSERT_TRUE(programAndReadBack());
    if (remote) {
        EXPECT_EQ(boardTexts("GPpt").value(0), QByteArray("06000"));
    }
    if (local) {
        EXPECT_EQ(boardTexts("GPpr").value(0), QByteArray("07000"));
    }
    if (window) {
        EXPECT_EQ(uint8_t(rig.board.memory().find("SMSt")->data.at(0)), smsRead);
    }
    // And the boxes show it back.
    if (remote) {
        EXPECT_EQ(field(1, "tbPorta(0)")->text().toInt(), 6000);
    }
    if (local) {
        EXPECT_EQ(field(1, "tbPorta(1)")->text().toInt(), 7000);
    }
    if (window) {
        EXPECT_EQ(field(7, "tbWindow")->text(), QString::number(smsRead));
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Profiles, EntryEditsProgram,
                         ::testing::Values("GSM 3.0x", "GPRS 3.10", "LAN", "GPRS 3.10 MAX"), testsupport::CaseName());

}  // namespace
