#include "LinePacer.h"

#include "Board.h"

namespace simboard {

namespace {
constexpr qint64 kBitsPerByte = 10;   // start bit, 8 data bits, stop bit
constexpr qint64 kUsPerSecond = 1'000'000;
} // namespace

LinePacer::LinePacer(int baud) : baud_(baud > 0 ? baud : 0) {}

qint64 LinePacer::runOffsetUs(qint64 n) const
{
    if (baud_ == 0)
        return 0;
    // Exact for the whole run (19200 baud is 520.83 us a byte): no drift.
    return (n * kBitsPerByte * kUsPerSecond + baud_ - 1) / baud_;
}

void LinePacer::arrive(const QByteArray &bytes, qint64 nowUs)
{
    for (char b : bytes) {
        if (baud_ == 0) {
            due_.push_back({b, nowUs});
            continue;
        }
        if (lastAtUs_ < 0 || nowUs >= lastAtUs_) {
            // The line was quiet: this byte's bits start now.
            runStartUs_ = nowUs;
            runBytes_ = 0;
        }
        ++runBytes_;
        lastAtUs_ = runStartUs_ + runOffsetUs(runBytes_);
        due_.push_back({b, lastAtUs_});
    }
}

QByteArray LinePacer::takeDue(qint64 nowUs, qint64 &atUs)
{
    QByteArray b;
    if (due_.empty() || due_.front().atUs > nowUs)
        return b;
    atUs = due_.front().atUs;
    while (!due_.empty() && due_.front().atUs == atUs) {
        b.append(due_.front().byte);
        due_.pop_front();
    }
    return b;
}

qint64 LinePacer::nextDueUs() const
{
    return due_.empty() ? -1 : due_.front().atUs;
}

void deliverDue(LinePacer &pacer, Board &board, qint64 nowUs)
{
    qint64 at = 0;
    for (QByteArray b = pacer.takeDue(nowUs, at); !b.isEmpty(); b = pacer.takeDue(nowUs, at)) {
        board.setNowUs(at);
        board.receive(b);
    }
}

} // namespace simboard
