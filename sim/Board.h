#pragma once
// The simulated peripheral: bytes from the line in, bytes to the line out,
// driven by a clock it is told about. No I/O of its own, so tests drive it
// directly and the program (main.cpp) wires it to a pseudo-terminal.
#include <array>
#include <cstdint>
#include <functional>
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include "BoardLink.h"
#include "Bootloader.h"
#include "Faults.h"
#include "Memory.h"
#include "Modem.h"

namespace simboard {

// One frame or text line received or sent, as the --log file records it.
struct LogEntry {
    qint64 timeUs = 0;
    QString dir;          // "rx", "tx", or "event" (no bytes)
    QByteArray wire;      // the bytes as on the line
    QByteArray plain;     // after descrambling (rx) or before scrambling (tx)
    char letter = 0;
    QByteArray code;      // W: the record's code; R: the first item's or record's code
    int items = 0;        // R: items requested or records replied
    QString note;         // what the board made of it
    QByteArray text;      // a text line

    // One JSON object on one line (no newline).
    QByteArray toJson() const;
};

struct BoardOptions {
    Memory memory;                    // parameter records
    Memory status = statusMemory();   // live status items
    QByteArray events = eventMemory();// 200 events of 8 bytes
    uint32_t code = 0;
    uint8_t address = 0;
    std::array<uint8_t, 4> ident{};   // I1..I4, in the order of the 8-digit text
    Faults faults;
    int paceBaud = 0;                 // 0: no pacing; else 10 bits per byte at this rate
    int bootMs = 1500;                // how long a restart keeps the board deaf
    int staleRxMs = 500;              // undecodable input is dropped after this much quiet
    std::function<uint32_t()> random; // nonces; default: system generator, 1..536870910
    std::function<QDateTime()> clock; // the board's date and time (TIME); default: now
    ModemOptions modem;               // the GSM modem behind transparent mode
};

// Options for a profile: its memory, code, address and Ident.
BoardOptions optionsForProfile(const ProfileInfo &p, const QDate &today = QDate::currentDate());
// "1A2B3C4D" -> {0x1A, 0x2B, 0x3C, 0x4D}; false unless exactly 8 hex digits.
bool parseIdent(const QString &hex, std::array<uint8_t, 4> &out);

class Board {
public:
    explicit Board(BoardOptions o);

    // The clock: microseconds on any monotonic scale; runs the board's timers.
    void setNowUs(qint64 us);
    qint64 nowUs() const { return now_; }
    // Bytes from the line at the present time.
    void receive(const QByteArray &bytes);
    // The bytes whose sending time has come.
    QByteArray takeDue();
    // Next time something is due (output or a timer), -1 when nothing is.
    qint64 nextWakeUs() const;
    // Everything queued, whatever its time (tests without pacing).
    QByteArray takeAll();

    // The board wants the line closed (fault close-after).
    bool closeRequested() const { return closeRequested_; }

    bool linked() const { return linked_; }
    const LinkKeys &keys() const { return keys_; }
    const Memory &memory() const { return opt_.memory; }
    const Memory &status() const { return opt_.status; }
    // The board's clock (set by TIME writes).
    QDateTime boardTime() const;
    uint32_t code() const { return opt_.code; }
    uint8_t address() const { return opt_.address; }
    uint32_t identValue() const;
    const QList<QByteArray> &textLines() const { return textLines_; }
    int handshakesSeen() const { return handshakes_; }
    bool restarting() const { return now_ < bootUntil_; }
    // The line goes to the modem (transparent mode, after a "#" handshake).
    bool transparent() const { return modem_.transparent(now_); }
    bool rxPending() const { return !rx_.isEmpty(); }
    // The firmware-upload mode and the image it rebuilt.
    const Bootloader &bootloader() const { return boot_; }

    std::function<void(const LogEntry &)> onLog;

    // Status records of a spontaneous message (short: 39 bytes on the wire,
    // long: 79).
    static QByteArray spontaneousRecords(bool longForm);

    // Frames of the board's own, sent now on the present link: a status
    // message (acknowledged with '+'), its own handshake in a spontaneous
    // frame (answered with the tool's handshake, which the board takes
    // without a reply), a SYNC (the handshake scrambled, 23 bytes).
    void sendStatusMessage(bool longForm) { sendSpontaneous(longForm); }
    void sendOwnHandshake();
    void sendSync();
    // The board's reset button: it restarts as after the restart command
    // (the link's keys and transparent mode end; deaf for bootMs).
    void reset();
    // Six single "K", 100 ms apart, as a board busy with its own traffic
    // sends them (each reaches the tool as a receive event of its own).
    void sendBusy();
    // Status-message acknowledgements received.
    int acksSeen() const { return acks_; }
    // The GSM modem, reached after a handshake with '#'.
    const Modem &modem() const { return modem_; }

private:
    struct Segment {
        qint64 startUs;
        qint64 usPerByte;
        QByteArray bytes;
        int sent = 0;
    };

    bool parseOne();
    int findHandshake(int from) const;
    bool isHandshakeAt(int at) const;
    void handleText(const QByteArray &line);
    void handleHandshake(const QByteArray &f);
    void handleFrame(const QByteArray &wire, const QByteArray &plain, uint32_t nonce);
    void handleRead(const QByteArray &plain, LogEntry &e);
    void handleWrite(const QByteArray &plain, LogEntry &e);
    void handleCommand(const QByteArray &plain, LogEntry &e);
    // Drops the first n input bytes, logging them with the reason.
    void discard(int n, const QString &note);
    bool countFrame();
    // Counts a received frame; when the line is closing or the board is
    // restarting, logs e with the reason and returns false (frame dropped).
    bool admit(LogEntry &e);

    QByteArray header() const;
    // `cut`: the frame stops half way, only its first half goes out.
    void sendScrambled(QByteArray plain, bool derived, const QByteArray &code, int items,
                       const QString &note, bool cut = false);
    void sendLetter(char letter, const QString &note);
    void sendSpontaneous(bool longForm);
    void queue(const QByteArray &wire);
    // Logs a frame the board sends (t.wire) and queues it, unless silent.
    void transmit(LogEntry t);
    void log(LogEntry e);
    void relayBootloader();  // Bootloader.cpp
    void reboot();           // a BOOT: restart command or reset
    bool transparentLogged_ = false;  // its end is logged once
    // The modem (BoardModem.cpp): input in transparent mode, its answers out.
    bool feedModem();
    void relayModem();
    // The status board (BoardStatus.cpp).
    void scheduleUnsolicited();
    void sendUnsolicitedWhenDue();
    bool writeStatus(const Record &r, LogEntry &e);
    // BoardWrites.cpp: true when a write fault answered the write.
    bool playWriteFault(const Record &r, const QByteArray &plain, LogEntry &e);
    QByteArray timeRecordData() const;

    BoardOptions opt_;
    qint64 now_ = 0;
    QByteArray rx_;
    int tried_ = 0;           // candidate lengths already tried at the buffer's head
    qint64 lastRxUs_ = 0;

    bool linked_ = false;
    LinkKeys keys_;
    std::array<uint8_t, 4> rxNonce_{};
    int handshakes_ = 0;
    int framesRx_ = 0;
    int scrambledTx_ = 0;
    int zeroIdentLeft_ = 0;

    QList<Segment> out_;
    qint64 lastEndUs_ = 0;
    qint64 bootUntil_ = 0;
    bool bootPending_ = false;
    qint64 clockOffsetSecs_ = 0;
    qint64 unsolicitedAt_ = -1;
    bool unsolicitedLong_ = false;
    bool closeRequested_ = false;
    QList<QByteArray> textLines_;
    Bootloader boot_;
    QByteArray lastRxWire_;   // the frame being handled, as it came (fault echo-write)
    // The tool's handshake answering the board's own: keys set, no reply.
    void answerOwnHandshake(const QByteArray &f, LogEntry &e);
    bool ownHandshakeOut_ = false;  // the board's own handshake awaits the tool's
    uint32_t ownNonce_ = 0;
    int acks_ = 0;
    Modem modem_{opt_.modem};
};

} // namespace simboard
