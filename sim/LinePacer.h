#pragma once
// The tool's bytes taken in at the line's speed. A pseudo-terminal hands the
// board a whole write at once; a real line delivers one byte every 10 bit
// times (8N1). Without this the board would answer a long request as soon as
// the tool wrote it, and a timing against it would leave out half the line.
//
// No clock of its own: every call says what time it is (microseconds on the
// board's scale), so the program passes its monotonic clock and the tests
// pass whatever times they like.
#include <QByteArray>
#include <deque>

namespace simboard {

class Board;

class LinePacer {
public:
    // baud 0: no pacing, a byte is taken in when it arrives.
    explicit LinePacer(int baud);

    // Bytes the tool wrote, read from the line at nowUs.
    void arrive(const QByteArray &bytes, qint64 nowUs);
    // The bytes taken in at the earliest time that has come by nowUs (one
    // byte when paced; a whole arrival when not), with that time in atUs.
    // Empty when nothing is due yet.
    QByteArray takeDue(qint64 nowUs, qint64 &atUs);
    // When the next byte is taken in, -1 when none is on its way.
    qint64 nextDueUs() const;
    bool idle() const { return due_.empty(); }

    // The time the n-th byte of an unbroken run is taken in, counting from the
    // run's start, rounded up so that a byte is never seen early.
    qint64 runOffsetUs(qint64 n) const;

private:
    struct Pending {
        char byte;
        qint64 atUs;
    };
    int baud_;
    std::deque<Pending> due_;
    // The run of back-to-back bytes the line is carrying: when it started and
    // how many bytes it has held. A byte arriving after the line fell quiet
    // starts a new run.
    qint64 runStartUs_ = 0;
    qint64 runBytes_ = 0;
    qint64 lastAtUs_ = -1;
};

// Hands the board every byte that is due by nowUs, each at the time it was
// taken in, so the board's replies start when the request's last byte came.
void deliverDue(LinePacer &pacer, Board &board, qint64 nowUs);

} // namespace simboard
