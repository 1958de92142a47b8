// Values a board holds that its fields' key filters or widths would not let a
// person type: a "+" and a "*"/"#" in a phone number, numbers of 16 and 24
// digits in boxes of 14, a blank and an "@" in the APN. They are shown whole;
// PROGRAM with no edit leaves the board as it was; each edited at its end, in
// its middle and at its start, by a key and by a paste, the board then holds
// the held value with exactly that edit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTabBar>

#include "BoardRig.h"
#include "MainBoardRig.h"
#include "Memory.h"
#include "controls/ColorTabBar.h"
#include "shell/ui/MsgBox.h"

using testsupport::MainBoardRig;

namespace {

QByteArray Texts(const QList<QByteArray> &v)
{
    QByteArray out;
    for (const QByteArray &t : v)
        out += t + '\0';
    return out;
}

QList<QByteArray> BoardTexts(const MainBoardRig &m, const char *code)
{
    return testsupport::TextsOf(m.rig.board.memory(), code);
}

enum class Where { End, Middle, Start };
enum class By { Key, Paste };

struct Held {
    int tab;
    const char *box;
    const char *code;
    int element;
    int width;
    QString key;    // the key pressed
    QString paste;  // what the key filter keeps of the paste " 7-7"
};

TEST(HeldValuesProgram, AnEditChangesOnlyWhatWasTyped)
{
    simboard::Memory mem = simboard::profileMemory(simboard::Profile::Gprs310);
    QList<QByteArray> tel = testsupport::TextsOf(mem, "TELc");
    ASSERT_EQ(tel.size(), 7);
    tel[0] = "+393351234567";
    tel[1] = "0039335123456789";          // 16 digits
    tel[2] = "012345678901234567890123";  // 24, the most the board keeps
    tel[3] = "*31#061234567";
    mem.find("TELc")->data = Texts(tel);
    mem.find("GPap")->data = Texts({"mobile web@op.it"});

    MainBoardRig m;
    ASSERT_TRUE(m.open(QStringLiteral("GPRS 3.10"), &mem));
    ASSERT_TRUE(m.read());
    QStringList boxes;
    MsgBox::setObserverForTests([&boxes](const MsgBox::Shown &s) { boxes << s.text; });

    const Held held[] = {
        {2, "tbNumGsm(0)", "TELc", 0, 14, QStringLiteral("5"), QStringLiteral("77")},
        {2, "tbNumGsm(1)", "TELc", 1, 14, QStringLiteral("5"), QStringLiteral("77")},
        {2, "tbNumGsm(2)", "TELc", 2, 14, QStringLiteral("5"), QStringLiteral("77")},
        {2, "tbNumGsm(3)", "TELc", 3, 14, QStringLiteral("5"), QStringLiteral("77")},
        {1, "tbAPN", "GPap", 0, 40, QStringLiteral("x"), QStringLiteral("7-7")},
    };
    QTabBar *bar = m.w->tbsPROG->tabBar();
    auto boxOf = [&](const Held &h) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(h.tab - 1).center());
        QCoreApplication::processEvents();
        EXPECT_EQ(m.w->tbsPROG->currentIndex(), h.tab - 1);
        return m.w->findChild<QLineEdit *>(QString::fromLatin1(h.box));
    };

    // Shown whole.
    QStringList expected;
    for (const Held &h : held) {
        expected << QString::fromLatin1(BoardTexts(m, h.code).value(h.element));
        EXPECT_EQ(boxOf(h)->text(), expected.last()) << h.box;
    }
    ASSERT_EQ(expected.value(2).size(), 24);

    // PROGRAM with nothing edited leaves them as they were (the tabs' own
    // corrections of other values aside).
    {
        const testsupport::BoardRecords before = testsupport::RecordsOf(m.rig.board.memory());
        ASSERT_TRUE(m.program()) << m.label().toStdString();
        const testsupport::BoardRecords after = testsupport::RecordsOf(m.rig.board.memory());
        EXPECT_EQ(after.value("TELc"), before.value("TELc"));
        EXPECT_EQ(after.value("GPap"), before.value("GPap"));
        ASSERT_TRUE(m.read());
    }

    const std::pair<Where, By> edits[] = {{Where::End, By::Key},      {Where::End, By::Paste},
                                          {Where::Middle, By::Key},   {Where::Middle, By::Paste},
                                          {Where::Start, By::Key},    {Where::Start, By::Paste}};
    for (const auto &[where, by] : edits) {
        SCOPED_TRACE(std::string(where == Where::End ? "end" : where == Where::Middle ? "middle" : "start") + ", "
                     + (by == By::Key ? "key" : "paste"));
        boxes.clear();
        for (int i = 0; i < int(std::size(held)); ++i) {
            const Held &h = held[i];
            SCOPED_TRACE(h.box);
            QLineEdit *f = boxOf(h);
            ASSERT_TRUE(f && f->isVisible() && f->isEnabled());
            MainBoardRig::click(f);
            const QString t = f->text();
            ASSERT_EQ(t, expected[i]);
            // Where the box has no room left, the edit writes over as many
            // characters as it brings.
            const QString brought = by == By::Key ? h.key : h.paste;
            const int room = std::max<int>(h.width, t.size()) - t.size();
            const int over = std::max<int>(0, brought.size() - room);
            const int at = where == Where::Start ? 0 : where == Where::Middle ? int(t.size()) / 2 : int(t.size()) - over;
            QTest::keyClick(f, Qt::Key_Home);
            for (int k = 0; k < at; ++k)
                QTest::keyClick(f, Qt::Key_Right);
            for (int k = 0; k < over; ++k)
                QTest::keyClick(f, Qt::Key_Right, Qt::ShiftModifier);
            if (by == By::Key) {
                QTest::keyClicks(f, h.key);
            } else {
                QApplication::clipboard()->setText(QStringLiteral(" 7-7"));
                QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
            }
            expected[i] = t.left(at) + brought + t.mid(at + over);
            EXPECT_EQ(f->text(), expected[i]);
        }
        ASSERT_TRUE(m.program()) << m.label().toStdString() << boxes.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(m.label(), QStringLiteral("PROGRAMMAZIONE ESEGUITA!"));
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
        ASSERT_TRUE(m.read());
        for (int i = 0; i < int(std::size(held)); ++i) {
            EXPECT_EQ(QString::fromLatin1(BoardTexts(m, held[i].code).value(held[i].element)), expected[i])
                << held[i].box;
            EXPECT_EQ(m.w->findChild<QLineEdit *>(QString::fromLatin1(held[i].box))->text(), expected[i])
                << held[i].box;
        }
    }
    // What the board held beside the edits is still there.
    EXPECT_TRUE(expected[1].size() == 16 && expected[2].size() == 24);
    EXPECT_TRUE(expected[3].contains(QLatin1Char('#')));
    EXPECT_TRUE(expected[4].contains(QStringLiteral(" ")) && expected[4].contains(QLatin1Char('@')));
    MsgBox::setObserverForTests(nullptr);
}

}  // namespace
