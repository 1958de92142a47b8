/*
 * Lays out the connection tab and keeps its boxes in step with the working parameter set. fill
 * shows the set under the event gate, has the rules correct and mark some values on the way, and
 * decides last which boxes are open, depending on protocol, firmware flags and board type. User
 * choices go the other way: a click handler stores through the rules and then refreshes the boxes
 * that depend on it. Most handlers return at once while the gate is held, but opbLAN_Click does
 * not, because fill calls it to obtain the LAN texts. The typed entry fields are not connected
 * here.
 */
#include "editor/pages/ConnectionPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "AppState.h"
#include "editor/pages/PageWidgets.h"
#include "editor/rules/CheckBoxes.h"
#include "editor/rules/Connection.h"
#include "editor/rules/HelpTexts.h"
#include "editor/rules/Marking.h"
#include "shell/ui/MsgBox.h"

using namespace editor::pages;

namespace {

QString num(int v) { return QString::number(v); }

}  // namespace

ConnectionPage::ConnectionPage(AppState &st, editor::EventGate &gate, QWidget *parent)
    : EditorPage(st, gate, parent)
{
    setObjectName(QStringLiteral("ConnectionPage"));
    // Read at each click, so another function may be put in its place after construction. Any
    // answer but Yes counts as a refusal, and No is the preselected button.
    confirm = [this](const QString &text) {
        return MsgBox::plain(this, text, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                             QMessageBox::No)
               == QMessageBox::Yes;
    };
    buildControls();
}

void ConnectionPage::buildControls()
{
    auto *root = new QGridLayout(this);

    // Keep-alive periods ("presenza in vita").
    auto *vivo = new QGroupBox(QStringLiteral("Trasmissione periodica di presenza in vita"), this);
    auto *gv = new QGridLayout(vivo);
    lablmodel4 = label(QStringLiteral("lablmodel(4)"), "Tempo unico:", vivo);
    comboPing = new QComboBox(vivo);
    comboPing->setObjectName(QStringLiteral("comboPing"));
    comboPing->addItems(editor::ComboPingItems());
    gv->addWidget(lablmodel4, 0, 0);
    gv->addWidget(comboPing, 0, 1);
    // This label belongs to the labelan array but sits in the keep-alive group, so code that walks
    // the whole array reaches outside the LAN frame.
    labelan[5] = label(QStringLiteral("labelan(5)"), "Su LAN [minuti]:", vivo);
    labelPeriodica1 = label(QStringLiteral("labelPeriodica(1)"), "Su rete GPRS [minuti]:", vivo);
    Label16_4 = label(QStringLiteral("Label16(4)"), "Su GSM Dati [ore]:", vivo);
    labelTsms = label(QStringLiteral("labelTsms"), "Tx periodica SMS [ore]:", vivo);
    // The order is that of the periods: row i pairs the label with txtVivo[i], which fill loads
    // from SYNT[i]. Swapping two labels would put a caption on the wrong carrier's period.
    QLabel *vivoLabels[4] = {labelan[5], labelPeriodica1, Label16_4, labelTsms};
    for (int i = 0; i < 4; ++i) {
        txtVivo[i] = entry(QStringLiteral("txtVivo(%1)").arg(i), vivo, 90);
        gv->addWidget(vivoLabels[i], 1 + i, 0);
        gv->addWidget(txtVivo[i], 1 + i, 1);
    }
    labelTraffico1 = label(QStringLiteral("labelTraffico(1)"), "0 KBytes/mese", vivo);
    gv->addWidget(labelTraffico1, 2, 2);
    chkRiavvio = new QCheckBox(
        QStringLiteral("Riavvio di sicurezza per prolungata assenza di comunicazioni (solo da v. 4I22)"), vivo);
    chkRiavvio->setObjectName(QStringLiteral("chkRiavvio"));
    gv->addWidget(chkRiavvio, 5, 0, 1, 3);
    root->addWidget(vivo, 0, 0);

    // GPRS options.
    Frame8 = new QGroupBox(QStringLiteral("Opzioni e parametri GPRS"), this);
    Frame8->setObjectName(QStringLiteral("Frame8"));
    auto *gg = new QGridLayout(Frame8);
    const char *const modes[3] = {"Connessione in Entrata ed in Uscita", "Connessione tradizionale",
                                  "Always Connect"};
    auto *modeGroup = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        opbLISTEN[i] = option(QStringLiteral("opbLISTEN(%1)").arg(i), modes[i], Frame8);
        modeGroup->addButton(opbLISTEN[i], i);
        gg->addWidget(opbLISTEN[i], i, 0, 1, 2);
        // clicked comes from the user only; setChecked does not raise it. fill and
        // selectConnectionMode can therefore move the selection without storing a mode or asking
        // the question again.
        connect(opbLISTEN[i], &QRadioButton::clicked, this, [this, i] { opbLISTEN_Click(i); });
    }
    cmdHpCon = new QPushButton(QStringLiteral("?"), Frame8);
    cmdHpCon->setObjectName(QStringLiteral("cmdHpCon"));
    gg->addWidget(cmdHpCon, 0, 2);
    frameAlwaysConnect = new QGroupBox(QStringLiteral("Permanenza connessione"), Frame8);
    frameAlwaysConnect->setObjectName(QStringLiteral("frameAlwaysConnect"));
    auto *ga = new QHBoxLayout(frameAlwaysConnect);
    txtORE = entry(QStringLiteral("txtORE"), frameAlwaysConnect, 90);
    ga->addWidget(new QLabel(QStringLiteral("Ore:"), frameAlwaysConnect));
    ga->addWidget(txtORE);
    lablAlwaysConnect = label(QStringLiteral("lablAlwaysConnect"), "[SCELTA: 2 - 3 - 4 minuti]", Frame8);
    gg->addWidget(frameAlwaysConnect, 3, 0);
    gg->addWidget(lablAlwaysConnect, 3, 1);
    label2[0] = label(QStringLiteral("label2(0)"), "Tempo attesa prima di ripetere il messaggio [secondi]:", Frame8);
    label2[1] = label(QStringLiteral("label2(1)"), "Numero tentativi di connessione GPRS:", Frame8);
    label2[2] = label(QStringLiteral("label2(2)"), "Durata connessione senza scambio dati [secondi]:", Frame8);
    label2[3] = label(QStringLiteral("label2(3)"), "Tempo di massima attesa connessione GPRS [secondi]:", Frame8);
    label2[4] = label(QStringLiteral("label2(4)"), "Massima durata scambio dati [secondi]:", Frame8);
    txtWaitRetry = entry(QStringLiteral("txtWaitRetry"), Frame8, 90);
    tbNMax1 = entry(QStringLiteral("tbNMax(1)"), Frame8, 90);
    tbCoda[1] = entry(QStringLiteral("tbCoda(1)"), Frame8, 90);
    tbWaitGprs = entry(QStringLiteral("tbWaitGprs"), Frame8, 90);
    tbMAXCONN[1] = entry(QStringLiteral("tbMAXCONN(1)"), Frame8, 90);
    // Must stay in the order of the label2 captions, since the loop pairs them by index: label2[2]
    // describes tbCoda[1], for example.
    QLineEdit *gprsFields[5] = {txtWaitRetry, tbNMax1, tbCoda[1], tbWaitGprs, tbMAXCONN[1]};
    for (int i = 0; i < 5; ++i) {
        gg->addWidget(label2[i], 4 + i, 0, 1, 2);
        gg->addWidget(gprsFields[i], 4 + i, 2);
    }
    btnInfo = new QPushButton(QStringLiteral("?"), Frame8);
    btnInfo->setObjectName(QStringLiteral("btnInfo"));
    gg->addWidget(btnInfo, 4, 3);
    root->addWidget(Frame8, 0, 1, 2, 1);

    // LAN options.
    frameLAN = new QGroupBox(QStringLiteral("Connessione LAN"), this);
    frameLAN->setObjectName(QStringLiteral("frameLAN"));
    auto *gl = new QGridLayout(frameLAN);
    labelan[0] = label(QStringLiteral("labelan(0)"), "Connessione LAN Always ON:", frameLAN);
    labelan[1] = label(QStringLiteral("labelan(1)"), "Tempi della connessione LAN:", frameLAN);
    labelan[3] = label(QStringLiteral("labelan(3)"), "Massima durata scambio dati [secondi]:", frameLAN);
    labelan[2] = label(QStringLiteral("labelan(2)"), "Durata connessione senza scambio dati [secondi]:", frameLAN);
    labelan[4] = label(QStringLiteral("labelan(4)"), "Periodicità controllo connessione [secondi]:", frameLAN);
    auto *lanGroup = new QButtonGroup(this);
    opbLAN[0] = option(QStringLiteral("opbLAN(0)"), "Si", frameLAN);
    opbLAN[1] = option(QStringLiteral("opbLAN(1)"), "No", frameLAN);
    for (int i = 0; i < 2; ++i) {
        lanGroup->addButton(opbLAN[i], i);
        // As with the modes, a setChecked from code does not run this handler; fill has to call
        // opbLAN_Click itself where it wants the LAN times stored.
        connect(opbLAN[i], &QRadioButton::clicked, this, [this, i] { opbLAN_Click(i); });
    }
    tbMAXCONN[0] = entry(QStringLiteral("tbMAXCONN(0)"), frameLAN, 90);
    tbCoda[0] = entry(QStringLiteral("tbCoda(0)"), frameLAN, 90);
    tbPingLan = entry(QStringLiteral("tbPingLan"), frameLAN, 90);
    gl->addWidget(labelan[0], 0, 0);
    gl->addWidget(opbLAN[0], 0, 1);
    gl->addWidget(opbLAN[1], 0, 2);
    gl->addWidget(labelan[1], 1, 0);
    gl->addWidget(labelan[3], 2, 0);
    gl->addWidget(tbMAXCONN[0], 2, 1);
    gl->addWidget(labelan[2], 3, 0);
    gl->addWidget(tbCoda[0], 3, 1);
    gl->addWidget(labelan[4], 4, 0);
    gl->addWidget(tbPingLan, 4, 1);
    root->addWidget(frameLAN, 1, 0);

    frameScheda3 = new QFrame(this);
    frameScheda3->setObjectName(QStringLiteral("frameScheda3"));
    auto *gs = new QVBoxLayout(frameScheda3);
    gs->addWidget(new QLabel(QStringLiteral("Parametri applicabili solo a schede con modem Gsm-Gprs"), frameScheda3));
    frameScheda3->hide();
    root->addWidget(frameScheda3, 2, 1);

    // Values shown but not offered to the user.
    auto *hidden = new QFrame(this);
    hidden->setObjectName(QStringLiteral("frameGarbage3"));
    auto *gh = new QGridLayout(hidden);
    gh->addWidget(new QLabel(QStringLiteral("Connessione GPRS Always ON:"), hidden), 0, 0);
    auto *gprsGroup = new QButtonGroup(this);
    // These two options have no handler: fill sets them from GPao, and nothing on this page stores
    // them back.
    opbGPRS[0] = option(QStringLiteral("opbGPRS(0)"), "Si", hidden);
    opbGPRS[1] = option(QStringLiteral("opbGPRS(1)"), "No [consigliato]", hidden);
    gprsGroup->addButton(opbGPRS[0]);
    gprsGroup->addButton(opbGPRS[1]);
    lablmodel18 = label(QStringLiteral("lablmodel(18)"),
                        "Intervallo tra chiamate di presenza in vita con richiesta di un nuovo IP:", hidden);
    gh->addWidget(opbGPRS[0], 0, 1);
    gh->addWidget(opbGPRS[1], 0, 2);
    gh->addWidget(lablmodel18, 1, 0);
    hidden->hide();

    // activated is raised by a pick of the user and not by setCurrentIndex, so filling the list
    // stores nothing.
    connect(comboPing, &QComboBox::activated, this, [this](int) { comboPing_Click(); });
    // toggled, unlike clicked, also fires when fill sets the box; the silent() test in the handler
    // is what stops a refresh from storing the value again.
    connect(chkRiavvio, &QCheckBox::toggled, this, &ConnectionPage::chkRiavvio_Click);
    connect(btnInfo, &QPushButton::clicked, this, &ConnectionPage::btnInfo_Click);
    connect(cmdHpCon, &QPushButton::clicked, this, &ConnectionPage::cmdHpCon_Click);
    // Entry fields (their checks are bound by EntryBinder).
}

void ConnectionPage::CalcolaTraffico()
{
    // Works from the stored periods and not from the texts on screen, so it must run after a new
    // period has been stored.
    labelTraffico1->setText(editor::TrafficText(editor::TrafficKBytesPerMonth(st_.par.ParamSet)));
}

void ConnectionPage::comboPing_Click()
{
    if (silent())
        return;
    // When the rule does not take the choice the set has not moved, and the estimate on screen
    // still holds.
    if (!editor::StorePingChoice(st_.par, comboPing->currentIndex()))
        return;
    CalcolaTraffico();
}

// Shows a mode without storing it. The hours box is refreshed only for option 2, because only then
// does DTTO[1] carry an always-connect duration that can be turned into hours.
void ConnectionPage::selectConnectionMode(int option)
{
    opbLISTEN[size_t(option)]->setChecked(true);
    const bool always = option == 2;
    frameAlwaysConnect->setVisible(always);
    lablAlwaysConnect->setVisible(always);
    if (always)
        txtORE->setText(num(editor::AlwaysConnectHours(st_.par.ParamSet.DTTO[1])));
}

void ConnectionPage::opbLISTEN_Click(int index)
{
    if (silent())
        return;
    auto &par = st_.par;
    // Hidden before the question is asked. If the user declines while always connect is in force,
    // selectConnectionMode(2) brings both back.
    frameAlwaysConnect->hide();
    lablAlwaysConnect->hide();
    // The question comes before anything is stored, so declining needs no undo of the parameters,
    // only of the selection the click has already moved.
    if (editor::ConnectionModeNeedsConfirmation(index) && !confirm(editor::ConnectionModeQuestion())) {
        // Declined: the screen goes back to the mode ParamSet holds.
        editor::EventGate::Scope quiet(gate_);
        selectConnectionMode(editor::ConnectionModeOption(par.ParamSet, par.AbilitaFw428));
        return;
    }
    // The mode and the GPRS times in its form go into the working set at
    // once, and the page shows them as the next fill will.
    editor::StoreConnectionMode(par, index);
    // Has to follow the store, since it reads DTTO[1] and CNTO[1] as the new mode left them.
    showGprsTimes();
    if (index == 0) {
        labelTraffico1->hide();
    } else if (index == 1) {
        CalcolaTraffico();
        // The estimate is recalculated even when it stays hidden; without AbilitaFw428 the label
        // is not shown in this mode.
        labelTraffico1->setVisible(par.AbilitaFw428);
    } else {
        // The button is already checked by the click; the call is needed to show the duration
        // frame again and to fill in the hours.
        selectConnectionMode(2);
    }
}

void ConnectionPage::showGprsTimes()
{
    const auto &ps = st_.par.ParamSet;
    // Under Protocollo 1, or without AbilitaFw310, fill shows values shared between carriers in
    // these boxes, so writing the GPRS elements alone would break that display.
    if (ps.Protocollo == 1 || !ps.AbilitaFw310)
        return;
    editor::EventGate::Scope quiet(gate_);
    tbMAXCONN[1]->setText(num(ps.DTTO[1]));
    tbCoda[1]->setText(num(ps.CNTO[1]));
    // In always connect the hours box governs both, which then hold hours.
    const bool always = editor::IsAlwaysConnect(ps.DTTO[1]) && st_.par.AbilitaFw428;
    tbMAXCONN[1]->setEnabled(!always);
    // Two separate reasons close this box: always connect, and GPao. With GPao set it stays closed
    // even after leaving always connect.
    tbCoda[1]->setEnabled(!always && !ps.GPao);
}

void ConnectionPage::chkRiavvio_Click()
{
    if (silent())
        return;
    editor::EventGate::Scope quiet(gate_);
    // The gate is held around the store, so page handlers that test silent() ignore whatever it
    // may set off.
    editor::StoreSafetyRestart(st_.par, chkRiavvio->isChecked());
}

void ConnectionPage::btnInfo_Click()
{
    ShowHelp(btnInfo, editor::RetryWaitHelpText());
}

void ConnectionPage::cmdHpCon_Click()
{
    ShowHelp(cmdHpCon, editor::ConnectionModeHelpText());
}

// Index 0 is "Si". The choice splits the LAN fields in two: always on opens only the check
// interval, otherwise only the two durations are open. It changes no value, so fill can also use
// it just to restore the enabling.
void ConnectionPage::showLanChoice(int index)
{
    const bool on = index == 0;
    tbCoda[0]->setEnabled(!on);
    tbMAXCONN[0]->setEnabled(!on);
    tbPingLan->setEnabled(on);
    labelan[4]->setEnabled(on);
    labelan[3]->setEnabled(!on);
    labelan[2]->setEnabled(!on);
}

void ConnectionPage::opbLAN_Click(int index)
{
    // Runs while a fill runs too: the fill relies on it for the LAN fields.
    const editor::LanFields f = editor::StoreLanAlwaysOn(st_.par, index == 0);
    // The texts come from the rule that stored the choice, so the three boxes show its result and
    // not what was typed before.
    tbCoda[0]->setText(f.tbCoda0);
    tbMAXCONN[0]->setText(f.tbMAXCONN0);
    tbPingLan->setText(f.tbPingLan);
    showLanChoice(index);
}

void ConnectionPage::copyToGsmField(const char *name, const QString &text)
{
    // The field lives on another tab and is looked up at each call. Where the lookup finds
    // nothing, as when this page stands alone, the copy is skipped.
    if (auto *e = WindowControl<QLineEdit>(this, QString::fromLatin1(name)))
        e->setText(text);
}

// Works in passes over the same boxes: stored values first, then rule corrections and the values
// shown again, and the enabling last. Later steps deliberately override earlier ones, so moving a
// block can change what is shown. It is not read-only: the correcting, marking and LAN steps act
// on the working parameters, so a plain refresh can change them.
void ConnectionPage::fill()
{
    // The window's refresh holds the guard already; a fill of its own holds it too.
    editor::EventGate::Scope quiet(gate_);
    auto &par = st_.par;
    auto &ps = par.ParamSet;
    const bool id2 = ps.Protocollo == 1;
    const bool fw310 = ps.AbilitaFw310;
    const bool fw428 = par.AbilitaFw428;
    const QString dash = QStringLiteral("-");

    // Keep-alive periods: four fields from 3.10 on, one list before.
    comboPing->setCurrentIndex(13);
    if (!id2 && fw310) {
        // Opens all four for now. The fields for LAN and GPRS are narrowed further down, according
        // to the carriers the board uses.
        for (auto *t : txtVivo)
            t->setEnabled(true);
        comboPing->setEnabled(false);
    } else {
        comboPing->setEnabled(true);
        // A period no entry stands for selects none and stays as read: only a
        // pick from the list changes it.
        select(comboPing, editor::PingItemForMinutes(ps.SYNT[editor::PingElement(ps)]));
        for (auto *t : txtVivo) {
            t->setText(dash);
            t->setEnabled(false);
        }
    }
    CalcolaTraffico();
    // comboIP is the window's (frameGarbage); a page on its own has none.
    QComboBox *comboIP = WindowControl<QComboBox>(this, QStringLiteral("comboIP"));
    // Values outside 0 to 250 fall back to the first entry: 250 is selected as such, while 251 or
    // -1 gives index 0.
    if (comboIP)
        comboIP->setCurrentIndex(ps.IPlf >= 0 && ps.IPlf <= 250 ? ps.IPlf : 0);
    tbNMax1->setText(num(ps.GPcn));
    // The stored wait is ten times the seconds shown, and the division drops the rest: 300 shows
    // 30, and so does 305.
    txtWaitRetry->setText(num(ps.RPTO / 10));

    // GPRS options.
    if (!id2) {
        SetEnabled({opbGPRS[0], opbGPRS[1], opbLISTEN[0], opbLISTEN[1], cmdHpCon, tbWaitGprs}, true);
        // The rule derives one option from the set and the firmware flag. fill uses that index
        // directly on the three-button array, so it has to lie between 0 and 2.
        const int mode = editor::ConnectionModeOption(ps, fw428);
        opbLISTEN[size_t(mode)]->setChecked(true);
        // Shown again here: a choice of the listening mode only hides it.
        labelTraffico1->setVisible(mode != 0 && fw428);
        opbGPRS[ps.GPao ? 0 : 1]->setChecked(true);
        tbCoda[1]->setEnabled(!ps.GPao);
    } else {
        // Under ID2 the mode is not a choice: the buttons are closed and the traditional
        // connection is shown, without storing it.
        SetEnabled({cmdHpCon, opbGPRS[0], opbGPRS[1], label2[2], tbCoda[1], tbWaitGprs, opbLISTEN[0],
                    opbLISTEN[1]}, false);
        opbLISTEN[1]->setChecked(true);
    }

    // GPRS times.
    if (fw310) {
        tbMAXCONN[1]->setText(num(ps.DTTO[1]));
        if (fw428) {
            tbCoda[1]->setText(num(ps.CNTO[1]));
        } else {
            editor::MarkCntoPair(par, false);
            tbCoda[1]->setText(tbCoda[0]->text());
        }
    } else {
        // Without the separate times of AbilitaFw310, element 0 is the duration shown for GPRS
        // too.
        tbMAXCONN[1]->setText(num(ps.DTTO[0]));
    }
    if (fw310) {
        // A positive TCbt is what marks the LAN as always on. With TCbt at 60 both durations show
        // "-"; with 0 they show DTTO[0] and CNTO[0].
        const bool lanAlwaysOn = ps.TCbt > 0;
        tbMAXCONN[0]->setText(lanAlwaysOn ? dash : num(ps.DTTO[0]));
        tbCoda[0]->setText(lanAlwaysOn ? dash : num(ps.CNTO[0]));
    }
    // The correction runs before CNTO[1] is shown again, so the box displays the value after the
    // minimum was applied and not the one first read.
    editor::CorrectCntoMinimum(par);
    tbCoda[1]->setText(num(ps.CNTO[1]));
    // Same order for the GPRS wait: correct first, then show a tenth of it, so a DPdl of 600 reads
    // 60 seconds.
    editor::CorrectGprsWait(par);
    tbWaitGprs->setText(num(ps.DPdl / 10));

    if (fw310) {
        txtVivo[0]->setText(num(ps.SYNT[0]));
        txtVivo[1]->setText(num(ps.SYNT[1]));
        // The last two periods are held in minutes but shown in hours, rounded down: 1440 shows
        // 24, and 90 shows 1.
        txtVivo[2]->setText(num(ps.SYNT[2] / 60));
        txtVivo[3]->setText(num(ps.SYNT[3] / 60));
        tbPingLan->setText(num(ps.TCbt));
    } else {
        for (auto *t : txtVivo)
            t->setText(dash);
        tbPingLan->setText(dash);
    }

    if (id2) {
        SetEnabled({opbLISTEN[0], opbLISTEN[1], opbGPRS[0], opbGPRS[1], lablmodel18, comboIP, label2[3],
                    tbWaitGprs}, false);
    } else {
        lablmodel18->setEnabled(true);
        label2[3]->setEnabled(true);
    }

    // LAN always on: selecting the option runs its handler, which stores and
    // marks the LAN times (DTTO, CNTO) on every refresh.
    if (!id2 && fw310) {
        const int lan = ps.TCbt > 0 ? 0 : 1;
        // Checking the button raises no clicked signal, hence the direct call after it. The call
        // works although the gate is held, because opbLAN_Click does not test silent().
        opbLAN[size_t(lan)]->setChecked(true);
        opbLAN_Click(lan);
    }

    // Comes after the LAN handler, which may have stored new CNTO values; marking earlier would
    // work on the values before that step.
    editor::MarkCntoPair(par, fw428);
    if (!fw428)
        tbCoda[1]->setText(tbCoda[0]->text());
    tbCoda[1]->setText(num(ps.CNTO[1]));

    frameLAN->setEnabled(ps.WRKmLan);
    // Open only where it shows a period: a "-" stand-in is never offered.
    txtVivo[0]->setEnabled(ps.WRKmLan && fw310);
    // Nor the period of a carrier the board does not use: programming sends
    // the GSM data-call period in its place.
    if (!id2 && fw310)
        txtVivo[1]->setEnabled(ps.GPRS);
    // This raises toggled when the state differs from the last fill; the gate taken at the top
    // keeps it from being stored as a user's choice.
    chkRiavvio->setChecked(ps.WRKmRiavvio);

    if (!id2 && fw310) {
        // Opens both halves of the LAN fields at once, which is why showLanChoice has to run after
        // it and close the half that does not apply.
        SetEnabled({label2[0], label2[1], label2[2], label2[4], Label16_4, labelPeriodica1, labelTsms,
                    tbNMax1, opbLAN[0], opbLAN[1], txtWaitRetry, tbCoda[0], tbMAXCONN[0], tbCoda[1],
                    tbMAXCONN[1]}, true);
        // The LAN field enabling follows the option again.
        showLanChoice(opbLAN[0]->isChecked() ? 0 : 1);
    } else {
        // One value for every carrier, shown in all three places.
        SetEnabled({label2[1], label2[2], label2[4], tbNMax1, tbCoda[1], tbMAXCONN[1], txtWaitRetry}, !id2);
        opbLAN[1]->setChecked(true);
        // An ID2 board that keeps three times keeps its LAN settings as read
        // too: the option only shows "No" there.
        if (!fw310)
            opbLAN_Click(1);
        else
            showLanChoice(1);
        // Overrides the enabling that showLanChoice has just set: in this branch the LAN choice
        // and its durations are for display only.
        SetEnabled({opbLAN[0], opbLAN[1], tbCoda[0], tbMAXCONN[0], Label16_4, labelPeriodica1, labelTsms},
                    false);
        for (auto *l : labelan)
            l->setEnabled(false);
        if (!fw310) {
            // The one value travels as element 0: ParamSet holds it everywhere it shows.
            editor::KeepOneCnto(par);
            editor::KeepOneDtto(par);
        } else {
            // An ID2 board that keeps three: its GSM data-call times govern it
            // and show in all three places; the others stay as read.
            tbCoda[1]->setText(num(ps.CNTO[2]));
            tbMAXCONN[1]->setText(num(ps.DTTO[2]));
        }
        // The GPRS boxes are the source of the copies, so both must hold their final value before
        // this point. Each text then goes to the LAN box beside it and to the GSM box on the other
        // tab.
        tbCoda[0]->setText(tbCoda[1]->text());
        copyToGsmField("tbCoda(2)", tbCoda[1]->text());
        tbMAXCONN[0]->setText(tbMAXCONN[1]->text());
        copyToGsmField("tbMAXCONN(2)", tbMAXCONN[1]->text());
    }

    const bool lanOnly = ps.PerifericaLAN;
    frameScheda3->setVisible(lanOnly);
    if (lanOnly) {
        // Disabling Frame8 closes everything inside it. The keep-alive controls lie in another
        // group and have to be named one by one.
        SetEnabled({Frame8, txtVivo[1], txtVivo[2], txtVivo[3], comboPing, lablmodel4, Label16_4, labelTsms,
                    labelPeriodica1}, false);
    } else {
        // Needed because the page is filled again for other boards: nothing else in fill reopens
        // the frame after a LAN-only one.
        Frame8->setEnabled(true);
    }

    const bool offerAlways = fw428 && !lanOnly;
    opbLISTEN[2]->setVisible(offerAlways);
    // Evaluated here, after the corrections and the LAN step, so the hours frame matches the
    // DTTO[1] that the set finally holds. A LAN-only board never shows it, whatever the value.
    const bool always = offerAlways && editor::IsAlwaysConnect(ps.DTTO[1]);
    frameAlwaysConnect->setVisible(always);
    lablAlwaysConnect->setVisible(always);
    if (always)
        txtORE->setText(num(editor::AlwaysConnectHours(ps.DTTO[1])));

    // The upper bound in the tip drops from 65000 to 32767 when AbilitaFw428 is set; the lower
    // bound stays the same. The tip only informs and checks nothing by itself.
    tbMAXCONN[1]->setToolTip(fw428 ? QStringLiteral("180..32767 secondi [tipico: 180]")
                                   : QStringLiteral("180..65000 secondi [tipico: 180]"));
    tbCoda[1]->setToolTip(fw428 ? QStringLiteral("25..32767 secondi [tipico: 30]")
                                : QStringLiteral("25..65000 secondi [tipico: 30]"));
    // Last word on this box: element 2, the GSM data-call time, for an ID2 board with
    // AbilitaFw310, and element 1 in the other cases. Writing element 1 throughout would undo the
    // choice made above for ID2.
    tbCoda[1]->setText(num(ps.CNTO[id2 && fw310 ? 2 : 1]));
    // In always connect the hours box governs both GPRS times, which then
    // hold hours and not seconds.
    if (always)
        SetEnabled({tbCoda[1], tbMAXCONN[1]}, false);
}
