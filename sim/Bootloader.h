#pragma once
// The board's firmware-upload mode, as its boot code plays it. Held at
// reset, the board waits for the tool's connect message U; from then on the
// line carries the upload protocol instead of frames: W messages bring the
// image in blocks, X ends it. Every message gets six bytes back: the
// message's letter, 'O' (accepted) or 'E' (refused), and the CRC of those two.
//
// The simulated board enters this mode when a valid U comes in (as if the
// user had held the service button) and leaves it after an accepted X, with
// the image it rebuilt kept for inspection.
#include <QByteArray>
#include <QList>
#include <QString>

#include "Faults.h"

namespace simboard {

class Bootloader {
public:
    static constexpr int kImageSize = 128001;  // the largest firmware file
    static constexpr int kMaxBlock = 4096;     // a W announcing more is not a W

    struct Event {
        enum Kind { Received, Sent, Note } kind = Received;
        QByteArray wire;
        char letter = 0;
        QString note;
    };

    // Bytes from the line at nowUs. False when they are the device protocol's:
    // the board is not in upload mode and they did not put it there.
    bool take(const QByteArray &bytes, qint64 nowUs, const Faults &faults);
    // What was received and sent since the last call, in order.
    QList<Event> takeEvents();

    bool active() const { return active_; }
    // A BOOT without the service button held: the board runs its firmware
    // again (the image rebuilt so far is kept for inspection).
    void leave();
    // The image rebuilt by the last upload: 0xFF where no block was written.
    const QByteArray &image() const { return image_; }
    // One past the highest image byte written.
    int imageEnd() const { return end_; }
    int blocksSeen() const { return blocksSeen_; }
    int blocksAccepted() const { return blocksAccepted_; }
    int uploadsCompleted() const { return completed_; }

private:
    void wake();
    bool parseOne(const Faults &faults);
    void handleLetter(const QByteArray &msg);
    void handleBlock(const QByteArray &msg, const Faults &faults);
    void reply(char letter, bool accepted, const QString &note);
    void received(const QByteArray &msg, const QString &note);

    bool active_ = false;
    QByteArray watch_;       // the last bytes seen outside upload mode
    QByteArray buf_;         // upload input not parsed yet
    qint64 lastRxUs_ = 0;
    QByteArray image_;
    int end_ = 0;
    int blocksSeen_ = 0;     // W messages with a sound header and CRC, since start
    int blocksAccepted_ = 0;
    int completed_ = 0;
    QList<Event> events_;
};

} // namespace simboard
