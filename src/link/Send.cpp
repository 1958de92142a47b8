#include "link/Send.h"

#include <algorithm>

#include "link/Port.h"
#include "AppState.h"

namespace {
// Shorter texts go out in one write; longer ones a byte per write.
constexpr int kOneWriteLimit = 110;
}

bool SendDataClient(AppState &st, const QByteArray &outmsg)
{
    Port *port = st.link.PortaSeriale;
    if (!port)
        return false;
    if (outmsg.size() < kOneWriteLimit)
        return port->write(outmsg) == outmsg.size();
    for (qsizetype i = 0; i < outmsg.size(); ++i)
        if (port->write(outmsg.mid(i, 1)) != 1)
            return false;
    return true;
}

bool SendFrame(AppState &st)
{
    ShellState &sh = st.shell;
    const int ix = sh.IndiceClient;
    if (ix < 0 || ix >= static_cast<int>(sh.PortaAperta.size()) || !sh.PortaAperta[ix]) {
        sh.RetryCount = 0;
        return false;
    }
    const int len = std::clamp(st.link.TxLen, 0, LinkState::BufSize);
    const QByteArray frame(reinterpret_cast<const char *>(st.link.TxBuf.data()), len);
    // A failed write is left to the exchange's time-out.
    SendDataClient(st, frame);
    return true;
}

int Beeps(LinkState &lk, int count)
{
    for (int i = 0; i < count; ++i)
        if (lk.beeper)
            lk.beeper->beep();
    return 0;
}

int ClearRx(AppState &st)
{
    st.shell.RxWork.clear();
    st.shell.BufferRx.clear();
    st.shell.NuoviDatiRx = false;
    st.link.RxLen = 0;
    return 0;
}
