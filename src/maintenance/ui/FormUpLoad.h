#pragma once
// formUpLoad: the firmware upload window, opened by the maintenance window's
// "Aggiornamento FW". A thin window: what its buttons, options and fields do
// is in maintenance/UpLoadWindow.h and the engine in maintenance/UpLoad.h;
// the window shows UpLoadState, runs Timer1, Timer3 and TimerAttese, and
// opens the file dialog and the message boxes.
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

#include "maintenance/UpLoadState.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;
class Pump;
struct AppState;

class FormUpLoad : public QWidget, public maintenance::UpLoadUi {
    Q_OBJECT
public:
    // target and targetClose: the maintenance window (or its frame in the
    // work area, whose title-bar buttons then go with it) and its close
    // button, disabled while this window is open (either may be null). pump
    // may be null (the caller then drives the upload step itself).
    FormUpLoad(AppState &st, Pump *pump, QWidget *target, QWidget *targetClose, QWidget *parent = nullptr);
    ~FormUpLoad() override;

    // The file dialog (title, filter, folder; empty = cancelled). Tests
    // replace it; by default a QFileDialog.
    std::function<QString(const QString &, const QString &, const QString &)> fileChooser;

    // Handlers.
    void cmdUpLoad_Click(int index);
    void Check1_Click();
    void opbScheda_Click(int index);
    // The block length rule on tbBLK's text; false (with the message) when
    // the value is out of range.
    bool tbBLK_Validate();
    void Timer1_Timer();
    void Timer3_Timer();
    void TimerAttese_Timer();

    // The version read's outcome for this window (the maintenance window
    // hands on its TargetUi::upLoadVersion here): tbVers unless null, and
    // lablUpLoad.
    void upLoadVersion(const QString &tbVers, const QString &lablUpLoad);

    // maintenance::UpLoadUi
    void messageBox(const QString &text, const QString &title) override;
    QString chooseFile(const QString &title, const QString &filter, const QString &folder) override;
    void refresh() override;
    void focusButton(int index) override;

    // Controls, by the names the code uses.
    QCheckBox *Check1 = nullptr;
    QLabel *labltipo = nullptr;
    std::array<QRadioButton *, 4> opbScheda{};
    QLineEdit *tbVers = nullptr;
    std::array<QPushButton *, 5> cmdUpLoad{};
    QLineEdit *tbNameFile = nullptr;
    QLabel *lablUpLoad = nullptr;
    QLineEdit *tbBLK = nullptr;
    QLabel *lablSIZE = nullptr;
    QLabel *lablROM = nullptr;
    QProgressBar *progress = nullptr;  // the image sent so far
    QTimer *TimerAttese = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *Timer3 = nullptr;

    bool BloccoOpzioni = false;

signals:
    // A transfer was started in this opening and the window unloaded: the
    // maintenance window starts its TimerFine with this interval and closes.
    void TimerFine(int intervalMs);
    void unloaded();

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void buildUi();
    void loadStep();
    void unloadStep();
    void startTimersAsTheEngineSays();

    AppState &st_;
    Pump *pump_;
    QPointer<QWidget> target_;
    QPointer<QWidget> targetClose_;
    QButtonGroup *options_ = nullptr;
    bool validating_ = false;
    bool unloaded_ = false;
    std::function<void()> prevPortClosed_;  // the pump's hook before this window chained it
};

// The maintenance window's "Aggiornamento FW": the upload window centred in
// the work area that holds `target` (on its own when there is none). Null
// when it is open already.
FormUpLoad *OpenFormUpLoad(AppState &st, Pump *pump, QWidget *target, QWidget *targetClose);
