/*
 * Passes finished frames to the serial port and rings the beeper, both reached through LinkState
 * pointers that may be null.
 */
#include "link/Send.h"

#include <algorithm>

#include "link/LinkState.h"
#include "link/Port.h"

namespace {
// Shorter texts go out in one write; longer ones a byte per write.
constexpr int kOneWriteLimit = 110;
}

int Beeps(LinkState &lk, int count)
{
    for (int i = 0; i < count; ++i)
        if (lk.beeper)
            lk.beeper->beep();
    return 0;
}

namespace lnk {

bool SendDataClient(LinkState &lk, const QByteArray &outmsg)
{
    Port *port = lk.PortaSeriale;
    if (!port)
        return false;
    if (outmsg.size() < kOneWriteLimit)
        return port->write(outmsg) == outmsg.size();
    for (qsizetype i = 0; i < outmsg.size(); ++i)
        if (port->write(outmsg.mid(i, 1)) != 1)
            return false;
    return true;
}

void SendFrame(LinkState &lk)
{
    // Keeps the copy inside TxBuf whatever TxLen holds; a negative length becomes an empty frame.
    const int len = std::clamp(lk.TxLen, 0, LinkState::BufSize);
    const QByteArray frame(reinterpret_cast<const char *>(lk.TxBuf.data()), len);
    SendDataClient(lk, frame);
}

void ClearRx(LinkState &lk)
{
    lk.RxLen = 0;
}

} // namespace lnk
