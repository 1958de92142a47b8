#pragma once
// formTarget, " Scheda periferica": the window of main function 3. It links
// to one board, reads and commands its live status and browses its event
// memory. The engine (maintenance/TargetEngine.h) runs without it; the
// window shows the engine's TargetControls, paints the status replies,
// feeds its check boxes and options back, and plugs the engine's steps into
// the pump while it is open.
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "maintenance/TargetUi.h"
#include "maintenance/ui/TargetPages.h"

struct AppState;
class Pump;
class ColorTabWidget;
class FormUpLoad;

namespace maintenance::ui {

class FormTarget : public QWidget, public TargetUi {
    Q_OBJECT
public:
    FormTarget(AppState &st, Pump *pump, QWidget *parent = nullptr);
    ~FormTarget() override;

    // What the pages and the top band show.
    qxButtons_H *cmdread(int index) const;
    QLabel *statusLabel(StatusLabel l, int index) const;
    QLineEdit *tbMyCode = nullptr;
    QLineEdit *tbOmissis = nullptr;
    QLabel *lablWarn = nullptr;
    QLabel *lablTargetTime = nullptr;
    qxButtons_H *qxButtons_close = nullptr;
    ColorTabWidget *tbsCAMPO = nullptr;
    InputsPage *framInput = nullptr;
    OutputsPage *framOutput = nullptr;
    PlantsPage *framImpianti = nullptr;
    ControlsPage *framControlli = nullptr;
    MeasuresPage *framMisure = nullptr;
    EventsPage *framEvents = nullptr;
    QTimer *TimerEventi = nullptr;

    // formTarget.SetOutputPattern: 1 "aCaCaCaC", 0 "CaCaCaCa".
    void SetOutputPattern(int index);
    // A click on lablEVENTI: the blinking acknowledged.
    void lablEVENTI_Click();

    // TargetUi
    void resetStatusLabels(int group) override;
    void greyConnectionLabels() override;
    void statusReply(const StatusReply &reply) override;
    void controlsChanged() override;
    // "Scansione rete": formSCAN, closed with this window.
    void showScan() override;
    // "Aggiornamento FW": formUpLoad; after a started transfer it has this
    // window close itself through TimerFine.
    void showUpLoad() override;
    void upLoadVersion(const QString &tbVers, const QString &lablUpLoad) override;
    QTimer *TimerFine = nullptr;
    // formEventi, while it keeps this window loaded hidden: the engine's calls for it go there.
    TargetUi *eventiUi = nullptr;
    void WaitEndFunction(int code) override { if (eventiUi) eventiUi->WaitEndFunction(code); }
    void eventiWarning(const QString &t) override { if (eventiUi) eventiUi->eventiWarning(t); }
    void eventiIdentity(const QString &c, const QString &i) override { if (eventiUi) eventiUi->eventiIdentity(c, i); }

signals:
    void unloaded();

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void build();
    void apply(const StatusPaint &paint);
    void takeChoices();
    void qxButtons_close_Click();
    void TimerEventi_Timer();
    void unloadStep();
    // The code field left or confirmed: false, with the range message, when refused.
    bool tbMyCode_Validate();

    AppState &st_;
    Pump *pump_;
    LabelMap labels_;
    ButtonMap buttons_;
    bool unloaded_ = false;
    bool showing_ = false;  // controls being set from the engine: no feedback
    bool closingByTimer_ = false;  // TimerFine closes it after a transfer
    QPointer<::FormUpLoad> upLoad_;
};

}  // namespace maintenance::ui
