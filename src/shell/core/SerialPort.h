#pragma once
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QStringList>

#include "link/Port.h"

// Line settings "19200,n,8,1" (speed, parity letter, data bits, stop bits),
// read by position as the COM port window shows them.
struct LineSettings {
    QString speed;     // "19200"
    QChar parity;      // e, o, n, m, s (any case)
    QString dataBits;  // "8"
    QString stopBits;  // "1", "1.5", "2"
};
// Splits a settings text by position; false when it is too short to hold the four fields.
bool splitLineSettings(const QString &s, LineSettings &out);

// The port as the shell needs it: a Port that can also be named by a path
// and report why it failed.
class DevicePort : public Port {
public:
    // An explicit device path wins over the port number; empty = by number.
    virtual void setExplicitPath(const QString &path) = 0;
    virtual QString explicitPath() const = 0;
    virtual QString errorString() const = 0;
};

// Port number n -> /dev/ttyS{n-1}.
QString devicePathForNumber(int n);

// The serial line over QSerialPort: raw 8-bit, every byte kept.
class SerialPort : public QObject, public DevicePort {
    Q_OBJECT
public:
    explicit SerialPort(QObject *parent = nullptr);
    ~SerialPort() override;

    bool open() override;
    void close() override;
    bool isOpen() const override;
    qint64 write(const QByteArray &bytes) override;
    QByteArray readAll() override;
    bool setSettings(const QString &settings) override;
    QString settings() const override { return settings_; }
    bool setHandshaking(int mode) override;
    int handshaking() const override { return handshaking_; }
    void setPortNumber(int n) override;
    int portNumber() const override { return number_; }
    QString path() const override;
    void setThreshold(int chars) override;
    int threshold() const override { return threshold_; }

    void setExplicitPath(const QString &path) override;
    QString explicitPath() const override { return explicitPath_; }
    QString errorString() const override { return error_; }

private:
    void applyLine();
    void onReadyRead();
    void onError(QSerialPort::SerialPortError e);
    bool deviceGone(QSerialPort::SerialPortError e);
    void lose();

    QSerialPort port_;
    QString settings_ = QStringLiteral("9600,n,8,1");
    int handshaking_ = 0;
    int number_ = 1;
    int threshold_ = 1;
    QString explicitPath_;
    QString error_;
    bool losing_ = false;  // the device is gone; the port closes at the next event
};

// Why a device did not open, in Italian, with what to do where the user can mend it.
QString openFailureText(const QString &path, QSerialPort::SerialPortError e, const QString &systemText);
// The devices the system refuses to this user, and what to do (the "dialout"
// group only where joining it can help: not for root).
QString accessDeniedText(const QStringList &paths);
// The devices another program holds, and what to do.
QString busyDeviceText(const QStringList &paths);
// A refused open of a node the user may read and write: another program holds it.
bool heldByAnotherProgram(const QString &path);
// A device a killed run of this program left marked for its exclusive use,
// which this user may not clear; with the lock file it left, where this
// user may not remove that either.
QString markedByEarlierRunText(const QString &path, const QString &leftoverLock = {});
// A lock file a program that ended left for the device, which this user may
// not remove: the file, who left it, and the administrator's command.
QString leftoverLockText(const QString &path, const QString &lockFile, bool earlierRun);
// Why the device cannot be used now, where the cause has words of its own
// (a lock left behind, this program's own mark) rather than another
// program's hold or a permission; empty otherwise.
QString heldDeviceOwnText(const QString &path);

// What opening a device once found.
enum class DeviceAccess {
    Absent,  // no such device, or nothing behind its node
    Free,    // opened and closed again
    Denied,  // there, but the system refuses it to this user
    Busy,    // there, but another program holds it
    Leftover,  // there, but an ended program's lock this user may not remove stands for it
};
// Opens and closes a device once (the COM port window's probe).
DeviceAccess probeDevice(const QString &path);
