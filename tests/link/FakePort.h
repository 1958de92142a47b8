/*
 * Stands in for the serial port and the beeper in tests, with public fields that a test can set
 * beforehand and inspect afterwards. Bytes go out through write into a list and come in through
 * incoming, and the settings are simply stored and returned.
 */
#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

#include "link/Port.h"

// A port that records every write; tests feed received bytes through
// incoming and raise onComm themselves.
class FakePort : public Port {
public:
    bool opened = true;
    bool failWrites = false;
    QList<QByteArray> writes;     // one entry per write call
    QByteArray incoming;
    QString lineSettings = QStringLiteral("19200,n,8,1");
    int flow = 0;
    int number = 1;
    int thresholdChars = 1;

    bool open() override { opened = true; return true; }
    void close() override { opened = false; }
    bool isOpen() const override { return opened; }
    qint64 write(const QByteArray &bytes) override
    {
        // A closed port or a forced failure returns -1 and records nothing, so writes holds only
        // what was accepted.
        if (!opened || failWrites)
            return -1;
        writes.append(bytes);
        return bytes.size();
    }
    QByteArray readAll() override
    {
        // Reading empties incoming, so a second call returns nothing until the test refills it.
        QByteArray b = incoming;
        incoming.clear();
        return b;
    }
    bool setSettings(const QString &s) override { lineSettings = s; return true; }
    QString settings() const override { return lineSettings; }
    bool setHandshaking(int mode) override { flow = mode; return true; }
    int handshaking() const override { return flow; }
    void setPortNumber(int n) override { number = n; }
    int portNumber() const override { return number; }
    QString path() const override { return QStringLiteral("/dev/fake%1").arg(number); }
    void setThreshold(int chars) override { thresholdChars = chars; }
    int threshold() const override { return thresholdChars; }

    // Joins the writes for tests that don't care how the bytes were split.
    QByteArray written() const
    {
        QByteArray all;
        for (const auto &w : writes)
            all += w;
        return all;
    }
};

class CountingBeeper : public Beeper {
public:
    int beeps = 0;
    void beep() override { ++beeps; }
};
