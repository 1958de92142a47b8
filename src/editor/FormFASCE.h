#pragma once
// formFASCE: the calendar window of the parameter editor. For each plant its
// arming bands (four a day, each day of the week), its two vacations, the
// ten holidays it keeps and its total-control flag; the two band options and
// the hysteresis minutes. No OK, no Cancel: every change goes into ParamSet
// as the control changes or its page is left, and closing keeps it.
#include <QPointer>
#include <QWidget>
#include <array>

#include "controls/VbColor.h"
#include "editor/rules/Calendar.h"
#include "editor/rules/EventGate.h"
#include "params/ParGPRS.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QRadioButton;
class QTimeEdit;
class qxButtons_H;
struct AppState;

class FormFASCE : public QWidget {
    Q_OBJECT
public:
    // editor, editorClose: the parameter window and its close button, given
    // back when this window unloads while the editor is still loaded.
    FormFASCE(AppState &st, QWidget *editor = nullptr, QWidget *editorClose = nullptr, QWidget *parent = nullptr);
    ~FormFASCE() override;

    // Handlers, by the controls' names. Validate = the control loses the focus.
    void cmdImp_Click(int n);
    void qxButtons_close_Click();
    void DTPickDa_Validate(int i);
    void DTPickA_Validate(int i);
    void DTPickGda_Validate(int k);
    void DTPickGa_Validate(int k);
    void opbVAL_Click(int j);
    void chkRipeti_Click(int plant);
    void chkFeste_Click(int i);
    void DTPickFest_Validate(int h);
    void chkID3TOT_Click();
    void chkTOT_Click();
    void chkFas_Click(int i);
    void comboIST_Click(int index);

    void ShowBands(int plant);
    void StoreBands(int plant);
    void ShowVacations();
    void StoreVacations();
    void ShowHolidays();

    // formFASCE.NoEventi: set while the window writes its own controls.
    bool NoEventi() const { return gate_.NoEventi(); }
    const editor::CalendarMode &mode() const { return mode_; }

    int PaginaScelta = 0;    // page button last clicked: 0..3 plant, 4 vacations, 5 holidays
    int PaginaMostrata = 0;  // page on display
    bool CalendarioSalvato = false;

    // Controls, by the names the code uses.
    std::array<qxButtons_H *, 6> cmdImp{};
    qxButtons_H *qxButtons_close = nullptr;
    QLabel *labelImpianto = nullptr;
    QFrame *frameOrari = nullptr;
    QFrame *frameFerie = nullptr;
    QFrame *frameFestivi = nullptr;
    std::array<QTimeEdit *, 28> DTPickDa{};
    std::array<QTimeEdit *, 28> DTPickA{};
    QCheckBox *chkID3TOT = nullptr;
    std::array<QGroupBox *, 8> framFerie{};
    std::array<QRadioButton *, 16> opbVAL{};
    std::array<QDateEdit *, 8> DTPickGda{};
    std::array<QDateEdit *, 8> DTPickGa{};
    std::array<QCheckBox *, 4> chkRipeti{};
    QLabel *labelRipeti = nullptr;
    std::array<QDateEdit *, 10> DTPickFest{};
    std::array<QLabel *, 10> labelFestNum{};   // 1..10 beside the holiday dates
    std::array<QLabel *, 2> labelFestTitle{};  // "Giorni festivi", "Impianti"
    std::array<QCheckBox *, 40> chkFeste{};
    QLabel *LabelFest = nullptr;               // LabelFest(0)
    QCheckBox *chkTOT = nullptr;
    std::array<QCheckBox *, 2> chkFas{};
    QComboBox *comboIST = nullptr;
    QLabel *labelIST = nullptr;

    static constexpr quint32 kSelectedFace = vbRgb(238, 162, 173);

signals:
    void unloaded();

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void buildControls();  // FasceLayout.cpp
    void loadStep();
    void fillAtLoad();
    void unloadStep();
    void storePages();
    bool setReplacedUnderIt() const;
    void paintButtons(int selected);
    void showOnly(QFrame *page);
    void enablePage(QFrame *page);
    // A picker that still has the focus is validated first, as the focus
    // leaves it when a button is used.
    void validateFocused();
    editor::HourMinute shown(const QTimeEdit *t) const;
    editor::DayMonth shown(const QDateEdit *d) const;

    AppState &st_;
    QPointer<QWidget> editor_;
    QPointer<QWidget> editorClose_;
    editor::EventGate gate_;
    editor::CalendarMode mode_;
    bool unloaded_ = false;
    // The as-read set when the window loaded: the pages show that set's calendar.
    ParGPRS readAtLoad_;
    // DTPickFest(h) changed by the user since the holidays were last shown.
    std::array<bool, 10> festEdited_{};
};

// The calendar button of the editor (formProgGPRS.cmdFASCE): nothing while
// the calendar window is open (null); otherwise it is shown beside the
// editor (in the editor's work area when it has one) and the editor and its
// close button are disabled until it unloads.
FormFASCE *OpenFormFASCE(AppState &st, QWidget *editor, QWidget *editorClose);
