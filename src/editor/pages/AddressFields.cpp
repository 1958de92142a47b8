/*
 * Builds the address boxes, verdict labels and DNS tick boxes as children of the given page and
 * passes what is typed to the address rules. An accepted entry reaches entryCommitted, which hands
 * the texts of the boxes to the rules, shows the firewall addresses that come back and, for the
 * two server boxes, has CheckQuery judge the address now in the set. SalvaIndirizzi does the
 * storing for the whole set in one call. The DNS flags are written through chkDNS_Click, both when
 * the user ticks a box and when CheckQuery sets one from a verdict.
 */
#include "editor/pages/AddressFields.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include "AppState.h"
#include "controls/VbColor.h"
#include "editor/rules/CheckBoxes.h"
#include "link/Cp1252.h"

namespace {

constexpr quint32 kNeutral = 0x800000;  // dark blue
constexpr quint32 kError = 0xFF;        // red

// Width, tool tip, key filter and check come from the entry-field rules
// (the page's EntryBinder), as for every other entry field.
QLineEdit *box(const QString &name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

}  // namespace

AddressFields::AddressFields(AppState &st, editor::EventGate &gate, QWidget *page)
    : QObject(page), st_(st), gate_(gate)
{
    for (int i = 0; i < 5; ++i)
        tbDNS[i] = box(QStringLiteral("tbDNS(%1)").arg(i), page);
    for (int k = 0; k < 2; ++k) {
        labelFormato[k] = new QLabel(page);
        labelFormato[k]->setObjectName(QStringLiteral("labelFormato(%1)").arg(k));
        chkDNS[k] = new QCheckBox(QStringLiteral("Risolvi DNS in IP"), page);
        chkDNS[k]->setObjectName(QStringLiteral("chkDNS(%1)").arg(k));
        // toggled also fires when code changes the box, so CheckQuery blocks it and calls the
        // handler itself.
        connect(chkDNS[k], &QCheckBox::toggled, this, [this, k] { chkDNS_Click(k); });
    }
    for (int i = 0; i < 4; ++i)
        tbLAN[i] = box(QStringLiteral("tbLAN(%1)").arg(i), page);
    for (int i = 0; i < 4; ++i) {
        tbIPFw[i] = box(QStringLiteral("tbIPFw(%1)").arg(i), page);
        tbIPFw[i]->setReadOnly(true);  // locked: the code fills them
    }
}

editor::AddressBoxes AddressFields::boxes() const
{
    editor::AddressBoxes b;
    for (size_t i = 0; i < 5; ++i)
        b.tbDNS[i] = Cp1252::fromText(tbDNS[i]->text());
    for (size_t i = 0; i < 4; ++i) {
        b.tbIPFw[i] = Cp1252::fromText(tbIPFw[i]->text());
        b.tbLAN[i] = Cp1252::fromText(tbLAN[i]->text());
    }
    return b;
}

bool AddressFields::CheckQuery()
{
    for (size_t k = 0; k < 2; ++k) {
        const auto v = editor::ClassifyServer(st_.par.ParamSet.GPip[k]);
        labelFormato[k]->setText(QString::fromUtf8(editor::VerdictText(v)));
        QPalette pal = labelFormato[k]->palette();
        pal.setColor(QPalette::WindowText, vbColor(editor::VerdictIsError(v) ? kError : kNeutral));
        labelFormato[k]->setPalette(pal);
        {
            // Without the blocker, setChecked would run chkDNS_Click for an empty server as well
            // and overwrite the flag that must be kept.
            const QSignalBlocker quiet(chkDNS[k]);
            chkDNS[k]->setChecked(editor::VerdictWantsDns(v));
        }
        // GPdn follows the verdict of a server named; an empty one keeps its flag.
        if (v != editor::ServerVerdict::Empty)
            chkDNS_Click(int(k));
    }
    // Returned only after both verdicts are on screen, so a bad first server does not hide the
    // state of the second.
    return editor::ServersAcceptable(st_.par.ParamSet);
}

void AddressFields::SalvaIndirizzi()
{
    const editor::AddressBoxes b = editor::SalvaIndirizzi(st_.par);
    editor::EventGate::Scope quiet(gate_);
    for (size_t i = 0; i < 4; ++i)
        tbIPFw[i]->setText(Cp1252::toText(b.tbIPFw[i]));
}

void AddressFields::chkDNS_Click(int k)
{
    // Tested while still signed: -1 cast to size_t would index far outside the array.
    if (k < 0 || k > 1)
        return;
    editor::StoreDnsResolution(st_.par, k, chkDNS[size_t(k)]->isChecked());
}

void AddressFields::entryCommitted(QWidget *field)
{
    // A server or mail box just stored: the firewall of its server follows
    // (formProgGPRS.SalvaIndirizzoServer), and a server's verdict is shown.
    for (int index = 0; index < 5; ++index) {
        // A field that is none of the five boxes, such as a LAN box, matches nothing and has no
        // effect here.
        if (field != tbDNS[size_t(index)])
            continue;
        editor::AddressBoxes b = boxes();
        editor::SalvaIndirizzoServer(st_.par, b, index);
        for (size_t i = 0; i < 4; ++i)
            tbIPFw[i]->setText(Cp1252::toText(b.tbIPFw[i]));
        // Only boxes 0 and 1 have a verdict label; 2 to 4 end with the firewall update.
        if (index <= 1)
            CheckQuery();
    }
}
