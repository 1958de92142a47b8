#pragma once
#include <QByteArray>

struct AppState;
struct LinkState;

// Send path and small link routines.

// formContainer.SendDataClient: fewer than 110 bytes in one write, otherwise
// one write per byte. False when there is no port or a write failed (the
// remaining bytes are then not written).
bool SendDataClient(AppState &st, const QByteArray &outmsg);
// TxBuf[0..TxLen-1] through SendDataClient. With PortaAperta[IndiceClient]
// false: nothing written, RetryCount := 0, false. A failed write is not
// reported (true).
bool SendFrame(AppState &st);
// count system beeps (none for count < 1) through lk.beeper; returns 0.
int Beeps(LinkState &lk, int count);
// RxWork, BufferRx emptied, NuoviDatiRx false, RxLen 0; returns 0.
int ClearRx(AppState &st);
