// The port layer: settings by position, port paths, and bytes through a real pty.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "AppState.h"
#include "TestPty.h"
#include "shell/core/Pump.h"
#include "shell/core/SerialPort.h"

namespace {

TEST(LineSettings, SplitByPosition)
{
    struct Case { const char *s; bool ok; const char *speed; char parity; const char *bits, *stop; } cases[] = {
        {"19200,n,8,1", true, "19200", 'n', "8", "1"},
        {"9600,e,7,2", true, "9600", 'e', "7", "2"},
        {"110,o,5,1.5", true, "110", 'o', "5", "1.5"},
        {"n,8,1", false, "", 0, "", ""},
        {"", false, "", 0, "", ""},
    };
    for (const auto &c : cases) {
        LineSettings ls;
        ASSERT_EQ(splitLineSettings(QString::fromLatin1(c.s), ls), c.ok) << c.s;
        if (!c.ok)
            continue;
        EXPECT_EQ(ls.speed, QString::fromLatin1(c.speed));
        EXPECT_EQ(ls.parity, QChar::fromLatin1(c.parity));
        EXPECT_EQ(ls.dataBits, QString::fromLatin1(c.bits));
        EXPECT_EQ(ls.stopBits, QString::fromLatin1(c.stop));
    }
}

TEST(SerialPortLayer, NumberMapsToDevicePathUnlessAPathIsNamed)
{
    SerialPort p;
    p.setPortNumber(1);
    EXPECT_EQ(p.path(), QStringLiteral("/dev/ttyS0"));
    p.setPortNumber(4);
    EXPECT_EQ(p.path(), QStringLiteral("/dev/ttyS3"));
    p.setExplicitPath(QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(p.path(), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_TRUE(p.setSettings(QStringLiteral("19200,n,8,1")));
    EXPECT_FALSE(p.setSettings(QStringLiteral("abc")));
    EXPECT_FALSE(p.setSettings(QStringLiteral("19200,n,4,1")));  // no 4-bit characters here
    EXPECT_EQ(p.settings(), QStringLiteral("19200,n,8,1"));
    EXPECT_FALSE(p.setHandshaking(4));
}

// Why a port did not open, in Italian: a device that is not there, and one
// the user may not open (a sysfs file refuses read-write even to root with
// the same permission error a tty outside the "dialout" group gives).
TEST(SerialPortLayer, OpenFailureIsReportedWithThePathAndTheReason)
{
    struct Case { const char *path, *reason, *advice; } cases[] = {
        {"/dev/does-not-exist-42", "dispositivo non trovato", "Collegare l'adattatore"},
        // Joining a group helps no one who is root: no advice then.
        {"/sys/devices/system/cpu/online", "accesso negato", ::geteuid() != 0 ? "gruppo \"dialout\"" : ""},
    };
    for (const Case &c : cases) {
        SerialPort p;
        p.setExplicitPath(QString::fromLatin1(c.path));
        EXPECT_FALSE(p.open()) << c.path;
        EXPECT_FALSE(p.isOpen());
        const QString e = p.errorString();
        EXPECT_TRUE(e.startsWith(QString::fromLatin1(c.path))) << e.toStdString();
        EXPECT_TRUE(e.contains(QString::fromUtf8(c.reason))) << e.toStdString();
        EXPECT_TRUE(e.contains(QString::fromUtf8(c.advice))) << e.toStdString();
    }
}

// The far end of the line closes (a board that ends, a pulled adapter): the
// port closes itself at once and raises the device-gone event, once; a new
// device on another path opens on the same port.
TEST(SerialPortLayer, FarEndClosingClosesThePortAndSaysSo)
{
    int master = -1, slave = -1;
    char name[128] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    SerialPort p;
    testsupport::OwnPath own;  // the device by a path of this test's own
    p.setExplicitPath(own.pointAt(QString::fromLocal8Bit(name)));
    ASSERT_TRUE(p.open()) << qPrintable(p.errorString());
    ::close(slave);
    std::vector<int> events;
    p.onComm = [&](int code) { events.push_back(code); };

    own.remove();
    ::close(master);
    QElapsedTimer timer;
    timer.start();
    while (p.isOpen() && timer.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(p.isOpen());
    EXPECT_EQ(std::count(events.begin(), events.end(), Pump::EventDeviceGone), 1);
    EXPECT_TRUE(p.errorString().contains(QStringLiteral("dispositivo scollegato"))) << p.errorString().toStdString();
    EXPECT_EQ(p.write("x"), -1);

    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    testsupport::OwnPath again;
    p.setExplicitPath(again.pointAt(QString::fromLocal8Bit(name)));
    EXPECT_TRUE(p.open()) << qPrintable(p.errorString());
    p.close();
    ::close(slave);
    ::close(master);
}

// The port open on a new pseudo-terminal by `own`; `master` is its far end.
void openOnPty(SerialPort &p, int &master, testsupport::OwnPath &own)
{
    int slave = -1;
    char name[128] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    p.setExplicitPath(own.pointAt(QString::fromLocal8Bit(name)));
    ASSERT_TRUE(p.open()) << qPrintable(p.errorString());
    ::close(slave);  // the port holds its own descriptor now
}

// A write into a line whose far end has gone (the board ended, the adapter
// was pulled) before anything was read from it: the write fails, the port
// closes as for a failed read, and the loss is told once.
TEST(SerialPortLayer, WriteIntoAGoneLineClosesThePortAndTellsTheLossOnce)
{
    int master = -1;
    SerialPort p;
    testsupport::OwnPath own;
    openOnPty(p, master, own);
    if (::testing::Test::HasFatalFailure())
        return;
    AppState st;
    Pump pump(st);
    st.shell.PortaAperta[0] = true;
    int told = 0;
    st.shell.onWarningChanged = [&] {
        if (st.shell.warning() == Pump::deviceGoneText())
            ++told;
    };
    std::vector<int> events;
    p.onComm = [&](int code) {
        events.push_back(code);
        pump.onComm(code);
    };

    own.remove();
    ::close(master);
    p.write(QByteArrayLiteral("\x16\x00 a frame"));
    // Only what the failed write itself set going: the line's own notifiers
    // (the read that would also find it gone) are not looked at here.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(p.isOpen()) << "closed by the failed write";
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        pump.tick();
    }
    EXPECT_FALSE(p.isOpen());
    EXPECT_EQ(std::count(events.begin(), events.end(), Pump::EventDeviceGone), 1);
    EXPECT_FALSE(st.shell.PortaAperta[0]);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(p.write("x"), -1);
}

// Every byte value, NUL and 0x80..0xFF included, crosses a pseudo-terminal intact both ways.
TEST(SerialPortLayer, RawBytesBothWaysOnAPseudoTerminal)
{
    int master = -1, slave = -1;
    char name[128] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    termios t{};
    tcgetattr(master, &t);
    cfmakeraw(&t);
    tcsetattr(master, TCSANOW, &t);

    SerialPort p;
    const testsupport::OwnPath own(QString::fromLocal8Bit(name));
    p.setExplicitPath(own.path());
    ASSERT_TRUE(p.setSettings(QStringLiteral("19200,n,8,1")));
    ASSERT_TRUE(p.open()) << qPrintable(p.errorString());
    ::close(slave);  // the port holds its own descriptor now
    QByteArray received;
    int events = 0;
    p.onComm = [&](int code) {
        if (code == 2) {
            ++events;
            received += p.readAll();
        }
    };
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    ASSERT_EQ(::write(master, all.constData(), all.size()), all.size());
    QElapsedTimer timer;
    timer.start();
    while (received.size() < all.size() && timer.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(received, all);
    EXPECT_GE(events, 1);

    EXPECT_EQ(p.write(all), all.size());
    QByteArray back;
    fcntl(master, F_SETFL, O_NONBLOCK);
    timer.restart();
    while (back.size() < all.size() && timer.elapsed() < 3000) {
        char buf[512];
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n > 0)
            back.append(buf, int(n));
        else
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    EXPECT_EQ(back, all);
    p.close();
    ::close(master);
}

// The stop bits reach the line: 1.5 stop bits exist only on 5-bit characters,
// where the UART makes them from the two-stop-bit flag; with wider characters
// they are refused rather than quietly run as one stop bit.
TEST(SerialPortLayer, StopBitsReachTheLine)
{
    struct Case { const char *settings; bool twoStopFlag; } cases[] = {
        {"19200,n,8,1", false}, {"9600,e,7,2", true}, {"2400,o,5,1.5", true}, {"2400,o,5,1", false}};
    for (const auto &c : cases) {
        int master = -1, slave = -1;
        char name[128] = {};
        ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
        SerialPort p;
        const testsupport::OwnPath own(QString::fromLocal8Bit(name));
        p.setExplicitPath(own.path());
        ASSERT_TRUE(p.setSettings(QString::fromLatin1(c.settings))) << c.settings;
        ASSERT_TRUE(p.open()) << qPrintable(p.errorString());
        termios t{};
        ASSERT_EQ(tcgetattr(slave, &t), 0);
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStopFlag) << c.settings;
        p.close();
        ::close(slave);
        ::close(master);
    }
    SerialPort p;
    EXPECT_FALSE(p.setSettings(QStringLiteral("19200,n,8,1.5")));
    EXPECT_FALSE(p.errorString().isEmpty());
    EXPECT_EQ(p.settings(), QStringLiteral("9600,n,8,1"));
}

} // namespace
