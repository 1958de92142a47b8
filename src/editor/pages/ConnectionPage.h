#pragma once
// Tab 3 "Modalità di connessione": the keep-alive periods per carrier, the
// GPRS connection options and the LAN options, with the monthly traffic
// estimate.
#include <array>
#include <functional>

#include "editor/pages/EditorPage.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class ConnectionPage : public EditorPage {
    Q_OBJECT
public:
    ConnectionPage(AppState &st, editor::EventGate &gate, QWidget *parent = nullptr);

    // formProgGPRS.MostraConnessioni.
    void fill() override;
    // formProgGPRS.CalcolaTraffico: the estimate into labelTraffico(1).
    void CalcolaTraffico();

    // Click handlers.
    void comboPing_Click();
    void opbLISTEN_Click(int index);
    void opbLAN_Click(int index);
    void chkRiavvio_Click();
    // Help buttons: the retry wait, the connection modes.
    void btnInfo_Click();
    void cmdHpCon_Click();

    // Asks the connection-mode question; true for Yes. Tests answer it.
    std::function<bool(const QString &)> confirm;

    QComboBox *comboPing = nullptr;
    std::array<QLineEdit *, 4> txtVivo{};
    QLabel *labelTraffico1 = nullptr;             // labelTraffico(1)
    QCheckBox *chkRiavvio = nullptr;
    std::array<QRadioButton *, 3> opbLISTEN{};
    QGroupBox *frameAlwaysConnect = nullptr;
    QLineEdit *txtORE = nullptr;
    QLabel *lablAlwaysConnect = nullptr;
    QLineEdit *txtWaitRetry = nullptr;
    QLineEdit *tbWaitGprs = nullptr;
    QLineEdit *tbNMax1 = nullptr;                 // tbNMax(1)
    std::array<QLineEdit *, 2> tbMAXCONN{};       // (0) LAN, (1) GPRS; (2) is on tab 2
    std::array<QLineEdit *, 2> tbCoda{};
    std::array<QRadioButton *, 2> opbLAN{};
    QLineEdit *tbPingLan = nullptr;
    std::array<QRadioButton *, 2> opbGPRS{};      // not offered (hidden container)
    QPushButton *cmdHpCon = nullptr;
    QPushButton *btnInfo = nullptr;               // beside txtWaitRetry
    QGroupBox *Frame8 = nullptr;                     // GPRS options
    QGroupBox *frameLAN = nullptr;
    QFrame *frameScheda3 = nullptr;               // LAN-only note

    // Labels by the names the code uses.
    QLabel *lablmodel4 = nullptr;                 // "Tempo unico:"
    QLabel *lablmodel18 = nullptr;                // the window's comboIP's (hidden)
    std::array<QLabel *, 6> labelan{};
    std::array<QLabel *, 5> label2{};
    QLabel *Label16_4 = nullptr;                  // Label16(4)
    QLabel *labelPeriodica1 = nullptr;            // labelPeriodica(1)
    QLabel *labelTsms = nullptr;

private:
    void buildControls();
    void showLanChoice(int index);
    void selectConnectionMode(int option);
    // The GPRS times as the working set holds them after a mode choice.
    void showGprsTimes();
    // Tab 2's single-value GSM fields, found by name: "tbCoda(2)", "tbMAXCONN(2)".
    void copyToGsmField(const char *name, const QString &text);
};
