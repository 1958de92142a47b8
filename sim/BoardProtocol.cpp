// The device protocol as the board plays it: handshakes, the frame a request
// came in, reads, commands, and the replies it sends, scrambled. Writes are in
// BoardWrites.cpp. The faults that spoil a handshake, a read or a reply's CRC
// are played here, beside what they spoil.
#include "Board.h"

#include <QStringList>

#include "BoardParts.h"
#include "StatusBoard.h"

namespace simboard {

using detail::frameEntry;
using detail::le32;
using detail::putLe32;

namespace {

// Which of the tool's three block reads a request is, by its first item.
int blockIndexOf(const QByteArray &firstCode, int items)
{
    // A single TELc or PINN item is an ordinary read, so the item count decides; CALD counts as
    // block 2 even alone. 0 means no block.
    if (firstCode == "TELc" && items > 1)
        return 1;
    if (firstCode == "CALD")
        return 2;
    if (firstCode == "PINN" && items > 1)
        return 3;
    return 0;
}

} // namespace

QByteArray Board::header() const
{
    QByteArray h;
    h.append(char(kSync));
    h.append(char(opt_.address | (opt_.faults.addrBit3 ? 0x08 : 0x00)));
    putLe32(h, opt_.code);
    return h;
}

// Expects at least 11 bytes, as the letter is read at 6 and the tool's nonce at 7..10. The
// handshake is counted before admit can drop it, so the fault limits below count dropped ones too.
void Board::handleHandshake(const QByteArray &f)
{
    ++handshakes_;
    LogEntry e = frameEntry("rx", f, f);
    if (!admit(e))
        return;
    if (handshakes_ <= opt_.faults.ignoreHandshakes) {
        e.note = QStringLiteral("ignored: fault ignore-handshakes");
        log(e);
        return;
    }
    if (ownHandshakeOut_) {
        answerOwnHandshake(f, e);
        return;
    }
    e.note = QStringLiteral("handshake");
    log(e);

    bool zero = false;
    // A positive count runs down, one handshake at a time; a negative one is left alone and so
    // applies to every handshake.
    if (zeroIdentLeft_ != 0) {
        zero = true;
        if (zeroIdentLeft_ > 0)
            --zeroIdentLeft_;
    }
    const std::array<uint8_t, 4> id = zero ? std::array<uint8_t, 4>{} : opt_.ident;
    keys_.pc = le32(f, 7);
    keys_.dev = opt_.random();
    // Built from id, not opt_.ident, so the keys agree with the Ident the reply announces, even
    // when it is zeroed. 1A 2B 3C 4D gives 0x1A2B3C4D and goes out below as 4D 3C 2B 1A.
    keys_.ident = uint32_t(id[0]) << 24 | uint32_t(id[1]) << 16 | uint32_t(id[2]) << 8 | id[3];
    linked_ = true;
    // Until a scrambled frame arrives, derived sending nonces start from the handshake nonce.
    rxNonce_ = msbFirst(keys_.pc);

    QByteArray r = header();
    r.append(f[6]);
    putLe32(r, keys_.dev);
    r.append(char(id[3]));
    r.append(char(id[2]));
    r.append(char(id[1]));
    r.append(char(id[0]));
    appendCrc(r);
    // handshakes_ also counts the ignored ones: with ignoreHandshakes 1 and badHandshakes 2, the
    // first gets no reply, the second a spoilt one and the third a good one. The new keys are in
    // force even when the reply is spoilt.
    const bool spoilt = opt_.faults.badHandshakes < 0 || handshakes_ <= opt_.faults.badHandshakes;
    if (spoilt)
        r[r.size() - 1] = char(r[r.size() - 1] ^ 0x5A);
    LogEntry t = frameEntry("tx", r, r);
    t.note = spoilt ? QStringLiteral("handshake reply, CRC spoilt (fault bad-handshakes)") : zero ? QStringLiteral("handshake reply, Ident 00000000 (fault zero-ident)")
                  : QStringLiteral("handshake reply");
    transmit(t);
    if (f[6] == '#') {
        modem_.setTransparent(now_);
        transparentLogged_ = true;
    }
}

void Board::handleFrame(const QByteArray &wire, const QByteArray &plain, uint32_t nonce)
{
    // Set before admit, so even a frame dropped below moves the starting point for the next
    // derived nonce.
    rxNonce_ = msbFirst(nonce);
    lastRxWire_ = wire;
    LogEntry e = frameEntry("rx", wire, plain);
    if (!admit(e))
        return;
    const uint32_t to = le32(plain, 2);
    // Code 0 addresses whichever board hears it. A frame for another code gets no answer at all,
    // not even a refusal.
    if (to != 0 && to != opt_.code) {
        e.note = QStringLiteral("ignored: addressed to code %1").arg(to);
        log(e);
        return;
    }
    switch (plain[6]) {
    case 'R':
        handleRead(plain, e);
        break;
    case 'W':
        handleWrite(plain, e);
        break;
    case 'X':
        handleCommand(plain, e);
        break;
    case '+':
        ++acks_;
        e.note = QStringLiteral("acknowledgement");
        log(e);
        break;
    default:
        e.note = QStringLiteral("unknown request");
        log(e);
        sendLetter('U', QStringLiteral("request not recognised"));
        break;
    }
}

QDateTime Board::boardTime() const
{
    // Only a difference in seconds is kept, so a board clock that has been set keeps running along
    // with opt_.clock.
    return opt_.clock().addSecs(clockOffsetSecs_);
}

QByteArray Board::timeRecordData() const
{
    const QDateTime now = boardTime();
    const QDate d = now.date();
    const QTime t = now.time();
    QByteArray b;
    b.append(char(t.hour()));
    b.append(char(t.minute()));
    b.append(char(t.second()));
    // Qt numbers the days 1 for Monday to 7 for Sunday, so the remainder turns 7 into 0. All seven
    // bytes are plain binary: minute 45 is 0x2D.
    b.append(char(d.dayOfWeek() % 7));   // 0 Sunday
    b.append(char(d.day()));
    b.append(char(d.month()));
    b.append(char(d.year() % 100));
    return b;
}

// Parses the whole item list before answering, then gathers the records into one reply. Items are
// 8 bytes each from byte 7, closed by a zero byte: one item fills 7..14, the zero is at 15 and the
// CRC at 16..19.
void Board::handleRead(const QByteArray &plain, LogEntry &e)
{
    struct Item {
        QByteArray code;
        int first, count, longest;
    };
    QList<Item> items;
    const int end = int(plain.size()) - 4;   // the CRC starts here
    int pos = 7;
    bool ok = false;
    while (pos < end) {
        if (plain[pos] == 0) {
            ok = true;
            break;
        }
        // An item that would run into the CRC ends the parse with ok still false, so the whole
        // request is refused.
        if (pos + 8 > end)
            break;
        items.append({plain.mid(pos, 4), uint8_t(plain[pos + 4]), uint8_t(plain[pos + 5]),
                      uint8_t(plain[pos + 6]) | (uint8_t(plain[pos + 7]) << 8)});
        pos += 8;
    }
    e.items = int(items.size());
    if (!items.isEmpty())
        e.code = items.first().code;
    if (!ok || items.isEmpty()) {
        e.note = QStringLiteral("malformed read request");
        log(e);
        sendLetter('F', QStringLiteral("read request refused"));
        return;
    }
    const int block = blockIndexOf(items.first().code, int(items.size()));
    if (block && block == opt_.faults.missingBlock) {
        e.note = QStringLiteral("ignored: fault missing-block=%1").arg(block);
        log(e);
        return;
    }
    e.note = block ? QStringLiteral("block read %1").arg(block) : QStringLiteral("read");
    log(e);

    QByteArray body;
    int records = 0;
    QStringList missing;
    for (const Item &it : items) {
        // Checked ahead of the lookups, so the fault can hide TIME and EVNT as well.
        if (opt_.faults.missingRecords.contains(it.code)) {
            missing << QString::fromLatin1(it.code);
            continue;
        }
        Record r;
        if (it.code == "TIME") {
            r = Record{"TIME", 0, 1, timeRecordData()};
        } else if (it.code == "EVNT") {
            // Events take 8 bytes each. With 200 of them, first 190 and count 10 just fits, while
            // count 11 is left out.
            if (it.first + it.count > opt_.events.size() / 8 || it.count < 1) {
                missing << QString::fromLatin1(it.code);
                continue;
            }
            r = Record{"EVNT", uint8_t(it.first), uint8_t(it.count),
                       opt_.events.mid(it.first * 8, it.count * 8)};
        } else if (status::refresh(opt_.status, now_); !opt_.memory.recordFor(it.code, it.first, it.count, r)
                   && !opt_.status.recordFor(it.code, it.first, it.count, r)) {
            // Neither store has the record. Parameter memory is asked first and so wins over a
            // status item of the same code; the status items are refreshed to the present time
            // before the lookup.
            missing << QString::fromLatin1(it.code);
            continue;
        }
        body.append(r.bytes());
        ++records;
    }
    // Only a single-item request is told 'U'. A longer one that finds nothing still gets an 'R'
    // reply, holding just the closing zero.
    if (items.size() == 1 && records == 0) {
        sendLetter('U', QStringLiteral("no such record: %1").arg(QString::fromLatin1(items.first().code)));
        return;
    }
    QByteArray f = header();
    f.append('R');
    f.append(body);
    f.append('\0');
    QString note = block ? QStringLiteral("block %1 reply").arg(block) : QStringLiteral("read reply");
    if (!missing.isEmpty())
        note += QStringLiteral(", left out: ") + missing.join(QLatin1Char(' '));
    const bool cut = block && block == opt_.faults.cutBlock;
    if (cut)
        note += QStringLiteral(", cut half way: fault cut-block=%1").arg(block);
    sendScrambled(f, true, items.first().code, records, note, cut);
    // Must follow the send, because the delay is counted from lastEndUs_, the end of this reply.
    if (block == 3)
        scheduleUnsolicited();
}

void Board::handleCommand(const QByteArray &plain, LogEntry &e)
{
    // 15 bytes are the header, the letter, a four-byte command and the CRC. Anything shorter
    // leaves cmd empty and is answered 'U'.
    const QByteArray cmd = plain.size() >= 15 ? plain.mid(7, 4) : QByteArray();
    e.code = cmd;
    if (cmd == "BOOT") {
        e.note = QStringLiteral("restart command");
        log(e);
        // Acknowledged before reboot, which ends the link keys this reply is scrambled with.
        sendLetter('+', QStringLiteral("restart acknowledged"));
        reboot();
        return;
    }
    e.note = QStringLiteral("unknown command");
    log(e);
    sendLetter('U', QStringLiteral("command not recognised"));
}

void Board::sendLetter(char letter, const QString &note)
{
    QByteArray f = header();
    f.append(letter);
    sendScrambled(f, true, {}, 0, note);
}

void Board::sendScrambled(QByteArray plain, bool derived, const QByteArray &code, int items,
                          const QString &note, bool cut)
{
    appendCrc(plain);
    ++scrambledTx_;
    QString n = note;
    // Counts every scrambled frame, replies and the board's own, but not handshake replies, which
    // go out unscrambled. The CRC is spoilt before scrambling, so the frame still descrambles and
    // fails only the CRC check.
    if (opt_.faults.badCrcFrame == scrambledTx_) {
        plain[plain.size() - 1] = char(plain[plain.size() - 1] ^ 0x5A);
        n += QStringLiteral(" (CRC spoilt: fault bad-crc-once)");
    }
    // Deriving advances rxNonce_, so each frame must derive just once and in sending order. A
    // random nonce leaves rxNonce_ untouched.
    const uint32_t v = derived ? deriveNonce(rxNonce_) : opt_.random();
    QByteArray wire = boardScramble(plain, v, keys_);
    // Only the wire bytes are halved; the log entry keeps the full plain frame.
    if (cut)
        wire.truncate(wire.size() / 2);
    LogEntry t = frameEntry("tx", wire, plain);
    t.code = code;
    t.items = items;
    t.note = n;
    transmit(t);
}

} // namespace simboard
