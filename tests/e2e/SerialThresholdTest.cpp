// The real serial port's receive threshold over a pseudo-terminal: the
// receive event waits until the threshold's worth of characters is there,
// then hands over everything waiting in one event.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "TestPty.h"
#include "shell/core/SerialPort.h"

namespace {

class ThresholdOnAPty : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[128] = {};
        int slave = -1;
        ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
        termios t{};
        tcgetattr(master, &t);
        cfmakeraw(&t);
        tcsetattr(master, TCSANOW, &t);
        port.setExplicitPath(own.pointAt(QString::fromLocal8Bit(name)));
        ASSERT_TRUE(port.setSettings(QStringLiteral("19200,n,8,1")));
        ASSERT_TRUE(port.open()) << qPrintable(port.errorString());
        ::close(slave);   // the port holds its own descriptor
        port.onComm = [this](int code) {
            if (code == 2)
                events << port.readAll();
        };
    }
    void TearDown() override
    {
        port.close();
        if (master >= 0)
            ::close(master);
    }

    void send(const QByteArray &b) { ASSERT_EQ(::write(master, b.constData(), size_t(b.size())), b.size()); }

    // Lets the line deliver for at most `ms`, or until `events` holds `n` entries.
    void deliver(int n, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (events.size() < n && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }

    int master = -1;
    testsupport::OwnPath own;  // the device by a path of this test's own
    SerialPort port;
    QList<QByteArray> events;
};

TEST_F(ThresholdOnAPty, EventWaitsForTheThresholdThenCarriesEverything)
{
    port.setThreshold(6);
    send("ABC");
    deliver(1, 300);   // time enough for the line: an event here would be a fault
    EXPECT_TRUE(events.isEmpty()) << events.value(0).toStdString();

    send("DEF");
    deliver(1, 3000);
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0], QByteArray("ABCDEF"));

    // Back to 1: one event per character, each with that character.
    port.setThreshold(1);
    events.clear();
    for (const char c : {'x', 'y', 'z'}) {
        send(QByteArray(1, c));
        deliver(int(events.size()) + 1, 3000);
    }
    EXPECT_EQ(events, (QList<QByteArray>{"x", "y", "z"}));
}

}  // namespace
