#pragma once
// Where the tool takes "now" from: the encoders that stamp the board's clock
// and leap-year flag, and the PC date-time text. Tests pin it in LinkState.
#include <functional>
#include <QDateTime>

using ClockSource = std::function<QDateTime()>;

inline QDateTime SystemNow()
{
    return QDateTime::currentDateTime();
}
