/*
 * Lays out one editor tab and carries its values both ways between the widgets and the working set
 * st_.par.ParamSet. fill() goes from set to boxes in a fixed order: identity, protocol, servers,
 * APN preset, LAN and mail, interfaces, where later steps may override what earlier ones wrote or
 * enabled. In the other direction the widgets' signals run the click handlers, which hand the
 * choice to the Store functions. The shared EventGate separates the two: while NoEventi is held, a
 * box changed by code stores nothing, apart from the few paths that are deliberately not gated.
 * The address boxes come from AddressFields, which also handles committed entries.
 */
#include "editor/pages/GeneralPage.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "AppState.h"
#include "editor/pages/AddressFields.h"
#include "editor/pages/PageWidgets.h"
#include "editor/rules/CheckBoxes.h"
#include "editor/rules/HelpTexts.h"
#include "editor/rules/Marking.h"
#include "editor/rules/Tab12Rules.h"
#include "link/Conversions.h"
#include "params/LinkOps.h"
#include "params/ParamCommands.h"
#include "params/ReadExchange.h"
#include "shell/ui/MsgBox.h"

using namespace editor;
using namespace editor::pages;

namespace {

// The code as the text its box shows. A negative code, or one PadCode6 refuses, becomes 000000, so
// the box gets a text in every case.
QString Code6(qint64 code)
{
    QString t = QString::number(code);
    if (code < 0 || !PadCode6(t))
        t = QStringLiteral("000000");
    return t;
}

// Selects the option `index` of an exclusive group, or none when no option has it.
template <size_t N>
void SelectOption(const std::array<QRadioButton *, N> &opts, int index)
{
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for the
    // loop and put back after it. Without this, index -1 would leave the old choice standing. The
    // group is taken from the first option, so all options passed in have to belong to that one
    // group.
    QButtonGroup *g = opts[0]->group();
    if (g)
        g->setExclusive(false);
    // With index -1 no i matches and every option ends unchecked. Each change still emits toggled,
    // so callers hold NoEventi to keep the handlers from storing.
    for (size_t i = 0; i < N; ++i)
        opts[i]->setChecked(int(i) == index);
    if (g)
        g->setExclusive(true);
}

}  // namespace

GeneralPage::GeneralPage(AppState &st, EventGate &gate, QWidget *parent) : EditorPage(st, gate, parent)
{
    setObjectName(QStringLiteral("GeneralPage"));
    build();
}

// Creates and places the widgets first and connects the signals last, so the first selections made
// here (the first entry of a list, opbMostra(0)) run no handler. AddressFields has to exist before
// the layouts, which place its boxes.
void GeneralPage::build()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);

    // The address boxes and their checks; this tab places them.
    addresses = new AddressFields(st_, gate_, this);
    // These arrays point to the very widgets AddressFields holds, not to copies: a text set
    // through either name shows in the same box.
    tbDNS = addresses->tbDNS;
    tbIPFw = addresses->tbIPFw;
    tbLAN = addresses->tbLAN;

    // Identity, protocol and channel.
    auto *idBox = new QGridLayout;
    auto *lblData = Named<QLabel>(this, QStringLiteral("lblData"), QStringLiteral("Data:"));
    tbDATA = Named<QLineEdit>(this, QStringLiteral("tbDATA"));
    tbDATA->setReadOnly(true);
    auto *lblCodice = Named<QLabel>(this, Indexed("lblMyCod", 0), QStringLiteral("Codice:"));
    tbMyCode = Named<QLineEdit>(this, QStringLiteral("tbMyCode"));
    // Six characters, the length of the 000000 that Code6() falls back on; the Ident box below
    // takes eight, the length its check asks for.
    tbMyCode->setMaxLength(6);
    auto *lblIdent = Named<QLabel>(this, Indexed("lblMyCod", 1), QStringLiteral("Ident.:"));
    tbOmissis = Named<QLineEdit>(this, QStringLiteral("tbOmissis"));
    tbOmissis->setMaxLength(8);
    auto *lblProt = Named<QLabel>(this, QStringLiteral("lblProtocollo"), QStringLiteral("Protocollo:"));
    lablCENTRO = Named<QLabel>(this, QStringLiteral("lablCENTRO"));
    comboPROT = Named<QComboBox>(this, QStringLiteral("comboPROT"));
    // The order matters: fill() uses Protocollo as the item index, so ID3 has to stay item 0 and
    // ID2 item 1.
    comboPROT->addItems({QStringLiteral("ID3"), QStringLiteral("ID2")});
    comboPROT->hide();
    lbltf[1] = Named<QLabel>(this, Indexed("lbltf", 1), QStringLiteral("Canale:"));
    ComboIC = Named<QComboBox>(this, QStringLiteral("ComboIC"));
    // 33 items, 0 to 32, each at the index equal to its number. fill() compares against count(),
    // so a longer list needs no change there.
    for (int i = 0; i <= 32; ++i)
        ComboIC->addItem(QStringLiteral(" %1").arg(i));
    lblMyCod[0] = lblCodice;
    lblMyCod[1] = lblIdent;
    idBox->addWidget(lblData, 0, 0);
    idBox->addWidget(tbDATA, 0, 1);
    idBox->addWidget(lblCodice, 0, 2);
    idBox->addWidget(tbMyCode, 0, 3);
    idBox->addWidget(lblIdent, 0, 4);
    idBox->addWidget(tbOmissis, 0, 5);
    idBox->addWidget(lblProt, 1, 0);
    idBox->addWidget(lablCENTRO, 1, 1, 1, 3);
    idBox->addWidget(lbltf[1], 1, 4);
    idBox->addWidget(ComboIC, 1, 5);
    Check2 = Named<QCheckBox>(this, QStringLiteral("Check2"), QStringLiteral("Nota per collegamento con Orba Maxi"));
    idBox->addWidget(Check2, 2, 2, 1, 4);
    root->addLayout(idBox);

    // Interfaces of the board and the LAN-only note.
    auto *ifRow = new QHBoxLayout;
    auto *frameIf = Named<QGroupBox>(this, QStringLiteral("frameInterfacce"), QStringLiteral("Modem e Controller Disponibili"));
    auto *ifl = new QHBoxLayout(frameIf);
    chkInterfacce[0] = Named<QCheckBox>(frameIf, Indexed("chkInterfacce", 0), QStringLiteral("Gsm-Gprs"));
    chkInterfacce[1] = Named<QCheckBox>(frameIf, Indexed("chkInterfacce", 1), QStringLiteral("Ethernet"));
    ifl->addWidget(chkInterfacce[0]);
    ifl->addWidget(chkInterfacce[1]);
    // Stays hidden until writeInterfaces() finds PerifericaLAN set.
    lblMyCod[2] = Named<QLabel>(this, Indexed("lblMyCod", 2), QStringLiteral("SCHEDA SOLO LAN"));
    lblMyCod[2]->setStyleSheet(QStringLiteral("color: #B00000; font-weight: bold;"));
    lblMyCod[2]->hide();
    ifRow->addWidget(frameIf);
    ifRow->addWidget(lblMyCod[2]);
    ifRow->addStretch(1);
    root->addLayout(ifRow);

    // SIM, GPRS and APN.
    Frame10 = Named<QGroupBox>(this, QStringLiteral("Frame10"), QStringLiteral("Impostazioni gsm-gprs"));
    auto *g = new QGridLayout(Frame10);
    lbltf[0] = Named<QLabel>(Frame10, Indexed("lbltf", 0), QStringLiteral("PIN:"));
    tbPIN = Named<QLineEdit>(Frame10, QStringLiteral("tbPIN"));
    tbPIN->setEchoMode(QLineEdit::Password);
    chkGSM = Named<QCheckBox>(Frame10, QStringLiteral("chkGSM"), QStringLiteral("GPRS abilitato"));
    lbltf[4] = Named<QLabel>(Frame10, Indexed("lbltf", 4), QStringLiteral("Rete GPRS:"));
    lblMyCod[6] = Named<QLabel>(Frame10, Indexed("lblMyCod", 6), QStringLiteral("APN:"));
    tbAPN = Named<QLineEdit>(Frame10, QStringLiteral("tbAPN"));
    Check1 = Named<QCheckBox>(Frame10, QStringLiteral("Check1"), QStringLiteral("?"));
    g->addWidget(lbltf[0], 0, 0);
    g->addWidget(tbPIN, 0, 1);
    g->addWidget(lbltf[4], 0, 2);
    g->addWidget(chkGSM, 0, 3);
    g->addWidget(lblMyCod[6], 1, 0);
    g->addWidget(tbAPN, 1, 1, 1, 3);
    g->addWidget(Check1, 1, 4);
    root->addWidget(Frame10);

    // Which address frame is shown.
    auto *mostra = new QHBoxLayout;
    // Filled only at the end of build(), because opbMostra[1] is created later, on the hidden
    // frame.
    auto *grpMostra = new QButtonGroup(this);
    opbMostra[0] = Named<QRadioButton>(this, Indexed("opbMostra", 0), QStringLiteral("IP Server"));
    opbMostra[2] = Named<QRadioButton>(this, Indexed("opbMostra", 2), QStringLiteral("LAN"));
    mostra->addWidget(opbMostra[0]);
    mostra->addWidget(opbMostra[2]);
    mostra->addStretch(1);
    root->addLayout(mostra);

    // framInternet(0): the two alarm-receiver servers.
    framInternet[0] = Named<QGroupBox>(this, Indexed("framInternet", 0), QStringLiteral("IP Server"));
    auto *s = new QGridLayout(framInternet[0]);
    lblMyCod[3] = Named<QLabel>(framInternet[0], Indexed("lblMyCod", 3), QStringLiteral("Server 1:"));
    lblMyCod[4] = Named<QLabel>(framInternet[0], Indexed("lblMyCod", 4), QStringLiteral("Server 2:"));
    lblMyCod[5] = Named<QLabel>(framInternet[0], Indexed("lblMyCod", 5), QStringLiteral("Porta remota:"));
    lablmodel7 = Named<QLabel>(framInternet[0], Indexed("lablmodel", 7), QStringLiteral("Porta locale:"));
    // Two boxes per server, remote port then local port: server k (0 or 1) has tbPorta[2k] and
    // tbPorta[2k + 1]. The second server's are therefore 2 and 3. PulisciServer() and
    // IniChangeProto() count on this pairing.
    for (int i = 0; i < 4; ++i) {
        tbPorta[i] = Named<QLineEdit>(framInternet[0], Indexed("tbPorta", i));
        tbPorta[i]->setMaxLength(5);
    }
    chkPriority = Named<QCheckBox>(framInternet[0], QStringLiteral("chkPriority"), QStringLiteral("Destinazione prioritaria"));
    s->addWidget(lblMyCod[5], 0, 2);
    s->addWidget(lablmodel7, 0, 3);
    s->addWidget(lblMyCod[3], 1, 0);
    s->addWidget(tbDNS[0], 1, 1);
    s->addWidget(tbPorta[0], 1, 2);
    s->addWidget(tbPorta[1], 1, 3);
    s->addWidget(lblMyCod[4], 2, 0);
    s->addWidget(tbDNS[1], 2, 1);
    s->addWidget(tbPorta[2], 2, 2);
    s->addWidget(tbPorta[3], 2, 3);
    s->addWidget(chkPriority, 3, 1);
    // Row 0 holds the port captions, so the format label and check box of server k go on row 1 +
    // k, beside its address.
    for (int k = 0; k < 2; ++k) {
        s->addWidget(addresses->labelFormato[size_t(k)], 1 + k, 4);
        s->addWidget(addresses->chkDNS[size_t(k)], 1 + k, 5);
    }
    root->addWidget(framInternet[0]);

    // framInternet(1), "Remota n° 2": not offered; it takes framInternet(0)'s place, hidden.
    framInternet[1] = Named<QGroupBox>(this, Indexed("framInternet", 1), QStringLiteral("Remota n° 2"));
    framInternet[1]->hide();
    root->addWidget(framInternet[1]);

    // framInternet(2): LAN and e-mail.
    framInternet[2] = Named<QGroupBox>(this, Indexed("framInternet", 2), LanFrameCaption(true, true));
    auto *l = new QGridLayout(framInternet[2]);
    // Same order as tbLAN, which writeLanAndMail() fills from TCPH, TCPM, TCPG and TCPD; the
    // captions and those four lines have to change together.
    const char *const lanCaps[4] = {"Indirizzo IP:", "Subnet mask:", "Gateway predefinito:", "Server DNS:"};
    for (int i = 0; i < 4; ++i) {
        l->addWidget(new QLabel(QString::fromLatin1(lanCaps[i]), framInternet[2]), i, 0);
        l->addWidget(tbLAN[i], i, 1);
    }
    auto *grpRete = new QButtonGroup(this);
    opbRete[0] = Named<QRadioButton>(framInternet[2], Indexed("opbRete", 0), QStringLiteral("Rete a IP pubblico"));
    opbRete[1] = Named<QRadioButton>(framInternet[2], Indexed("opbRete", 1), QStringLiteral("Rete a IP privato"));
    l->addWidget(opbRete[0], 4, 0);
    l->addWidget(opbRete[1], 4, 1);
    const char *const mailCaps[3] = {"Server SMTP:", "Email 1:", "Email 2:"};
    // tbDNS serves two frames: 0 and 1 are the servers above, 2 to 4 the mail server and the two
    // mail addresses. Hence the shift by 2: i = 3 takes the caption "Email 1:" and row 1.
    for (int i = 2; i < 5; ++i) {
        l->addWidget(new QLabel(QString::fromLatin1(mailCaps[i - 2]), framInternet[2]), i - 2, 2);
        l->addWidget(tbDNS[i], i - 2, 3);
    }
    tbFrom = Named<QLineEdit>(framInternet[2], QStringLiteral("tbFrom"));
    l->addWidget(new QLabel(QStringLiteral("From:"), framInternet[2]), 3, 2);
    l->addWidget(tbFrom, 3, 3);
    tbUserPwd[0] = Named<QLineEdit>(framInternet[2], Indexed("tbUserPwd", 0));
    tbUserPwd[1] = Named<QLineEdit>(framInternet[2], Indexed("tbUserPwd", 1));
    tbUserPwd[1]->setEchoMode(QLineEdit::Password);
    l->addWidget(new QLabel(QStringLiteral("User Name:"), framInternet[2]), 4, 2);
    l->addWidget(tbUserPwd[0], 4, 3);
    l->addWidget(new QLabel(QStringLiteral("Password:"), framInternet[2]), 5, 2);
    l->addWidget(tbUserPwd[1], 5, 3);
    // The mail options share their parent with the opbRete pair. Radio buttons of one parent
    // exclude each other unless they are grouped, so each set needs its own QButtonGroup, or
    // choosing a mail mode would clear the network choice.
    auto *grpMail = new QButtonGroup(this);
    // The position is the value: writeLanAndMail() selects the option whose index equals MLmd, 0
    // to 2.
    const char *const mailModes[3] = {"Mai", "Sempre", "Solo se fallisce il TCP/IP"};
    auto *mailRow = new QHBoxLayout;
    mailRow->addWidget(new QLabel(QStringLiteral("Invio e-mail:"), framInternet[2]));
    for (int i = 0; i < 3; ++i) {
        opbMAIL[i] = Named<QRadioButton>(framInternet[2], Indexed("opbMAIL", i), QString::fromLatin1(mailModes[i]));
        grpMail->addButton(opbMAIL[i], i);
        mailRow->addWidget(opbMAIL[i]);
    }
    l->addLayout(mailRow, 6, 0, 1, 4);
    framInternet[2]->hide();
    root->addWidget(framInternet[2]);
    root->addStretch(1);

    // What frameGarbage keeps out of view for this tab.
    hidden = Named<QFrame>(this, QStringLiteral("frameGarbageTab1"));
    auto *h = new QHBoxLayout(hidden);
    // The firewall boxes are out of view but still in use: writeServers() fills them and
    // PulisciServer() empties them like the visible ones.
    for (int i = 0; i < 4; ++i) {
        h->addWidget(tbIPFw[i]);
    }
    comboGestore = Named<QComboBox>(hidden, QStringLiteral("comboGestore"));
    opbMostra[1] = Named<QRadioButton>(hidden, Indexed("opbMostra", 1), QStringLiteral("Remota n° 2"));
    h->addWidget(comboGestore);
    h->addWidget(opbMostra[1]);
    hidden->hide();

    // The three options sit on different parents, so it is this group that makes them exclusive.
    // The ids equal the framInternet index each one shows.
    for (int i = 0; i < 3; ++i)
        grpMostra->addButton(opbMostra[i], i);
    grpRete->addButton(opbRete[0], 0);
    grpRete->addButton(opbRete[1], 1);

    // formProgGPRS.IniListeNomi.
    for (int e = 0; e < kGestoreCount; ++e)
        comboGestore->addItem(GestoreName(e));

    // At load opbMostra(0) is selected: the server frame shows.
    opbMostra[0]->setChecked(true);

    // The boxes are the identity the engines read: kept in step with ExchangeVars.
    connect(tbMyCode, &QLineEdit::textChanged, this, [this](const QString &t) { st_.ex.tbMyCode = t; });
    // The Ident only as 8 hexadecimal digits: a text being typed, or one
    // refused on leaving, leaves the engines the last good one.
    connect(tbOmissis, &QLineEdit::textChanged, this, [this](const QString &t) {
        // The check works on a copy, and it is that copy which goes to ExchangeVars. With four
        // digits typed, the engines still see the previous complete Ident.
        QString ident = t;
        if (params::IdentText8(ident))
            st_.ex.tbOmissis = ident;
    });

    // fill() sets this list under NoEventi, so a channel shown from the set is not taken for one
    // chosen by the user.
    connect(ComboIC, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!silent())
            SalvaCanale();
    });
    // Runs even while a filler holds NoEventi: the filler relies on it.
    connect(comboGestore, &QComboBox::currentIndexChanged, this, [this](int) { comboGestore_Click(); });
    // A change of choice emits toggled twice, once from the option left and once from the one
    // taken; the test of on lets just the second through, so each choice is stored once.
    for (int i = 0; i < 3; ++i) {
        connect(opbMAIL[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on && !silent())
                opbMAIL_Click(i);
        });
        connect(opbMostra[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on && !silent())
                opbMostra_Click(i);
        });
    }
    for (int i = 0; i < 2; ++i)
        connect(opbRete[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on && !silent())
                opbRete_Click(i);
        });

    // A box changed by code runs its handler as a click would; each handler
    // returns at once while a filler holds NoEventi.
    connect(chkGSM, &QCheckBox::toggled, this, &GeneralPage::chkGSM_Click);
    connect(chkPriority, &QCheckBox::toggled, this, &GeneralPage::chkPriority_Click);
    for (int i = 0; i < 2; ++i)
        connect(chkInterfacce[size_t(i)], &QCheckBox::toggled, this, [this, i] { chkInterfacce_Click(i); });
    connect(Check1, &QCheckBox::toggled, this, &GeneralPage::Check1_Click);
    connect(Check2, &QCheckBox::toggled, this, &GeneralPage::Check2_Click);
}

// formProgGPRS.MostraGenerali (the window holds NoEventi around it).
void GeneralPage::fill()
{
    auto &par = st_.par;
    auto &ps = par.ParamSet;
    // Protocollo 1 is ID2; the other values are treated as ID3 throughout this page.
    const bool id2 = ps.Protocollo == 1;

    params::AllineaDiagnostica(st_);
    // formProgGPRS.PreChangeProto: an empty step.

    tbDATA->setText(DataText(ps.DataDefault));
    lablCENTRO->setText(ProtocolCaption(ps.Protocollo));
    // A value above 1 has no item, and -1 leaves the list without a selection.
    comboPROT->setCurrentIndex(ps.Protocollo <= 1 ? int(ps.Protocollo) : -1);

    // The two protocols keep their code in different fields, PERC for ID2 and PeriphCode
    // otherwise. The textChanged connection of this box is not gated, so writing it here also
    // refreshes ExchangeVars::tbMyCode, even under NoEventi; the Ident below does the same when
    // its text passes the check.
    tbMyCode->setText(Code6(id2 ? qint64(ps.PERC) : qint64(ps.PeriphCode)));
    tbMyCode->setToolTip(id2 ? QStringLiteral("Codice compreso tra 1 e 4000")
                             : QStringLiteral("Codice compreso tra 1 e 999999"));
    QString ident;
    params::IdentToHex(st_, ident);
    tbOmissis->setText(ident);

    if (id2) {
        // The list ends at item 32, so an item of 33 or more fails the test against count() and
        // leaves no selection instead of a wrong channel.
        const int item = ChannelItem(ps);
        ComboIC->setCurrentIndex(item < ComboIC->count() ? item : -1);
        SetEnabled({ComboIC, lbltf[1]}, true);
    } else {
        // Outside ID2 the list is fixed on item 0. A set that still carries a positive PeriphAddr
        // gets CHAN marked as modified; the address itself is not changed here.
        if (ps.PeriphAddr > 0)
            par.ParamTable[ParIdx::CHAN].Modified = true;
        ComboIC->setCurrentIndex(0);
        SetEnabled({ComboIC, lbltf[1]}, false);
    }

    // Has to come before writeServers(): it enables all the port and firewall boxes of an ID3
    // board, and writeServers() then disables those a one-server board lacks. In the reverse order
    // they would stay enabled.
    IniChangeProto();

    tbPIN->setText(Text(ps.PINN));
    tbDNS[0]->setEnabled(true);
    writeServers();
    params::Ui(st_).CheckQuery();

    // comboGestore: its handler runs at once and writes the preset back.
    {
        // The signal is blocked and the handler called by hand below, so it runs exactly once.
        // Left to the signal, it would not run when the index was already the right one, since Qt
        // emits nothing for an unchanged index.
        const QSignalBlocker b(comboGestore);
        comboGestore->setCurrentIndex(GestoreEntryForApn(ps.GPap));
    }
    comboGestore_Click();

    // Before writeInterfaces(), which calls it again if it has to switch Ethernet on for a
    // LAN-only board.
    writeLanAndMail();
    writeInterfaces();
}

void GeneralPage::entryCommitted(QWidget *field)
{
    addresses->entryCommitted(field);
}

// Shows the two servers with their firewall and port values. With one server it also empties the
// unused fields of the working set, not just the boxes, and that clearing sets no Modified flag.
// Porta[0] and GPip[0] survive.
void GeneralPage::writeServers()
{
    auto &ps = st_.par.ParamSet;
    const bool two = ps.AbilitaID3;
    if (!two) {
        // One server only: the second and every firewall field are emptied, unmarked.
        ps.GPip[1].clear();
        ps.GPfw = {};
        ps.GPfm = {};
        for (int i = 1; i < 4; ++i)
            ps.Porta[size_t(i)].clear();
        ps.GPdn = {};
        chkPriority->setChecked(true);
    }
    // The first server's address and remote port are left out of the list, since one server needs
    // them too.
    SetEnabled({tbDNS[1], tbIPFw[0], tbIPFw[1], tbIPFw[2], tbIPFw[3], chkPriority, tbPorta[1], tbPorta[2], tbPorta[3]},
               two);

    tbDNS[0]->setText(Text(ps.GPip[0]));
    tbDNS[1]->setText(Text(ps.GPip[1]));
    // An ID2 board has no firewall and no ports: the protocol step left them empty.
    if (ps.Protocollo != 1) {
        // The boxes go in pairs per server while the set keeps two arrays: GPfw[k] goes to
        // tbIPFw[2k] and GPfm[k] to tbIPFw[2k + 1]. So server 2 fills boxes 2 and 3, hence the
        // crossed indexes.
        tbIPFw[0]->setText(Text(ps.GPfw[0]));
        tbIPFw[2]->setText(Text(ps.GPfw[1]));
        tbIPFw[1]->setText(Text(ps.GPfm[0]));
        tbIPFw[3]->setText(Text(ps.GPfm[1]));
        for (int i = 0; i < 4; ++i)
            tbPorta[size_t(i)]->setText(Text(ps.Porta[size_t(i)]));
    }
    chkPriority->setChecked(false);
    if (ps.LSpr)
        chkPriority->setChecked(true);
}

// Shows the LAN and mail values while WRKmLan is on and empty boxes while it is off. Just the
// display is emptied: ParamSet keeps the addresses, so a later call with WRKmLan on brings them
// back.
void GeneralPage::writeLanAndMail()
{
    const auto &ps = st_.par.ParamSet;
    const bool lan = ps.WRKmLan;
    auto show = [lan](QLineEdit *e, const QByteArray &v) { e->setText(lan ? Text(v) : QString()); };
    show(tbLAN[0], ps.TCPH);
    show(tbLAN[1], ps.TCPM);
    show(tbLAN[2], ps.TCPG);
    show(tbLAN[3], ps.TCPD);
    show(tbDNS[2], ps.MLip);
    show(tbDNS[3], ps.MLto[0]);
    show(tbDNS[4], ps.MLto[1]);
    show(tbFrom, ps.MLfr);
    show(tbUserPwd[0], ps.MLus);
    show(tbUserPwd[1], ps.MLpw);
    // An MLmd above 2 has no option and leaves all three unchecked.
    SelectOption(opbMAIL, ps.MLmd <= 2 ? int(ps.MLmd) : -1);
    SelectOption(opbRete, ReteOption(ps));
}

// Settles the interface boxes in layers, each free to override the one before: what the firmware
// allows, then protocol and version, then the LAN-only board, and last the enabling of the GSM
// side. Keep that order. It runs from fill(), so the ticks set here do not reach the Store
// functions; where the working set has to change, it is assigned directly.
void GeneralPage::writeInterfaces()
{
    auto &ps = st_.par.ParamSet;
    // These two boxes are looked up in the window and may not be found, so each use tests the
    // pointer.
    auto *chkEnabModem = WindowControl<QCheckBox>(this, Indexed("chkEnabModem", 0));
    auto *chkMISURE = WindowControl<QCheckBox>(this, QStringLiteral("chkMISURE"));

    // Without AbilitaFw3 the pair is fixed: GSM ticked, Ethernet not, neither open to change.
    if (ps.AbilitaFw3) {
        SetEnabled({chkInterfacce[0], chkInterfacce[1]}, true);
        chkInterfacce[1]->setChecked(ps.WRKmLan);
        chkInterfacce[0]->setChecked(ps.WRKmGsm);
    } else {
        SetEnabled({chkInterfacce[0], chkInterfacce[1]}, false);
        chkInterfacce[0]->setChecked(true);
        chkInterfacce[1]->setChecked(false);
    }
    if (chkEnabModem)
        chkEnabModem->setChecked(true);

    if (ps.Protocollo == 1) {
        chkInterfacce[0]->setEnabled(false);
        chkInterfacce[0]->setChecked(true);
        chkInterfacce[1]->setEnabled(false);
    } else if (ps.VersioneMaggiore == 1) {
        // Major version 1 has GSM forced on in the working set as well as in the box, so the two
        // agree.
        ps.WRKmGsm = true;
        chkInterfacce[0]->setChecked(true);
        if (chkMISURE)
            chkMISURE->setChecked(false);
    } else {
        chkInterfacce[0]->setChecked(ps.WRKmGsm);
        // Looks at bits 4 and 5 together and wants bit 4 set with bit 5 clear: 20 & 48 is 16 and
        // ticks the box, 52 & 48 is 48 and does not.
        if (chkMISURE)
            chkMISURE->setChecked((ps.FWnt[2] & 48) == 16);
    }

    const bool lanOnly = ps.PerifericaLAN;
    if (lanOnly) {
        chkInterfacce[0]->setEnabled(false);
        chkInterfacce[0]->setChecked(false);
        chkInterfacce[1]->setEnabled(true);
        chkInterfacce[1]->setChecked(true);
        // Ethernet is the board's one vector: back on, the LAN and mail boxes
        // (left empty above while it was off) show the addresses it holds.
        const bool wasOff = !ps.WRKmLan;
        // The order counts: wasOff has to be taken before this assignment, and writeLanAndMail()
        // called after it, because that method reads WRKmLan and would otherwise empty the boxes
        // again.
        ps.WRKmLan = true;
        ps.WRKmGsm = false;
        chkGSM->setChecked(false);
        if (wasOff)
            writeLanAndMail();
    }
    // Every board but a LAN-only one gets these back; what an ID2 board has
    // not (GPRS, APN) and a box its firmware cannot switch stay disabled.
    const bool id3 = ps.Protocollo != 1;
    SetEnabled({tbPIN, Check1, lbltf[0], lbltf[4], Frame10}, !lanOnly);
    SetEnabled({chkGSM, tbAPN, lblMyCod[6]}, !lanOnly && id3);
    // Needs all three conditions. An ID3 board without AbilitaFw3 thus shows GSM ticked but
    // greyed.
    chkInterfacce[0]->setEnabled(!lanOnly && id3 && ps.AbilitaFw3);
    lblMyCod[2]->setVisible(lanOnly);

    // The LAN frame's caption follows the Ethernet interface while it is shown.
    if (opbMostra[2]->isChecked())
        framInternet[2]->setTitle(LanFrameCaption(ps.WRKmLan, chkInterfacce[1]->isEnabled()));
}

// Fits the tab to Protocollo. An ID3 board gets its GPRS, APN and port controls enabled and
// filled; an ID2 board gets them emptied and disabled, and GPRS switched off in the working set.
// Both branches mark the entries tied to the protocol as modified without comparing values.
void GeneralPage::IniChangeProto()
{
    auto &par = st_.par;
    auto &ps = par.ParamSet;
    const QList<QWidget *> gprs = {chkGSM, tbIPFw[0], tbIPFw[1], tbIPFw[2], tbIPFw[3], tbAPN, tbPorta[0], tbPorta[1],
                                   tbPorta[2], tbPorta[3], lblMyCod[5], lblMyCod[6], lablmodel7};
    if (ps.Protocollo != 1) {
        par.ParamTable[ParIdx::PCD3].Modified = true;
        par.ParamTable[ParIdx::VERS].Modified = true;
        for (QWidget *w : gprs)
            w->setEnabled(true);
        chkGSM->setChecked(ps.GPRS);
        tbDNS[0]->setText(Text(ps.GPip[0]));
        tbDNS[1]->setText(Text(ps.GPip[1]));
        tbAPN->setText(Text(ps.GPap));
        // The remote ports alone, 0 and 2. One that PortInRange refuses becomes "0" in both the
        // set and the box, and GPpt is marked so that the correction counts as a change. On a
        // one-server board writeServers() empties Porta[2] afterwards; the mark stays.
        for (int k : {0, 2}) {
            if (!PortInRange(ps.Porta[size_t(k)])) {
                ps.Porta[size_t(k)] = "0";
                tbPorta[size_t(k)]->setText(QStringLiteral("0"));
                par.ParamTable[ParIdx::GPpt].Modified = true;
            } else {
                tbPorta[size_t(k)]->setText(Text(ps.Porta[size_t(k)]));
            }
        }
        return;
    }
    tbMyCode->setText(Code6(ps.PERC));
    par.ParamTable[ParIdx::PCD3].Modified = true;
    par.ParamTable[ParIdx::PERC].Modified = true;
    // Empties the boxes, not the set. writeServers() skips these fields for ID2, so they stay
    // empty through the rest of fill().
    for (QLineEdit *e : tbIPFw)
        e->clear();
    for (QLineEdit *e : tbPorta)
        e->clear();
    for (QWidget *w : gprs)
        w->setEnabled(false);
    chkGSM->setChecked(false);
    // Marked as modified just where the set as read had GPRS on, since otherwise switching it off
    // changes nothing.
    ps.GPRS = false;
    if (par.ParamSetRead.GPRS)
        par.ParamTable[ParIdx::GPRS].Modified = true;
}

// Writes a box only when its text differs, because setText() would move the cursor even for the
// same text. An Ident half typed or refused never reached ExchangeVars, so this call replaces it
// with the last good one.
void GeneralPage::showIdentityFields()
{
    if (tbMyCode->text() != st_.ex.tbMyCode)
        tbMyCode->setText(st_.ex.tbMyCode);
    if (tbOmissis->text() != st_.ex.tbOmissis)
        tbOmissis->setText(st_.ex.tbOmissis);
}

void GeneralPage::markReadColours()
{
    // Changes one role of a copy of the palette, so the field's other colours stay. tbVers, looked
    // up in the window, takes its background from the read-only tbDATA.
    QPalette p = tbMyCode->palette();
    p.setColor(QPalette::Base, tbPIN->palette().color(QPalette::Base));
    tbMyCode->setPalette(p);
    if (auto *tbVers = WindowControl<QLineEdit>(this, QStringLiteral("tbVers"))) {
        QPalette v = tbVers->palette();
        v.setColor(QPalette::Base, tbDATA->palette().color(QPalette::Base));
        tbVers->setPalette(v);
    }
}

void GeneralPage::clearGsmChoice()
{
    // Held so that unticking chkGSM does not run its handler: the display is cleared, while the
    // GPRS setting in the working set stays as it is.
    const EventGate::Scope quiet(gate_);
    lablCENTRO->clear();
    chkGSM->setChecked(false);
}

// Stores the chosen channel, or puts the list back on the item the rule returns if it is refused.
void GeneralPage::SalvaCanale()
{
    bool refused = false;
    int shown = 0;
    {
        // Keeps the correction of the list from calling this method again. The block ends the
        // scope before the message is put up.
        const EventGate::Scope quiet(gate_);
        // The editor:: prefix is needed: without it the name would find this member function
        // instead of the rule.
        shown = editor::SalvaCanale(st_.par, ComboIC->currentIndex(), refused);
        if (refused)
            ComboIC->setCurrentIndex(shown);
    }
    if (refused)
        MsgBox::temporary(window(), ChannelRefusalText(), QMessageBox::Information, MsgBox::RefusalDelayMs);
}

// Copies the preset of the chosen entry to the APN box and stores it. Entry 0 and an empty
// selection return early, leaving the APN already shown. There is no test of silent() here,
// because fill() calls this under NoEventi and needs it to work.
void GeneralPage::comboGestore_Click()
{
    const int entry = comboGestore->currentIndex();
    if (entry < 1)
        return;
    tbAPN->setText(Text(GestorePreset(entry)));
    StoreGestore(st_.par, entry);
}

void GeneralPage::opbMAIL_Click(int index)
{
    StoreMail(st_.par, index);
}

void GeneralPage::opbRete_Click(int index)
{
    StoreRete(st_.par, index);
}

void GeneralPage::opbMostra_Click(int index)
{
    // All frames are hidden before one is shown, so at most one takes the place.
    for (QGroupBox *f : framInternet)
        f->hide();
    // writeInterfaces() renews this caption just while the LAN option is selected, so it is
    // brought up to date before the frame appears.
    if (index == 2)
        framInternet[2]->setTitle(LanFrameCaption(st_.par.ParamSet.WRKmLan, chkInterfacce[1]->isEnabled()));
    if (index >= 0 && index < 3)
        framInternet[size_t(index)]->show();
    PulisciServer(index);
}

// When a server has no address, its firewall and port boxes are emptied too. Index 1, for example,
// tests tbDNS[1] and clears boxes 2 and 3 of both arrays. Index 2, the LAN frame, has no such
// boxes and returns at once. This method itself does not touch the working set.
void GeneralPage::PulisciServer(int index)
{
    if (index != 0 && index != 1)
        return;
    if (!tbDNS[size_t(index)]->text().isEmpty())
        return;
    tbIPFw[size_t(2 * index)]->clear();
    tbIPFw[size_t(2 * index + 1)]->clear();
    tbPorta[size_t(2 * index)]->clear();
    tbPorta[size_t(2 * index + 1)]->clear();
}

void GeneralPage::chkGSM_Click()
{
    if (silent())
        return;
    // Taken after the silent() test, which would otherwise see this method's own hold on the gate
    // and return every time.
    const EventGate::Scope quiet(gate_);
    StoreGprsEnabled(st_.par, chkGSM->isChecked());
}

void GeneralPage::chkPriority_Click()
{
    if (silent())
        return;
    StorePriority(st_.par, chkPriority->isChecked());
}

void GeneralPage::chkInterfacce_Click(int index)
{
    if (silent() || index < 0 || index > 1)
        return;
    // Needed for both branches: writeLanAndMail() selects mail and network options, and the GSM
    // branch may untick chkGSM. Without the scope their handlers would store those values as if
    // the user had chosen them.
    const EventGate::Scope quiet(gate_);
    const bool ticked = chkInterfacce[size_t(index)]->isChecked();
    if (index == 1) {
        // Stored first, because writeLanAndMail() shows what the working set holds at that moment.
        // Unticking leaves the texts in the boxes as they are.
        StoreEthernetInterface(st_.par, ticked);
        // The LAN and mail boxes were left empty while Ethernet was off: they
        // show the addresses of the working set now.
        if (ticked)
            writeLanAndMail();
        return;
    }
    // A true result means the GPRS tick has to go along with the interface.
    if (StoreGsmInterface(st_.par, ticked))
        chkGSM->setChecked(false);
}

namespace {

// Check1 and Check2 are help buttons drawn as check boxes.
void HelpFromBox(QCheckBox *box, EventGate &gate, const QString &text)
{
    if (gate.NoEventi())
        return;
    // Unticking the box emits toggled and enters the same handler again; the scope makes that
    // second call return at the test above. Without it the help would be shown twice for one
    // click.
    const EventGate::Scope quiet(gate);
    box->setChecked(false);
    ShowHelp(box, text);
}

}  // namespace

void GeneralPage::Check1_Click()
{
    HelpFromBox(Check1, gate_, SimApnHelpText());
}

void GeneralPage::Check2_Click()
{
    HelpFromBox(Check2, gate_, PeripheralCodeHelpText());
}
