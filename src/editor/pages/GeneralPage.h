#pragma once
// Tab 1 "Codice e percorsi di rete" (framePara(0)): identity, protocol,
// channel, SIM and APN, the two alarm-receiver servers, the interfaces and
// the LAN and e-mail settings. fill() is formProgGPRS.MostraGenerali with
// formProgGPRS.IniChangeProto; the handlers of the tab's lists and options
// store and mark through editor/rules.
#include <array>

#include "editor/pages/EditorPage.h"

class AddressFields;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class GeneralPage : public EditorPage {
    Q_OBJECT
public:
    GeneralPage(AppState &st, editor::EventGate &gate, QWidget *parent = nullptr);

    void fill() override;
    void entryCommitted(QWidget *field) override;

    // formProgGPRS.IniChangeProto: tab 1 follows the protocol in force.
    void IniChangeProto();
    // The code and Ident boxes show the window's identity fields again
    // (the engines wrote ExchangeVars::tbMyCode / tbOmissis).
    void showIdentityFields();
    // After a complete read: tbMyCode takes the background of tbPIN.
    void markReadColours();
    // GSM-ID2 refusal of READ: protocol caption emptied, chkGSM unticked.
    void clearGsmChoice();

    // Handlers of the tab's lists and options.
    void SalvaCanale();
    void comboGestore_Click();
    void opbMAIL_Click(int index);
    void opbRete_Click(int index);
    void opbMostra_Click(int index);
    void PulisciServer(int index);

    // Check boxes of the tab (the address boxes' chkDNS is AddressFields').
    void chkGSM_Click();
    void chkPriority_Click();
    void chkInterfacce_Click(int index);
    // Help boxes that act as buttons: never left ticked.
    void Check1_Click();
    void Check2_Click();

    QLineEdit *tbDATA = nullptr;
    QLineEdit *tbMyCode = nullptr;
    QLineEdit *tbOmissis = nullptr;
    QLabel *lablCENTRO = nullptr;
    QComboBox *comboPROT = nullptr;
    QComboBox *ComboIC = nullptr;
    QLineEdit *tbPIN = nullptr;
    QLineEdit *tbAPN = nullptr;
    QCheckBox *chkGSM = nullptr;
    QCheckBox *Check1 = nullptr;
    QCheckBox *Check2 = nullptr;  // "Nota per collegamento con Orba Maxi"
    QComboBox *comboGestore = nullptr;
    std::array<QLabel *, 5> lbltf{};
    std::array<QLabel *, 7> lblMyCod{};
    QLabel *lablmodel7 = nullptr;
    // The address boxes and their checks (PROGRAM's address refusals).
    AddressFields *addresses = nullptr;
    // AddressFields' boxes, placed on this tab.
    std::array<QLineEdit *, 5> tbDNS{};
    std::array<QLineEdit *, 4> tbIPFw{};
    std::array<QLineEdit *, 4> tbPorta{};
    QCheckBox *chkPriority = nullptr;
    std::array<QLineEdit *, 4> tbLAN{};
    QLineEdit *tbFrom = nullptr;
    std::array<QLineEdit *, 2> tbUserPwd{};
    std::array<QRadioButton *, 3> opbMAIL{};
    std::array<QRadioButton *, 2> opbRete{};
    std::array<QRadioButton *, 3> opbMostra{};
    std::array<QCheckBox *, 2> chkInterfacce{};
    std::array<QGroupBox *, 3> framInternet{};
    QGroupBox *Frame10 = nullptr;
    QFrame *hidden = nullptr;  // this tab's controls that frameGarbage keeps from view

private:
    void build();
    void writeServers();
    void writeLanAndMail();
    void writeInterfaces();
};
