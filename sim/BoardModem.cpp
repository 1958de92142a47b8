// The board's side of its GSM modem: in transparent mode (after a handshake
// with '#') the line's bytes up to the next SYN go to the modem, and what the
// modem answers goes out on the line like any reply.
#include "Board.h"

namespace simboard {

bool Board::feedModem()
{
    rx_.remove(0, modem_.receive(rx_, now_));
    tried_ = 0;
    return !rx_.isEmpty();
}

void Board::relayModem()
{
    if (QByteArray m = modem_.takeDue(now_); !m.isEmpty())
        transmit(LogEntry{now_, QStringLiteral("tx"), m, m, 0, {}, 0, QStringLiteral("modem"), m});
}

} // namespace simboard
