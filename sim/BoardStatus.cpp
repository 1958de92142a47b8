// The board's side of the status board: its spontaneous status messages,
// sent when a fault asks for them (unsolicited, unsolicited-long), and the
// writes of its status items. The board's own handshake and SYNC are in
// StatusBoard.cpp beside their bodies.
#include "Board.h"

#include "StatusBoard.h"

namespace simboard {

QByteArray Board::spontaneousRecords(bool longForm)
{
    auto rec = [](const char *code, int count, const QByteArray &data) {
        return Record{QByteArray(code), 0, uint8_t(count), data}.bytes();
    };
    QByteArray b;
    if (longForm) {
        b.append(rec("INst", 8, QByteArray::fromHex("ff00ffffffffffff")));
        b.append(rec("BTst", 1, QByteArray::fromHex("00")));
        b.append(rec("ACst", 1, QByteArray::fromHex("02")));
        b.append(rec("TPst", 1, QByteArray::fromHex("01")));
        b.append(rec("SNst", 1, QByteArray::fromHex("00")));
    }
    b.append(rec("SYst", 4, QByteArray::fromHex("83000000")));
    if (!longForm)
        b.append(rec("ALst", 1, QByteArray::fromHex("00000000")));
    return b;
}

void Board::sendSpontaneous(bool longForm)
{
    QByteArray f = header();
    f.append('-');
    f.append(spontaneousRecords(longForm));
    sendScrambled(f, false, {}, 0,
                  longForm ? QStringLiteral("spontaneous status message (long)")
                           : QStringLiteral("spontaneous status message"));
}

// The status message a fault asks for after the last block reply, timed from
// the moment that reply has left.
void Board::scheduleUnsolicited()
{
    if (opt_.faults.unsolicitedMs >= 0) {
        unsolicitedAt_ = lastEndUs_ + qint64(opt_.faults.unsolicitedMs) * 1000;
        unsolicitedLong_ = false;
    } else if (opt_.faults.unsolicitedLongMs >= 0) {
        unsolicitedAt_ = lastEndUs_ + qint64(opt_.faults.unsolicitedLongMs) * 1000;
        unsolicitedLong_ = true;
    }
}

void Board::sendUnsolicitedWhenDue()
{
    if (unsolicitedAt_ >= 0 && now_ >= unsolicitedAt_) {
        unsolicitedAt_ = -1;
        if (linked_ && !restarting())
            sendSpontaneous(unsolicitedLong_);
    }
}

// A write of a status item: outputs, total control, the other live items.
// False when the record is not a status item.
bool Board::writeStatus(const Record &r, LogEntry &e)
{
    if (QString note; const char letter = status::applyWrite(opt_.status, r, note)) {
        e.note = note;
        log(e);
        sendLetter(letter, letter == 'F' ? QStringLiteral("write refused") : QStringLiteral("write acknowledged"));
        return true;
    }
    if (const Record *st = opt_.status.find(r.code)) {
        if (r.data.size() != st->data.size()) {
            e.note = QStringLiteral("refused: %1 takes %2 bytes").arg(QString::fromLatin1(r.code)).arg(st->data.size());
            log(e);
            sendLetter('F', QStringLiteral("write refused"));
            return true;
        }
        opt_.status.replace(r);
        e.note = QStringLiteral("status written");
        log(e);
        // Output switching is confirmed with the positive reply.
        sendLetter(r.code == "OTst" ? 'O' : '+', QStringLiteral("write acknowledged"));
        return true;
    }
    return false;
}

} // namespace simboard
