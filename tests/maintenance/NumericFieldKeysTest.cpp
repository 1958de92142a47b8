// The digits-only fields of the maintenance windows take Tab and Shift+Tab
// as every field does: the focus moves on, and the value typed is checked
// as it leaves.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "CaseNames.h"
#include "MaintenanceRoutes.h"
#include "maintenance/TargetEngine.h"
#include "maintenance/ui/FormUpLoad.h"

using testsupport::MaintenanceRig;

namespace {

enum class Field { BlockLength, Code };

struct KeyCase {
    const char *name;
    Field field;
    // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, not as Key_Tab, so the backward
    // rows name that key.
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char *text;  // what the platform gives with it
};

class NumericFieldKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(NumericFieldKeys, TabLeavesTheField)
{
    const KeyCase &c = GetParam();
    MaintenanceRig m;
    ASSERT_TRUE(m.openTarget(QStringLiteral("GPRS 3.10")));
    QLineEdit *field = m.target->tbMyCode;
    if (c.field == Field::BlockLength) {
        m.click(m.target->cmdread(maintenance::Cmd::UpLoad));
        // The form is looked up only after the click, and the ASSERT below ends the test before a
        // null pointer could be dereferenced.
        auto *up = m.main->findChild<FormUpLoad *>();
        ASSERT_NE(up, nullptr);
        field = up->tbBLK;
    }
    m.main->activateWindow();
    // Qt has no focus widget while no window of the application is active, so the focus checks
    // below need this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m.main.get()));
    QTest::mouseClick(field, Qt::LeftButton);
    field->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), field);
    if (c.field == Field::BlockLength) {
        // Typing over a selection replaces it; without this the digits would join the value
        // already there and the text would not read 500.
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("500"));
        ASSERT_EQ(field->text(), QStringLiteral("500"));
    }

    // Sent with the row's own text: keyClick derives the text from the key, so it could not send
    // Backtab once with a tab character and once with none.
    QTest::sendKeyEvent(QTest::Click, field, c.key, QString::fromLatin1(c.text), c.modifiers);
    QCoreApplication::processEvents();
    EXPECT_NE(QApplication::focusWidget(), field) << "the focus stayed in the field";
    // A lost focus also differs from the field and would pass the check above, so a null focus
    // widget is ruled out here.
    EXPECT_NE(QApplication::focusWidget(), nullptr);
    if (c.field == Field::BlockLength) {
        EXPECT_EQ(m.rig.st.upl.UpLoadBlockSize, 500) << "checked and taken as it left";
        EXPECT_EQ(field->text(), QStringLiteral("500"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, NumericFieldKeys,
    ::testing::Values(KeyCase{"BlockLengthTab", Field::BlockLength, Qt::Key_Tab, Qt::NoModifier, "\t"},
                      KeyCase{"BlockLengthShiftTab", Field::BlockLength, Qt::Key_Backtab, Qt::ShiftModifier, "\t"},
                      KeyCase{"BlockLengthShiftTabNoText", Field::BlockLength, Qt::Key_Backtab, Qt::ShiftModifier, ""},
                      KeyCase{"CodeTab", Field::Code, Qt::Key_Tab, Qt::NoModifier, "\t"},
                      KeyCase{"CodeShiftTab", Field::Code, Qt::Key_Backtab, Qt::ShiftModifier, "\t"}),
    testsupport::CaseName());

}  // namespace
