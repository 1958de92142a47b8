// The date pickers of the calendar window (the holidays' " dd/MM", the
// vacations' "dd/MM") reached by Tab or by a click anywhere in them answer
// the arrow keys and the wheel on their day, as a person expects.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>
#include <memory>

#include "BoardRig.h"
#include "CaseNames.h"
#include "controls/QxButton.h"
#include "editor/FormFASCE.h"
#include "editor/FormProgGPRS.h"

using testsupport::BoardRig;

namespace {

// Checks that a date picker steps its day whichever way the focus came to it. Each row of kRows
// names a picker, a way in, a key or wheel step and the change expected. The test reads the
// simulated board, opens the calendar through the editor's button, sets a fixed date, brings the
// focus in, sends the step and compares dates. The date must be set before the focus moves, since
// one of the clicks finds its place by the day's digits.
enum class Reach { Tab, ClickOnTheBlank, ClickPastTheText, ClickOnTheDay };
enum class Step { Up, Down, WheelUp, WheelDown };

struct Row {
    const char *name;
    bool holiday;  // else a vacation's first date
    Reach reach;
    Step step;
    int days;      // the day's change
};

// Searches the top-level windows as soon as the signal returns, so the calendar must be shown
// while the click is being handled. Returns null if the button is missing or no calendar is
// visible.
FormFASCE *OpenCalendar(FormProgGPRS &editor)
{
    auto *button = editor.findChild<qxButtons_H *>(QStringLiteral("cmdFASCE"));
    if (!button)
        return nullptr;
    emit button->Click();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<FormFASCE *>(w); f && f->isVisible())
            return f;
    return nullptr;
}

void Click(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    QCoreApplication::processEvents();
}

// Tab from the control before the picker in the focus chain.
bool TabInto(QDateEdit *d)
{
    QWidget *prev = d->previousInFocusChain();
    // Skips whatever Tab would not stop at, and also the picker's own children and any control
    // that passes its focus to the picker, since Tab from those would not be an entry from
    // outside. The focus chain is a ring, so coming back to d means there was no such control.
    while (prev && prev != d
           && (!(prev->focusPolicy() & Qt::TabFocus) || !prev->isEnabled() || !prev->isVisible()
               || prev->focusProxy() == d || d->isAncestorOf(prev)))
        prev = prev->previousInFocusChain();
    if (!prev || prev == d)
        return false;
    prev->setFocus(Qt::OtherFocusReason);
    // The key goes to the widget that really holds the focus, which may be a focus proxy of prev.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    QWidget *f = QApplication::focusWidget();
    return f == d || d->isAncestorOf(f);
}

class CalendarDatePickers : public ::testing::TestWithParam<Row> {};

TEST_P(CalendarDatePickers, StepTheirDay)
{
    const Row &row = GetParam();
    BoardRig rig;
    ASSERT_TRUE(rig.start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10")}));
    auto editor = std::make_unique<FormProgGPRS>(rig.st, &rig.pump);
    // The unique_ptr owns the editor; if closing deleted it as well, it would be destroyed twice.
    editor->setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_TRUE(rig.fullRead());
    QPointer<FormFASCE> cal = OpenCalendar(*editor);
    ASSERT_NE(cal, nullptr);
    // Qt reports a focus widget only for the active window, so the focus checks and keys below
    // need this one active.
    cal->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(cal));
    Click(cal->cmdImp[row.holiday ? 5 : 4]);

    QDateEdit *d = row.holiday ? cal->DTPickFest[3] : cal->DTPickGda[0];
    ASSERT_TRUE(d->isVisible() && d->isEnabled());
    // In mid-month a step on the wrong part shows up: Up on the day gives 16 March, on the month
    // 15 April.
    const QDate start(2000, 3, 15);
    d->setDate(start);
    QLineEdit *text = d->findChild<QLineEdit *>();
    ASSERT_NE(text, nullptr);
    const int y = text->height() / 2;
    switch (row.reach) {
    case Reach::Tab:
        ASSERT_TRUE(TabInto(d));
        break;
    case Reach::ClickOnTheBlank:
        QTest::mouseClick(text, Qt::LeftButton, Qt::NoModifier, QPoint(1, y));
        break;
    case Reach::ClickPastTheText:
        QTest::mouseClick(text, Qt::LeftButton, Qt::NoModifier, QPoint(text->width() - 2, y));
        break;
    case Reach::ClickOnTheDay: {
        const int dayAt = text->text().indexOf(QStringLiteral("15"));
        ASSERT_GE(dayAt, 0);
        // Measures the text up to and including the day's first digit, so the click lands near the
        // middle of "15". With " 15/03" dayAt is 1 and the measured text is " 1"; with "15/03" it
        // is 0 and "1".
        const int x = text->fontMetrics().horizontalAdvance(text->text().left(dayAt + 1))
                      + text->contentsMargins().left() + 2;
        QTest::mouseClick(text, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
        break;
    }
    }
    QCoreApplication::processEvents();
    QWidget *focus = QApplication::focusWidget();
    ASSERT_TRUE(focus == d || d->isAncestorOf(focus));

    switch (row.step) {
    case Step::Up:
        QTest::keyClick(focus, Qt::Key_Up);
        break;
    case Step::Down:
        QTest::keyClick(focus, Qt::Key_Down);
        break;
    case Step::WheelUp:
    case Step::WheelDown: {
        // The wheel turned over the picker's text: the picker gets it, as
        // the text passes it on.
        const QPoint at = text->mapTo(d, QPoint(text->width() / 2, y));
        // An angle of 120 is one notch of an ordinary wheel, positive when turned away from the
        // user, so a single event should move the day by one.
        QWheelEvent wheel(at, d->mapToGlobal(at), QPoint(), QPoint(0, row.step == Step::WheelUp ? 120 : -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(d, &wheel);
        break;
    }
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(d->date(), start.addDays(row.days)) << d->date().toString("dd/MM").toStdString();

    cal->close();
    editor.reset();
    // Plain event processing can leave deferred deletions pending, so they are carried out here,
    // while the rig the windows worked with still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Holiday rows use all four ways in, vacation rows only Tab and the click on the day. Up steps
// expect 1 and down steps -1, for keys and wheel alike.
const Row kRows[] = {
    {"HolidayTabUp", true, Reach::Tab, Step::Up, 1},
    {"HolidayTabWheelDown", true, Reach::Tab, Step::WheelDown, -1},
    {"HolidayBlankDown", true, Reach::ClickOnTheBlank, Step::Down, -1},
    {"HolidayBlankWheelUp", true, Reach::ClickOnTheBlank, Step::WheelUp, 1},
    {"HolidayPastTheTextUp", true, Reach::ClickPastTheText, Step::Up, 1},
    {"HolidayDayWheelUp", true, Reach::ClickOnTheDay, Step::WheelUp, 1},
    {"VacationTabUp", false, Reach::Tab, Step::Up, 1},
    {"VacationTabWheelDown", false, Reach::Tab, Step::WheelDown, -1},
    {"VacationDayDown", false, Reach::ClickOnTheDay, Step::Down, -1},
};

INSTANTIATE_TEST_SUITE_P(Reached, CalendarDatePickers, ::testing::ValuesIn(kRows), testsupport::CaseName());

}  // namespace
