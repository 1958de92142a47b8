/*
 * Shows for each of eight outputs a tick for pulsed mode and the pulse time, and stores a change
 * of the tick at once. toggled also fires when code changes a box, so fill() holds the event gate;
 * otherwise each changed tick would be stored and could pull the focus to its field.
 */
#include "editor/pages/OutputsPage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "AppState.h"
#include "editor/pages/PageWidgets.h"
#include "editor/rules/CheckBoxes.h"
#include "editor/rules/TabValues.h"

using namespace editor::pages;

OutputsPage::OutputsPage(AppState &st, editor::EventGate &gate, QWidget *parent)
    : EditorPage(st, gate, parent)
{
    setObjectName(QStringLiteral("OutputsPage"));
    auto *root = new QVBoxLayout(this);
    root->addWidget(label(QStringLiteral("Label4"),
                          QStringLiteral("Spuntare le uscite che devono essere attivate in modalità impulsiva."), this));
    auto *grid = new QGridLayout;
    grid->addWidget(label(QStringLiteral("Label5"), QStringLiteral("Range: 200 ... 25000 ms"), this), 0, 1);
    for (int i = 0; i < 8; ++i) {
        chkUImpU[i] = check(Indexed("chkUImpU", i), QString::number(i + 1), this);
        tbTU[i] = entry(Indexed("tbTU", i), this);
        grid->addWidget(chkUImpU[i], i + 1, 0);
        grid->addWidget(tbTU[i], i + 1, 1);
    }
    root->addLayout(grid);
    root->addStretch(1);
    for (int i = 0; i < 8; ++i)
        connect(chkUImpU[i], &QCheckBox::toggled, this, [this, i] { chkUImpU_Click(i); });
}

void OutputsPage::fill()
{
    editor::EventGate::Scope quiet(gate_);
    MostraUscite();
}

void OutputsPage::MostraUscite()
{
    ParGPRS &p = st_.par.ParamSet;
    // Clamped before display, so the fields show the times as the set then holds them.
    editor::ClampPulseTimes(p);
    for (int i = 0; i < 8; ++i) {
        const bool pulsed = p.OUTM[size_t(i)];
        chkUImpU[i]->setChecked(pulsed);
        tbTU[i]->setEnabled(pulsed);
        // The dashes are display only; OUTT is not touched here.
        tbTU[i]->setText(pulsed ? QString::number(p.OUTT[size_t(i)]) : QStringLiteral("----"));
    }
}

void OutputsPage::chkUImpU_Click(int index)
{
    if (silent() || index < 0 || index >= 8)
        return;
    const bool pulsed = chkUImpU[size_t(index)]->isChecked();
    editor::StorePulsedOutput(st_.par, index, pulsed);
    QLineEdit *t = tbTU[size_t(index)];
    // Enabling comes before setFocus() below, because a disabled field cannot take the focus. The
    // text is worked out from ParamSet after the store, so it reflects what the set now holds.
    t->setEnabled(pulsed);
    t->setText(editor::PulseTimeText(st_.par.ParamSet, index));
    if (pulsed)
        t->setFocus();
}
