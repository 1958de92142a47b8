#pragma once
// Where the tool takes "now" from: the encoders that stamp the board's clock
// and leap-year flag, and the PC date-time text. Tests pin it in LinkState.
#include <functional>
#include <QDateTime>
#include <QElapsedTimer>

using ClockSource = std::function<QDateTime()>;

// Milliseconds on a clock that no change of the system's time moves: what a
// span the tool waits out is counted on. Tests step it.
using SteadySource = std::function<qint64()>;

inline qint64 SystemSteadyMs()
{
    static const QElapsedTimer since = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return since.elapsed();
}

inline QDateTime SystemNow()
{
    return QDateTime::currentDateTime();
}
