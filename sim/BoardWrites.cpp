// Writes as the board plays them: the record stored, the clock set, a
// status item switched; and the write faults, which answer a write of one
// code otherwise than the board would.
#include "Board.h"

#include "BoardParts.h"

namespace simboard {

using detail::frameEntry;
using detail::le32;
using detail::putLe32;

// The write faults: a write of the fault's code answered otherwise than the
// board would, and not stored. True when one played.
bool Board::playWriteFault(const Record &r, const QByteArray &plain, LogEntry &e)
{
    if (!opt_.faults.refuseWriteCode.isEmpty() && r.code == opt_.faults.refuseWriteCode) {
        e.note = QStringLiteral("refused: fault refuse-write");
        log(e);
        sendLetter(opt_.faults.refuseLetter, QStringLiteral("write refused"));
        return true;
    }
    if (!opt_.faults.unsolicitedOnWrite.isEmpty() && r.code == opt_.faults.unsolicitedOnWrite) {
        opt_.faults.unsolicitedOnWrite.clear();   // once
        e.note = QStringLiteral("not stored: answered with a status message (fault unsolicited-on-write)");
        log(e);
        sendSpontaneous(false);
        return true;
    }
    if (!opt_.faults.handshakeOnWrite.isEmpty() && r.code == opt_.faults.handshakeOnWrite) {
        opt_.faults.handshakeOnWrite.clear();   // once
        e.note = QStringLiteral("not stored: the board restarts and opens a handshake (fault handshake-on-write)");
        log(e);
        // A freshly started board greets the line with a plain handshake of its own.
        QByteArray h = header();
        h.append('@');
        putLe32(h, opt_.random());
        for (int i = 3; i >= 0; --i)
            h.append(char(opt_.ident[i]));
        appendCrc(h);
        LogEntry t = frameEntry("tx", h, h);
        t.note = QStringLiteral("handshake of the board's own");
        transmit(t);
        return true;
    }
    if (!opt_.faults.echoOnWrite.isEmpty() && r.code == opt_.faults.echoOnWrite) {
        opt_.faults.echoOnWrite.clear();
        e.note = QStringLiteral("not stored: echoed back (fault echo-write)");
        log(e);
        LogEntry t = frameEntry("tx", lastRxWire_, plain);
        t.note = QStringLiteral("echo of the frame received");
        transmit(t);
        return true;
    }
    if (!opt_.faults.otherCodeOnWrite.isEmpty() && r.code == opt_.faults.otherCodeOnWrite) {
        opt_.faults.otherCodeOnWrite.clear();
        e.note = QStringLiteral("not stored: acknowledged by another code (fault other-code-ack)");
        log(e);
        QByteArray f;
        f.append(char(kSync));
        f.append(char(opt_.address));
        putLe32(f, opt_.code + 1);
        f.append('+');
        sendScrambled(f, true, {}, 0, QStringLiteral("acknowledgement from code %1").arg(opt_.code + 1));
        return true;
    }
    return false;
}

void Board::handleWrite(const QByteArray &plain, LogEntry &e)
{
    const int n = int(plain.size());
    if (n < 19) {
        e.note = QStringLiteral("malformed write request");
        log(e);
        sendLetter('F', QStringLiteral("write refused: too short"));
        return;
    }
    Record r{plain.mid(7, 4), uint8_t(plain[11]), uint8_t(plain[12]), {}};
    const int len = uint8_t(plain[13]) | (uint8_t(plain[14]) << 8);
    e.code = r.code;
    if (15 + len + 4 != n) {
        e.note = QStringLiteral("malformed write request: Len %1 in a frame of %2 bytes").arg(len).arg(n);
        log(e);
        sendLetter('F', QStringLiteral("write refused: length"));
        return;
    }
    r.data = plain.mid(15, len);
    if (playWriteFault(r, plain, e))
        return;
    if (r.code == "TIME") {
        // The clock: hour, minute, second, weekday, day, month, year of the century.
        QDateTime set;
        if (len == 7) {
            auto at = [&r](int i) { return int(uint8_t(r.data[i])); };
            const QDate d(2000 + at(6), at(5), at(4));
            const QTime t(at(0), at(1), at(2));
            if (d.isValid() && t.isValid())
                set = QDateTime(d, t);
        }
        if (!set.isValid()) {
            e.note = QStringLiteral("refused: not a date and time");
            log(e);
            sendLetter('F', QStringLiteral("write refused"));
            return;
        }
        clockOffsetSecs_ = opt_.clock().secsTo(set);
        e.note = QStringLiteral("clock set to %1").arg(set.toString(Qt::ISODate));
        log(e);
        sendLetter('+', QStringLiteral("write acknowledged"));
        return;
    }
    if (writeStatus(r, e))
        return;
    Memory copy = opt_.memory;
    if (!copy.replace(r)) {
        e.note = QStringLiteral("refused: bad record");
        log(e);
        sendLetter('F', QStringLiteral("write refused"));
        return;
    }
    e.note = QStringLiteral("write stored");
    log(e);
    sendLetter('+', QStringLiteral("write acknowledged"));
    opt_.memory = copy;
    // Code and address change once the acknowledgement is out.
    if (r.code == "PCD3" && r.data.size() == 4)
        opt_.code = le32(r.data, 0);
    if (r.code == "CHAN" && r.data.size() == 1 && uint8_t(r.data[0]) <= 32)
        opt_.address = uint8_t(r.data[0]);
}

} // namespace simboard
