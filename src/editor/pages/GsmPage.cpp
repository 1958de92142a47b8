/*
 * Builds the tab for telephone numbers 1 to 4, their call kinds and the GSM data-call settings,
 * and moves values between its controls and ParamSet. build() creates the controls once, fill()
 * copies the set into them, and the click handlers pass the user's choices to the Store functions.
 * Filling also writes: it refreshes the number copies and may change CNTO. The tick and list
 * signals fire on changes made by code too, so fill() must run while the event gate is silent, or
 * showing a set could store it back.
 */
#include "editor/pages/GsmPage.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "AppState.h"
#include "editor/pages/PageWidgets.h"
#include "editor/rules/CheckBoxes.h"
#include "editor/rules/Tab12Rules.h"
#include "shell/ui/MsgBox.h"

using namespace editor;
using namespace editor::pages;

GsmPage::GsmPage(AppState &st, EventGate &gate, QWidget *parent) : EditorPage(st, gate, parent)
{
    setObjectName(QStringLiteral("GsmPage"));
    build();
}

void GsmPage::build()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);

    // The note of a LAN-only board (text written at the window's load).
    lblScheda2 = Named<QLabel>(this, QStringLiteral("lblScheda2"));
    lblScheda2->setAlignment(Qt::AlignCenter);
    lblScheda2->setStyleSheet(QStringLiteral("color: #B00000; font-weight: bold;"));
    lblScheda2->hide();
    root->addWidget(lblScheda2);

    body = Named<QFrame>(this, QStringLiteral("frameGsmBody"));
    auto *b = new QVBoxLayout(body);
    b->setContentsMargins(0, 0, 0, 0);
    root->addWidget(body, 1);

    // The phone book.
    auto *book = new QGroupBox(QStringLiteral("Numeri di telefono"), body);
    auto *g = new QGridLayout(book);
    labl5 = Named<QLabel>(book, Indexed("labl", 5), QStringLiteral("Numero"));
    labl6 = Named<QLabel>(book, Indexed("labl", 6), QStringLiteral("Tipo di chiamata"));
    g->addWidget(labl5, 0, 1);
    g->addWidget(labl6, 0, 2, 1, 3);
    // Reordering these captions would detach them from their flags, because fill() and
    // chkTx_Click() work by position, not by caption. The FONIA box of the third number is chkTx[3
    // * 2 + 2], element 8.
    const char *const kinds[3] = {"SMS", "DATI", "FONIA"};
    for (int n = 0; n < 4; ++n) {
        g->addWidget(new QLabel(QStringLiteral("%1.").arg(n + 1), book), n + 1, 0);
        tbNumGsm[size_t(n)] = Named<QLineEdit>(book, Indexed("tbNumGsm", n));
        tbNumGsm[size_t(n)]->setMaxLength(20);
        g->addWidget(tbNumGsm[size_t(n)], n + 1, 1);
        for (int k = 0; k < 3; ++k) {
            const int i = 3 * n + k;
            chkTx[size_t(i)] = Named<QCheckBox>(book, Indexed("chkTx", i), QString::fromLatin1(kinds[k]));
            g->addWidget(chkTx[size_t(i)], n + 1, 2 + k);
        }
    }
    b->addWidget(book);

    // GSM data calls.
    auto *calls = new QGroupBox(QStringLiteral("Chiamate GSM"), body);
    auto *c = new QGridLayout(calls);
    int row = 0;
    auto addRow = [&](const QString &labelName, const QString &caption, QWidget *field) {
        auto *lab = Named<QLabel>(calls, labelName, caption);
        c->addWidget(lab, row, 0);
        c->addWidget(field, row, 1);
        ++row;
        return lab;
    };
    tbMAXCONN2 = Named<QLineEdit>(calls, Indexed("tbMAXCONN", 2));
    tbCoda2 = Named<QLineEdit>(calls, Indexed("tbCoda", 2));
    comboCALL = Named<QComboBox>(calls, QStringLiteral("comboCALL"));
    // The position in this list is the number of hours, with 0 for none: item 24 reads " Ogni 24
    // ore". An entry inserted here would shift all later choices, since comboCALL_Click() hands
    // over the bare position.
    comboCALL->addItem(QStringLiteral(" Non previsto"));
    comboCALL->addItem(QStringLiteral(" Ogni ora"));
    for (int i = 2; i <= 192; ++i)
        comboCALL->addItem(QStringLiteral(" Ogni %1 ore").arg(i));
    tbNMax0 = Named<QLineEdit>(calls, Indexed("tbNMax", 0));
    tbWAIT = Named<QLineEdit>(calls, QStringLiteral("tbWAIT"));
    tbWRISP = Named<QLineEdit>(calls, QStringLiteral("tbWRISP"));
    tbCBST = Named<QLineEdit>(calls, QStringLiteral("tbCBST"));
    chkVeloce = Named<QCheckBox>(calls, QStringLiteral("chkVeloce"));
    label2_5 = addRow(Indexed("label2", 5), QStringLiteral("Massima durata scambio dati [secondi]:"), tbMAXCONN2);
    label2_6 = addRow(Indexed("label2", 6), QStringLiteral("Durata connessione senza scambio dati [secondi]:"), tbCoda2);
    addRow(QStringLiteral("lblCALL"), QStringLiteral("Periodicità trasmissione di presenza in vita in modalità FONIA"),
           comboCALL);
    addRow(QStringLiteral("lblNMax0"), QStringLiteral("Tentativi di chiamata Dati prima di trasmettere SMS:"), tbNMax0);
    addRow(QStringLiteral("lblWAIT"), QStringLiteral("Attesa tra chiamate Dati consecutive [secondi]:"), tbWAIT);
    addRow(QStringLiteral("lblWRISP"), QStringLiteral("Attesa risposta a chiamata Dati [secondi]:"), tbWRISP);
    addRow(QStringLiteral("lblCBST"), QStringLiteral("CBST:"), tbCBST);
    addRow(QStringLiteral("lblVeloce"), QStringLiteral("Modalità di chiamata GSM veloce:"), chkVeloce);
    b->addWidget(calls);
    b->addStretch(1);

    // What frameGarbage keeps out of view for this tab: number 5 and the survival-call kind.
    hidden = Named<QFrame>(this, QStringLiteral("frameGarbageTab2"));
    auto *h = new QHBoxLayout(hidden);
    labl4 = Named<QLabel>(hidden, Indexed("labl", 4), QStringLiteral("5."));
    tbNumGsm[4] = Named<QLineEdit>(hidden, Indexed("tbNumGsm", 4));
    Frame2 = Named<QGroupBox>(hidden, QStringLiteral("Frame2"), QStringLiteral("Modalità di chiamata per sopravvivenza"));
    auto *f2 = new QHBoxLayout(Frame2);
    auto *grp = new QButtonGroup(this);
    opbSop[0] = Named<QRadioButton>(Frame2, Indexed("opbSop", 0), QStringLiteral("Fax"));
    opbSop[1] = Named<QRadioButton>(Frame2, Indexed("opbSop", 1), QStringLiteral("Dati"));
    grp->addButton(opbSop[0], 0);
    grp->addButton(opbSop[1], 1);
    f2->addWidget(opbSop[0]);
    f2->addWidget(opbSop[1]);
    h->addWidget(labl4);
    h->addWidget(tbNumGsm[4]);
    h->addWidget(Frame2);
    // fill() calls show() on number 5 and its label when the protocol is not ID2; they still stay
    // out of view because their parent is hidden.
    hidden->hide();

    // Connected after the list is filled: the first addItem() moves the current index from -1 to
    // 0, which emits currentIndexChanged just as a choice would.
    connect(comboCALL, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!silent())
            comboCALL_Click();
    });
    for (int i = 0; i < 12; ++i)
        connect(chkTx[size_t(i)], &QCheckBox::toggled, this, [this, i] { chkTx_Click(i); });
    connect(chkVeloce, &QCheckBox::toggled, this, &GsmPage::chkVeloce_Click);
}

// formProgGPRS.MostraGsm (the window holds NoEventi around it).
void GsmPage::fill()
{
    auto &par = st_.par;
    auto &ps = par.ParamSet;
    const bool id2 = ps.Protocollo == 1;
    const bool fw310 = ps.AbilitaFw310;

    for (int n = 0; n < 4; ++n) {
        tbNumGsm[size_t(n)]->setText(Text(ps.TELc[size_t(n)]));
        const bool empty = tbNumGsm[size_t(n)]->text().isEmpty();
        // With no number the three ticks show clear whatever the flags hold; the flags themselves
        // are left as they are.
        chkTx[size_t(3 * n)]->setChecked(!empty && ps.TELFSms[size_t(n)]);
        chkTx[size_t(3 * n + 1)]->setChecked(!empty && ps.TELFDati[size_t(n)]);
        chkTx[size_t(3 * n + 2)]->setChecked(!empty && ps.TELFFonia[size_t(n)]);
    }

    auto *lablmodel8 = WindowControl<QWidget>(this, Indexed("lablmodel", 8));  // tab 4's heading
    if (id2) {
        tbNumGsm[4]->clear();
        tbNumGsm[4]->setEnabled(false);
        tbNumGsm[4]->hide();
        opbSop[0]->setChecked(false);
        // Qt keeps one button of an exclusive group checked, so it is this call, not the one
        // above, that moves the mark from Fax to Dati.
        opbSop[1]->setChecked(true);
        SetEnabled({opbSop[0], opbSop[1], labl4, lablmodel8}, false);
        labl4->hide();
    } else {
        // Only this branch refreshes the copies; under ID2 they keep their former values. The
        // field for number 5 shows copy 4, so the copying has to come first.
        ps.TELcCopia4 = ps.TELc[4];
        ps.TELcCopia5 = ps.TELc[5];
        ps.TELcCopia6 = ps.TELc[6];
        tbNumGsm[4]->setEnabled(true);
        tbNumGsm[4]->show();
        tbNumGsm[4]->setText(Text(ps.TELcCopia4));
        SetEnabled({opbSop[0], opbSop[1], labl4, lablmodel8}, true);
        labl4->show();
        opbSop[ps.Numero5Fax ? 0 : 1]->setChecked(true);
    }

    // From 3.10 the GSM data-call element (it governs an ID2 board too).
    const size_t e = fw310 ? 2 : 0;
    tbMAXCONN2->setText(QString::number(ps.DTTO[e]));
    tbCoda2->setText(QString::number(ps.CNTO[e]));
    if (!fw310) {
        if (ps.CNTO[0] != ps.CNTO[2])
            par.ParamTable[ParIdx::CNTO].Modified = true;
        tbCoda2->setText(QString::number(ps.CNTO[0]));
    }
    // A stored 0 is not shown: the field gets 10, CNTO[2] becomes 10 and the parameter is marked,
    // so merely filling the page can modify the set.
    if (tbCoda2->text().isEmpty() || tbCoda2->text().toInt() == 0) {
        tbCoda2->setText(QStringLiteral("10"));
        ps.CNTO[2] = 10;
        par.ParamTable[ParIdx::CNTO].Modified = true;
    }

    comboCALL->setCurrentIndex(CallItem(ps.LFTO));
    tbNMax0->setText(QString::number(ps.CLTR));
    tbWAIT->setText(QString::number(ps.CLDL));
    tbCBST->setText(QString::number(ps.CBST));
    // Ticked for a stored 71 and for no other value. Were the gate not silent, a changed tick
    // would reach chkVeloce_Click() and call StoreFastCall().
    chkVeloce->setChecked(ps.CBST == 71);

    // Must precede the next line, so that the field shows ASTO as the correction leaves it.
    CorrectAsto(par);
    tbWRISP->setText(QString::number(ps.ASTO));

    // The survival-call kind is shown, never changed here.
    SetEnabled({opbSop[0], opbSop[1], Frame2}, false);

    // Disabled for a board that carries one connection time; a more capable
    // board read or loaded later in the same window gets them back.
    SetEnabled({tbMAXCONN2, tbCoda2, label2_5, label2_6}, fw310);

    const bool lanOnly = ps.PerifericaLAN;
    lblScheda2->setVisible(lanOnly);
    // Disabling body takes all its controls along. Enabling it again does not revive those
    // disabled one by one above, so tbMAXCONN2 stays off on a board without AbilitaFw310.
    SetEnabled({body, labl5, labl6}, !lanOnly);
}

// Does not look at the gate itself; the connection in build() does, so a direct call goes straight
// to StoreCall(). A true result brings up the timed warning, and the list keeps the choice.
void GsmPage::comboCALL_Click()
{
    if (StoreCall(st_.par, comboCALL->currentIndex()))
        MsgBox::temporary(window(), CallWarningText(), QMessageBox::Information, MsgBox::RefusalDelayMs);
}

// Works out the number from the box: index 7 belongs to number 7 / 3 = 2, the third line. Whether
// that number is empty is judged by the text in the field, not by ParamSet.
void GsmPage::chkTx_Click(int index)
{
    if (silent() || index < 0 || index >= 12)
        return;
    QCheckBox *box = chkTx[size_t(index)];
    const bool numberEmpty = tbNumGsm[size_t(index / 3)]->text().isEmpty();
    if (!StoreCallKind(st_.par, index, box->isChecked(), numberEmpty)) {
        // No number to call: the tick is undone without a word.
        const EventGate::Scope quiet(gate_);
        // setChecked() emits toggled when it clears the tick and would re-enter this handler's
        // storing part if the scope above were missing.
        box->setChecked(false);
    }
}

void GsmPage::chkVeloce_Click()
{
    if (silent())
        return;
    StoreFastCall(st_.par, chkVeloce->isChecked());
    // The bearer box shows what was stored.
    tbCBST->setText(QString::number(st_.par.ParamSet.CBST));
}
