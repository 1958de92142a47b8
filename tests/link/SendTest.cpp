/*
 * Checks how bytes leave through the serial port and how the receive side is emptied, with a fake
 * port that records each write. SendDataClient sends a text given by the caller and reports a port
 * that fails, while SendFrame sends the first TxLen bytes of TxBuf and goes by the shell's own
 * open flag. The beeper and ClearRx tests need no port.
 */
#include <gtest/gtest.h>

#include "FakePort.h"
#include "LinkTestUtil.h"
#include "link/Send.h"

using testsupport::CountingBeeper;
using testsupport::FakePort;

namespace {

struct SendFixture : ::testing::Test {
    AppState st;
    FakePort port;
    void SetUp() override
    {
        st.link.PortaSeriale = &port;
        // Two separate flags say that the port is open: this one stops SendFrame, the port's own
        // makes SendDataClient fail. Both start open, so a test closes just the one it is about.
        st.shell.PortaAperta[0] = true;
        port.opened = true;
    }
};

} // namespace

// The limit lies between 109 and 110 bytes: 109 go in one write, 110 take 110 writes. An empty
// text still makes one write.
TEST_F(SendFixture, ShortTextsGoInOneWriteLongOnesByteByByte)
{
    struct Case {
        int len;
        int writes;
    } cases[] = {{0, 1}, {1, 1}, {109, 1}, {110, 110}, {392, 392}};
    for (const auto &c : cases) {
        port.writes.clear();
        QByteArray msg(c.len, '\0');
        // Neighbouring bytes differ, so a lost or swapped byte shows in the comparison.
        for (int i = 0; i < c.len; ++i)
            msg[i] = static_cast<char>(i * 7);
        EXPECT_TRUE(SendDataClient(st, msg));
        EXPECT_EQ(port.writes.size(), c.writes) << c.len;
        EXPECT_EQ(port.written(), msg) << c.len;
    }
}

// Three bytes and 200 bytes take the two different ways of writing, and both must report the
// closed port. A null port is a failure too, not a crash.
TEST_F(SendFixture, SendDataClientReportsFailures)
{
    port.opened = false;
    EXPECT_FALSE(SendDataClient(st, "AT\r"));
    EXPECT_FALSE(SendDataClient(st, QByteArray(200, 'x')));
    EXPECT_TRUE(port.writes.isEmpty());
    st.link.PortaSeriale = nullptr;
    EXPECT_FALSE(SendDataClient(st, "AT\r"));
}

// A refused send also sets RetryCount back to zero, unlike a write that fails on an open port.
TEST_F(SendFixture, SendFrameWithThePortClosedWritesNothing)
{
    st.shell.PortaAperta[0] = false;
    st.shell.RetryCount = 3;
    st.link.TxLen = 15;
    EXPECT_FALSE(SendFrame(st));
    EXPECT_EQ(st.shell.RetryCount, 0);
    EXPECT_TRUE(port.writes.isEmpty());
}

TEST_F(SendFixture, SendFrameSendsTheBinaryBytesUntouched)
{
    // Holds values that text handling or software flow control could change or swallow: zeros, 11
    // and 13 (XON and XOFF), CR, LF and bytes from 80 up.
    const QByteArray frame = bytesOf({0x16, 0x00, 0x11, 0x13, 0xFF, 0x00, 0x0D, 0x0A, 0x80, 0x9F, 0x00});
    std::copy(frame.begin(), frame.end(), st.link.TxBuf.begin());
    st.link.TxBuf[frame.size()] = 0x77; // beyond TxLen: not sent
    st.link.TxLen = static_cast<int>(frame.size());
    st.shell.RetryCount = 2;
    EXPECT_TRUE(SendFrame(st));
    ASSERT_EQ(port.writes.size(), 1);
    EXPECT_EQ(port.writes[0], frame);
    EXPECT_EQ(st.shell.RetryCount, 2);
}

// True means that the frame was handed to the port, not that it went out; callers cannot learn of
// the failure from the result.
TEST_F(SendFixture, SendFrameIgnoresAFailedWrite)
{
    port.failWrites = true;
    st.link.TxLen = 15;
    st.shell.RetryCount = 3;
    EXPECT_TRUE(SendFrame(st));
    EXPECT_EQ(st.shell.RetryCount, 3);
}

// Zero and negative counts make no sound, a missing beeper is accepted, and the result is 0 in
// each case.
TEST(Beeps, SoundsCountTimes)
{
    LinkState lk;
    CountingBeeper b;
    lk.beeper = &b;
    for (auto [count, expected] : {std::pair{0, 0}, {-1, 0}, {1, 1}, {3, 3}}) {
        b.count = 0;
        EXPECT_EQ(Beeps(lk, count), 0);
        EXPECT_EQ(b.count, expected) << count;
    }
    lk.beeper = nullptr;
    EXPECT_EQ(Beeps(lk, 2), 0);
}

TEST(ClearRx, EmptiesTheReceiveSide)
{
    AppState st;
    st.shell.RxWork = "abc";
    st.shell.BufferRx = "def";
    st.shell.NuoviDatiRx = true;
    st.link.RxLen = 40;
    EXPECT_EQ(ClearRx(st), 0);
    EXPECT_TRUE(st.shell.RxWork.isEmpty());
    EXPECT_TRUE(st.shell.BufferRx.isEmpty());
    EXPECT_FALSE(st.shell.NuoviDatiRx);
    EXPECT_EQ(st.link.RxLen, 0);
}
