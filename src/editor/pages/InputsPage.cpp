/*
 * Edits the eight digital and four analog inputs; one comboTx array serves both, with the digital
 * lists in 0 to 7. fill() shows the set under the event gate and may first correct the analog
 * treatment and the hysteresis in it. A choice in a list is checked together with all eight
 * digital entries before it is stored, and a refused one falls back to saved_. That array is
 * renewed at each fill, when focus enters a list and after an accepted choice, so it holds the
 * last entries that stood.
 */
#include "editor/pages/InputsPage.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "AppState.h"
#include "editor/pages/PageWidgets.h"
#include "editor/rules/PlantInputs.h"
#include "editor/rules/TabValues.h"
#include "shell/ui/MsgBox.h"

using namespace editor::pages;

namespace {

// The code goes by position, not by the printed number: "5- Ingresso di impianto 1" is entry 4, so
// entries 4 to 7 assign plants 1 to 4.
QStringList digitalItems()
{
    return {QStringLiteral("1-Trasmetti per ogni variazione"), QStringLiteral("2- Trasmetti solo per apertura"),
            QStringLiteral("3- Trasmetti solo per chiusura"),  QStringLiteral("4- Trasmetti solo su richiesta"),
            QStringLiteral("5- Ingresso di impianto 1"),       QStringLiteral("6- Ingresso di impianto 2"),
            QStringLiteral("7- Ingresso di impianto 3"),       QStringLiteral("8- Ingresso di impianto 4")};
}

QStringList analogItems()
{
    return {QStringLiteral(" Trasmetti solo su richiesta"), QStringLiteral(" Trasmetti per supero soglia")};
}

const QString kTreatment = QStringLiteral("Trattamento applicato  e modo di trasmissione");

}  // namespace

InputsPage::InputsPage(AppState &st, editor::EventGate &gate, QWidget *parent)
    : EditorPage(st, gate, parent)
{
    setObjectName(QStringLiteral("InputsPage"));
    auto *root = new QVBoxLayout(this);

    auto *digital = new QGridLayout;
    digital->addWidget(label(QStringLiteral("lablmodel(7)"), kTreatment, this), 0, 1);
    digital->addWidget(label(QStringLiteral("LablSo(0)"), QStringLiteral("Tempo di antirimbalzo [100-2500 ms]"), this), 0, 2);
    digital->addWidget(label(QStringLiteral("LablSo(1)"), QStringLiteral("Ritardo aggiuntivo [0-65000 s]"), this), 0, 3);
    for (int i = 0; i < 8; ++i) {
        // The digital numbers take the names Label1(44) to Label1(51) and are not kept in a
        // member, since this class does not change them later; the analog ones are kept because
        // they are greyed with their block.
        digital->addWidget(label(Indexed("Label1", 44 + i), QString::number(i + 1), this), i + 1, 0);
        comboTx[i] = combo(Indexed("comboTx", i), digitalItems(), this);
        tbTimFILT[i] = entry(Indexed("tbTimFILT", i), this);
        tbRITARDO[i] = entry(Indexed("tbRITARDO", i), this);
        digital->addWidget(comboTx[i], i + 1, 1);
        digital->addWidget(tbTimFILT[i], i + 1, 2);
        digital->addWidget(tbRITARDO[i], i + 1, 3);
    }
    root->addLayout(digital);

    frameAnalogici = new QFrame(this);
    frameAnalogici->setObjectName(QStringLiteral("frameAnalogici"));
    frameAnalogici->setFrameShape(QFrame::StyledPanel);
    auto *analog = new QGridLayout(frameAnalogici);
    analog->addWidget(label(QStringLiteral("Label2"), QStringLiteral("Ingressi Analogici"), frameAnalogici), 0, 0, 1, 4);
    lablmodel8 = label(QStringLiteral("lablmodel(8)"), kTreatment, frameAnalogici);
    LablSo[0] = label(QStringLiteral("LablSo(5)"), QStringLiteral("% min."), frameAnalogici);
    LablSo[1] = label(QStringLiteral("LablSo(6)"), QStringLiteral("% max."), frameAnalogici);
    analog->addWidget(lablmodel8, 1, 1);
    analog->addWidget(LablSo[0], 1, 2);
    analog->addWidget(LablSo[1], 1, 3);
    for (int k = 0; k < 4; ++k) {
        Label1[k] = label(Indexed("Label1", 52 + k), QString::number(k + 1), frameAnalogici);
        comboTx[8 + k] = combo(Indexed("comboTx", 8 + k), analogItems(), frameAnalogici);
        tbSOGLIA[2 * k] = entry(Indexed("tbSOGLIA", 2 * k), frameAnalogici, 50);
        tbSOGLIA[2 * k + 1] = entry(Indexed("tbSOGLIA", 2 * k + 1), frameAnalogici, 50);
        analog->addWidget(Label1[k], k + 2, 0);
        analog->addWidget(comboTx[8 + k], k + 2, 1);
        analog->addWidget(tbSOGLIA[2 * k], k + 2, 2);
        analog->addWidget(tbSOGLIA[2 * k + 1], k + 2, 3);
    }
    LablSo[2] = label(QStringLiteral("LablSo(8)"), QStringLiteral("% Isteresi:"), frameAnalogici);
    QStringList percents;
    // Position equals percentage, so INHY can serve as the list index and ComboIstMis_Click() can
    // pass the index on unconverted.
    for (int i = 0; i <= 20; ++i)
        percents << QString::number(i);
    ComboIstMis = combo(QStringLiteral("ComboIstMis"), percents, frameAnalogici);
    LablSo[3] = label(QStringLiteral("LablSo(9)"), QStringLiteral("delle soglie"), frameAnalogici);
    analog->addWidget(LablSo[2], 6, 1, Qt::AlignRight);
    analog->addWidget(ComboIstMis, 6, 2);
    analog->addWidget(LablSo[3], 6, 3);
    root->addWidget(frameAnalogici);

    lblanalogici = label(QStringLiteral("lblanalogici"), QStringLiteral("La scheda NORV-LAN non ha ingressi analogici"), this);
    lblanalogici->hide();
    root->addWidget(lblanalogici);
    root->addStretch(1);

    for (int i = 0; i < 12; ++i) {
        comboTx[i]->installEventFilter(this);
        // activated comes from the user's choice, also when the same entry is picked again; unlike
        // currentIndexChanged, it is not raised when code sets the index.
        connect(comboTx[i], &QComboBox::activated, this, [this, i] { comboTx_Click(i); });
    }
    connect(ComboIstMis, &QComboBox::activated, this, &InputsPage::ComboIstMis_Click);
    // The entry fields get their filters and checks from MakeEditorPage (EntryBinder).
}

// Runs before the list itself handles the event, so the entries are saved while they still stand
// unchanged. The type is tested first because only then is the cast to QFocusEvent valid.
bool InputsPage::eventFilter(QObject *o, QEvent *e)
{
    // Focus coming back from a list's own popup is not a new visit: the
    // entries to fall back to stay those saved when the list was entered.
    if (e->type() == QEvent::FocusIn && static_cast<QFocusEvent *>(e)->reason() != Qt::PopupFocusReason)
        comboTx_GotFocus();
    return EditorPage::eventFilter(o, e);
}

void InputsPage::fill()
{
    editor::EventGate::Scope quiet(gate_);
    MostraIngressi();
}

void InputsPage::MostraIngressi()
{
    ParGPRS &p = st_.par.ParamSet;
    const bool id2 = p.Protocollo == 1;
    setEnabled(true);
    for (int i = 0; i < 8; ++i) {
        comboTx[i]->setEnabled(true);
        select(comboTx[i], editor::ListEntry(p.INTP[size_t(i)], 8));
        // Read back from the list, so the fallback is exactly the entry on display. Without this,
        // a refusal before any focus change could restore entries of the set shown before.
        saved_[size_t(i)] = comboTx[i]->currentIndex();
    }
    // Boards without measures have no analog block: their analog inputs
    // are on request, and the lists show it (not the value replaced).
    const bool measures = !editor::BoardWithoutMeasures(p);
    if (!measures)
        editor::ForceAnalogOnRequest(st_.par);
    for (int k = 0; k < 4; ++k)
        select(comboTx[8 + k], editor::AnalogEntry(p.INTPAn[size_t(k)]));
    for (int i = 0; i < 8; ++i) {
        tbTimFILT[i]->setText(QString::number(p.INFL[size_t(i)]));
        tbRITARDO[i]->setText(QString::number(p.INDL[size_t(i)]));
        // Enabled again for ID3, so a set read after an ID2 one can be edited.
        tbTimFILT[i]->setEnabled(!id2);
        tbRITARDO[i]->setEnabled(!id2);
    }
    for (int k = 0; k < 4; ++k) {
        tbSOGLIA[2 * k]->setText(QString::number(p.INLO[size_t(k)]));
        tbSOGLIA[2 * k + 1]->setText(QString::number(p.INHI[size_t(k)]));
    }
    // The list offers 0 to 20 only, so INHY is clamped before it serves as an index; a stored 5
    // selects the sixth row, "5".
    editor::ClampHysteresis(p);
    select(ComboIstMis, p.INHY);

    // Enabled again on the boards that measure, whatever the set shown before.
    for (int k = 0; k < 4; ++k) {
        comboTx[8 + k]->setEnabled(measures);
        Label1[k]->setEnabled(measures);
    }
    for (QLineEdit *t : tbSOGLIA)
        t->setEnabled(measures);
    ComboIstMis->setEnabled(measures);
    lablmodel8->setEnabled(measures);
    for (QLabel *l : LablSo)
        l->setEnabled(measures);

    // A Qt child of a disabled parent is disabled too, so on a LAN board this overrides the states
    // just set; on the others they take effect again.
    frameAnalogici->setEnabled(!p.PerifericaLAN);
    lblanalogici->setVisible(p.PerifericaLAN);
}

// Saves the digital entries alone, even when an analog list gets the focus, since the analog lists
// have no plant entries.
void InputsPage::comboTx_GotFocus()
{
    for (int i = 0; i < 8; ++i)
        saved_[size_t(i)] = comboTx[i]->currentIndex();
}

void InputsPage::comboTx_Click(int index)
{
    if (silent())
        return;
    const int chosen = comboTx[index]->currentIndex();
    std::array<int, 8> lists{};
    for (int i = 0; i < 8; ++i)
        lists[size_t(i)] = comboTx[i]->currentIndex();
    // The lists already contain the new choice: picking entry 4 on input 3 gives index 2, chosen 4
    // and lists[2] = 4. An analog choice passes -1, having no plant among its entries.
    const editor::PlantCheck verdict = editor::CheckImpianti(st_.par.ParamSet, lists, index < 8 ? chosen : -1, false);
    if (verdict != editor::PlantCheck::Accepted) {
        editor::EventGate::Scope quiet(gate_);
        // Too many plants puts all eight digital lists back, without a message; the other refusal
        // announces itself and restores one list. Either way the function returns before
        // ChooseInputTreatment().
        if (verdict == editor::PlantCheck::TooManyPlants) {
            for (int i = 0; i < 8; ++i)
                select(comboTx[i], saved_[size_t(i)]);
        } else {
            MsgBox::temporary(this, QStringLiteral("Impianto già assegnato!"), QMessageBox::Warning,
                              MsgBox::RefusalDelayMs);
            select(comboTx[index], saved_[size_t(index)]);
        }
        return;
    }
    editor::ChooseInputTreatment(st_.par, index, chosen);
    // A second choice before the focus moves must fall back to this one,
    // which ParamSet now holds.
    saved_ = lists;
}

void InputsPage::ComboIstMis_Click()
{
    if (silent())
        return;
    editor::ChooseHysteresis(st_.par, ComboIstMis->currentIndex());
}
