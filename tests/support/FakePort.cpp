/*
 * Accepted writes go to the far end through onWrite, while receive() fills pending, which
 * readAll() empties. Both callbacks run inside the call that raises them, so a far end can answer
 * before write() returns.
 */
#include "FakePort.h"

namespace testsupport {

bool FakePort::open()
{
    ++openCalls;
    opened = openResult;
    if (!openResult)
        error_ = QStringLiteral("%1: Nessun dispositivo").arg(path());
    return opened;
}

qint64 FakePort::write(const QByteArray &bytes)
{
    if (!opened || failWrites) {
        refused.append(bytes);
        return -1;
    }
    // Recorded before onWrite runs, so the far end's handler already finds this block in writes.
    writes.append(bytes);
    if (onWrite)
        onWrite(bytes);
    return bytes.size();
}

QByteArray FakePort::readAll()
{
    QByteArray r = pending;
    pending.clear();
    return r;
}

bool FakePort::setSettings(const QString &s)
{
    LineSettings ls;
    // Needs exactly three commas: "9600,n,8" has two and is refused, the earlier settings staying
    // in force.
    if (!splitLineSettings(s, ls) || s.count(QLatin1Char(',')) != 3) {
        error_ = QStringLiteral("bad settings");
        return false;
    }
    settings_ = s;
    return true;
}

bool FakePort::setHandshaking(int mode)
{
    if (mode < 0 || mode > 3)
        return false;
    handshaking_ = mode;
    return true;
}

void FakePort::setPortNumber(int n)
{
    ++setPortNumberCalls;
    number_ = n;
}

QString FakePort::path() const
{
    return path_.isEmpty() ? devicePathForNumber(number_) : path_;
}

// With a threshold of 5, 3 bytes raise nothing; 2 more raise one event for all 5.
void FakePort::receive(const QByteArray &bytes)
{
    pending += bytes;
    // As the real port: the event comes once the threshold's worth is waiting.
    if (onComm && (threshold_ <= 1 || pending.size() >= threshold_))
        onComm(2);
}

QByteArray FakePort::written() const
{
    QByteArray all;
    for (const QByteArray &w : writes)
        all += w;
    return all;
}

} // namespace testsupport
