#pragma once
// What the editor's check boxes store and mark. Each stores the tick into
// its ParamSet field and marks the parameter when the field now differs
// from the as-read copy; none clears a mark. The pages call these from the
// boxes' handlers and only apply the enabling the result asks for.
#include <QString>

#include "params/ParamState.h"

namespace editor {

// chkDNS(k), "Risolvi DNS in IP": GPdn[k]. Before GPdn has been read or
// loaded (its entry still Pending) nothing is stored: false.
bool StoreDnsResolution(ParamState &par, int k, bool ticked);

// chkPriority, "Destinazione prioritaria": LSpr.
void StorePriority(ParamState &par, bool ticked);

// chkGSM, "GPRS abilitato": GPRS = tick, the GSM data mode the opposite;
// marks GPRS.
void StoreGprsEnabled(ParamState &par, bool ticked);

// chkInterfacce(0), "Gsm-Gprs": WRKmGsm. Unticking also switches GPRS and
// the GSM data mode off; GPRS and WRKm are marked by their own fields.
// True when chkGSM must be unticked.
bool StoreGsmInterface(ParamState &par, bool ticked);

// chkInterfacce(1), "Ethernet": WRKmLan; marks WRKm.
void StoreEthernetInterface(ParamState &par, bool ticked);

// chkRiavvio: WRKmRiavvio; marks WRKm.
void StoreSafetyRestart(ParamState &par, bool ticked);

// chkVeloce: the fast GSM data call (bearer 71) or the ordinary one (7); marks CBST.
inline constexpr int16_t kFastCallBearer = 71;
inline constexpr int16_t kNormalCallBearer = 7;
void StoreFastCall(ParamState &par, bool ticked);

// chkTx(3n + kind): kind 0 SMS, 1 DATI, 2 FONIA of telephone number n
// (0..3). Ticking it while the number is empty is refused: nothing is stored
// and false comes back (the box goes unticked again). TELF is marked when
// any flag of number n differs, in every case.
bool StoreCallKind(ParamState &par, int box, bool ticked, bool numberEmpty);

// chkUImpU(i): output i pulsed or not; marks OUTM.
void StorePulsedOutput(ParamState &par, int output, bool ticked);
// The pulse-time field beside it: the stored time while pulsed, "-----" when not.
QString PulseTimeText(const ParGPRS &p, int output);

// chkTxDia(i): 0 mains failure (ACsm), 1 low battery (BTsm), 2 tamper (TPsm).
void StoreDiagnosticTransmission(ParamState &par, int box, bool ticked);

// chkNewDiag(k): ALsm[k]. Ticking k = 2 (jammer detect) also switches
// jammer detection on; when the read copy had it off, JAMM, MNPL and DCMN
// are marked, as they travel together. True when the page must select
// "SI" of jammer detection.
bool StoreNewDiagnostic(ParamState &par, int k, bool ticked);

}  // namespace editor
