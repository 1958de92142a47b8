// What one edit of an entry field keeps: only the characters the edit brings
// pass the key filter and the width; those already in the field stay, and a
// value longer than the width may be shortened or written over, never grown.
#include <gtest/gtest.h>

#include "editor/rules/EntryEdits.h"

using namespace editor;

namespace {

struct EditCase {
    const char *name;
    EntryFilter filter;
    int width;
    const char *before;
    const char *after;  // as the box shows it, unfiltered and uncut
    int cursor;         // where the edit left the cursor
    const char *kept;   // what the field is to show
    int keptCursor;
    int held = 0;       // the length of the value the program put in the box
};

class CleanEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(CleanEdit, OnlyWhatTheEditBroughtIsJudged)
{
    const EditCase &c = GetParam();
    const CleanedEdit e = CleanEntryEdit(c.filter, c.width, QString::fromUtf8(c.before), QString::fromUtf8(c.after), c.cursor,
                                         c.held);
    EXPECT_EQ(e.text, QString::fromUtf8(c.kept));
    EXPECT_EQ(e.cursor, c.keptCursor);
    EXPECT_EQ(e.changed, QString::fromUtf8(c.after) != QString::fromUtf8(c.kept));
}

INSTANTIATE_TEST_SUITE_P(
    Edits, CleanEdit,
    ::testing::Values(
        // A key after the "+" the board holds: the "+" stays.
        EditCase{"DigitAfterPlus", EntryFilter::Digits, 14, "+39335123456", "+393351234568", 13, "+393351234568", 13},
        EditCase{"BackspaceKeepsPlus", EntryFilter::Digits, 14, "+393351234567", "+39335123456", 12, "+39335123456", 12},
        // A paste in the middle: its blanks go, the held blank and "@" stay.
        EditCase{"PasteInApn", EntryFilter::Apn, 40, "web @op.it", "web @o x.p.it", 9, "web @ox.p.it", 8},
        // Cleaned first, then cut: every digit that fits is kept.
        EditCase{"PasteLongerThanWidth", EntryFilter::Digits, 14, "", "0039 335 123 4567", 17, "00393351234567", 14},
        EditCase{"PortWithBlanks", EntryFilter::Number, 6, "", "  65001", 7, "65001", 5},
        EditCase{"IdentMadeUpper", EntryFilter::Hex, 8, "", "0a1b 2c3c", 9, "0A1B2C3C", 8},
        // A paste over a selection of the held text.
        EditCase{"PasteOverSelection", EntryFilter::Digits, 14, "0612345678", "06 99-5678", 6, "06995678", 4},
        // 16 digits held in a box of 14: a character written over one is
        // kept, a character more is not.
        EditCase{"OverwriteInLongValue", EntryFilter::Digits, 14, "0039335123456789", "0039335123456780", 16,
                 "0039335123456780", 16},
        EditCase{"NoGrowthPastLongValue", EntryFilter::Digits, 14, "0039335123456789", "00393351234567891", 17,
                 "0039335123456789", 16},
        EditCase{"PasteCutToLongValue", EntryFilter::Digits, 14, "0039335123456789", "00393351234567812", 17,
                 "0039335123456781", 16},
        // After a Backspace in a held 16-digit number the digit that corrects
        // it is kept: the room is the value the box was given.
        EditCase{"KeyAfterBackspaceInLongValue", EntryFilter::Digits, 14, "003933512345678", "0039335123456788", 16,
                 "0039335123456788", 16, 16},
        EditCase{"PasteAfterDeleteInLongValue", EntryFilter::Digits, 14, "039335123456789", "0 939335123456789", 3,
                 "0939335123456789", 2, 16},
        EditCase{"NoGrowthPastHeldValue", EntryFilter::Digits, 14, "003933512345678", "00393351234567899", 17,
                 "0039335123456789", 16, 16},
        // No limit at all.
        EditCase{"NoLimit", EntryFilter::Number, 0, "1", "1 2345678901234567890", 21, "12345678901234567890", 20},
        // An edit that brings nothing to clean changes nothing.
        EditCase{"CleanTyping", EntryFilter::MailText, 40, "utente", "utente@", 7, "utente@", 7}),
    [](const ::testing::TestParamInfo<EditCase> &i) { return std::string(i.param.name); });

TEST(EntryRoom, TheWidthOrTheLongerTextHeld)
{
    EXPECT_EQ(EntryRoom(14, 10, 0), 4);
    EXPECT_EQ(EntryRoom(14, 14, 0), 0);
    EXPECT_EQ(EntryRoom(14, 14, 3), 3);
    EXPECT_EQ(EntryRoom(14, 24, 0), 0);
    EXPECT_EQ(EntryRoom(14, 24, 2), 2);
    EXPECT_GT(EntryRoom(0, 500, 0), 1000);
    EXPECT_EQ(CleanInsertion(EntryFilter::Digits, 14, 12, 0, QStringLiteral("+3 45")), QStringLiteral("34"));
}

TEST(EntryRoom, TheValueTheBoxWasGivenNotWhatIsLeftOfIt)
{
    // 16 digits held, one taken away: room for one.
    EXPECT_EQ(EntryRoom(14, 15, 0, 16), 1);
    EXPECT_EQ(EntryRoom(14, 16, 0, 16), 0);
    EXPECT_EQ(EntryRoom(14, 13, 0, 16), 3);
    EXPECT_EQ(EntryRoom(14, 15, 2, 24), 11);
    // A value held shorter than the width leaves the width.
    EXPECT_EQ(EntryRoom(14, 9, 0, 10), 5);
    EXPECT_EQ(CleanInsertion(EntryFilter::Digits, 14, 15, 0, QStringLiteral("8 9"), 16), QStringLiteral("8"));
    EXPECT_TRUE(OverRoom(EntryFilter::Digits, 14, 15, 0, QStringLiteral("8 9"), 16));
    EXPECT_FALSE(OverRoom(EntryFilter::Digits, 14, 15, 0, QStringLiteral("8 "), 16));
}

TEST(RoomToolTip, NamesTheRoomAHeldValueGives)
{
    EXPECT_EQ(RoomToolTip(QStringLiteral("Al massimo 14 cifre"), 14, 16), QStringLiteral("Al massimo 16 cifre"));
    EXPECT_EQ(RoomToolTip(QStringLiteral("Al massimo 14 cifre"), 14, 24), QStringLiteral("Al massimo 24 cifre"));
    EXPECT_EQ(RoomToolTip(QStringLiteral("Al massimo 14 cifre"), 14, 14), QStringLiteral("Al massimo 14 cifre"));
    EXPECT_EQ(RoomToolTip(QStringLiteral("Al massimo 14 cifre"), 14, 3), QStringLiteral("Al massimo 14 cifre"));
    // A tip that names no width as a number of its own stays as designed.
    EXPECT_EQ(RoomToolTip(QStringLiteral("Codice tra 0...65535 "), 6, 9), QStringLiteral("Codice tra 0...65535 "));
    EXPECT_EQ(RoomToolTip(QStringLiteral("Formato IP o Nome Host. max. 40 caratteri"), 40, 44),
              QStringLiteral("Formato IP o Nome Host. max. 44 caratteri"));
}

}  // namespace
