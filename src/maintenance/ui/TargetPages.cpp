/*
 * Lays out the tabs of the maintenance window and paints their status labels. The constructors
 * enter status labels in a LabelMap and command buttons in a ButtonMap, both passed in by
 * reference, so the window can reach a widget by its key without knowing the page. Check boxes and
 * radio buttons are kept as page members instead, for reading back. Later changes go through
 * PaintLabel, which touches just the parts a LabelPaint carries. EventsPage differs: it uses
 * neither map and fills its own labels from the stored events.
 */
#include "maintenance/ui/TargetPages.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "AppState.h"
#include "archive/EventRecords.h"
#include "archive/ui/EventLabels.h"
#include "controls/VbColor.h"
#include "editor/pages/PageWidgets.h"

namespace maintenance::ui {

namespace {

using editor::pages::CommandButton;
using editor::pages::Indexed;

// Makes the sunken box for one status and enters it under {which, i}. The key must be unique
// across the pages: a second label with the same key would take over the entry and the first would
// stay at "?".
QLabel *statusLabel(LabelMap &labels, StatusLabel which, int i, const char *name, QWidget *parent)
{
    auto *l = editor::pages::label(Indexed(name, i), QStringLiteral("?"), parent);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumWidth(90);
    // Without this a plain label does not fill its background, and the colour given by SetBack
    // would not show.
    l->setAutoFillBackground(true);
    labels[{which, i}] = l;
    return l;
}

// The index is the button's key as well as part of its object name. It is a command number and not
// a position: the pages use 0, 1, 2, 4, 6, 8, 9 and 15, so gaps are fine but a repeated number
// would replace an earlier button in the map.
qxButtons_H *command(ButtonMap &buttons, int index, const QString &caption, QWidget *parent)
{
    auto *b = CommandButton(caption, parent, Indexed("cmdread", index));
    b->setMinimumWidth(260);
    buttons[index] = b;
    return b;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

}  // namespace

// A system colour code is not an RGB value, so the text colour is then taken from the parent. The
// label's own palette would not do, as it may still hold the colour of an earlier status. The
// label must therefore have a parent.
void SetFore(QLabel *l, quint32 colour)
{
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText,
               StatusColor::IsSystemColor(colour) ? l->parentWidget()->palette().color(QPalette::WindowText)
                                                  : vbColor(colour));
    l->setPalette(p);
}

// Changes only this label's palette, and shows only where the label fills its own background.
void SetBack(QLabel *l, quint32 colour)
{
    QPalette p = l->palette();
    p.setColor(QPalette::Window, vbColor(colour));
    l->setPalette(p);
}

// Text, fore and back are each optional, and one that is not set leaves the label as it was: a
// paint with only back recolours the box and keeps its text. A null label is ignored, so the
// result of a failed lookup can be passed in.
void PaintLabel(QLabel *l, const LabelPaint &p)
{
    if (!l)
        return;
    if (p.text)
        l->setText(*p.text);
    if (p.fore)
        SetFore(l, *p.fore);
    if (p.back)
        SetBack(l, *p.back);
}

InputsPage::InputsPage(LabelMap &labels, ButtonMap &buttons, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("framInput"));
    auto *v = new QVBoxLayout(this);
    auto *in = new QGroupBox(QStringLiteral("Stato degli ingressi digitali"), this);
    auto *gi = new QGridLayout(in);
    // The captions count from 1 and the keys from 0, so input 1 is {lblINP, 0}. The other pages
    // number their labels the same way.
    for (int k = 0; k < 8; ++k) {
        gi->addWidget(caption(QString::number(k + 1), in), 0, k);
        gi->addWidget(statusLabel(labels, StatusLabel::lblINP, k, "lblINP", in), 1, k);
    }
    v->addWidget(in);
    auto *dia = new QGroupBox(QStringLiteral("Diagnostica e servizi"), this);
    auto *gd = new QGridLayout(dia);
    // The position in this list is the lblDia index, so "Tamper" heads {lblDia, 2}. Changing the
    // order of the texts alone would put readings under the wrong heading.
    const char *const names[5] = {"Filtro rete", "Batteria", "Tamper", "Orologio", "Rete"};
    for (int k = 0; k < 5; ++k) {
        gd->addWidget(caption(QString::fromLatin1(names[k]), dia), 0, k);
        gd->addWidget(statusLabel(labels, StatusLabel::lblDia, k, "lblDia", dia), 1, k);
    }
    const char *const lamps[3] = {"LAN:", "REGISTRAZIONE:", "JAMMER:"};
    // Three parallel arrays: lamp k takes its text, its map key and its object name from the same
    // position, so an entry has to be added or moved in all of them together.
    const StatusLabel lampLabels[3] = {StatusLabel::labelLink, StatusLabel::labelRegistrato, StatusLabel::labelJammer};
    const char *const lampNames[3] = {"labelLink", "labelRegistrato", "labelJammer"};
    for (int k = 0; k < 3; ++k) {
        // Caption and lamp sit side by side, so lamp k takes columns 2k and 2k+1: "JAMMER:" is in
        // column 4 and its lamp in column 5.
        gd->addWidget(caption(QString::fromLatin1(lamps[k]), dia), 2, 2 * k);
        auto *l = editor::pages::label(QString::fromLatin1(lampNames[k]), QStringLiteral("   "), dia);
        l->setAutoFillBackground(true);
        l->setFrameShape(QFrame::Panel);
        // Gives the lamp its reset colour at once, so it has a defined look before any status is
        // painted.
        SetBack(l, StatusColor::IndicatorReset);
        // Each lamp has a StatusLabel value of its own, so the index part of the key is 0 for all
        // three.
        labels[{lampLabels[k], 0}] = l;
        gd->addWidget(l, 2, 2 * k + 1);
    }
    v->addWidget(dia);
    auto *row = new QHBoxLayout;
    lablEVENTI = editor::pages::label(QStringLiteral("lablEVENTI"), QStringLiteral(" "), this);
    // The low byte is red, so 0x0000FF shows the text in red, not blue.
    SetFore(lablEVENTI, 0x0000FF);
    lablCount = editor::pages::label(QStringLiteral("lablCount"), QStringLiteral("0"), this);
    row->addWidget(lablEVENTI, 1);
    row->addWidget(new QLabel(QStringLiteral("Messaggi spontanei ricevuti:"), this));
    row->addWidget(lablCount);
    v->addLayout(row);
    auto *cmds = new QHBoxLayout;
    cmds->addWidget(command(buttons, 0, QStringLiteral("Lettura stato ingressi e stato alimentazioni"), this));
    cmds->addWidget(command(buttons, 15, QStringLiteral("Lettura diagnostica connessioni"), this));
    v->addLayout(cmds);
}

OutputsPage::OutputsPage(LabelMap &labels, ButtonMap &buttons, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("framOutput"));
    auto *v = new QVBoxLayout(this);
    auto *box = new QGroupBox(QStringLiteral("Stato uscite e comandi di attivazione"), this);
    auto *g = new QGridLayout(box);
    g->addWidget(new QLabel(QStringLiteral("Selezionare le uscite da attivare ed impostare lo stato di comando"), box),
                 0, 0, 1, 8);
    // One grid column per output: its check box, the pair of commands and the status box stand
    // below each other.
    for (int k = 0; k < 8; ++k) {
        chkUS[k] = editor::pages::check(Indexed("chkUS", k), QString::number(k + 1), box);
        g->addWidget(chkUS[k], 1, k);
        auto *pair = new QWidget(box);
        auto *pv = new QVBoxLayout(pair);
        pv->setContentsMargins(0, 0, 0, 0);
        // Each output has its own container and its own group. Radio buttons exclude each other
        // within one parent, so with a shared one a choice for output 2 would clear that of output
        // 1.
        auto *group = new QButtonGroup(pair);
        const QString name = QStringLiteral("opbSTATO%1").arg(k + 1);
        // The name carries the output counted from 1 and Indexed adds the option, so output 1 uses
        // "opbSTATO1" with 0 and 1. The temporary byte array lives until the end of the statement,
        // which keeps the pointer valid during the call.
        opbSTATO[k][0] = editor::pages::option(Indexed(name.toLatin1().constData(), 0), QStringLiteral("Apri"), pair);
        opbSTATO[k][1] = editor::pages::option(Indexed(name.toLatin1().constData(), 1), QStringLiteral("Chiudi"), pair);
        for (auto *o : opbSTATO[k]) {
            group->addButton(o);
            pv->addWidget(o);
        }
        g->addWidget(pair, 2, k);
        g->addWidget(statusLabel(labels, StatusLabel::lblOUT, k, "lblOUT", box), 3, k);
    }
    v->addWidget(box);
    auto *inv = new QGroupBox(QStringLiteral("Inverti predisposizione per comando uscite"), this);
    auto *h = new QHBoxLayout(inv);
    // Option 1 is made and placed before option 0, so it stands on the left; go by the array index
    // and not by the position. The two exclude each other through their common parent, the group
    // box.
    opbComU[1] = editor::pages::option(Indexed("opbComU", 1), QStringLiteral("aCaCaCaC"), inv);
    opbComU[0] = editor::pages::option(Indexed("opbComU", 0), QStringLiteral("CaCaCaCa"), inv);
    h->addWidget(opbComU[1]);
    h->addWidget(opbComU[0]);
    v->addWidget(inv);
    auto *cmds = new QHBoxLayout;
    cmds->addWidget(command(buttons, 2, QStringLiteral("Lettura stato uscite"), this));
    cmds->addWidget(command(buttons, 4, QStringLiteral("Attivazione uscite"), this));
    v->addLayout(cmds);
}

PlantsPage::PlantsPage(LabelMap &labels, ButtonMap &buttons, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("framImpianti"));
    auto *v = new QVBoxLayout(this);
    auto *box = new QGroupBox(QStringLiteral("Stato degli impianti controllati dalla periferica"), this);
    auto *g = new QGridLayout(box);
    for (int k = 0; k < 4; ++k) {
        g->addWidget(caption(QStringLiteral("Impianto %1").arg(k + 1), box), 0, k);
        QLabel *l = statusLabel(labels, StatusLabel::lblIMP, k, "lblIMP", box);
        // Replaces the minimum of 90 set by statusLabel, giving the plant's status more room.
        l->setMinimumWidth(190);
        SetBack(l, StatusColor::PlantReset);
        g->addWidget(l, 1, k);
    }
    v->addWidget(box);
    // The alignment keeps the button at its own width; without it the layout would stretch it
    // across the page.
    v->addWidget(command(buttons, 6, QStringLiteral("Lettura stato impianti"), this), 0, Qt::AlignHCenter);
}

ControlsPage::ControlsPage(LabelMap &labels, ButtonMap &buttons, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("framControlli"));
    auto *v = new QVBoxLayout(this);
    auto *box = new QGroupBox(QStringLiteral("Lettura e comando dello stato di controllo totale degli impianti"), this);
    auto *g = new QGridLayout(box);
    g->addWidget(new QLabel(QStringLiteral("Impianto"), box), 0, 0);
    g->addWidget(new QLabel(QStringLiteral("Azione"), box), 1, 0);
    g->addWidget(new QLabel(QStringLiteral("Stato"), box), 2, 0);
    // Column 0 holds the row headings, so plant k goes in column k + 1.
    for (int k = 0; k < 4; ++k) {
        chkI[k] = editor::pages::check(Indexed("chkI", k), QString::number(k + 1), box);
        g->addWidget(chkI[k], 0, k + 1);
        auto *pair = new QWidget(box);
        auto *pv = new QVBoxLayout(pair);
        pv->setContentsMargins(0, 0, 0, 0);
        auto *group = new QButtonGroup(pair);
        // The pairs lie flat in one array: plant 3 (k = 2) has "Totale" at 4 and "Normale" at 5,
        // and dividing an index by 2 gives back k.
        opbCONTROL[2 * k] = editor::pages::option(Indexed("opbCONTROL", 2 * k), QStringLiteral("Totale"), pair);
        opbCONTROL[2 * k + 1] = editor::pages::option(Indexed("opbCONTROL", 2 * k + 1), QStringLiteral("Normale"), pair);
        for (int j : {2 * k, 2 * k + 1}) {
            group->addButton(opbCONTROL[j]);
            pv->addWidget(opbCONTROL[j]);
        }
        // Each pair starts on "Normale", so a plant has a defined action even if the user only
        // ticks its check box.
        opbCONTROL[2 * k + 1]->setChecked(true);
        g->addWidget(pair, 1, k + 1);
        g->addWidget(statusLabel(labels, StatusLabel::lablCONTROL, k, "lablCONTROL", box), 2, k + 1);
    }
    v->addWidget(box);
    auto *cmds = new QHBoxLayout;
    cmds->addWidget(command(buttons, 8, QStringLiteral("Cambia stati di controllo"), this));
    cmds->addWidget(command(buttons, 9, QStringLiteral("Lettura stati di controllo"), this));
    v->addLayout(cmds);
}

// Each measure has two status labels with the same index, told apart by the StatusLabel part of
// the key: measure 1 is {lblPesi, 0} for the value and {lblSoglia, 0} for the thresholds.
MeasuresPage::MeasuresPage(LabelMap &labels, ButtonMap &buttons, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("framMisure"));
    auto *v = new QVBoxLayout(this);
    auto *box = new QGroupBox(QStringLiteral("Valore delle misure e stato delle soglie di massima e minima"), this);
    auto *g = new QGridLayout(box);
    g->addWidget(new QLabel(QStringLiteral("Valore [pesi]"), box), 1, 0);
    g->addWidget(new QLabel(QStringLiteral("Stato delle soglie"), box), 2, 0);
    for (int k = 0; k < 4; ++k) {
        g->addWidget(caption(QStringLiteral("Misura %1").arg(k + 1), box), 0, k + 1);
        g->addWidget(statusLabel(labels, StatusLabel::lblPesi, k, "lblPesi", box), 1, k + 1);
        g->addWidget(statusLabel(labels, StatusLabel::lblSoglia, k, "lblSoglia", box), 2, k + 1);
    }
    v->addWidget(box);
    v->addWidget(command(buttons, 1, QStringLiteral("Lettura valori analogici e stato soglie"), this), 0,
                 Qt::AlignHCenter);
}

// The labels made here go into members inherited from EventLabels, which is how the shared event
// routine finds them. All have to be assigned before ShowEvent is called.
EventsPage::EventsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("framEvents"));
    auto *g = new QGridLayout(this);
    // Gives the same framed look as statusLabel but starts empty and enters nothing in a map, so
    // PaintLabel calls that go through the LabelMap do not reach these labels.
    auto named = [this](const QString &name) {
        auto *l = editor::pages::label(name, QString(), this);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setAutoFillBackground(true);
        l->setMinimumWidth(70);
        return l;
    };
    QStringList items;
    // The list has one entry per event slot, whether or not an event fills it. Entries count from
    // 1, so combo index 0 reads "E 1".
    for (int i = 0; i < archive::kEventSlots; ++i)
        items << QStringLiteral("E %1").arg(i + 1);
    comboEv = editor::pages::combo(QStringLiteral("comboEv"), items, this);
    lablNEv = named(QStringLiteral("lablNEv"));
    lablDataEv = named(QStringLiteral("lablDataEv"));
    lablRESET = named(QStringLiteral("lablRESET"));
    lablNTX = named(QStringLiteral("lablNTX"));
    g->addWidget(new QLabel(QStringLiteral("N° eventi letti:"), this), 0, 0);
    g->addWidget(lablNEv, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Selezione:"), this), 0, 2);
    g->addWidget(comboEv, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Data evento:"), this), 1, 0);
    g->addWidget(lablDataEv, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Reset:"), this), 1, 2);
    g->addWidget(lablRESET, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("N° Tx:"), this), 1, 4);
    g->addWidget(lablNTX, 1, 5);
    g->addWidget(new QLabel(QStringLiteral("Stato degli ingressi:"), this), 2, 0);
    for (int k = 0; k < 8; ++k) {
        lblINPe[k] = named(Indexed("lblINPe", k));
        g->addWidget(lblINPe[k], 3, k);
    }
    g->addWidget(new QLabel(QStringLiteral("Diagnostica:"), this), 4, 0);
    for (int k = 0; k < 5; ++k) {
        lblDiae[k] = named(Indexed("lblDiae", k));
        g->addWidget(lblDiae[k], 5, k);
    }
    g->addWidget(new QLabel(QStringLiteral("Soglie analogiche"), this), 6, 0);
    g->addWidget(new QLabel(QStringLiteral("Stato impianti"), this), 6, 4);
    // Thresholds and plants share row 7: thresholds take columns 0 to 3 and plants 4 to 7, under
    // the headings at columns 0 and 4. For k = 1 the two labels are in columns 1 and 5.
    for (int k = 0; k < 4; ++k) {
        lblSogliae[k] = named(Indexed("lblSogliae", k));
        lblIMPe[k] = named(Indexed("lblIMPe", k));
        g->addWidget(lblSogliae[k], 7, k);
        g->addWidget(lblIMPe[k], 7, 4 + k);
    }
    const char *const lamps[3] = {"LAN:", "REGISTRAZIONE:", "JAMMER:"};
    // The lamps follow the same 2k and 2k+1 columns as on InputsPage, but here they are plain
    // members and not map entries.
    for (int k = 0; k < 3; ++k) {
        labelConn[k] = named(Indexed("labelConn", k));
        g->addWidget(new QLabel(QString::fromLatin1(lamps[k]), this), 8, 2 * k);
        g->addWidget(labelConn[k], 8, 2 * k + 1);
    }
}

// Works in two steps: the archive turns event n of st.events into a view, with the captions meant
// for this window, and ShowEventView writes that view to the labels. comboEv is not read here, so
// the caller passes the event it wants shown.
void EventsPage::ShowEvent(const AppState &st, int n)
{
    archive::ui::ShowEventView(*this, archive::ShowEvent(st.events, n, archive::TargetCaptions()));
}

}  // namespace maintenance::ui
