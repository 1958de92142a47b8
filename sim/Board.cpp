// The board on the line: its clock and timers, the input cut into text
// lines, handshakes and frames, the output queue and the log. What the board
// answers is played by its peers, one file each: the device protocol
// (BoardProtocol.cpp, BoardWrites.cpp), the status board (BoardStatus.cpp,
// StatusBoard.cpp), the GSM modem (BoardModem.cpp, Modem.cpp) and the
// bootloader (Bootloader.cpp). A fault's hook sits beside the behaviour it
// spoils; the faults of the line itself (silence, slow, close-after) are here.
#include "Board.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include "BoardParts.h"

namespace simboard {

using detail::putLe32;

namespace {

inline constexpr int kHandshakeLen = 19;
inline constexpr int kShortLen = 15;        // one-letter frame on the wire
// Also the longest length parseOne() tries to descramble, which bounds its work on a buffer that
// holds no frame.
inline constexpr int kMaxFrame = 3100;      // past this, the head of the input is garbage

QString hexSpaced(const QByteArray &b)
{
    return QString::fromLatin1(b.toHex(' '));
}

} // namespace

// An entry with text is written as text alone; the wire fields are for entries without it. Letter,
// plain, code, items and note appear only when set, so a reader must allow for their absence.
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

// Reads two digits per byte, first pair first: "01AB00FF" gives 01, AB, 00, FF. The check of each
// character comes first because toUInt() alone would take a pair such as "+1". out is written only
// when all four bytes are good.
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
            // bounded() leaves out its upper end, so the draw runs from 1 to 536870910 and is
            // never 0.
            return uint32_t(QRandomGenerator::system()->bounded(quint64(1), quint64(536870911)));
        };
    if (!opt_.clock)
        opt_.clock = [] { return QDateTime::currentDateTime(); };
    zeroIdentLeft_ = opt_.faults.zeroIdent;
    // Starts true when the modem begins in transparent mode, so that setNowUs() logs the end of
    // that mode once.
    transparentLogged_ = opt_.modem.transparent;
    // The memory's own code and address records follow the board's identity.
    Record pcd3{"PCD3", 0, 1, {}};
    putLe32(pcd3.data, opt_.code);
    opt_.memory.replace(pcd3);
    if (Record *chan = opt_.memory.find("CHAN"); chan && chan->data.size() == 1)
        chan->data[0] = char(opt_.address);
}

// Packs the first byte highest, the opposite order to the code in PCD3: 00 00 01 02 gives 258.
uint32_t Board::identValue() const
{
    return uint32_t(opt_.ident[0]) << 24 | uint32_t(opt_.ident[1]) << 16
         | uint32_t(opt_.ident[2]) << 8 | uint32_t(opt_.ident[3]);
}

// Moves the clock and runs whatever has come due. An earlier time doesn't turn the clock back, but
// the checks below still run.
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
    if (transparentLogged_ && !modem_.transparent(now_)) {
        transparentLogged_ = false;
        LogEntry e;
        e.dir = QStringLiteral("event");
        e.note = QStringLiteral("transparent mode over: frames are answered again");
        log(e);
    }
    sendUnsolicitedWhenDue();
    relayModem();
    // The wait counts from the last byte received, so a frame arriving in pieces survives as long
    // as no pause reaches staleRxMs. tried_ is cleared with the buffer because it counts lengths
    // from the buffer's first byte.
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
    // In transparent mode even the upload's connect message goes to the modem.
    const bool toModem = modem_.transparent(now_) && !modem_.answersFrames() && !boot_.active();
    if (!toModem && boot_.take(bytes, now_, opt_.faults)) {  // upload mode: the bootloader has the line
        // Bytes left from before the upload mode would otherwise be joined to the first ones after
        // it.
        rx_.clear();
        tried_ = 0;
        relayBootloader();
        return;
    }
    // An empty call still parses what is held, but doesn't put off the stale-input timeout.
    if (!bytes.isEmpty()) {
        rx_.append(bytes);
        lastRxUs_ = now_;
    }
    while (parseOne()) {
    }
}

// The cheap tests on the sync byte and the letter at offset 6 come before the CRC, as
// findHandshake() runs this at offset after offset.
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

// Takes one item off the front of the input: modem data, a text line, a handshake or a scrambled
// frame, tried in that order. True asks receive() to call again; false means the bytes left must
// wait for more.
bool Board::parseOne()
{
    if (rx_.isEmpty())
        return false;
    // A modem that answers frames gives up only input that doesn't begin with the sync byte; the
    // rest is parsed below as usual.
    if (modem_.transparent(now_) && (!modem_.answersFrames() || uint8_t(rx_[0]) != kSync))
        return feedModem();
    if (uint8_t(rx_[0]) != kSync) {
        // A text line: the closing line after programming, or a command.
        int end = -1;
        for (int i = 0; i < rx_.size(); ++i) {
            if (rx_[i] == '\n' || rx_[i] == '\r') {
                end = i;
                break;
            }
            // A line end beyond a sync byte may belong to a frame, so the search stops here.
            if (uint8_t(rx_[i]) == kSync)
                break;
        }
        if (end >= 0) {
            int stop = end + 1;
            // CR LF counts as one ending. If the LF comes in a later read, it makes an empty line
            // that handleText() drops.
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
        // With no sync byte and no line end the bytes are kept, since the rest of a line may
        // follow. Past kMaxFrame the whole buffer goes.
        if (s < rx_.size() || rx_.size() > kMaxFrame) {
            discard(s, QStringLiteral("discarded: not a frame"));
            return !rx_.isEmpty();
        }
        return false;
    }
    // Tested before the scrambled frames, so a new handshake is accepted even while a link is up.
    if (isHandshakeAt(0)) {
        const QByteArray f = rx_.left(kHandshakeLen);
        rx_.remove(0, kHandshakeLen);
        tried_ = 0;
        handleHandshake(f);
        return true;
    }
    if (linked_) {
        // The length isn't read from the wire: each one from 15 up is descrambled until a CRC
        // fits. tried_ skips those that already failed, so if 40 bytes gave nothing and 2 more
        // arrive, only 41 and 42 are tried. Code that changes the front of rx_ must therefore
        // reset tried_.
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
    // Looks for a handshake behind a damaged head; one at offset 7 costs the 7 bytes before it. In
    // an overlong buffer without one, a single byte is dropped so that the next sync byte gets its
    // turn as a start.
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

// The frame that reaches the limit is itself refused: with closeAfter 3, two pass and the third
// closes the line. Replies still queued are lost with it.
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

// Counting comes first, so frames ignored during a restart also count towards closeAfter. The
// entry is logged here only on refusal; on true that is left to the caller.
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

// The entry is stamped when the reply is queued, so on a paced line its last bytes leave later
// than the log says.
void Board::transmit(LogEntry t)
{
    // A silent board logs what it would have sent and sends nothing.
    if (opt_.faults.silence)
        t.note = QStringLiteral("not sent: fault silence");
    log(t);
    if (!opt_.faults.silence)
        queue(t.wire);
}

// Gives the bytes a start time and a spacing, which takeDue() turns into output. Ten bits a byte
// at 19200 baud make 520 us after integer division; a slower slowByteMs fault wins. Starting no
// earlier than lastEndUs_ keeps replies from overlapping.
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
        // The first byte is due at the start itself, hence the + 1: 1100 us into a segment at 520
        // us a byte, 1100 / 520 + 1 = 3 bytes are due.
        if (s.usPerByte > 0)
            due = int(std::min<qint64>(s.bytes.size(), (now_ - s.startUs) / s.usPerByte + 1));
        if (due > s.sent) {
            b.append(s.bytes.mid(s.sent, due - s.sent));
            s.sent = due;
        }
        // A segment not yet fully sent holds back those behind it, which keeps the bytes in order.
        if (s.sent < s.bytes.size())
            break;
        out_.removeFirst();
    }
    return b;
}

// Hands over the unsent bytes regardless of their times. lastEndUs_ stays, so later output is
// still scheduled after them.
QByteArray Board::takeAll()
{
    QByteArray b;
    for (const Segment &s : out_)
        b.append(s.bytes.mid(s.sent));
    out_.clear();
    return b;
}

// Gives the earliest time at which something falls due, or -1 when nothing is pending. A negative
// candidate means that timer is off.
qint64 Board::nextWakeUs() const
{
    qint64 t = -1;
    auto take = [&t](qint64 v) {
        if (v >= 0 && (t < 0 || v < t))
            t = v;
    };
    if (!out_.isEmpty()) {
        const Segment &s = out_.first();
        // The same schedule as in takeDue(): byte number sent leaves at startUs + usPerByte *
        // sent.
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

void Board::reset()
{
    LogEntry e;
    e.dir = QStringLiteral("event");
    e.note = QStringLiteral("reset");
    log(e);
    reboot();
}

void Board::reboot()
{
    // A BOOT: the link's keys are gone, transparent mode and the upload mode with them.
    linked_ = false;
    modem_.endTransparent();
    boot_.leave();
    transparentLogged_ = false;
    // The restart counts from the end of the queued output, which isn't cleared, so a reply given
    // just before the reboot still goes out.
    bootUntil_ = std::max(now_, lastEndUs_) + qint64(opt_.bootMs) * 1000;
    bootPending_ = true;
}

void Board::sendBusy()
{
    LogEntry t;
    t.dir = QStringLiteral("tx");
    t.wire = QByteArrayLiteral("KKKKKK");
    t.note = QStringLiteral("busy: six single K, 100 ms apart");
    if (opt_.faults.silence)
        t.note = QStringLiteral("not sent: fault silence");
    log(t);
    if (opt_.faults.silence)
        return;
    // Each its own segment, so that no two arrive together.
    const qint64 start = std::max(now_, lastEndUs_);
    // Bypasses queue(), which would place the segments back to back; here the sixth K starts 500
    // ms after the first.
    for (int i = 0; i < 6; ++i) {
        Segment k{start + i * 100'000, 0, QByteArrayLiteral("K"), 0};
        out_.append(k);
    }
    // One microsecond past the last K's start, so that the next reply begins after it.
    lastEndUs_ = start + 5 * 100'000 + 1;
}

// Stamps the entry with the board's clock, replacing any time the caller set. Without an onLog
// handler it is dropped.
void Board::log(LogEntry e)
{
    e.timeUs = now_;
    if (onLog)
        onLog(e);
}

} // namespace simboard
