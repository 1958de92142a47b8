#include "Board.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include "StatusBoard.h"

namespace simboard {

namespace {

inline constexpr int kHandshakeLen = 19;
inline constexpr int kShortLen = 15;        // one-letter frame on the wire
inline constexpr int kMaxFrame = 3100;      // past this, the head of the input is garbage

QString hexSpaced(const QByteArray &b)
{
    return QString::fromLatin1(b.toHex(' '));
}

uint32_t le32(const QByteArray &b, int at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8
         | uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}

void putLe32(QByteArray &b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

// The log entry of one frame, received ("rx") or sent ("tx").
LogEntry frameEntry(const char *dir, const QByteArray &wire, const QByteArray &plain)
{
    LogEntry e;
    e.dir = QString::fromLatin1(dir);
    e.wire = wire;
    e.plain = plain;
    e.letter = plain[6];
    return e;
}

// Which of the tool's three block reads a request is, by its first item.
int blockIndexOf(const QByteArray &firstCode, int items)
{
    if (firstCode == "TELc" && items > 1)
        return 1;
    if (firstCode == "CALD")
        return 2;
    if (firstCode == "PINN" && items > 1)
        return 3;
    return 0;
}

} // namespace

QByteArray LogEntry::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("t_ms"), double(timeUs) / 1000.0);
    o.insert(QStringLiteral("dir"), dir);
    if (!text.isEmpty()) {
        o.insert(QStringLiteral("text"), QString::fromLatin1(text));
    } else {
        o.insert(QStringLiteral("len"), int(wire.size()));
        o.insert(QStringLiteral("hex"), hexSpaced(wire));
        if (letter)
            o.insert(QStringLiteral("letter"), QString(QLatin1Char(letter)));
        if (!plain.isEmpty()) {
            // The LAN board's password travels in SPsw: the log keeps only
            // the record header, never the password itself.
            if (code == "SPsw" && plain.size() > 15)
                o.insert(QStringLiteral("plain"), hexSpaced(plain.left(15)) + QStringLiteral(" <password withheld>"));
            else
                o.insert(QStringLiteral("plain"), hexSpaced(plain));
        }
        if (!code.isEmpty())
            o.insert(QStringLiteral("code"), QString::fromLatin1(code));
        if (items)
            o.insert(QStringLiteral("items"), items);
    }
    if (!note.isEmpty())
        o.insert(QStringLiteral("note"), note);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

bool parseIdent(const QString &hex, std::array<uint8_t, 4> &out)
{
    if (hex.size() != 8)
        return false;
    for (QChar c : hex)
        if (!c.isDigit() && !QStringLiteral("abcdefABCDEF").contains(c))
            return false;
    std::array<uint8_t, 4> b{};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const uint v = hex.mid(2 * i, 2).toUInt(&ok, 16);
        if (!ok)
            return false;
        b[i] = uint8_t(v);
    }
    out = b;
    return true;
}

BoardOptions optionsForProfile(const ProfileInfo &p, const QDate &today)
{
    BoardOptions o;
    o.memory = profileMemory(p.profile, today);
    o.code = p.code;
    o.address = p.address;
    parseIdent(p.identHex, o.ident);
    return o;
}

Board::Board(BoardOptions o) : opt_(std::move(o))
{
    if (!opt_.random)
        opt_.random = [] {
            return uint32_t(QRandomGenerator::system()->bounded(quint64(1), quint64(536870911)));
        };
    if (!opt_.clock)
        opt_.clock = [] { return QDateTime::currentDateTime(); };
    zeroIdentLeft_ = opt_.faults.zeroIdent;
    // The memory's own code and address records follow the board's identity.
    Record pcd3{"PCD3", 0, 1, {}};
    putLe32(pcd3.data, opt_.code);
    opt_.memory.replace(pcd3);
    if (Record *chan = opt_.memory.find("CHAN"); chan && chan->data.size() == 1)
        chan->data[0] = char(opt_.address);
}

uint32_t Board::identValue() const
{
    return uint32_t(opt_.ident[0]) << 24 | uint32_t(opt_.ident[1]) << 16
         | uint32_t(opt_.ident[2]) << 8 | uint32_t(opt_.ident[3]);
}

void Board::setNowUs(qint64 us)
{
    if (us > now_)
        now_ = us;
    if (bootPending_ && now_ >= bootUntil_) {
        bootPending_ = false;
        LogEntry e;
        e.dir = QStringLiteral("event");
        e.note = QStringLiteral("restart complete");
        log(e);
    }
    if (unsolicitedAt_ >= 0 && now_ >= unsolicitedAt_) {
        unsolicitedAt_ = -1;
        if (linked_ && !restarting())
            sendSpontaneous(unsolicitedLong_);
    }
    if (QByteArray m = modem_.takeDue(now_); !m.isEmpty())
        transmit(LogEntry{now_, QStringLiteral("tx"), m, m, 0, {}, 0, QStringLiteral("modem"), m});
    if (!rx_.isEmpty() && now_ - lastRxUs_ >= qint64(opt_.staleRxMs) * 1000) {
        LogEntry e;
        e.dir = QStringLiteral("rx");
        e.wire = rx_;
        e.note = linked_ ? QStringLiteral("discarded: no frame in these bytes")
                         : QStringLiteral("discarded: no frame in these bytes (no link)");
        log(e);
        rx_.clear();
        tried_ = 0;
    }
}

void Board::receive(const QByteArray &bytes)
{
    if (closeRequested_)
        return;
    if (boot_.take(bytes, now_, opt_.faults)) {  // upload mode: the bootloader has the line
        rx_.clear();
        tried_ = 0;
        relayBootloader();
        return;
    }
    if (!bytes.isEmpty()) {
        rx_.append(bytes);
        lastRxUs_ = now_;
    }
    while (parseOne()) {
    }
}

bool Board::isHandshakeAt(int at) const
{
    if (rx_.size() - at < kHandshakeLen || uint8_t(rx_[at]) != kSync)
        return false;
    const char l = rx_[at + 6];
    if (l != '@' && l != '#')
        return false;
    return crcMatches(rx_.mid(at, kHandshakeLen));
}

int Board::findHandshake(int from) const
{
    for (int i = from; i + kHandshakeLen <= rx_.size(); ++i)
        if (isHandshakeAt(i))
            return i;
    return -1;
}

bool Board::parseOne()
{
    if (rx_.isEmpty())
        return false;
    if (modem_.transparent() && uint8_t(rx_[0]) != kSync) {
        rx_.remove(0, modem_.receive(rx_, now_));
        tried_ = 0;
        return !rx_.isEmpty();
    }
    if (uint8_t(rx_[0]) != kSync) {
        // A text line: the closing line after programming, or a command.
        int end = -1;
        for (int i = 0; i < rx_.size(); ++i) {
            if (rx_[i] == '\n' || rx_[i] == '\r') {
                end = i;
                break;
            }
            if (uint8_t(rx_[i]) == kSync)
                break;
        }
        if (end >= 0) {
            int stop = end + 1;
            if (rx_[end] == '\r' && stop < rx_.size() && rx_[stop] == '\n')
                ++stop;
            const QByteArray line = rx_.left(stop);
            rx_.remove(0, stop);
            tried_ = 0;
            handleText(line);
            return true;
        }
        int s = 0;
        while (s < rx_.size() && uint8_t(rx_[s]) != kSync)
            ++s;
        if (s < rx_.size() || rx_.size() > kMaxFrame) {
            discard(s, QStringLiteral("discarded: not a frame"));
            return !rx_.isEmpty();
        }
        return false;
    }
    if (isHandshakeAt(0)) {
        const QByteArray f = rx_.left(kHandshakeLen);
        rx_.remove(0, kHandshakeLen);
        tried_ = 0;
        handleHandshake(f);
        return true;
    }
    if (linked_) {
        for (int len = std::max(kShortLen, tried_ + 1); len <= rx_.size() && len <= kMaxFrame; ++len) {
            QByteArray plain;
            uint32_t nonce = 0;
            const QByteArray wire = rx_.left(len);
            if (boardDescramble(wire, keys_, plain, nonce) && crcMatches(plain)) {
                rx_.remove(0, len);
                tried_ = 0;
                handleFrame(wire, plain, nonce);
                return true;
            }
        }
        tried_ = int(rx_.size());
    }
    const int h = findHandshake(1);
    if (h > 0 || rx_.size() > kMaxFrame) {
        discard(h > 0 ? h : 1, QStringLiteral("discarded: no frame in these bytes"));
        return true;
    }
    return false;
}

void Board::discard(int n, const QString &note)
{
    LogEntry e;
    e.dir = QStringLiteral("rx");
    e.wire = rx_.left(n);
    e.note = note;
    log(e);
    rx_.remove(0, n);
    tried_ = 0;
}

bool Board::countFrame()
{
    ++framesRx_;
    if (opt_.faults.closeAfter > 0 && framesRx_ >= opt_.faults.closeAfter) {
        closeRequested_ = true;
        rx_.clear();
        out_.clear();
        return false;
    }
    return true;
}

bool Board::admit(LogEntry &e)
{
    if (!countFrame()) {
        e.note = QStringLiteral("closing the line");
        log(e);
        return false;
    }
    if (restarting()) {
        e.note = QStringLiteral("ignored: restarting");
        log(e);
        return false;
    }
    return true;
}

void Board::handleText(const QByteArray &line)
{
    QByteArray t = line;
    while (!t.isEmpty() && (t.endsWith('\n') || t.endsWith('\r')))
        t.chop(1);
    if (t.trimmed().isEmpty())
        return;
    textLines_.append(t);
    LogEntry e;
    e.dir = QStringLiteral("rx");
    e.text = t;
    e.note = t.startsWith("OVER ") ? QStringLiteral("closing line: run ended well")
           : t.startsWith("ERRO ") ? QStringLiteral("closing line: run failed")
                                   : QStringLiteral("text line");
    log(e);
}

QByteArray Board::header() const
{
    QByteArray h;
    h.append(char(kSync));
    h.append(char(opt_.address | (opt_.faults.addrBit3 ? 0x08 : 0x00)));
    putLe32(h, opt_.code);
    return h;
}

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
    if (zeroIdentLeft_ != 0) {
        zero = true;
        if (zeroIdentLeft_ > 0)
            --zeroIdentLeft_;
    }
    const std::array<uint8_t, 4> id = zero ? std::array<uint8_t, 4>{} : opt_.ident;
    keys_.pc = le32(f, 7);
    keys_.dev = opt_.random();
    keys_.ident = uint32_t(id[0]) << 24 | uint32_t(id[1]) << 16 | uint32_t(id[2]) << 8 | id[3];
    linked_ = true;
    rxNonce_ = msbFirst(keys_.pc);

    QByteArray r = header();
    r.append(f[6]);
    putLe32(r, keys_.dev);
    r.append(char(id[3]));
    r.append(char(id[2]));
    r.append(char(id[1]));
    r.append(char(id[0]));
    appendCrc(r);
    const bool spoilt = opt_.faults.badHandshakes < 0 || handshakes_ <= opt_.faults.badHandshakes;
    if (spoilt)
        r[r.size() - 1] = char(r[r.size() - 1] ^ 0x5A);
    LogEntry t = frameEntry("tx", r, r);
    t.note = spoilt ? QStringLiteral("handshake reply, CRC spoilt (fault bad-handshakes)") : zero ? QStringLiteral("handshake reply, Ident 00000000 (fault zero-ident)")
                  : QStringLiteral("handshake reply");
    transmit(t);
    if (f[6] == '#')
        modem_.setTransparent();
}

void Board::handleFrame(const QByteArray &wire, const QByteArray &plain, uint32_t nonce)
{
    rxNonce_ = msbFirst(nonce);
    lastRxWire_ = wire;
    LogEntry e = frameEntry("rx", wire, plain);
    if (!admit(e))
        return;
    const uint32_t to = le32(plain, 2);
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
    b.append(char(d.dayOfWeek() % 7));   // 0 Sunday
    b.append(char(d.day()));
    b.append(char(d.month()));
    b.append(char(d.year() % 100));
    return b;
}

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
        if (opt_.faults.missingRecords.contains(it.code)) {
            missing << QString::fromLatin1(it.code);
            continue;
        }
        Record r;
        if (it.code == "TIME") {
            r = Record{"TIME", 0, 1, timeRecordData()};
        } else if (it.code == "EVNT") {
            if (it.first + it.count > opt_.events.size() / 8 || it.count < 1) {
                missing << QString::fromLatin1(it.code);
                continue;
            }
            r = Record{"EVNT", uint8_t(it.first), uint8_t(it.count),
                       opt_.events.mid(it.first * 8, it.count * 8)};
        } else if (status::refresh(opt_.status, now_); !opt_.memory.recordFor(it.code, it.first, it.count, r)
                   && !opt_.status.recordFor(it.code, it.first, it.count, r)) {
            missing << QString::fromLatin1(it.code);
            continue;
        }
        body.append(r.bytes());
        ++records;
    }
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
    sendScrambled(f, true, items.first().code, records, note);
    if (block == 3) {
        if (opt_.faults.unsolicitedMs >= 0) {
            unsolicitedAt_ = lastEndUs_ + qint64(opt_.faults.unsolicitedMs) * 1000;
            unsolicitedLong_ = false;
        } else if (opt_.faults.unsolicitedLongMs >= 0) {
            unsolicitedAt_ = lastEndUs_ + qint64(opt_.faults.unsolicitedLongMs) * 1000;
            unsolicitedLong_ = true;
        }
    }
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
    if (!opt_.faults.refuseWriteCode.isEmpty() && r.code == opt_.faults.refuseWriteCode) {
        e.note = QStringLiteral("refused: fault refuse-write");
        log(e);
        sendLetter(opt_.faults.refuseLetter, QStringLiteral("write refused"));
        return;
    }
    if (!opt_.faults.unsolicitedOnWrite.isEmpty() && r.code == opt_.faults.unsolicitedOnWrite) {
        opt_.faults.unsolicitedOnWrite.clear();   // once
        e.note = QStringLiteral("not stored: answered with a status message (fault unsolicited-on-write)");
        log(e);
        sendSpontaneous(false);
        return;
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
        return;
    }
    if (!opt_.faults.echoOnWrite.isEmpty() && r.code == opt_.faults.echoOnWrite) {
        opt_.faults.echoOnWrite.clear();
        e.note = QStringLiteral("not stored: echoed back (fault echo-write)");
        log(e);
        LogEntry t = frameEntry("tx", lastRxWire_, plain);
        t.note = QStringLiteral("echo of the frame received");
        transmit(t);
        return;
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
        return;
    }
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
    if (QString note; const char letter = status::applyWrite(opt_.status, r, note)) {
        e.note = note;
        log(e);
        sendLetter(letter, letter == 'F' ? QStringLiteral("write refused") : QStringLiteral("write acknowledged"));
        return;
    }
    if (const Record *st = opt_.status.find(r.code)) {
        if (r.data.size() != st->data.size()) {
            e.note = QStringLiteral("refused: %1 takes %2 bytes").arg(QString::fromLatin1(r.code)).arg(st->data.size());
            log(e);
            sendLetter('F', QStringLiteral("write refused"));
            return;
        }
        opt_.status.replace(r);
        e.note = QStringLiteral("status written");
        log(e);
        // Output switching is confirmed with the positive reply.
        sendLetter(r.code == "OTst" ? 'O' : '+', QStringLiteral("write acknowledged"));
        return;
    }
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

void Board::handleCommand(const QByteArray &plain, LogEntry &e)
{
    const QByteArray cmd = plain.size() >= 15 ? plain.mid(7, 4) : QByteArray();
    e.code = cmd;
    if (cmd == "BOOT") {
        e.note = QStringLiteral("restart command");
        log(e);
        sendLetter('+', QStringLiteral("restart acknowledged"));
        linked_ = false;
        bootUntil_ = std::max(now_, lastEndUs_) + qint64(opt_.bootMs) * 1000;
        bootPending_ = true;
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

void Board::sendScrambled(QByteArray plain, bool derived, const QByteArray &code, int items,
                          const QString &note)
{
    appendCrc(plain);
    ++scrambledTx_;
    QString n = note;
    if (opt_.faults.badCrcFrame == scrambledTx_) {
        plain[plain.size() - 1] = char(plain[plain.size() - 1] ^ 0x5A);
        n += QStringLiteral(" (CRC spoilt: fault bad-crc-once)");
    }
    const uint32_t v = derived ? deriveNonce(rxNonce_) : opt_.random();
    const QByteArray wire = boardScramble(plain, v, keys_);
    LogEntry t = frameEntry("tx", wire, plain);
    t.code = code;
    t.items = items;
    t.note = n;
    transmit(t);
}

void Board::transmit(LogEntry t)
{
    // A silent board logs what it would have sent and sends nothing.
    if (opt_.faults.silence)
        t.note = QStringLiteral("not sent: fault silence");
    log(t);
    if (!opt_.faults.silence)
        queue(t.wire);
}

void Board::queue(const QByteArray &wire)
{
    qint64 per = 0;
    if (opt_.paceBaud > 0)
        per = 10'000'000 / opt_.paceBaud;
    if (opt_.faults.slowByteMs > 0)
        per = std::max<qint64>(per, qint64(opt_.faults.slowByteMs) * 1000);
    Segment s{std::max(now_, lastEndUs_), per, wire, 0};
    lastEndUs_ = s.startUs + per * wire.size();
    out_.append(s);
}

QByteArray Board::takeDue()
{
    QByteArray b;
    while (!out_.isEmpty()) {
        Segment &s = out_.first();
        if (now_ < s.startUs)
            break;
        int due = int(s.bytes.size());
        if (s.usPerByte > 0)
            due = int(std::min<qint64>(s.bytes.size(), (now_ - s.startUs) / s.usPerByte + 1));
        if (due > s.sent) {
            b.append(s.bytes.mid(s.sent, due - s.sent));
            s.sent = due;
        }
        if (s.sent < s.bytes.size())
            break;
        out_.removeFirst();
    }
    return b;
}

QByteArray Board::takeAll()
{
    QByteArray b;
    for (const Segment &s : out_)
        b.append(s.bytes.mid(s.sent));
    out_.clear();
    return b;
}

qint64 Board::nextWakeUs() const
{
    qint64 t = -1;
    auto take = [&t](qint64 v) {
        if (v >= 0 && (t < 0 || v < t))
            t = v;
    };
    if (!out_.isEmpty()) {
        const Segment &s = out_.first();
        take(s.usPerByte > 0 ? s.startUs + s.usPerByte * s.sent : s.startUs);
    }
    if (bootPending_)
        take(bootUntil_);
    take(unsolicitedAt_);
    take(modem_.nextWakeUs());
    if (!rx_.isEmpty())
        take(lastRxUs_ + qint64(opt_.staleRxMs) * 1000);
    return t;
}

void Board::log(LogEntry e)
{
    e.timeUs = now_;
    if (onLog)
        onLog(e);
}

} // namespace simboard
