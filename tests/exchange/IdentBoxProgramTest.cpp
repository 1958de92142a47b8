// The Ident box of tab 1 as a person fills it in the main window over the
// simulated board: typed, pasted (by keys and from the box's menu) and dropped texts of every length; only 8
// hexadecimal digits stand, anything else is refused when the box is left
// (PROGRAM held back), and what stands is the Ident of PROGRAM's closing
// line and of the archive copy of the programmed set.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>

#include "EntryRoutes.h"
#include "MainBoardRig.h"
#include "editor/pages/GeneralPage.h"
#include "shell/ui/MsgBox.h"

using testsupport::MainBoardRig;

namespace {

const QString kRefusal = QStringLiteral("L'Ident deve essere di 8 cifre esadecimali!");

enum class How { Typed, Pasted, MenuPasted, Dropped };

struct IdentCase {
    How how;
    const char *text;
    const char *stands;  // null: refused when the box is left
};

// The box emptied by keys, then the text brought in as a person brings it.
void enterText(QLineEdit *f, How how, const QString &text)
{
    MainBoardRig::click(f);
    QTest::keyClick(f, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(f, Qt::Key_Delete);
    ASSERT_TRUE(f->text().isEmpty());
    switch (how) {
    case How::Typed:
        QTest::keyClicks(f, text);
        break;
    case How::Pasted:
        QApplication::clipboard()->setText(text);
        QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
        break;
    case How::MenuPasted:
        testsupport::PasteFromMenu(f, text);
        break;
    case How::Dropped:
        testsupport::DropText(f, text);
        break;
    }
    QCoreApplication::processEvents();
}

const char *howName(How h)
{
    return h == How::Typed ? "typed" : h == How::Pasted ? "pasted" : h == How::MenuPasted ? "pasted from the menu" : "dropped";
}

TEST(IdentBoxProgram, OnlyEightHexDigitsStandAndTheyAreWhatTheRunCarries)
{
    MainBoardRig m;
    ASSERT_TRUE(m.open(QStringLiteral("GPRS 3.10")));
    ASSERT_TRUE(m.read());
    QStringList boxes;
    MsgBox::setObserverForTests([&boxes](const MsgBox::Shown &s) { boxes << s.text; });
    auto *g = m.w->generalPage();
    QLineEdit *f = g->tbOmissis;
    ASSERT_TRUE(f->isVisible() && f->isEnabled() && !f->isReadOnly());
    const QString boardIdent = f->text();
    ASSERT_EQ(boardIdent, QStringLiteral("4C3B2A19"));

    const IdentCase cases[] = {
        {How::Typed, "", nullptr},
        {How::Typed, "1234567", nullptr},
        {How::Typed, "a1b2c3d4", "A1B2C3D4"},
        {How::Typed, "123456789", "12345678"},
        {How::Typed, "12G45678", nullptr},
        {How::Pasted, "0A1B2C3", nullptr},
        {How::Pasted, "0a1b2c3d", "0A1B2C3D"},
        {How::Pasted, "0A1B2C3F9", "0A1B2C3F"},
        {How::Pasted, "0a1b-2c3e", "0A1B2C3E"},
        {How::MenuPasted, "0a1b 2c3c", "0A1B2C3C"},
        {How::MenuPasted, "12G45678", nullptr},
        {How::Dropped, "DEADBEE", nullptr},
        {How::Dropped, "DEAD BEE1", "DEADBEE1"},
        {How::Dropped, "deadbeef", "DEADBEEF"},
        {How::Dropped, "DEADBEE01", "DEADBEE0"},
        {How::Dropped, "DEADBEEG", nullptr},
    };
    QString good = boardIdent;  // the Ident the engines hold
    for (const IdentCase &c : cases) {
        SCOPED_TRACE(std::string(howName(c.how)) + " \"" + c.text + "\"");
        boxes.clear();
        enterText(f, c.how, QString::fromLatin1(c.text));
        const int writes = m.rig.received('W');
        const int lines = int(m.rig.boardTextLines().size());
        const bool ran = m.program();  // PROGRAM judges the box being left first
        if (!c.stands) {
            EXPECT_FALSE(ran);
            EXPECT_EQ(boxes, QStringList{kRefusal});
            // The platform of the tests does not give the activation back when a box closes.
            m.main->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(m.main.get()));
            EXPECT_EQ(QApplication::focusWidget(), f) << "the focus stays in the box";
            EXPECT_EQ(m.rig.st.ex.ExchangeState, params::ExState::Idle);
            EXPECT_EQ(m.rig.received('W'), writes);
            EXPECT_EQ(m.rig.st.ex.tbOmissis, good);
            continue;
        }
        const QString ident = QString::fromLatin1(c.stands);
        EXPECT_EQ(f->text(), ident);
        ASSERT_TRUE(ran) << m.label().toStdString();
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(m.label(), QStringLiteral("PROGRAMMAZIONE ESEGUITA!"));
        good = ident;
        const QString code = m.rig.st.ex.tbMyCode;
        const QString end = m.rig.st.par.ParamSet.GPls ? QStringLiteral(" L") : QStringLiteral(" D");
        const QStringList sent = m.rig.boardTextLines();
        ASSERT_EQ(sent.size(), lines + 1);
        EXPECT_EQ(sent.last().trimmed(), QStringLiteral("OVER ") + code + QLatin1Char(' ') + ident + QStringLiteral(" 000") + end);
        QByteArray blob;
        EXPECT_TRUE(m.storedRow(code, ident, blob)) << "the archive copy under the Ident that stands";
        EXPECT_FALSE(blob.isEmpty());
        // The link still speaks with the board's own Ident.
        EXPECT_EQ(m.rig.st.par.ParamSet.IdentBytes, (lnk::IdentBytes{0x4C, 0x3B, 0x2A, 0x19}));
    }
    EXPECT_EQ(m.rowCount(), 9);

    // A text dropped on the box while another field has the focus is an
    // edit of the box all the same: PROGRAM judges it.
    f->setText(QString());  // as code leaves it, not an edit
    m.main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m.main.get()));
    MainBoardRig::click(g->tbMyCode);
    ASSERT_EQ(QApplication::focusWidget(), g->tbMyCode);
    boxes.clear();
    testsupport::DropText(f, QStringLiteral("1234567"));
    EXPECT_EQ(f->text(), QStringLiteral("1234567"));
    const int writes = m.rig.received('W');
    EXPECT_FALSE(m.program());
    EXPECT_EQ(boxes, QStringList{kRefusal});
    EXPECT_EQ(m.rig.received('W'), writes);
    MsgBox::setObserverForTests(nullptr);
}

}  // namespace
