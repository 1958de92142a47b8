// The calendar window opened from the parameter window on a board read from
// the simulated board: what its pages show and store, the band that ends at
// 24:00, the reduced ID2 layout, and the CALD and TCON marks it leaves.
#include <gtest/gtest.h>

#include "Marks.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>
#include <memory>
#include <vector>

#include "BoardRig.h"
#include "controls/QxButton.h"
#include "editor/FormFASCE.h"
#include "editor/FormProgGPRS.h"
#include "params/CodecsCald.h"

using testsupport::BoardRig;

namespace {

QList<FormFASCE *> CalendarWindows()
{
    QList<FormFASCE *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<FormFASCE *>(w); f && !f->testAttribute(Qt::WA_WState_Hidden))
            out << f;
    return out;
}

// The user sets a picker and leaves it.
void Edit(QTimeEdit *t, int h, int m)
{
    t->setTime(QTime(h, m));
    emit t->editingFinished();
}

void Edit(QDateEdit *d, int day, int month)
{
    d->setDate(QDate(2000, month, day));
    emit d->editingFinished();
}

// A board read into the parameter window, and the calendar opened from the
// button of tab 6.
class CalendarWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rig.start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10")}));
        editor = std::make_unique<FormProgGPRS>(rig.st, &rig.pump);
        editor->setAttribute(Qt::WA_DeleteOnClose, false);
        ASSERT_TRUE(rig.fullRead());
        for (auto &e : rig.st.par.ParamTable)
            e.Modified = false;
    }
    void TearDown() override
    {
        if (cal)
            cal->close();
        editor.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    FormFASCE *open()
    {
        auto *button = editor->findChild<qxButtons_H *>(QStringLiteral("cmdFASCE"));
        EXPECT_NE(button, nullptr);
        if (button)
            emit button->Click();
        const auto wins = CalendarWindows();
        cal = wins.isEmpty() ? nullptr : wins.first();
        return cal;
    }
    ParamState &par() { return rig.st.par; }

    BoardRig rig;
    std::unique_ptr<FormProgGPRS> editor;
    QPointer<FormFASCE> cal;
};

TEST_F(CalendarWindow, OpensOnceAndHoldsTheEditorUntilItCloses)
{
    FormFASCE *w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(rig.st.shell.FormAperti.FASCE);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("  Orari di inserimento degli impianti"));
    EXPECT_FALSE(editor->isEnabled());
    EXPECT_FALSE(editor->qxButtons_close->isEnabled());
    editor->cmdFASCE_Click();
    EXPECT_EQ(CalendarWindows().size(), 1);
    emit w->qxButtons_close->Click();
    EXPECT_FALSE(rig.st.shell.FormAperti.FASCE);
    EXPECT_TRUE(editor->isEnabled());
    EXPECT_TRUE(editor->qxButtons_close->isEnabled());
    // The editor's unload takes an open calendar with it.
    ASSERT_NE(open(), nullptr);
    editor->close();
    EXPECT_FALSE(rig.st.shell.FormAperti.FASCE);
}

TEST_F(CalendarWindow, ShowsTheBoardsCalendarOfPlantOne)
{
    FormFASCE *w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->labelImpianto->text(), QStringLiteral("IMPIANTO 1"));
    EXPECT_FALSE(w->frameOrari->isHidden());
    EXPECT_TRUE(w->frameFerie->isHidden());
    EXPECT_TRUE(w->frameOrari->isEnabled());
    // Monday, band 1: 8:00 - 12:30; page button 1 drawn as the selected one.
    EXPECT_EQ(w->DTPickDa[4]->time(), QTime(8, 0));
    EXPECT_EQ(w->DTPickA[4]->time(), QTime(12, 30));
    EXPECT_EQ(w->cmdImp[0]->BackColor(), FormFASCE::kSelectedFace);
    EXPECT_EQ(w->cmdImp[1]->GradientMode(), 4);
    // Plant 1's vacations 1/8-31/8 and 24/12-6/1, and its holidays.
    w->cmdImp_Click(4);
    EXPECT_TRUE(w->opbVAL[1]->isChecked());
    EXPECT_EQ(w->DTPickGda[1]->date(), QDate(2000, 12, 24));
    EXPECT_EQ(w->DTPickGa[1]->date(), QDate(2000, 1, 6));
    EXPECT_TRUE(w->opbVAL[6]->isChecked());  // plant 2's second period: "Non valido"
    EXPECT_TRUE(w->chkRipeti[0]->isChecked());
    w->cmdImp_Click(5);
    EXPECT_TRUE(w->chkFeste[0 * 4 + 0]->isChecked());
    EXPECT_EQ(w->DTPickFest[9]->date(), QDate(2000, 12, 26));
}

TEST_F(CalendarWindow, BandEditedOnAPageSurvivesPageSwitchesAndClosing)
{
    FormFASCE *w = open();
    ASSERT_NE(w, nullptr);
    const int i = 1 * 4 + 2;  // Monday, band 3
    w->cmdImp_Click(1);
    Edit(w->DTPickDa[i], 7, 15);
    Edit(w->DTPickA[i], 9, 45);
    w->cmdImp_Click(5);
    w->cmdImp_Click(0);
    w->cmdImp_Click(1);
    EXPECT_EQ(w->DTPickDa[i]->time(), QTime(7, 15));
    EXPECT_EQ(w->DTPickA[i]->time(), QTime(9, 45));
    // Plant 3's Tuesday changed on its page, stored as the page is left for plant 4's.
    w->cmdImp_Click(2);
    w->DTPickA[2 * 4]->setTime(QTime(20, 0));
    w->DTPickDa[2 * 4]->setTime(QTime(19, 0));
    w->cmdImp_Click(3);
    w->cmdImp_Click(4);
    emit w->qxButtons_close->Click();

    EXPECT_EQ(par().ParamSet.Fasce[1][1][2], (std::array<uint8_t, 4>{7, 15, 9, 45}));
    EXPECT_EQ(par().ParamSet.Fasce[2][2][0], (std::array<uint8_t, 4>{19, 0, 20, 0}));
    EXPECT_EQ(par().ParamSet.Fasce[0], par().ParamSetRead.Fasce[0]);
    EXPECT_EQ(MarkedSet(par()), std::set<int>{ParIdx::CALD});
    // Reopened, it shows what ParamSet holds.
    w = open();
    ASSERT_NE(w, nullptr);
    w->cmdImp_Click(1);
    EXPECT_EQ(w->DTPickDa[i]->time(), QTime(7, 15));
}

TEST_F(CalendarWindow, PickerStillFocusedWhenAPageButtonIsUsedIsStored)
{
    FormFASCE *w = open();
    ASSERT_NE(w, nullptr);
    const int i = 1 * 4 + 2;  // Monday, band 3
    w->cmdImp_Click(1);
    w->DTPickA[i]->setFocus();
    w->DTPickA[i]->setTime(QTime(21, 30));
    ASSERT_EQ(w->focusWidget(), w->DTPickA[i]);
    w->cmdImp_Click(5);  // not a plant page: only the picker's own handler stores it
    w->DTPickFest[0]->setFocus();
    w->qxButtons_close_Click();
    EXPECT_EQ(par().ParamSet.Fasce[1][1][2][2], 21);
    EXPECT_EQ(par().ParamSet.Fasce[1][1][2][3], 30);
    EXPECT_TRUE(IsMarked(par(), ParIdx::CALD));
}

TEST_F(CalendarWindow, BandEndingAt24SurvivesOpeningAndClosing)
{
    // Plant 1 Wednesday 23:00-24:00 as read; plant 2 has all of Sunday, 0:00-24:00.
    for (ParGPRS *s : {&par().ParamSet, &par().ParamSetRead})
        s->Fasce[0][3][0] = {23, 0, 24, 0};
    ASSERT_EQ(par().ParamSet.Fasce[1][0][1], (std::array<uint8_t, 4>{0, 0, 24, 0}));
    const auto read = par().ParamSetRead.Fasce;

    FormFASCE *w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->DTPickDa[12]->time(), QTime(23, 0));
    EXPECT_EQ(w->DTPickA[12]->time(), QTime(0, 0));
    // The user passes through the pickers and the pages without changing them.
    emit w->DTPickDa[12]->editingFinished();
    emit w->DTPickA[12]->editingFinished();
    w->cmdImp_Click(1);
    emit w->DTPickA[1]->editingFinished();
    w->cmdImp_Click(0);
    emit w->qxButtons_close->Click();

    EXPECT_EQ(par().ParamSet.Fasce, read);
    EXPECT_FALSE(IsMarked(par(), ParIdx::CALD));
    const CalendarBlock b = params::CalendarBlockOf(par().ParamSet, 0);
    EXPECT_EQ(b[49] + 256 * b[50], 1380);
    EXPECT_EQ(b[51] + 256 * b[52], 1440);
}

// The pages visited before the window is closed, and how it is closed.
struct NoEditPath {
    const char *name;
    std::vector<int> pages;
    bool closeBox;
};

class CalendarNoEdit : public CalendarWindow, public ::testing::WithParamInterface<NoEditPath> {};

TEST_P(CalendarNoEdit, OpeningAndClosingMarksAndChangesNothing)
{
    const NoEditPath c = GetParam();
    const ParGPRS read = par().ParamSet;
    FormFASCE *w = open();
    ASSERT_NE(w, nullptr);
    for (int n : c.pages)
        w->cmdImp_Click(n);
    if (c.closeBox)
        w->close();
    else
        emit w->qxButtons_close->Click();
    EXPECT_TRUE(Marked(par()).empty());
    EXPECT_EQ(par().ParamSet.Fasce, read.Fasce);
    EXPECT_EQ(par().ParamSet.Festivi, read.Festivi);
    EXPECT_EQ(par().ParamSet.RipetiFerie, read.RipetiFerie);
    EXPECT_EQ(par().ParamSet.ControlloTotale, read.ControlloTotale);
    // The valid vacations stay; the others are sent as not valid.
    for (int k = 0; k < 8; ++k) {
        const auto &before = editor::Vacation(read, k);
        const editor::VacationEntry sent =
            editor::VacationValid(before) ? before : editor::VacationEntry{255, 255, 255, 255};
        EXPECT_EQ(editor::Vacation(par().ParamSet, k), sent) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, CalendarNoEdit,
                         ::testing::Values(NoEditPath{"closedAtOnce", {}, false},
                                           NoEditPath{"closeBoxAtOnce", {}, true},
                                           NoEditPath{"everyPage", {1, 2, 3, 4, 5, 0}, true},
                                           NoEditPath{"fromTheHolidays", {4, 1, 5}, false}),
                         [](const auto &tp) { return std::string(tp.param.name); });

// Two plants that keep different dates in one holiday row: the row's picker
// shows one of them. Visiting every picker of the holiday page and closing
// with the focus in one writes nothing and marks nothing.
TEST_F(CalendarWindow, HolidayPickersVisitedUnchangedKeepEachPlantsDate)
{
    auto &ps = par().ParamSet;
    ps.Festivi[0][2] = {6, 1};
    ps.Festivi[1][2] = {8, 12};
    par().ParamSetRead = ps;
    const ParGPRS read = ps;
    FormFASCE *w = open();
    ASSERT_NE(w, nullptr);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w->window()));
    emit w->cmdImp[5]->Click();
    ASSERT_TRUE(w->chkFeste[2 * 4 + 0]->isChecked());
    ASSERT_TRUE(w->chkFeste[2 * 4 + 1]->isChecked());
    for (QDateEdit *d : w->DTPickFest) {
        d->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }
    w->DTPickFest[2]->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    emit w->qxButtons_close->Click();
    EXPECT_EQ(par().ParamSet.Festivi, read.Festivi);
    EXPECT_FALSE(IsMarked(par(), ParIdx::CALD));

    // A date the user changes is written to the plants ticked on its row.
    ASSERT_NE(w = open(), nullptr);
    emit w->cmdImp[5]->Click();
    Edit(w->DTPickFest[2], 15, 8);
    EXPECT_EQ(par().ParamSet.Festivi[0][2], (std::array<uint8_t, 2>{15, 8}));
    EXPECT_EQ(par().ParamSet.Festivi[1][2], (std::array<uint8_t, 2>{15, 8}));
    EXPECT_TRUE(IsMarked(par(), ParIdx::CALD));
}

TEST_F(CalendarWindow, VacationsAndHolidaysAreStoredPerPlant)
{
    const auto read = par().ParamSet;
    FormFASCE *w = open();
    ASSERT_NE(w, nullptr);
    w->cmdImp_Click(4);
    // Plant 3's first period: "Valido" takes the dates its pickers show.
    Edit(w->DTPickGda[4], 3, 7);
    Edit(w->DTPickGa[4], 17, 7);
    w->opbVAL[9]->click();
    EXPECT_EQ(par().ParamSet.Ferie[2][0], (std::array<uint8_t, 4>{3, 7, 17, 7}));
    // Plant 2's second period made valid, then "Non valido" again: closing keeps 255.
    w->opbVAL[7]->click();
    w->opbVAL[6]->click();
    // Plant 2's box in the row of the fourth holiday (plant 1's 1 May) takes
    // that row's date; a new date for the row goes to both ticked plants.
    w->cmdImp_Click(5);
    ASSERT_EQ(read.Festivi[0][3], (std::array<uint8_t, 2>{1, 5}));
    w->chkFeste[3 * 4 + 1]->click();
    EXPECT_EQ(par().ParamSet.Festivi[1][3], (std::array<uint8_t, 2>{1, 5}));
    EXPECT_EQ(par().ParamSet.Festivi[2][3], read.Festivi[2][3]);
    Edit(w->DTPickFest[3], 16, 8);
    emit w->qxButtons_close->Click();

    EXPECT_EQ(par().ParamSet.Ferie[2][0], (std::array<uint8_t, 4>{3, 7, 17, 7}));
    EXPECT_EQ(par().ParamSet.Ferie[1][1], (std::array<uint8_t, 4>{255, 255, 255, 255}));
    EXPECT_EQ(par().ParamSet.Ferie[0], read.Ferie[0]);
    EXPECT_EQ(par().ParamSet.Ferie[1][0], read.Ferie[1][0]);
    EXPECT_EQ(par().ParamSet.Festivi[0][3], (std::array<uint8_t, 2>{16, 8}));
    EXPECT_EQ(par().ParamSet.Festivi[1][3], (std::array<uint8_t, 2>{16, 8}));
    EXPECT_EQ(par().ParamSet.Festivi[2][3], (std::array<uint8_t, 2>{255, 255}));
    EXPECT_EQ(par().ParamSet.Festivi[0][4], read.Festivi[0][4]);
    EXPECT_EQ(MarkedSet(par()), std::set<int>{ParIdx::CALD});
}

TEST_F(CalendarWindow, TotalControlOfPlantThreeMarksTcon)
{
    FormFASCE *w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->chkID3TOT->isHidden());
    EXPECT_FALSE(w->comboIST->isEnabled());
    w->cmdImp_Click(2);
    w->chkID3TOT->click();
    auto expected = par().ParamSetRead.ControlloTotale;
    expected[2] = !expected[2];
    EXPECT_EQ(par().ParamSet.ControlloTotale, expected);
    EXPECT_EQ(MarkedSet(par()), std::set<int>{ParIdx::TCON});
    // The option for all plants, on the holiday page, marks nothing here.
    w->cmdImp_Click(5);
    EXPECT_TRUE(w->chkTOT->isHidden());
    const bool was = w->chkFas[0]->isChecked();
    w->chkFas[0]->click();
    EXPECT_EQ(par().ParamSet.Rifasamento, (std::array<bool, 4>{!was, !was, !was, !was}));
    EXPECT_EQ(MarkedSet(par()), std::set<int>{ParIdx::TCON});
}

TEST_F(CalendarWindow, ReducedModeForABoardSetToID2)
{
    for (ParGPRS *s : {&par().ParamSet, &par().ParamSetRead}) {
        s->Protocollo = 1;
        s->ControlloTotale[0] = true;
    }
    FormFASCE *w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->cmdImp[0]->isEnabled());
    EXPECT_TRUE(w->cmdImp[1]->isEnabled());
    EXPECT_FALSE(w->cmdImp[2]->isEnabled());
    EXPECT_FALSE(w->cmdImp[3]->isEnabled());
    EXPECT_TRUE(w->chkID3TOT->isHidden());

    w->cmdImp_Click(4);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(w->framFerie[size_t(k)]->isEnabled(), k < 4) << k;
    for (QCheckBox *c : w->chkRipeti) {
        EXPECT_FALSE(c->isEnabled());
        EXPECT_FALSE(c->isChecked());
    }

    w->cmdImp_Click(5);
    for (QDateEdit *d : w->DTPickFest)
        EXPECT_FALSE(d->isEnabled());
    for (QCheckBox *c : w->chkFeste) {
        EXPECT_FALSE(c->isEnabled());
        EXPECT_FALSE(c->isChecked());
    }
    EXPECT_FALSE(w->LabelFest->isEnabled());
    EXPECT_FALSE(w->chkTOT->isHidden());
    EXPECT_TRUE(w->chkTOT->isEnabled());
    EXPECT_TRUE(w->chkTOT->isChecked());
    EXPECT_TRUE(w->chkFas[0]->isEnabled());
    EXPECT_TRUE(w->comboIST->isEnabled());
    EXPECT_EQ(w->comboIST->currentIndex(), par().ParamSet.Isteresi);

    // The general command is a calendar setting here; the hysteresis marks nothing.
    w->chkTOT->click();
    EXPECT_FALSE(par().ParamSet.ControlloTotale[0]);
    w->comboIST->activated(7);
    EXPECT_EQ(par().ParamSet.Isteresi, 7);
    emit w->qxButtons_close->Click();
    EXPECT_EQ(MarkedSet(par()), std::set<int>{ParIdx::CALD});
    // Holidays and repeat flags of the read board were not touched by unticking.
    EXPECT_EQ(par().ParamSet.Festivi, par().ParamSetRead.Festivi);
    EXPECT_EQ(par().ParamSet.RipetiFerie, par().ParamSetRead.RipetiFerie);
}

TEST(CalendarBeforeRead, PagesStayDisabledUntilTheCalendarIsRead)
{
    AppState st;
    FormProgGPRS editor(st, nullptr);
    editor.setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_TRUE(st.par.ParamTable[ParIdx::CALD].Pending);
    const std::set<int> before = MarkedSet(st.par);
    QPointer<FormFASCE> w = OpenFormFASCE(st, &editor, editor.qxButtons_close);
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->frameOrari->isEnabled());
    w->cmdImp_Click(4);
    EXPECT_FALSE(w->frameFerie->isEnabled());
    w->cmdImp_Click(5);
    EXPECT_FALSE(w->frameFestivi->isEnabled());
    EXPECT_TRUE(w->cmdImp[0]->isEnabled());
    EXPECT_TRUE(w->qxButtons_close->isEnabled());
    // The defaults' options are set for all four plants at load.
    EXPECT_TRUE(w->chkFas[0]->isChecked());
    emit w->qxButtons_close->Click();
    EXPECT_EQ(MarkedSet(st.par), before);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
}

TEST(CalendarInWorkArea, OpensBesideTheEditorAndGoesWithItsFrame)
{
    AppState st;
    QMdiArea area;
    area.resize(1400, 1000);
    auto *editor = new FormProgGPRS(st, nullptr);
    editor->setAttribute(Qt::WA_DeleteOnClose, false);
    area.addSubWindow(editor)->show();
    QPointer<FormFASCE> w = OpenFormFASCE(st, editor, editor->qxButtons_close);
    ASSERT_TRUE(w);
    ASSERT_EQ(area.subWindowList().size(), 2);
    auto *frame = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->mdiArea(), &area);
    frame->close();  // the close box of the calendar's frame
    EXPECT_FALSE(st.shell.FormAperti.FASCE);
    EXPECT_TRUE(editor->isEnabled());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
    EXPECT_EQ(area.subWindowList().size(), 1);
}

}  // namespace
