#pragma once
// Tab 5 "Uscite": which outputs are pulsed, and their pulse times.
#include <array>

#include "editor/pages/EditorPage.h"

class QCheckBox;
class QLineEdit;

class OutputsPage : public EditorPage {
    Q_OBJECT
public:
    OutputsPage(AppState &st, editor::EventGate &gate, QWidget *parent = nullptr);

    void fill() override;
    // formProgGPRS.MostraUscite (under the event guard).
    void MostraUscite();
    // chkUImpU(i): output i + 1 pulsed; its pulse-time field follows.
    void chkUImpU_Click(int index);

    std::array<QCheckBox *, 8> chkUImpU{};
    std::array<QLineEdit *, 8> tbTU{};
};
