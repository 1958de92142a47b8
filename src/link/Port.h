#pragma once
#include <functional>
#include <QByteArray>
#include <QString>

// The serial port as the tool uses it. The real one is QSerialPort-backed
// (shell/core); tests drive a fake and feed it bytes.
class Port {
public:
    virtual ~Port() = default;
    virtual bool open() = 0;                 // with the current settings
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Writes the bytes as they are; returns the number written or -1.
    virtual qint64 write(const QByteArray &bytes) = 0;
    // Every byte waiting at the port.
    virtual QByteArray readAll() = 0;
    // Line settings "19200,n,8,1"; false when the text is not valid.
    virtual bool setSettings(const QString &settings) = 0;
    virtual QString settings() const = 0;
    // Flow control 0 none, 1 XON/XOFF, 2 RTS/CTS, 3 both.
    virtual bool setHandshaking(int mode) = 0;
    virtual int handshaking() const = 0;
    // Port number n (device path from the port layer) or an explicit path.
    virtual void setPortNumber(int n) = 0;
    virtual int portNumber() const = 0;
    virtual QString path() const = 0;
    // Received-data threshold in characters (1, or 6 during the upload).
    virtual void setThreshold(int chars) = 0;
    virtual int threshold() const = 0;

    // Raised when data arrived (event code 2) or another port event.
    std::function<void(int eventCode)> onComm;
};

// The system beep; tests count the beeps.
class Beeper {
public:
    virtual ~Beeper() = default;
    virtual void beep() = 0;
};
