#pragma once
#include <QByteArray>

struct LinkState;

// Send path and small link routines.

// count system beeps (none for count < 1) through lk.beeper; returns 0.
int Beeps(LinkState &lk, int count);

namespace lnk {

// formContainer.SendDataClient on lk.PortaSeriale: fewer than 110 bytes in
// one write, otherwise one write per byte. False when there is no port or a
// write failed (the remaining bytes are then not written).
bool SendDataClient(LinkState &lk, const QByteArray &outmsg);
// TxBuf[0..TxLen-1] through SendDataClient. A failed write is left to the
// exchange's time-out. Whether the port is open is the caller's word.
void SendFrame(LinkState &lk);
// The link's side of ClearRx: RxLen 0.
void ClearRx(LinkState &lk);

} // namespace lnk
