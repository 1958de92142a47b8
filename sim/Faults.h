#pragma once
// Faults the simulated board can be told to commit (--fault NAME[=ARG]).
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace simboard {

struct Faults {
    bool silence = false;            // silence: answers nothing at all
    int ignoreHandshakes = 0;        // ignore-handshakes=N: the first N handshakes get no reply
    int badHandshakes = 0;           // bad-handshakes[=N]: the first N handshake replies (all: -1, the default) have a wrong CRC
    int zeroIdent = 0;               // zero-ident[=N]: the first N handshake replies (all: -1) carry Ident 00000000
    int badCrcFrame = 0;             // bad-crc-once[=K]: the K-th scrambled frame sent (default 1) has a wrong CRC
    int missingBlock = 0;            // missing-block=N: block read N (1 TELc.., 2 CALD, 3 PINN..) is never answered
    int cutBlock = 0;                // cut-block=N: the reply to block read N stops half way, every time
    QList<QByteArray> missingRecords;// missing-record=CODE: the record is left out of every reply
    int slowByteMs = 0;              // slow[=MS]: replies go out byte by byte, MS ms apart (default 20)
    QByteArray refuseWriteCode;      // refuse-write=CODE[:L]: a write of CODE is answered with letter L
    char refuseLetter = 'F';         //   (F by default; U, P or T)
    int unsolicitedMs = -1;          // unsolicited[=MS]: a short status message MS ms after the last block reply (default 300)
    int unsolicitedLongMs = -1;      // unsolicited-long[=MS]: the same with the long (79-byte) message
    QByteArray unsolicitedOnWrite;   // unsolicited-on-write=CODE: that write is answered with a status message
    QByteArray handshakeOnWrite;     // handshake-on-write=CODE: that write is answered with a handshake of the board's own (a restart)
    QByteArray echoOnWrite;          // echo-write=CODE: that write is answered with its own bytes echoed back
    QByteArray otherCodeOnWrite;     // other-code-ack=CODE: that write is acknowledged by another code (the board's + 1)
    int closeAfter = 0;              // close-after=N: the board closes the line on receiving its N-th frame
    bool addrBit3 = false;           // addr-bit3: the board's frames carry bit 3 in the address byte
    int refuseBlock = 0;             // refuse-block=N: the N-th upload block received is refused ('E')
    int dropBlock = 0;               // drop-block=N: the N-th upload block received gets no reply

    // Parses one NAME[=ARG]; false with a reason for an unknown name or a bad argument.
    bool add(const QString &option, QString &error);
    static QStringList names();
};

} // namespace simboard
