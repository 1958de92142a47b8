#pragma once
// The value rules of tabs 1 and 2 of the parameter window, without widgets:
// what the fillers show and correct, and what the tab 1-2 choices store and
// mark.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

#include "params/ParamState.h"

namespace editor {

// tbDATA: "dd/mm/2yyy" from ParamSet.DataDefault (year byte 7 -> "2007").
QString DataText(const std::array<uint8_t, 3> &date);
// Protocol caption beside "Protocollo:".
QString ProtocolCaption(uint8_t protocollo);

// comboGestore: entry 0 "---Access Point Name---", 1..3 the operators.
constexpr int kGestoreCount = 4;
QString GestoreName(int entry);
// The usual access point name of operator entry 1..3 (empty for any other).
QByteArray GestorePreset(int entry);
// The entry whose preset equals apn, else 0.
int GestoreEntryForApn(const QByteArray &apn);
// comboGestore's choice: entries 1..3 write their preset into ParamSet.GPap
// (and GPapLen) and mark GPap when it differs from ParamSetRead; true when
// entry was a preset.
bool StoreGestore(ParamState &par, int entry);

// ComboIC: the item the filler selects (ID2: address + 1; ID3: 0), and
// whether the filler marks CHAN (ID3 with an address above 0).
int ChannelItem(const ParGPRS &ps);
// formProgGPRS.SalvaCanale on list index; returns the item the list must
// show afterwards (the index itself, or 1 after a refused ID2 channel, when
// refused is set). Marks CHAN when PeriphAddr differs from ParamSetRead.
int SalvaCanale(ParamState &par, int index, bool &refused);
QString ChannelRefusalText();

// Remote port text valid for IniChangeProto: a number 1..65535 ("" reads 0).
bool PortInRange(const QByteArray &text);

// opbRete: the option the filler selects, and the FWnt[2] the choice stores.
int ReteOption(const ParGPRS &ps);
uint8_t ReteFWnt(uint8_t fwnt2, int option);
// opbRete's choice: stores FWnt[2] and marks FWnt.
void StoreRete(ParamState &par, int option);
// opbMAIL's choice: MLmd = option, marked when it differs.
void StoreMail(ParamState &par, int option);

// The caption of framInternet(2) for opbMostra(2).
QString LanFrameCaption(bool wrkmLan, bool ethernetBoxEnabled);

// comboCALL: the item shown for LFTO; -1 (no entry) for a value above 192.
int CallItem(int32_t lfto);
// comboCALL's choice: LFTO = index, marked when it differs; true when the
// voice-call warning is due (index above 0, no number 1..4 marked for voice).
bool StoreCall(ParamState &par, int index);
QString CallWarningText();

// MostraGsm step 8: the answer time-out grows by 2 when it is not above the
// GPRS wait, then becomes 25 outside 20..45; ASTO marked on either change.
void CorrectAsto(ParamState &par);

}  // namespace editor
