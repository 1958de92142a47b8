/*
 * Shows the diagnostic transmissions, the SMS limit and the jammer settings of the parameter set,
 * and stores the user's ticks and choices. fill takes the event gate and lets MostraDiagnostica
 * align the set and load the controls; the handlers test the same gate, so loading stores nothing.
 * Jammer detection and its transmission box depend on each other: each handler updates the other
 * control under the gate, which keeps them from calling each other in turn. Under ID2 several
 * controls are closed and show neutral values while the set keeps its own.
 */
#include "editor/pages/DiagnosticsPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "AppState.h"
#include "editor/pages/PageWidgets.h"
#include "editor/rules/CheckBoxes.h"
#include "editor/rules/TabValues.h"
#include "params/ParamCommands.h"

using namespace editor::pages;

namespace {

// A SI/NO pair in a container of its own, so the two pairs never exclude each other.
std::array<QRadioButton *, 2> yesNo(const char *name, QWidget *box)
{
    auto *l = new QHBoxLayout(box);
    // Index 0 is SI and index 1 is NO in each pair, so a true flag selects element 0. The
    // expressions that load the pairs rely on this order.
    std::array<QRadioButton *, 2> o{option(Indexed(name, 0), QStringLiteral("SI"), box),
                                    option(Indexed(name, 1), QStringLiteral("NO"), box)};
    l->addWidget(o[0]);
    l->addWidget(o[1]);
    return o;
}

}  // namespace

DiagnosticsPage::DiagnosticsPage(AppState &st, editor::EventGate &gate, QWidget *parent)
    : EditorPage(st, gate, parent)
{
    setObjectName(QStringLiteral("DiagnosticsPage"));
    auto *root = new QVBoxLayout(this);
    lblScheda7 = label(QStringLiteral("lblScheda7"),
                       QStringLiteral("SCHEDA SOLO LAN  - I parametri di questa cartella si applicano solo alle "
                                      "periferiche multivettore con modem Gsm-Gprs"),
                       this);
    lblScheda7->setWordWrap(true);
    lblScheda7->hide();
    // Placed beside the body and not inside it, so the notice stays readable when the body is
    // disabled for a LAN-only board.
    root->addWidget(lblScheda7);

    body = new QFrame(this);
    body->setObjectName(QStringLiteral("frameDiagnostica"));
    root->addWidget(body);
    root->addStretch(1);
    auto *g = new QGridLayout(body);
    int row = 0;
    Label11 = label(QStringLiteral("Label11"), QStringLiteral(" Informazioni diagnostiche di servizio e test"), body);
    g->addWidget(Label11, row++, 0, 1, 3);

    const char *const dia[3] = {" Trasmetti mancanza rete:", "Trasmetti batteria scarica:", "   Trasmetti manomissione:"};
    for (int i = 0; i < 3; ++i) {
        chkTxDia[i] = check(Indexed("chkTxDia", i), QString::fromUtf8(dia[i]), body);
        chkTxDia[i]->setLayoutDirection(Qt::RightToLeft);  // caption before the box, as the colons say
        g->addWidget(chkTxDia[i], row++, 0, 1, 2, Qt::AlignLeft);
    }
    // Captures the row counter by reference and moves it on once per pair, after the box is
    // placed, so label and box share a row. Rows added directly must advance the same counter.
    auto field = [&](QLabel *l, QLineEdit *e) {
        g->addWidget(l, row, 0);
        g->addWidget(e, row++, 1);
    };
    tbFILTRETE = entry(QStringLiteral("tbFILTRETE"), body);
    field(label(QStringLiteral("Label9"),
                QStringLiteral("Tempo di filtraggio comparsa e scomparsa tensione di rete [minuti]:"), body),
          tbFILTRETE);
    tbBatteria = entry(QStringLiteral("tbBatteria"), body);
    Label12 = label(QStringLiteral("Label12"), QStringLiteral("Tempo di test periodico batteria [tipico: 120 sec.]:"), body);
    field(Label12, tbBatteria);

    // The list has nine entries, "Nessuno" at 0 and inputs 1 to 8 at their own number.
    // MostraDiagnostica passes the same 9 as the list length, so the two must change together.
    QStringList inputs{QStringLiteral(" Nessuno")};
    for (int k = 1; k <= 8; ++k)
        inputs << QStringLiteral("Ingresso ") + QString::number(k);
    comboTamper = combo(QStringLiteral("comboTamper"), inputs, body);
    Label3 = label(QStringLiteral("Label3"),
                   QStringLiteral("Ingresso da associare al Tamper  [Utilizzato solo con protocollo ID2]:"), body);
    g->addWidget(Label3, row, 0);
    g->addWidget(comboTamper, row++, 1);

    tbWindow = entry(QStringLiteral("tbWindow"), body);
    Label7 = label(QStringLiteral("Label7"),
                   QStringLiteral("Intervallo di tempo per il numero massimo di SMS [minuti, 0 = nessun limite]:"), body);
    field(Label7, tbWindow);
    tbNsms = entry(QStringLiteral("tbNsms"), body);
    field(label(QStringLiteral("Label13"),
                QStringLiteral("Numero massimo di SMS  inoltrabili nell'intervallo di tempo programmato:"), body),
          tbNsms);

    auto *frameJammer = new QGroupBox(QStringLiteral("JAMMER DETECT"), body);
    frameJammer->setObjectName(QStringLiteral("frameJammer"));
    auto *jl = new QGridLayout(frameJammer);
    auto *opbBox = new QWidget(frameJammer);
    opbJ = yesNo("opbJ", opbBox);
    jl->addWidget(opbBox, 0, 0, 1, 2);
    tbMNPL = entry(QStringLiteral("tbMNPL"), frameJammer);
    tbDCMN = entry(QStringLiteral("tbDCMN"), frameJammer);
    jl->addWidget(label(QStringLiteral("Label14"), QStringLiteral("Rumore (mnpl):"), frameJammer), 1, 0);
    jl->addWidget(tbMNPL, 1, 1);
    jl->addWidget(label(QStringLiteral("Label15"), QStringLiteral("Canali (dcmn):"), frameJammer), 2, 0);
    jl->addWidget(tbDCMN, 2, 1);
    g->addWidget(frameJammer, row++, 0, 1, 2);

    const char *const diag[4] = {"                 Trasmetti stato Link Lan UP/DOWN:",
                                 "        Trasmetti stato MODEM DEREGISTRATO:", "  Trasmetti JAMMER DETECT:",
                                 "    Trasmetti indicazione \"vettore di RISERVA\":"};
    for (int k = 0; k < 4; ++k) {
        chkNewDiag[k] = check(Indexed("chkNewDiag", k), QString::fromUtf8(diag[k]), body);
        chkNewDiag[k]->setLayoutDirection(Qt::RightToLeft);
        g->addWidget(chkNewDiag[k], row++, 0, 1, 2, Qt::AlignLeft);
    }

    frameOpzioni = new QFrame(body);
    frameOpzioni->setObjectName(QStringLiteral("frameOpzioni"));
    auto *ol = new QHBoxLayout(frameOpzioni);
    auto *allBox = new QWidget(frameOpzioni);
    auto *stopBox = new QWidget(frameOpzioni);
    opbALL = yesNo("opbALL", allBox);
    opbStop = yesNo("opbStop", stopBox);
    ol->addWidget(allBox);
    ol->addWidget(stopBox);
    // Hidden but still loaded on each fill. Its two pairs have no handler here, so they only
    // reflect OpzioneALL and OpzioneStop.
    frameOpzioni->hide();
    g->addWidget(frameOpzioni, row++, 0);

    // The radio buttons use clicked, which setChecked does not raise; selecting one from code
    // therefore never reaches ChooseJammer.
    connect(opbJ[0], &QRadioButton::clicked, this, [this] { opbJ_Click(0); });
    connect(opbJ[1], &QRadioButton::clicked, this, [this] { opbJ_Click(1); });
    connect(comboTamper, &QComboBox::activated, this, &DiagnosticsPage::comboTamper_Click);
    // The tick boxes use toggled, which also fires when code changes them, so every change made
    // from code on this page happens with the gate held.
    for (int i = 0; i < 3; ++i)
        connect(chkTxDia[size_t(i)], &QCheckBox::toggled, this, [this, i] { chkTxDia_Click(i); });
    for (int k = 0; k < 4; ++k)
        connect(chkNewDiag[size_t(k)], &QCheckBox::toggled, this, [this, k] { chkNewDiag_Click(k); });
}

void DiagnosticsPage::fill()
{
    // MostraDiagnostica does not take the gate itself. Without this scope, each box that changes
    // during loading would be stored as if the user had ticked it.
    editor::EventGate::Scope quiet(gate_);
    MostraDiagnostica();
}

void DiagnosticsPage::MostraDiagnostica()
{
    // Runs before anything is read, so the controls show the set as this step leaves it.
    params::AllineaDiagnostica(st_);
    const ParGPRS &p = st_.par.ParamSet;
    const bool id2 = p.Protocollo == 1;

    tbBatteria->setText(QString::number(p.BTdl));
    // The boxes show what the set holds: ticking them for ID2 or clearing
    // them for a LAN-only board would show values that are not programmed.
    chkTxDia[0]->setChecked(p.ACsm);
    chkTxDia[1]->setChecked(p.BTsm);
    chkTxDia[2]->setChecked(p.TPsm);
    // Under ID2 the three boxes are closed but keep showing the stored flags.
    for (QCheckBox *c : chkTxDia)
        c->setEnabled(!id2);

    tbFILTRETE->setText(QString::number(p.ACDL));
    // The list and its label are closed on every fill, for each protocol; the selection only shows
    // which input the set holds.
    select(comboTamper, editor::ListEntry(p.Tamper, 9));
    comboTamper->setEnabled(false);
    Label3->setEnabled(false);

    for (auto *o : {opbALL[0], opbALL[1], opbStop[0], opbStop[1]})
        o->setEnabled(!id2);
    tbWindow->setEnabled(!id2);
    tbNsms->setEnabled(!id2);
    if (id2) {
        // ID2 shows NO for both options and empties the two SMS boxes whatever the set holds. Only
        // the display changes: OpzioneALL, OpzioneStop, SMSt and SMSn are left untouched.
        opbALL[1]->setChecked(true);
        opbStop[1]->setChecked(true);
        tbWindow->clear();
        tbNsms->clear();
    } else {
        opbALL[p.OpzioneALL ? 0 : 1]->setChecked(true);
        opbStop[p.OpzioneStop ? 0 : 1]->setChecked(true);
        tbWindow->setText(QString::number(p.SMSt));
        tbNsms->setText(QString::number(p.SMSn));
    }

    opbJ[p.JAMM ? 0 : 1]->setChecked(true);
    tbMNPL->setText(QString::number(p.MNPL));
    tbDCMN->setText(QString::number(p.DCMN));

    // ALsm applies only from firmware 3.10 on, and never under ID2.
    const bool alsm = !id2 && p.AbilitaFw310;
    for (int k = 0; k < 4; ++k) {
        // Where the flags do not apply the boxes are cleared although ALsm may still hold true.
        // The gate keeps that clearing from being written back, so the stored flags survive.
        chkNewDiag[k]->setChecked(alsm && p.ALsm[size_t(k)]);
        chkNewDiag[k]->setEnabled(alsm);
    }

    lblScheda7->setVisible(p.PerifericaLAN);
    // Disabling the container closes all controls in it without losing their own state: a box
    // closed for ID2 stays closed when the body is enabled again.
    body->setEnabled(!p.PerifericaLAN);
    Label11->setEnabled(!p.PerifericaLAN);

    // The battery test time is shown but closed for every board, after all the other enabling has
    // been decided.
    tbBatteria->setEnabled(false);
    Label12->setEnabled(false);
}

void DiagnosticsPage::opbJ_Click(int option)
{
    if (silent())
        return;
    // The option index goes to the rule as it is, 0 for SI and 1 for NO. Choosing SI leaves the
    // transmission box alone, as detection can be on without being transmitted.
    editor::ChooseJammer(st_.par, option);
    if (option == 1) {
        // Jammer detection off leaves nothing to transmit: the box follows
        // ALsm[2], which the choice has already cleared and marked.
        editor::EventGate::Scope quiet(gate_);
        chkNewDiag[2]->setChecked(false);
    }
}

void DiagnosticsPage::comboTamper_Click()
{
    if (silent())
        return;
    // The list position is passed on directly: 0 means no input, 3 means input 3.
    editor::ChooseTamper(st_.par, comboTamper->currentIndex());
}

void DiagnosticsPage::chkTxDia_Click(int index)
{
    // The range is tested while the index is still signed, before the cast used to reach the
    // array.
    if (silent() || index < 0 || index >= 3)
        return;
    editor::StoreDiagnosticTransmission(st_.par, index, chkTxDia[size_t(index)]->isChecked());
}

void DiagnosticsPage::chkNewDiag_Click(int index)
{
    if (silent() || index < 0 || index >= 4)
        return;
    // The box is stored in either case; a true result tells the page that the jammer option has to
    // show SI as well. Unticking the transmission does not set the option back to NO here.
    if (editor::StoreNewDiagnostic(st_.par, index, chkNewDiag[size_t(index)]->isChecked())) {
        // Jammer detection comes on with its transmission.
        editor::EventGate::Scope quiet(gate_);
        // This changes the display only: setChecked raises no clicked signal, so opbJ_Click does
        // not run and nothing is stored a second time.
        opbJ[0]->setChecked(true);
        opbJ[1]->setChecked(false);
    }
}
