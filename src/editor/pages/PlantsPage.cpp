/*
 * Shows four plants with their input, armed state, filter time and command output, and stores the
 * choices made in the two lists of each row. fill() holds the event gate around MostraImpianti(),
 * which first sets the rows by protocol and then refines those the board serves. That order
 * matters, as the second pass overrides states and texts of the first. The filter times of the
 * served plants go through a correction on the way.
 */
#include "editor/pages/PlantsPage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "AppState.h"
#include "controls/QxButton.h"
#include "editor/pages/PageWidgets.h"
#include "editor/rules/PlantInputs.h"
#include "editor/rules/TabValues.h"

using namespace editor::pages;

PlantsPage::PlantsPage(AppState &st, editor::EventGate &gate, QWidget *parent)
    : EditorPage(st, gate, parent)
{
    setObjectName(QStringLiteral("PlantsPage"));
    auto *root = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    grid->addWidget(label(QStringLiteral("Label8(0)"), QStringLiteral("Ingresso"), this), 0, 1);
    grid->addWidget(label(QStringLiteral("Label8(1)"), QStringLiteral("Stato di inserito"), this), 0, 2);
    grid->addWidget(label(QStringLiteral("Label8(2)"), QStringLiteral("Filtro [secondi]"), this), 0, 3);
    LabelAut[0] = label(QStringLiteral("LabelAut(0)"), QStringLiteral("Uscita di comando"), this);
    LabelAut[1] = label(QStringLiteral("LabelAut(1)"), QStringLiteral("Stato di comando"), this);
    grid->addWidget(LabelAut[0], 0, 4);
    grid->addWidget(LabelAut[1], 0, 5);

    // The position is the output number: entry 0 means none and entry 3 is output 3, so an entry
    // added in front would shift them all.
    QStringList outputs{QStringLiteral(" Nessuna")};
    for (int k = 1; k <= 8; ++k)
        outputs << QStringLiteral(" Uscita ") + QString::number(k);
    for (int i = 0; i < 4; ++i) {
        lablimp[i] = label(Indexed("lablimp", i), QStringLiteral("Impianto ") + QString::number(i + 1), this);
        lblImpianto[i] = label(Indexed("lblImpianto", i), QString(), this);
        lblImpianto[i]->setMinimumWidth(110);
        comboSTATOIN[i] = combo(Indexed("comboSTATOIN", i), {QStringLiteral(" Aperto"), QStringLiteral(" Chiuso")}, this);
        tbFILTROIMP[i] = entry(Indexed("tbFILTROIMP", i), this);
        ComboUAUT[i] = combo(Indexed("ComboUAUT", i), outputs, this);
        lablSTUSC[i] = label(Indexed("lablSTUSC", i), QString(), this);
        lablSTUSC[i]->setMinimumWidth(80);
        grid->addWidget(lablimp[i], i + 1, 0);
        grid->addWidget(lblImpianto[i], i + 1, 1);
        grid->addWidget(comboSTATOIN[i], i + 1, 2);
        grid->addWidget(tbFILTROIMP[i], i + 1, 3);
        grid->addWidget(ComboUAUT[i], i + 1, 4);
        grid->addWidget(lablSTUSC[i], i + 1, 5);
        connect(comboSTATOIN[i], &QComboBox::activated, this, [this, i] { comboSTATOIN_Click(i); });
        connect(ComboUAUT[i], &QComboBox::activated, this, [this, i] { ComboUAUT_Click(i); });
    }
    root->addLayout(grid);

    auto *buttons = new QHBoxLayout;
    // The calendar editor that cmdFASCE opens comes with its own window;
    // btnConf has no action.
    cmdFASCE = CommandButton(QStringLiteral("Imposta fasce orarie e festività"), this, QStringLiteral("cmdFASCE"));
    btnConf = CommandButton(QStringLiteral("Conferma nuove impostazioni"), this, QStringLiteral("btnConf"));
    buttons->addWidget(cmdFASCE);
    buttons->addWidget(btnConf);
    buttons->addStretch(1);
    root->addLayout(buttons);
    root->addStretch(1);
    // The filter times get their filter and check from MakeEditorPage (EntryBinder).
}

void PlantsPage::fill()
{
    editor::EventGate::Scope quiet(gate_);
    MostraImpianti();
}

void PlantsPage::MostraImpianti()
{
    ParGPRS &p = st_.par.ParamSet;
    const bool id2 = p.Protocollo == 1;
    const int plants = id2 ? 2 : 4;

    // Under ID2 the board serves two plants and arms none automatically.
    for (int i = 2; i < 4; ++i) {
        // Stays blank under ID2; otherwise the loop over the served plants writes the text again.
        // Rows 0 and 1 need no such step, since plants is at least 2.
        lblImpianto[i]->setText(QString());
        comboSTATOIN[i]->setEnabled(!id2);
        lablimp[i]->setEnabled(!id2);
    }
    for (int i = 0; i < 4; ++i) {
        ComboUAUT[i]->setEnabled(!id2);
        lablSTUSC[i]->setEnabled(!id2);
        // Under ID2 this locks the filter fields of all four rows, but the loop over the served
        // plants opens those of plants 1 and 2 again if they have an input.
        tbFILTROIMP[i]->setEnabled(!id2);
        // The rows a board does not serve show the stored time, not a
        // made-up 0 that would not be programmed.
        tbFILTROIMP[i]->setText(QString::number(p.ISDL[size_t(i)]));
    }
    for (QLabel *l : LabelAut)
        l->setEnabled(!id2);

    for (int i = 0; i < plants; ++i) {
        const bool hasInput = editor::PlantHasInput(p.INTPImpianto[size_t(i)]);
        lblImpianto[i]->setText(editor::PlantInputText(p, i));
        comboSTATOIN[i]->setEnabled(hasInput);
        tbFILTROIMP[i]->setEnabled(hasInput);
        // Replaces the raw ISDL text from the loop above with the value CorrectPlantFilter()
        // returns; rows beyond the served ones keep the raw one.
        tbFILTROIMP[i]->setText(QString::number(editor::CorrectPlantFilter(st_.par, i)));
    }
    // The armed states and automatic activations show what the set holds
    // even where they are disabled, so the screen never contradicts ParamSet.
    for (int i = 0; i < 4; ++i) {
        // A true INPL selects entry 0, " Aperto", and a false one entry 1, " Chiuso".
        select(comboSTATOIN[i], p.INPL[size_t(i)] ? 0 : 1);
        select(ComboUAUT[i], editor::CommandOutputEntry(p, i));
        lablSTUSC[i]->setText(editor::CommandOutputState(p, i));
    }
}

// Passes on the bare list position, which runs opposite to INPL read as a number: position 0 is
// the entry shown for a true INPL.
void PlantsPage::comboSTATOIN_Click(int plant)
{
    if (silent())
        return;
    editor::ChooseArmedState(st_.par, plant, comboSTATOIN[plant]->currentIndex());
}

void PlantsPage::ComboUAUT_Click(int plant)
{
    if (silent())
        return;
    editor::ChooseCommandOutput(st_.par, plant, ComboUAUT[plant]->currentIndex());
    // Has to follow the store, because the state text is worked out from ParamSet and not from the
    // list.
    lablSTUSC[plant]->setText(editor::CommandOutputState(st_.par.ParamSet, plant));
}
