#pragma once
// Tab 6 "Impianti e fasce orarie": per plant its state input, the state that
// means armed, its filter time and the output that arms it automatically;
// the button that opens the calendar editor.
#include <array>

#include "editor/pages/EditorPage.h"

class QComboBox;
class QLabel;
class QLineEdit;
class qxButtons_H;

class PlantsPage : public EditorPage {
    Q_OBJECT
public:
    PlantsPage(AppState &st, editor::EventGate &gate, QWidget *parent = nullptr);

    void fill() override;
    // formProgGPRS.MostraImpianti (under the event guard).
    void MostraImpianti();

    void comboSTATOIN_Click(int plant);
    void ComboUAUT_Click(int plant);

    std::array<QLabel *, 4> lablimp{};
    std::array<QLabel *, 4> lblImpianto{};
    std::array<QComboBox *, 4> comboSTATOIN{};
    std::array<QLineEdit *, 4> tbFILTROIMP{};
    std::array<QComboBox *, 4> ComboUAUT{};
    std::array<QLabel *, 4> lablSTUSC{};
    // Headings of the automatic activation: "Uscita di comando", "Stato di comando".
    std::array<QLabel *, 2> LabelAut{};
    qxButtons_H *cmdFASCE = nullptr;
    qxButtons_H *btnConf = nullptr;
};
