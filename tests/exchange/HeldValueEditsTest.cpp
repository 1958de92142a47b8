// A person corrects a value the board holds, longer than its box's width or
// as long as it: a Backspace or a Delete and then a key, at the start, in the
// middle and at the end; a key or a paste over a selection. The board then
// holds the held value with exactly that edit. A key that would make it
// longer than it was is refused with a word (a beep and the box's tip, which
// names the room the box has) and the board keeps the value.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QToolTip>

#include "BoardRig.h"
#include "CaseNames.h"
#include "MainBoardRig.h"
#include "Memory.h"
#include "editor/rules/FieldRules.h"
#include "shell/ui/MsgBox.h"

using testsupport::MainBoardRig;

namespace {

// Plants four values in a simulated board's memory, carries one kind of edit through their four
// boxes with key events, then programs the board and reads it back. CursorFor gives the cursor
// place both to the key presses and to Expected, so the keys and the predicted text cannot drift
// apart. A first programming and read come before the edits, so that what is compared afterwards
// starts from a settled board. The predicted texts are checked three times: in the box after the
// keys, in the board's memory, and in the box after the last read.
enum class Edit {
    BackspaceThenKey,
    DeleteThenKey,
    KeyOverSelection,
    PasteOverSelection,
    KeyLengthens,
};
enum class Where { Start, Middle, End };

struct EditCase {
    const char *name;
    Edit edit;
    Where where;
};

// The tab counts from 1, as clickTab takes it, while the page index checked in the test is one
// less. The element is the place of the text among the zero-ended texts of the record named by
// code.
struct Held {
    int tab;
    const char *box;
    const char *code;
    int element;
    QString value;
    QString key;
    QString tip;  // the tool tip naming the box's room
};

// Four characters go over three selected ones, and what a box keeps of them depends on its own
// filter, so the expected text is built from the filtered paste.
const QString kPaste = QStringLiteral(" 7-7");

// Every text gets its closing zero, the last one too: "12" and "3" give five bytes. An empty text
// still leaves its zero, so the texts after it keep their places.
QByteArray Texts(const QList<QByteArray> &v)
{
    QByteArray out;
    for (const QByteArray &t : v)
        out += t + '\0';
    return out;
}

// The test takes the last entry, held[3], as the GPap value, so the order matters. A new TELc
// entry has to go before it and that index has to follow.
std::vector<Held> HeldValues()
{
    return {
        {2, "tbNumGsm(1)", "TELc", 1, QStringLiteral("0039335123456789"), QStringLiteral("8"),
         QStringLiteral("Al massimo 16 cifre")},
        {2, "tbNumGsm(2)", "TELc", 2, QStringLiteral("012345678901234567890123"), QStringLiteral("8"),
         QStringLiteral("Al massimo 24 cifre")},
        {2, "tbNumGsm(0)", "TELc", 0, QStringLiteral("+3933512345679"), QStringLiteral("8"),
         QStringLiteral("Al massimo 14 cifre")},
        {1, "tbAPN", "GPap", 0, QStringLiteral("apn.internet-mobile.operatore.example.it"), QStringLiteral("x"),
         QStringLiteral("APN del gestore di rete.  Max. 40 caratteri")},
    };
}

// Where the cursor goes before the edit, and what the box shows after it.
int CursorFor(const EditCase &c, int n)
{
    const int mid = n / 2;
    switch (c.edit) {
    case Edit::BackspaceThenKey:
        // Backspace removes the character before the cursor, so the first one is reached from 1,
        // not 0. For 16 characters the places are 1, 8 and 16.
        return c.where == Where::Start ? 1 : c.where == Where::Middle ? mid : n;
    case Edit::DeleteThenKey:
        // Delete removes the character after the cursor, so the last one is reached from n - 1.
        // For 16 characters the places are 0, 8 and 15.
        return c.where == Where::Start ? 0 : c.where == Where::Middle ? mid : n - 1;
    case Edit::KeyOverSelection:
    case Edit::PasteOverSelection:
        return mid;
    case Edit::KeyLengthens:
        return n;
    }
    return 0;
}

QString Expected(const EditCase &c, const Held &h, const QString &pasteKept)
{
    const QString &t = h.value;
    const int at = CursorFor(c, int(t.size()));
    switch (c.edit) {
    case Edit::BackspaceThenKey:
        // With 16 characters and the cursor at 8, seven are kept, the key takes the place of the
        // eighth, and the rest follows from index 8: still 16.
        return t.left(at - 1) + h.key + t.mid(at);
    case Edit::DeleteThenKey:
        return t.left(at) + h.key + t.mid(at + 1);
    case Edit::KeyOverSelection:
        // The 3 matches the three Shift+Right presses of the test; one key over them makes 16
        // characters 14.
        return t.left(at) + h.key + t.mid(at + 3);
    case Edit::PasteOverSelection:
        return t.left(at) + pasteKept + t.mid(at + 3);
    case Edit::KeyLengthens:
        return t;
    }
    return t;
}

class HeldValueEdits : public ::testing::TestWithParam<EditCase> {};

TEST_P(HeldValueEdits, TheBoardGetsExactlyTheEdit)
{
    const EditCase &c = GetParam();
    const std::vector<Held> held = HeldValues();

    simboard::Memory mem = simboard::profileMemory(simboard::Profile::Gprs310);
    QList<QByteArray> tel = testsupport::TextsOf(mem, "TELc");
    ASSERT_EQ(tel.size(), 7);
    for (const Held &h : held)
        if (qstrcmp(h.code, "TELc") == 0)
            tel[h.element] = h.value.toLatin1();
    // The whole record is written again from the list, so the numbers not under test stay at their
    // own places.
    mem.find("TELc")->data = Texts(tel);
    ASSERT_EQ(held[3].value.size(), 40);
    mem.find("GPap")->data = Texts({held[3].value.toLatin1()});

    MainBoardRig m;
    ASSERT_TRUE(m.open(QStringLiteral("GPRS 3.10"), &mem));
    ASSERT_TRUE(m.read()) << m.label().toStdString();
    // What the tabs correct by themselves reaches the board once, here.
    ASSERT_TRUE(m.program()) << m.label().toStdString();
    ASSERT_TRUE(m.read()) << m.label().toStdString();
    // Taken after the first programming, so a later difference cannot come from the tabs' own
    // corrections.
    const testsupport::BoardRecords before = testsupport::RecordsOf(m.rig.board.memory());
    QStringList boxes;
    MsgBox::setObserverForTests([&boxes](const MsgBox::Shown &s) { boxes << s.text; });

    QStringList expected;
    for (const Held &h : held) {
        SCOPED_TRACE(h.box);
        m.clickTab(h.tab);
        ASSERT_EQ(m.w->tbsPROG->currentIndex(), h.tab - 1);
        auto *f = m.w->findChild<QLineEdit *>(QString::fromLatin1(h.box));
        ASSERT_TRUE(f && f->isVisible() && f->isEnabled());
        ASSERT_EQ(f->text(), h.value);
        int index = 0;
        const editor::EntryRule *rule = editor::FindEntryRule(f->objectName(), index);
        ASSERT_TRUE(rule);
        EXPECT_EQ(f->toolTip(), h.tip);
        expected << Expected(c, h, editor::FilterEntryText(rule->filter, kPaste));
        // An edit that gave back the held value would pass even if it were lost, so it must
        // differ, except where the key is to be refused.
        if (c.edit != Edit::KeyLengthens) {
            ASSERT_NE(expected.last(), h.value);
        }

        MainBoardRig::click(f);
        // Home cancels wherever the click put the cursor; the Right presses then count from 0.
        QTest::keyClick(f, Qt::Key_Home);
        for (int k = CursorFor(c, int(h.value.size())); k > 0; --k)
            QTest::keyClick(f, Qt::Key_Right);
        // The count runs on from box to box, so each edit is measured from its own start.
        const int beeps = m.rig.beeper.count;
        // A tip left from the box before must not pass for this one's.
        QToolTip::hideText();
        switch (c.edit) {
        case Edit::BackspaceThenKey:
            QTest::keyClick(f, Qt::Key_Backspace);
            QTest::keyClicks(f, h.key);
            break;
        case Edit::DeleteThenKey:
            QTest::keyClick(f, Qt::Key_Delete);
            QTest::keyClicks(f, h.key);
            break;
        case Edit::KeyOverSelection:
        case Edit::PasteOverSelection:
            for (int k = 0; k < 3; ++k)
                QTest::keyClick(f, Qt::Key_Right, Qt::ShiftModifier);
            if (c.edit == Edit::KeyOverSelection) {
                QTest::keyClicks(f, h.key);
            } else {
                QApplication::clipboard()->setText(kPaste);
                QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
            }
            break;
        case Edit::KeyLengthens:
            QTest::keyClicks(f, h.key);
            break;
        }
        EXPECT_EQ(f->text(), expected.last());
        if (c.edit == Edit::KeyLengthens) {
            // Refused with a word: a beep and the tip naming the room.
            EXPECT_EQ(m.rig.beeper.count, beeps + 1);
            EXPECT_EQ(QToolTip::text(), h.tip);
        } else {
            EXPECT_EQ(m.rig.beeper.count, beeps);
        }
    }
    QToolTip::hideText();

    ASSERT_TRUE(m.program()) << m.label().toStdString() << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(m.label(), QStringLiteral("PROGRAMMAZIONE ESEGUITA!"));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
    if (c.edit == Edit::KeyLengthens) {
        const testsupport::BoardRecords after = testsupport::RecordsOf(m.rig.board.memory());
        // The whole record is compared, so a change to a neighbouring number would show as well.
        EXPECT_EQ(after.value("TELc"), before.value("TELc"));
        EXPECT_EQ(after.value("GPap"), before.value("GPap"));
    }
    ASSERT_TRUE(m.read()) << m.label().toStdString();
    for (size_t i = 0; i < held.size(); ++i) {
        const Held &h = held[i];
        EXPECT_EQ(QString::fromLatin1(testsupport::TextsOf(m.rig.board.memory(), h.code).value(h.element)),
                  expected[int(i)])
            << h.box;
        EXPECT_EQ(m.w->findChild<QLineEdit *>(QString::fromLatin1(h.box))->text(), expected[int(i)]) << h.box;
    }
    MsgBox::setObserverForTests(nullptr);
}

// The place is used only by the Backspace and Delete cases; CursorFor ignores it for the others.
INSTANTIATE_TEST_SUITE_P(
    Edits, HeldValueEdits,
    ::testing::Values(EditCase{"BackspaceThenKeyAtStart", Edit::BackspaceThenKey, Where::Start},
                      EditCase{"BackspaceThenKeyInTheMiddle", Edit::BackspaceThenKey, Where::Middle},
                      EditCase{"BackspaceThenKeyAtEnd", Edit::BackspaceThenKey, Where::End},
                      EditCase{"DeleteThenKeyAtStart", Edit::DeleteThenKey, Where::Start},
                      EditCase{"DeleteThenKeyInTheMiddle", Edit::DeleteThenKey, Where::Middle},
                      EditCase{"DeleteThenKeyAtEnd", Edit::DeleteThenKey, Where::End},
                      EditCase{"KeyOverASelection", Edit::KeyOverSelection, Where::Middle},
                      EditCase{"PasteOverASelection", Edit::PasteOverSelection, Where::Middle},
                      EditCase{"KeyAtTheEndThatWouldLengthenIt", Edit::KeyLengthens, Where::End}),
    testsupport::CaseName());

}  // namespace
