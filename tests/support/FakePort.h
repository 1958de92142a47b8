#pragma once
// The one port fake of the tests: records every write, hands out the bytes
// the test queues (raising the receive event as the real port does), and
// commits the faults a test scripts: an open that fails, writes refused, a
// port closed under the tool. A far end (an in-process board) may take what
// is written.
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

#include "link/Port.h"
#include "shell/core/SerialPort.h"

namespace testsupport {

class FakePort : public DevicePort {
public:
    // Scripted behaviour.
    bool openResult = true;   // what open() gives
    bool failWrites = false;  // every write is refused (-1)
    // The far end: gets every byte written (an in-process board).
    std::function<void(const QByteArray &)> onWrite;

    // What happened.
    bool opened = false;
    int openCalls = 0;
    int setPortNumberCalls = 0;
    QList<QByteArray> writes;  // one entry per accepted write
    QList<QByteArray> refused; // one entry per write refused (port closed, or failWrites)
    QByteArray pending;        // received, not read yet

    bool open() override;
    void close() override { opened = false; }
    bool isOpen() const override { return opened; }
    qint64 write(const QByteArray &bytes) override;
    QByteArray readAll() override;
    bool setSettings(const QString &s) override;
    QString settings() const override { return settings_; }
    bool setHandshaking(int mode) override;
    int handshaking() const override { return handshaking_; }
    void setPortNumber(int n) override;
    int portNumber() const override { return number_; }
    QString path() const override;
    void setThreshold(int chars) override { threshold_ = chars; }
    int threshold() const override { return threshold_; }
    void setExplicitPath(const QString &p) override { path_ = p; }
    QString explicitPath() const override { return path_; }
    QString errorString() const override { return error_; }

    // Bytes from the line: queued, then the receive event (once at least
    // the threshold's worth waits).
    void receive(const QByteArray &bytes);
    // Everything written, back to back.
    QByteArray written() const;

private:
    QString settings_ = QStringLiteral("9600,n,8,1");
    int handshaking_ = 0;
    int number_ = 1;
    int threshold_ = 1;
    QString path_;
    QString error_;
};

// Counts the beeps instead of sounding them.
class CountingBeeper : public Beeper {
public:
    void beep() override { ++count; }
    int count = 0;
};

} // namespace testsupport
