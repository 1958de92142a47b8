#pragma once
// Tab 2 "Rubrica numeri GSM" (framePara(1)): telephone numbers 1..4 with
// their call kinds and the GSM data-call settings. fill() is
// formProgGPRS.MostraGsm; its list choice is comboCALL.
#include <array>

#include "editor/pages/EditorPage.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class GsmPage : public EditorPage {
    Q_OBJECT
public:
    GsmPage(AppState &st, editor::EventGate &gate, QWidget *parent = nullptr);

    void fill() override;

    void comboCALL_Click();
    // chkTx(3n + kind): SMS, DATI, FONIA of number n; chkVeloce: the fast data call.
    void chkTx_Click(int index);
    void chkVeloce_Click();

    std::array<QLineEdit *, 5> tbNumGsm{};
    std::array<QCheckBox *, 12> chkTx{};
    std::array<QRadioButton *, 2> opbSop{};
    QGroupBox *Frame2 = nullptr;
    QLineEdit *tbMAXCONN2 = nullptr;  // tbMAXCONN(2)
    QLineEdit *tbCoda2 = nullptr;     // tbCoda(2)
    QLabel *label2_5 = nullptr;       // label2(5)
    QLabel *label2_6 = nullptr;       // label2(6)
    QComboBox *comboCALL = nullptr;
    QLineEdit *tbNMax0 = nullptr;     // tbNMax(0)
    QLineEdit *tbWAIT = nullptr;
    QLineEdit *tbWRISP = nullptr;
    QLineEdit *tbCBST = nullptr;
    QCheckBox *chkVeloce = nullptr;
    QLabel *labl4 = nullptr;          // labl(4)
    QLabel *labl5 = nullptr;          // labl(5)
    QLabel *labl6 = nullptr;          // labl(6)
    QLabel *lblScheda2 = nullptr;
    QFrame *body = nullptr;           // everything but the LAN-only note
    QFrame *hidden = nullptr;         // this tab's controls that frameGarbage keeps from view

private:
    void build();
};
