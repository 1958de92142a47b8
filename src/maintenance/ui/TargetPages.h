#pragma once
// The six pages of the maintenance window, one class per tab. Each page
// holds its labels and controls and hands the window its command buttons;
// the window paints the labels and keeps the controls and the engine's
// TargetControls in step.
#include <array>
#include <map>
#include <utility>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QWidget>

#include "archive/ui/EventLabels.h"
#include "maintenance/StatusRecords.h"

class qxButtons_H;
struct AppState;

namespace maintenance::ui {

// The status labels of every page, found by the renderers' names.
using LabelMap = std::map<std::pair<StatusLabel, int>, QLabel *>;
// The command buttons by cmdread index.
using ButtonMap = std::map<int, qxButtons_H *>;

// Tab 1 "Ingressi e Diagnostica".
class InputsPage : public QWidget {
public:
    InputsPage(LabelMap &labels, ButtonMap &buttons, QWidget *parent);
    QLabel *lablEVENTI = nullptr;
    QLabel *lablCount = nullptr;
};

// Tab 2 "Uscite e Comandi".
class OutputsPage : public QWidget {
public:
    OutputsPage(LabelMap &labels, ButtonMap &buttons, QWidget *parent);
    std::array<QCheckBox *, 8> chkUS{};
    std::array<std::array<QRadioButton *, 2>, 8> opbSTATO{};  // [output][0 "Apri", 1 "Chiudi"]
    std::array<QRadioButton *, 2> opbComU{};
};

// Tab 3 "Stato degli impianti".
class PlantsPage : public QWidget {
public:
    PlantsPage(LabelMap &labels, ButtonMap &buttons, QWidget *parent);
};

// Tab 4 "Stati di controllo totale".
class ControlsPage : public QWidget {
public:
    ControlsPage(LabelMap &labels, ButtonMap &buttons, QWidget *parent);
    std::array<QCheckBox *, 4> chkI{};
    std::array<QRadioButton *, 8> opbCONTROL{};  // 2k "Totale", 2k+1 "Normale"
};

// Tab 5 "Misure analogiche".
class MeasuresPage : public QWidget {
public:
    MeasuresPage(LabelMap &labels, ButtonMap &buttons, QWidget *parent);
};

// Tab 6 "Vista degli eventi".
// Its labels are the event viewer's, filled by the same routine.
class EventsPage : public QWidget, public archive::ui::EventLabels {
public:
    explicit EventsPage(QWidget *parent);
    // formTarget.ShowEvent(n).
    void ShowEvent(const AppState &st, int n);
    QComboBox *comboEv = nullptr;
};

// Text and colours on a label (24-bit values, red in the low byte; a system
// colour code takes the palette's text colour).
void PaintLabel(QLabel *l, const LabelPaint &p);
void SetFore(QLabel *l, quint32 colour);
void SetBack(QLabel *l, quint32 colour);

}  // namespace maintenance::ui
