#pragma once
// The server, mail and LAN address boxes with their verdict labels and
// "Risolvi DNS in IP" boxes. A widget of its own so the page that shows it
// only places it; the programming command reaches it through the window.
#include <QWidget>
#include <array>

#include "editor/rules/Addresses.h"
#include "editor/rules/EventGate.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QFrame;
struct AppState;

class AddressFields : public QWidget {
    Q_OBJECT
public:
    AddressFields(AppState &st, editor::EventGate &gate, QWidget *parent = nullptr);

    // The boxes from ParamSet, then the verdicts.
    void fill();
    // formProgGPRS.CheckQuery: the verdict of each server address shown;
    // false when one is an invalid IP address.
    bool CheckQuery();
    // PROGRAM's LAN check: every non-empty tbLAN box is an address.
    bool CheckIpLan() const;
    // PROGRAM: SalvaIndirizzoServer 0..4, then SalvaIndirizzoLan 0..3.
    void SalvaIndirizzi();

    // The box texts as bytes.
    editor::AddressBoxes boxes() const;

    std::array<QLineEdit *, 5> tbDNS{};
    std::array<QLineEdit *, 4> tbIPFw{};   // in a container the user never sees
    std::array<QLineEdit *, 4> tbLAN{};
    std::array<QLabel *, 2> labelFormato{};
    std::array<QCheckBox *, 2> chkDNS{};

private:
    void tbDNS_Validate(int index);
    void tbLAN_Validate(int index);
    void showBoxes(const editor::AddressBoxes &b);

    AppState &st_;
    editor::EventGate &gate_;
    QFrame *frameFirewall_ = nullptr;
};
