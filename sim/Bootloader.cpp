/*
 * Picks an upload session out of the incoming bytes, checks each message, rebuilds the image block
 * by block and queues what happened. Bytes enter through take(), which looks for a connect message
 * while idle and otherwise gathers input in buf_ for parseOne() to cut into letters and blocks.
 * The handlers do not touch the line themselves: they append events, and a reply goes out only
 * when relayBootloader() collects them. The image and its end outlive the session, until the next
 * connect from idle starts them afresh.
 */
#include "Bootloader.h"

#include <QCryptographicHash>
#include <algorithm>

#include "Board.h"
#include "BoardLink.h"

namespace simboard {

namespace {

constexpr int kShortMsg = 6;   // U, X and every reply
constexpr int kBlockHead = 7;  // W, length (2), offset (3), 0
constexpr int kCrcLen = 4;
constexpr qint64 kStaleUs = 500'000;  // a message broken off this long is dropped

bool isUpload(char c)
{
    return c == 'U' || c == 'W' || c == 'X';
}

// A connect message: 'U', 0, the CRC of the two.
bool isConnect(const QByteArray &m)
{
    // The size test comes first because the watch window may still hold fewer than six bytes.
    return m.size() == kShortMsg && m[0] == 'U' && m[1] == 0 && crcMatches(m);
}

} // namespace

bool Bootloader::take(const QByteArray &bytes, qint64 nowUs, const Faults &faults)
{
    int from = 0;
    if (!active_) {
        for (; from < bytes.size(); ++from) {
            watch_.append(bytes[from]);
            // A sliding window of six bytes, kept between calls, finds a connect message wherever
            // it starts, even when it arrives split.
            if (watch_.size() > kShortMsg)
                watch_.remove(0, 1);
            if (isConnect(watch_))
                break;
        }
        if (from == bytes.size())
            return false;
        wake();
        received(watch_, QStringLiteral("connect: upload mode"));
        reply('U', true, QStringLiteral("ready for upload"));
        watch_.clear();
        // Steps over the last byte of the connect message, so that only what follows it reaches
        // buf_.
        ++from;
    } else if (!buf_.isEmpty() && nowUs - lastRxUs_ >= kStaleUs) {
        // Without this, the missing tail of a half-received block would be filled with the bytes
        // of the next message. The age is looked at only when take() is called again; no timer
        // runs here.
        received(buf_, QStringLiteral("discarded: message broken off"));
        buf_.clear();
    }
    buf_.append(bytes.mid(from));
    if (from < bytes.size())
        lastRxUs_ = nowUs;
    while (active_ && parseOne(faults)) {
    }
    return true;
}

QList<Bootloader::Event> Bootloader::takeEvents()
{
    QList<Event> out;
    out.swap(events_);
    return out;
}

void Bootloader::leave()
{
    active_ = false;
    buf_.clear();
    watch_.clear();
}

// The block counters are left alone, so the fault numbers count blocks across uploads.
void Bootloader::wake()
{
    active_ = true;
    buf_.clear();
    image_ = QByteArray(kImageSize, char(0xFF));
    end_ = 0;
}

// True means bytes were consumed and another try is worthwhile; false means the message at the
// front is still incomplete.
bool Bootloader::parseOne(const Faults &faults)
{
    if (buf_.isEmpty())
        return false;
    const char c = buf_[0];
    if (!isUpload(c)) {
        int n = 1;
        while (n < buf_.size() && !isUpload(buf_[n]))
            ++n;
        received(buf_.left(n), QStringLiteral("discarded: not an upload message"));
        buf_.remove(0, n);
        return true;
    }
    if (c != 'W') {
        if (buf_.size() < kShortMsg)
            return false;
        const QByteArray msg = buf_.left(kShortMsg);
        buf_.remove(0, kShortMsg);
        handleLetter(msg);
        return true;
    }
    if (buf_.size() < kBlockHead)
        return false;
    const int n = uint8_t(buf_[1]) | uint8_t(buf_[2]) << 8;
    // Only the W is dropped, so the search resumes at the very next byte instead of waiting for up
    // to 65535 more. Length bytes 00 10 give 4096 and pass; 01 10 give 4097 and do not.
    if (n == 0 || n > kMaxBlock) {
        received(buf_.left(1), QStringLiteral("discarded: no block length"));
        buf_.remove(0, 1);
        return true;
    }
    const int len = kBlockHead + n + kCrcLen;
    if (buf_.size() < len)
        return false;
    const QByteArray msg = buf_.left(len);
    buf_.remove(0, len);
    handleBlock(msg, faults);
    return true;
}

void Bootloader::handleLetter(const QByteArray &msg)
{
    const char letter = msg[0];
    if (msg[1] != 0 || !crcMatches(msg)) {
        received(msg, QStringLiteral("bad message"));
        reply(letter, false, QStringLiteral("refused: bad message"));
        return;
    }
    if (letter == 'U') {
        received(msg, QStringLiteral("connect again"));
        // A repeated connect does not go through wake(), so the blocks written so far are kept.
        reply('U', true, QStringLiteral("ready for upload"));
        return;
    }
    received(msg, QStringLiteral("end of upload"));
    reply('X', true, QStringLiteral("upload ended"));
    ++completed_;
    active_ = false;
    Event e;
    e.kind = Event::Note;
    e.note = QStringLiteral("upload complete: %1 bytes, sha1 %2")
                 .arg(end_)
                 .arg(QString::fromLatin1(
                     QCryptographicHash::hash(image_.left(end_), QCryptographicHash::Sha1).toHex()));
    events_.append(e);
}

void Bootloader::handleBlock(const QByteArray &msg, const Faults &faults)
{
    const int n = uint8_t(msg[1]) | uint8_t(msg[2]) << 8;
    // Both numbers are little-endian. Offset bytes 00 F4 01 give 128000, where a block of one byte
    // just fits the image and one of two bytes is refused.
    const int offset = uint8_t(msg[3]) | uint8_t(msg[4]) << 8 | uint8_t(msg[5]) << 16;
    const QString where = QStringLiteral("block of %1 bytes at %2").arg(n).arg(offset);
    if (msg[6] != 0 || !crcMatches(msg)) {
        received(msg, where + QStringLiteral(": bad CRC"));
        reply('W', false, QStringLiteral("refused: bad CRC"));
        return;
    }
    // The image is guarded: a block that ends past it is refused whole.
    if (offset + n > kImageSize) {
        received(msg, where + QStringLiteral(": past the image"));
        reply('W', false, QStringLiteral("refused: past the image"));
        return;
    }
    // Only blocks that passed the checks above are numbered. With drop-block=3 the third is logged
    // but neither stored nor answered; sent again, it is number 4 and goes in.
    ++blocksSeen_;
    if (faults.dropBlock == blocksSeen_) {
        received(msg, where + QStringLiteral(": dropped (fault drop-block)"));
        return;
    }
    if (faults.refuseBlock == blocksSeen_) {
        received(msg, where + QStringLiteral(": refused (fault refuse-block)"));
        reply('W', false, QStringLiteral("refused: fault refuse-block"));
        return;
    }
    std::copy_n(msg.constData() + kBlockHead, n, image_.data() + offset);
    // A block that is resent or arrives out of order must not pull the end back.
    end_ = std::max(end_, offset + n);
    ++blocksAccepted_;
    received(msg, where);
    reply('W', true, QStringLiteral("accepted"));
}

void Bootloader::reply(char letter, bool accepted, const QString &note)
{
    QByteArray r;
    r.append(letter);
    r.append(accepted ? 'O' : 'E');
    appendCrc(r);
    Event e;
    e.kind = Event::Sent;
    e.wire = r;
    e.letter = letter;
    e.note = note;
    events_.append(e);
}

void Bootloader::received(const QByteArray &msg, const QString &note)
{
    Event e;
    e.kind = Event::Received;
    e.wire = msg;
    e.letter = msg.isEmpty() ? 0 : msg[0];
    e.note = note;
    events_.append(e);
}

// The board's side: what the bootloader received goes to the log, what it
// answers goes out on the line like any reply.
void Board::relayBootloader()
{
    // Taking the events empties the queue, so each is logged or sent once, a received message
    // ahead of its reply.
    for (const Bootloader::Event &ev : boot_.takeEvents()) {
        LogEntry e;
        e.dir = ev.kind == Bootloader::Event::Sent       ? QStringLiteral("tx")
                : ev.kind == Bootloader::Event::Received ? QStringLiteral("rx")
                                                         : QStringLiteral("event");
        e.wire = ev.wire;
        e.letter = ev.letter;
        e.note = ev.note;
        if (ev.kind == Bootloader::Event::Sent)
            transmit(e);
        else
            log(e);
    }
}

} // namespace simboard
