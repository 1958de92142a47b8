#pragma once
// The server, mail and LAN address boxes of tab 1 with their verdict labels
// and "Risolvi DNS in IP" boxes, and their checks. It builds the boxes as
// children of its page, which places them in its frames; the programming
// command reaches it through the window.
#include <QObject>
#include <array>

#include "editor/rules/Addresses.h"
#include "editor/rules/EventGate.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QWidget;
struct AppState;

class AddressFields : public QObject {
    Q_OBJECT
public:
    AddressFields(AppState &st, editor::EventGate &gate, QWidget *page);

    // formProgGPRS.CheckQuery: the verdict of each server address shown;
    // false when one is an invalid IP address.
    bool CheckQuery();
    // PROGRAM: SalvaIndirizzoServer 0..4, then SalvaIndirizzoLan 0..3, on
    // the set; the firewall boxes show what was stored.
    void SalvaIndirizzi();

    // chkDNS(k): GPdn[k] follows the box, once GPdn has been read or loaded.
    // It ignores NoEventi: CheckQuery runs it while the tab is filled.
    void chkDNS_Click(int k);

    // The box texts as bytes.
    editor::AddressBoxes boxes() const;

    std::array<QLineEdit *, 5> tbDNS{};
    std::array<QLineEdit *, 4> tbIPFw{};   // filled by code only
    std::array<QLineEdit *, 4> tbLAN{};
    std::array<QLabel *, 2> labelFormato{};
    std::array<QCheckBox *, 2> chkDNS{};

    // An address box's value was accepted (its check is the entry-field
    // rule of tbDNS, tbIPFw, tbLAN): what follows it.
    void entryCommitted(QWidget *field);

private:
    AppState &st_;
    editor::EventGate &gate_;
};
