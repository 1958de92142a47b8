#pragma once
// Tab 7 "Diagnostica e servizi": which diagnostic states the board
// transmits, the mains filter, the SMS limit, jammer detection.
#include <array>

#include "editor/pages/EditorPage.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QRadioButton;

class DiagnosticsPage : public EditorPage {
    Q_OBJECT
public:
    DiagnosticsPage(AppState &st, editor::EventGate &gate, QWidget *parent = nullptr);

    void fill() override;
    // formProgGPRS.MostraDiagnostica (under the event guard).
    void MostraDiagnostica();

    void opbJ_Click(int option);
    void comboTamper_Click();
    void chkTxDia_Click(int index);
    void chkNewDiag_Click(int index);

    // Everything but lblScheda7: what a LAN-only board disables.
    QFrame *body = nullptr;
    QLabel *Label11 = nullptr;
    std::array<QCheckBox *, 3> chkTxDia{};
    QLineEdit *tbFILTRETE = nullptr;
    QLineEdit *tbBatteria = nullptr;
    QLabel *Label12 = nullptr;
    QComboBox *comboTamper = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *tbWindow = nullptr;
    QLabel *Label7 = nullptr;
    QLineEdit *tbNsms = nullptr;
    std::array<QRadioButton *, 2> opbJ{};
    QLineEdit *tbMNPL = nullptr;
    QLineEdit *tbDCMN = nullptr;
    std::array<QCheckBox *, 4> chkNewDiag{};
    // Not offered to the user: they keep the two options' values.
    QFrame *frameOpzioni = nullptr;
    std::array<QRadioButton *, 2> opbALL{};
    std::array<QRadioButton *, 2> opbStop{};
    QLabel *lblScheda7 = nullptr;
};
