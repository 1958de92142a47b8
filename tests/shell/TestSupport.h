#pragma once
#include <QByteArray>
#include <QString>
#include <deque>
#include <ostream>
#include <vector>

#include "shell/core/SerialPort.h"
#include "shell/ui/MsgBox.h"

// A port that records every write and hands out bytes the test queued.
class FakePort : public DevicePort {
public:
    bool openResult = true;   // what open() gives
    bool opened = false;
    int openCalls = 0;
    std::vector<QByteArray> writes;
    QByteArray pending;       // waiting to be read

    bool open() override
    {
        ++openCalls;
        opened = openResult;
        if (!openResult)
            error_ = QStringLiteral("%1: Nessun dispositivo").arg(path());
        return opened;
    }
    void close() override { opened = false; }
    bool isOpen() const override { return opened; }
    qint64 write(const QByteArray &b) override
    {
        if (!opened)
            return -1;
        writes.push_back(b);
        return b.size();
    }
    QByteArray readAll() override
    {
        QByteArray r = pending;
        pending.clear();
        return r;
    }
    bool setSettings(const QString &s) override
    {
        LineSettings ls;
        if (!splitLineSettings(s, ls) || s.count(QLatin1Char(',')) != 3) {
            error_ = QStringLiteral("bad settings");
            return false;
        }
        settings_ = s;
        return true;
    }
    QString settings() const override { return settings_; }
    bool setHandshaking(int m) override
    {
        if (m < 0 || m > 3)
            return false;
        hs_ = m;
        return true;
    }
    int handshaking() const override { return hs_; }
    int setPortNumberCalls = 0;
    void setPortNumber(int n) override
    {
        ++setPortNumberCalls;
        n_ = n;
    }
    int portNumber() const override { return n_; }
    QString path() const override { return path_.isEmpty() ? devicePathForNumber(n_) : path_; }
    void setThreshold(int c) override { th_ = c; }
    int threshold() const override { return th_; }
    void setExplicitPath(const QString &p) override { path_ = p; }
    QString explicitPath() const override { return path_; }
    QString errorString() const override { return error_; }

    // Queues bytes and raises the receive event as the real port does.
    void receive(const QByteArray &b)
    {
        pending += b;
        if (onComm)
            onComm(2);
    }

private:
    QString settings_ = QStringLiteral("9600,n,8,1");
    int hs_ = 0;
    int n_ = 1;
    int th_ = 1;
    QString path_;
    QString error_;
};

// Records every message box shown while it lives.
struct BoxRecorder {
    std::vector<MsgBox::Shown> shown;
    BoxRecorder()
    {
        MsgBox::setObserverForTests([this](const MsgBox::Shown &b) { shown.push_back(b); });
    }
    ~BoxRecorder() { MsgBox::setObserverForTests(nullptr); }
    BoxRecorder(const BoxRecorder &) = delete;
    BoxRecorder &operator=(const BoxRecorder &) = delete;
};

// Readable texts in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// Empties the test settings store.
void clearSettings();
