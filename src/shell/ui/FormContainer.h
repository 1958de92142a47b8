#pragma once
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <QFont>

#include "shell/core/Pump.h"
#include "shell/core/ShellState.h"
#include "shell/ui/FormPropComm.h"
#include "shell/ui/WorkAreaFrame.h"

struct AppState;
class DevicePort;
class qxButtons_H;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class BusyIndicator;
class StatusLamp;
class FormContainer;

// Builds the window of a main function; null when it could not be built.
using FunctionFactory = std::function<QWidget *(FormContainer &)>;

// The main window: toolbars with the three main buttons, the small toolbar
// buttons, the status lamp, the busy indicator, the status label and the
// work area in which the function windows open. It owns the 50 ms pump.
class FormContainer : public QMainWindow {
    Q_OBJECT
public:
    // The main functions, in the order of their buttons.
    enum Function { Programmazione = 0, MemoriaEventi = 1, TestUpLoad = 2 };

    // Colours of the lamp and the marked main button (red in the low byte).
    static constexpr quint32 LampGrey = 0xE0E0E0;
    static constexpr quint32 LampClosed = 0x0045FF;  // (255, 69, 0)
    static constexpr quint32 LampOpen = 0x00EE00;    // (0, 238, 0)
    static constexpr quint32 RunningFace = 0xADA2EE; // (238, 162, 173)
    // The status label's last line while the simulated board is attached.
    static inline const QString kSimulataText =
        QStringLiteral("PERIFERICA SIMULATA COLLEGATA (archivio DBZorlLocal-simulata.mdb)");
    // Why the port may not be changed now, naming what holds it: a run under
    // way (`window` empty), or the function window `window` (its main
    // button's caption) still open. For the simulated board's port it says
    // where that board's data go.
    static QString portHeldText(const QString &window, bool simulatedArchive);
    // The close box while the board is being written.
    static inline const QString kCloseRefusedText = ShellState::kCloseRefusedText;
    // The three main buttons, in the order of TipoFunzione 1..3.
    static constexpr const char *kFunctionCaptions[3] = {"PROGRAMMAZIONE", "MEMORIA EVENTI", "TEST E UP LOAD FW"};

    FormContainer(AppState &st, DevicePort *port, QWidget *parent = nullptr);
    ~FormContainer() override;

    // A main button is enabled only once its window can be built.
    void setFunctionFactory(int k, FunctionFactory f);
    // How the COM port window looks for free ports (tests hand in their own,
    // so no test opens the machine's real serial devices).
    void setPortProbe(PortProbe probe) { portProbe_ = std::move(probe); }
    bool hasFunctionFactory(int k) const;

    // The load step (the constructor does not run it, so that factories and
    // the port can be set first).
    void Form_Load();

    // Public members the other windows call.
    void AbilitaAlRientro();
    void EnabComm();
    Pump &pump() { return pump_; }
    AppState &state() { return st_; }
    DevicePort *port() const { return port_; }
    QMdiArea *workArea() const { return mdi_; }
    // Places a child window (function or dialog) centred in the work area.
    QMdiSubWindow *showInWorkArea(QWidget *w, TitleBoxes boxes = TitleBoxes::MinMaxClose);

    // Controls (for the windows that restyle them, and for tests).
    qxButtons_H *qxButtons(int k) const { return buttons_[k]; }
    qxButtons_H *cmdComm() const { return cmdComm_; }
    qxButtons_H *cmdCHI() const { return cmdCHI_; }
    qxButtons_H *cmdDoc() const { return cmdDoc_; }
    QLabel *lablWarning() const { return label_; }
    quint32 lampColor() const;
    QTimer &TimerAttesa() { return timer_; }
    QString manualsFolder() const { return manualsFolder_; }

    // Public click entry points (the buttons' Click handlers).
    void qxButtons_Click(int k);
    void cmdComm_Click();
    void cmdCHI_Click();
    void cmdDoc_Click();

protected:
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void buildUi();
    // The bands' contents in the design's proportions of the present width.
    void placeBands();
    // Keeps the frame the window manager drew inside the screen's free area.
    void fitFrame();
    void AbilitaPulsanti();
    void restyleMainButtons();
    void ColoreStato(quint32 color);
    void showWarning();
    bool functionRunning() const;
    bool exchangeWaiting() const;
    // The simulated board's pseudo-terminal is the port, and it is open.
    bool simulatedBoardOnLine() const;
    // Demo mode ends once another port is open.
    void leaveDemoForAnotherPort();
    // Demo mode: the simulated board's reset, pressed by its port's reopening.
    void resetSimulatedBoard();
    // Why the COM window may not open the port at `path` now, or an empty text.
    QString portChangeRefused(const QString &path) const;
    // The refusal of a change of port while a function holds it, naming what holds it.
    QString portHeldRefusal(bool simulatedArchive) const;
    // The caption of the main button whose window is open.
    QString openFunctionCaption() const;
    // The COM window hears that what held the port may have gone.
    void tellComWindow();
    // A function window is open (it may hold the archive file it was opened for).
    bool functionWindowOpen() const;
    // The board is being written: PROGRAM from its first write to its closing
    // line, or the firmware transfer from its first block to its end.
    bool boardWriteUnderWay() const;

    AppState &st_;
    DevicePort *port_;
    Pump pump_;
    QTimer timer_;
    std::array<FunctionFactory, 3> factories_;
    std::array<qxButtons_H *, 3> buttons_{};
    qxButtons_H *cmdComm_ = nullptr;
    qxButtons_H *cmdCHI_ = nullptr;
    qxButtons_H *cmdDoc_ = nullptr;
    StatusLamp *lamp_ = nullptr;
    BusyIndicator *busy_ = nullptr;
    QLabel *label_ = nullptr;
    QMdiArea *mdi_ = nullptr;
    QPointer<QWidget> propComm_;
    QPointer<QWidget> aboutBox_;
    PortProbe portProbe_;
    QSize initialSize_;
    QString manualsFolder_;
    std::optional<QFont> labelFont_;  // the label's font as designed
    bool VarianteEthernet = false;
    bool VarianteModulo = false;
    bool loaded_ = false;
    QString beforeIndexBuild_;   // the status text an index build's word replaced
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);   // false once the window is destroyed
};
