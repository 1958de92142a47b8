#pragma once
// Tab 4 "Ingressi": treatment, debounce time and extra delay of the eight
// digital inputs; treatment and thresholds of the four analog inputs.
#include <array>

#include "editor/pages/EditorPage.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;

class InputsPage : public EditorPage {
    Q_OBJECT
public:
    InputsPage(AppState &st, editor::EventGate &gate, QWidget *parent = nullptr);

    void fill() override;
    // formProgGPRS.MostraIngressi (under the event guard).
    void MostraIngressi();

    // Click handler of comboTx(index) (0..7 digital, 8..11 analog).
    void comboTx_Click(int index);
    // Focus handler of every comboTx: the digital entries a refused plant
    // choice returns to.
    void comboTx_GotFocus();
    void ComboIstMis_Click();

    // comboTx(0..7) digital inputs 1..8, comboTx(8..11) analog inputs 1..4.
    std::array<QComboBox *, 12> comboTx{};
    std::array<QLineEdit *, 8> tbTimFILT{};
    std::array<QLineEdit *, 8> tbRITARDO{};
    // Element 2k "% min.", 2k + 1 "% max." of analog input k + 1.
    std::array<QLineEdit *, 8> tbSOGLIA{};
    QComboBox *ComboIstMis = nullptr;
    QFrame *frameAnalogici = nullptr;
    QLabel *lblanalogici = nullptr;
    // Analog input numbers (Label1(52..55)), heading and threshold captions.
    std::array<QLabel *, 4> Label1{};
    QLabel *lablmodel8 = nullptr;
    std::array<QLabel *, 4> LablSo{};  // LablSo(5), (6), (8), (9)

    // The digital entries saved on focus.
    const std::array<int, 8> &savedEntries() const { return saved_; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    std::array<int, 8> saved_{};
};
