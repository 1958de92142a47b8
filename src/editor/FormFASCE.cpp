/*
 * Keeps the calendar window and the shared parameter set in step. The constructor builds the
 * controls and loadStep fills them from ParamSet; after that a click or a finished edit goes
 * through its handler to an editor:: function that is handed the parameters to change. The four
 * plants share one grid of pickers, so cmdImp_Click stores the plant on display before showing the
 * next. Filling runs inside an EventGate scope, so that handlers asking NoEventi() do not write
 * back. Closing stores the pages once, unless the set was replaced meanwhile, and then gives the
 * editor back.
 */
#include "editor/FormFASCE.h"
#include "shell/ui/PlainTexts.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QLabel>
#include <QRadioButton>
#include <QTimeEdit>

#include "AppState.h"
#include "controls/QxButton.h"
#include "shell/ui/WorkAreaFrame.h"

namespace {

// Pickers hold a day and a month only; the year is a leap one so that 29/02
// can be chosen.
constexpr int kPickerYear = 2000;

void SetTime(QTimeEdit *t, const editor::HourMinute &hm)
{
    t->setTime(QTime(hm.hour, hm.minute));
}

// A day and month that form no date leave the picker as it was: 31/4 is skipped, while 29/2 is
// accepted because 2000 is a leap year.
void SetDate(QDateEdit *d, const editor::DayMonth &dm)
{
    // Day and month together: 31/12 never meets a month of 30 days.
    const QDate date(kPickerYear, dm.month, dm.day);
    if (date.isValid())
        d->setDate(date);
}

}  // namespace

FormFASCE::FormFASCE(AppState &st, QWidget *editor, QWidget *editorClose, QWidget *parent)
    : QWidget(parent), st_(st), editor_(editor), editorClose_(editorClose)
{
    // Closing deletes the window, so a pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("formFASCE"));
    setWindowTitle(QStringLiteral("  Orari di inserimento degli impianti"));
    mode_ = editor::CalendarModeOf(st_.par.ParamSet, st_.ex.ModoID3);
    buildControls();
    ShowPlainTexts(this);
    // The arrows and the wheel of a date picker step its day when nothing
    // in it is chosen (the holidays' " dd/MM" begins with a blank).
    auto filter = [this](QDateEdit *d) {
        // Both objects are watched because the events arrive at different places: mouse clicks at
        // the inner line edit, keys and focus at the picker itself.
        d->installEventFilter(this);
        if (auto *text = d->findChild<QLineEdit *>())
            text->installEventFilter(this);
    };
    for (QDateEdit *d : DTPickGda)
        filter(d);
    for (QDateEdit *d : DTPickGa)
        filter(d);
    for (QDateEdit *d : DTPickFest)
        filter(d);
    loadStep();
}

// Only prepares the section and passes the event on, so the picker still does its own stepping. As
// a filter runs before the picker sees the event, the day is already chosen when the step is made.
bool FormFASCE::eventFilter(QObject *o, QEvent *e)
{
    // A click on the blank before the day or past the text chooses the day.
    if (auto *text = qobject_cast<QLineEdit *>(o); text && e->type() == QEvent::MouseButtonRelease) {
        auto *d = qobject_cast<QDateEdit *>(text->parentWidget());
        const int at = text->cursorPosition();
        if (d && (at == 0 || at >= text->text().size())) {
            // Delayed until the click has been fully handled, so that the click's own cursor
            // placement does not undo the choice. With d as context the call is dropped if the
            // picker is gone by then.
            QTimer::singleShot(0, d, [d] { d->setCurrentSection(QDateTimeEdit::DaySection); });
        }
        return QWidget::eventFilter(o, e);
    }
    auto *d = qobject_cast<QDateEdit *>(o);
    if (!d)
        return QWidget::eventFilter(o, e);
    bool steps = e->type() == QEvent::Wheel || e->type() == QEvent::FocusIn;
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(e)->key();
        steps = k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_PageUp || k == Qt::Key_PageDown;
    }
    // A section the user has chosen, such as the month, is left alone.
    if (steps && d->currentSection() == QDateTimeEdit::NoSection)
        d->setCurrentSection(QDateTimeEdit::DaySection);
    return QWidget::eventFilter(o, e);
}

// Covers a window deleted without a close event. The controls still exist at this point, as the
// base class deletes them later, so the pages can still be stored. After a normal close unloadStep
// returns at once.
FormFASCE::~FormFASCE()
{
    unloadStep();
}

editor::HourMinute FormFASCE::shown(const QTimeEdit *t) const
{
    return {t->time().hour(), t->time().minute()};
}

editor::DayMonth FormFASCE::shown(const QDateEdit *d) const
{
    return {d->date().day(), d->date().month()};
}

// The inner braces end the gate's scope before the two options are handled; with the gate still
// shut chkFas_Click would return without storing. It is called by hand because setChecked does not
// emit clicked.
void FormFASCE::loadStep()
{
    {
        editor::EventGate::Scope quiet(gate_);
        fillAtLoad();
    }
    // With events on: a tick runs the box's handler, which sets the option
    // alike for all four plants.
    if (st_.par.ParamSet.Rifasamento[0]) {
        chkFas[0]->setChecked(true);
        chkFas_Click(0);
    }
    if (st_.par.ParamSet.TxFineMancato[0]) {
        chkFas[1]->setChecked(true);
        chkFas_Click(1);
    }
    enablePage(frameOrari);
}

void FormFASCE::fillAtLoad()
{
    st_.shell.FormAperti.FASCE = true;
    CalendarioSalvato = false;
    // A copy, not a reference: setReplacedUnderIt compares it with the current as-read set to
    // notice a read made while the window was open.
    readAtLoad_ = st_.par.ParamSetRead;

    PaginaScelta = 0;
    paintButtons(0);
    labelImpianto->setText(QStringLiteral("IMPIANTO 1"));
    showOnly(frameOrari);

    comboIST->clear();
    comboIST->addItems(editor::IsteresiItems());

    ShowBands(0);
    PaginaMostrata = 0;
    // The vacation options are what closing stores from: they show ParamSet
    // from the start, so a window closed before its vacation page was ever
    // shown keeps the vacations instead of making them all not valid.
    ShowVacations();

    if (!mode_.full) {
        for (QCheckBox *c : chkFeste) {
            c->setChecked(false);
            c->setEnabled(false);
        }
        for (QCheckBox *c : chkRipeti) {
            c->setChecked(false);
            c->setEnabled(false);
        }
        labelRipeti->setEnabled(false);
        for (QDateEdit *d : DTPickFest)
            d->setEnabled(false);
        // With mode_.plants = 2, buttons 2 and 3 are disabled; the vacation and holiday buttons
        // are not touched.
        for (int n = mode_.plants; n < 4; ++n)
            cmdImp[size_t(n)]->setEnabled(false);
    } else {
        comboIST->setEnabled(false);
        labelIST->setEnabled(false);
    }
}

// Resets all six buttons before marking one, so the previous mark never remains. A number outside
// 0 to 5 leaves none marked. kSelectedFace is vbRgb(238, 162, 173), stored as 0x00ADA2EE with red
// in the low byte.
void FormFASCE::paintButtons(int selected)
{
    for (qxButtons_H *b : cmdImp) {
        b->setFontStyle(0);
        b->setBackColor(st_.shell.ColorePulsanti);
        b->setGradientMode(4);
    }
    if (selected >= 0 && selected < 6) {
        cmdImp[size_t(selected)]->setGradientMode(0);
        cmdImp[size_t(selected)]->setBackColor(kSelectedFace);
    }
}

void FormFASCE::showOnly(QFrame *page)
{
    for (QFrame *f : {frameOrari, frameFerie, frameFestivi})
        f->setVisible(f == page);
}

// Enabling a page does not revive a control that was disabled on its own, so the limits set by
// mode_ outlast this call.
void FormFASCE::enablePage(QFrame *page)
{
    // Nothing is edited before the calendar has been read or loaded.
    page->setEnabled(editor::CalendarEditable(st_.par));
}

// Compares the window's focus widget with each picker and runs the matching handler; when
// something else or nothing has the focus, no handler runs.
void FormFASCE::validateFocused()
{
    QWidget *f = focusWidget();
    for (int i = 0; i < 28; ++i) {
        if (f == DTPickDa[size_t(i)])
            DTPickDa_Validate(i);
        else if (f == DTPickA[size_t(i)])
            DTPickA_Validate(i);
    }
    for (int k = 0; k < 8; ++k) {
        if (f == DTPickGda[size_t(k)])
            DTPickGda_Validate(k);
        else if (f == DTPickGa[size_t(k)])
            DTPickGa_Validate(k);
    }
    for (int h = 0; h < 10; ++h)
        if (f == DTPickFest[size_t(h)])
            DTPickFest_Validate(h);
}

void FormFASCE::cmdImp_Click(int n)
{
    if (n < 0 || n > 5)
        return;
    // Must come before PaginaScelta changes: the band handlers store into the plant PaginaScelta
    // names, so a time typed for plant 1 would otherwise land in the plant just clicked.
    validateFocused();
    paintButtons(n);
    PaginaScelta = n;
    if (NoEventi())
        return;

    if (n < 4) {
        showOnly(frameOrari);
        labelImpianto->setText(QStringLiteral("IMPIANTO ") + QString::number(n + 1));
        // The order matters, as ShowBands overwrites all 28 pairs of pickers. Going from button 0
        // to button 2 stores the grid into plant 0 and then fills it from plant 2. Coming from the
        // vacations or holidays there is no grid to store.
        if (PaginaMostrata < 4)
            StoreBands(PaginaMostrata);
        enablePage(frameOrari);
        ShowBands(n);
        PaginaMostrata = n;
    } else if (n == 4) {
        PaginaMostrata = 4;
        showOnly(frameFerie);
        // Two boxes per plant: with 2 plants, boxes 4 to 7 are disabled.
        for (int k = 2 * mode_.plants; k < 8; ++k)
            framFerie[size_t(k)]->setEnabled(false);
        enablePage(frameFerie);
        ShowVacations();
    } else {
        PaginaMostrata = 5;
        showOnly(frameFestivi);
        const int ist = st_.par.ParamSet.Isteresi;
        // The list position is the value itself; above 10 nothing is selected.
        comboIST->setCurrentIndex(ist <= 10 ? ist : -1);
        ShowHolidays();
        editor::EventGate::Scope quiet(gate_);
        chkTOT->setVisible(mode_.generalTotalControl);
        if (!mode_.full) {
            for (QWidget *w : std::initializer_list<QWidget *>{LabelFest, labelFestTitle[0], labelFestTitle[1]})
                w->setEnabled(false);
            for (QLabel *l : labelFestNum)
                l->setEnabled(false);
            for (QDateEdit *d : DTPickFest)
                d->setEnabled(false);
            for (QCheckBox *c : chkFeste) {
                // ShowHolidays has just ticked the boxes from ParamSet, so they are cleared after
                // it. Only the display changes, since no clicked is emitted.
                c->setChecked(false);
                c->setEnabled(false);
            }
            chkTOT->setEnabled(true);
            chkTOT->setChecked(st_.par.ParamSet.ControlloTotale[0]);
        }
        chkFas[0]->setChecked(st_.par.ParamSet.Rifasamento[0]);
        chkFas[1]->setChecked(st_.par.ParamSet.TxFineMancato[0]);
        enablePage(frameFestivi);
    }
}

// Each band is four numbers: hour and minute of its start, then hour and minute of its end. A
// plant outside 0 to 3 changes nothing.
void FormFASCE::ShowBands(int plant)
{
    if (plant < 0 || plant > 3)
        return;
    editor::EventGate::Scope quiet(gate_);
    const auto &days = st_.par.ParamSet.Fasce[size_t(plant)];
    for (int i = 0; i < 28; ++i) {
        const auto &band = days[size_t(i / 4)][size_t(i % 4)];
        SetTime(DTPickDa[size_t(i)], editor::ShownTime(band[0], band[1]));
        SetTime(DTPickA[size_t(i)], editor::ShownTime(band[2], band[3]));
    }
    chkID3TOT->setVisible(mode_.plantTotalControl);
    if (mode_.plantTotalControl) {
        chkID3TOT->setEnabled(true);
        chkID3TOT->setChecked(st_.par.ParamSet.ControlloTotale[size_t(plant)]);
    }
}

// Takes the plant as an argument because cmdImp_Click has already moved PaginaScelta on when it
// stores the page being left.
void FormFASCE::StoreBands(int plant)
{
    editor::EventGate::Scope quiet(gate_);
    std::array<editor::HourMinute, 28> from, to;
    for (size_t i = 0; i < 28; ++i) {
        from[i] = shown(DTPickDa[i]);
        to[i] = shown(DTPickA[i]);
    }
    editor::StoreBands(st_.par, plant, from, to);
}

// The flag given to StoreBandEnd picks the end of the band: false for the start, true in
// DTPickA_Validate for the end.
void FormFASCE::DTPickDa_Validate(int i)
{
    if (i >= 0 && i < 28)
        editor::StoreBandEnd(st_.par, PaginaScelta, i, false, shown(DTPickDa[size_t(i)]));
}

void FormFASCE::DTPickA_Validate(int i)
{
    if (i >= 0 && i < 28)
        editor::StoreBandEnd(st_.par, PaginaScelta, i, true, shown(DTPickA[size_t(i)]));
}

void FormFASCE::ShowVacations()
{
    editor::EventGate::Scope quiet(gate_);
    for (int k = 0; k < 8; ++k) {
        const auto &e = editor::Vacation(st_.par.ParamSet, k);
        const bool valid = editor::VacationValid(e);
        if (valid) {
            SetDate(DTPickGda[size_t(k)], {e[0], e[1]});
            SetDate(DTPickGa[size_t(k)], {e[2], e[3]});
        }
        // Option 2k + 1 means valid: period 3 ticks option 7 when valid and option 6 when not. A
        // period that is not valid keeps whatever dates its pickers had.
        opbVAL[size_t(2 * k + (valid ? 1 : 0))]->setChecked(true);
    }
    labelRipeti->setEnabled(mode_.repeat);
    for (int p = 0; p < 4; ++p) {
        chkRipeti[size_t(p)]->setEnabled(mode_.repeat);
        chkRipeti[size_t(p)]->setChecked(mode_.repeat && st_.par.ParamSet.RipetiFerie[size_t(p)]);
    }
}

// Hands over only the eight validity choices; dates reach ParamSet through the pickers' own
// handlers. The options must therefore have been filled by ShowVacations first.
void FormFASCE::StoreVacations()
{
    editor::EventGate::Scope quiet(gate_);
    std::array<bool, 8> valid{};
    for (size_t k = 0; k < 8; ++k)
        valid[k] = opbVAL[2 * k + 1]->isChecked();
    editor::StoreVacations(st_.par, valid);
}

void FormFASCE::DTPickGda_Validate(int k)
{
    if (k >= 0 && k < 8)
        editor::StoreVacationDate(st_.par, k, false, shown(DTPickGda[size_t(k)]));
}

void FormFASCE::DTPickGa_Validate(int k)
{
    if (k >= 0 && k < 8)
        editor::StoreVacationDate(st_.par, k, true, shown(DTPickGa[size_t(k)]));
}

// j = 7 gives period 3 and valid, j = 6 the same period and not valid. The dates on display go
// along with the choice.
void FormFASCE::opbVAL_Click(int j)
{
    if (NoEventi() || j < 0 || j > 15)
        return;
    const int k = j / 2;
    editor::ChooseVacationValidity(st_.par, k, j % 2 == 1, shown(DTPickGda[size_t(k)]), shown(DTPickGa[size_t(k)]));
}

void FormFASCE::chkRipeti_Click(int plant)
{
    if (NoEventi() || plant < 0 || plant > 3)
        return;
    editor::ChooseRepeat(st_.par, plant, chkRipeti[size_t(plant)]->isChecked());
}

void FormFASCE::ShowHolidays()
{
    editor::EventGate::Scope quiet(gate_);
    const editor::HolidayView v = editor::ShownHolidays(st_.par.ParamSet);
    // Dates shown afresh count as unchanged, and the gate keeps the setDate calls below from
    // marking them again.
    festEdited_.fill(false);
    for (size_t i = 0; i < 40; ++i)
        chkFeste[i]->setChecked(v.ticked[i]);
    for (size_t h = 0; h < 10; ++h)
        if (v.date[h])
            SetDate(DTPickFest[h], *v.date[h]);
}

void FormFASCE::chkFeste_Click(int i)
{
    if (NoEventi() || i < 0 || i >= 40)
        return;
    const int h = i / 4;
    editor::ChooseHoliday(st_.par, h, i % 4, chkFeste[size_t(i)]->isChecked(), shown(DTPickFest[size_t(h)]));
}

void FormFASCE::DTPickFest_Validate(int h)
{
    // A picker visited and left unchanged writes nothing.
    if (h < 0 || h > 9 || !festEdited_[size_t(h)])
        return;
    // Cleared before storing, so a later visit without a change writes nothing. The ticks handed
    // over are the row's own: holiday 3 uses boxes 12 to 15.
    festEdited_[size_t(h)] = false;
    editor::EventGate::Scope quiet(gate_);
    std::array<bool, 4> ticked{};
    for (size_t p = 0; p < 4; ++p)
        ticked[p] = chkFeste[size_t(h) * 4 + p]->isChecked();
    editor::StoreHolidayDate(st_.par, h, ticked, shown(DTPickFest[size_t(h)]));
}

void FormFASCE::chkID3TOT_Click()
{
    if (NoEventi())
        return;
    editor::ChoosePlantTotalControl(st_.par, PaginaScelta, chkID3TOT->isChecked());
}

void FormFASCE::chkTOT_Click()
{
    if (NoEventi())
        return;
    editor::ChooseGeneralTotalControl(st_.par, chkTOT->isChecked());
}

void FormFASCE::chkFas_Click(int i)
{
    if (NoEventi() || i < 0 || i > 1)
        return;
    editor::ChooseBandOption(st_.par, i, chkFas[size_t(i)]->isChecked());
}

void FormFASCE::comboIST_Click(int index)
{
    // The hysteresis list stores whatever the event guard says.
    editor::ChooseIsteresi(st_.par, index);
}

bool FormFASCE::setReplacedUnderIt() const
{
    // A run under way, or a read or a stored set taken since the load: the
    // set the pages show is not the one the editor holds now.
    return st_.ex.UnderWay() || st_.par.ParamSetRead != readAtLoad_;
}

void FormFASCE::storePages()
{
    // Set even when nothing is stored below, so that unloadStep does not try again after the close
    // button has been used.
    CalendarioSalvato = true;
    // Stored now, the pages would put their calendar over the board's.
    if (setReplacedUnderIt())
        return;
    validateFocused();
    if (PaginaMostrata < 4)
        StoreBands(PaginaMostrata);
    StoreVacations();
}

void FormFASCE::qxButtons_close_Click()
{
    storePages();
    close();
}

void FormFASCE::closeEvent(QCloseEvent *e)
{
    unloadStep();
    e->accept();
}

// Reached from closeEvent and from the destructor; unloaded_ lets only the first call through. A
// close from the title bar arrives with CalendarioSalvato still false and stores here.
void FormFASCE::unloadStep()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    if (!CalendarioSalvato)
        storePages();
    st_.shell.FormAperti.FASCE = false;
    if (st_.shell.FormAperti.ProgGPRS) {
        // Both are QPointers, so they read as null if the editor was destroyed first.
        if (editor_)
            editor_->setEnabled(true);
        if (editorClose_)
            editorClose_->setEnabled(true);
    }
    // Emitted last, when the open flag is cleared and the editor is back in use.
    emit unloaded();
}

// The constructor sets the FASCE flag through fillAtLoad, which is why a second call returns null
// until unloadStep clears it.
FormFASCE *OpenFormFASCE(AppState &st, QWidget *editor, QWidget *editorClose)
{
    if (st.shell.FormAperti.FASCE)
        return nullptr;
    auto *w = new FormFASCE(st, editor, editorClose);
    ShowBeside(editor, w, TitleBoxes::Close);
    if (editorClose)
        editorClose->setEnabled(false);
    if (editor)
        editor->setEnabled(false);
    return w;
}
