// The tool's bytes taken in at the line's speed, on times the test chooses.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "Board.h"
#include "LinePacer.h"
#include "ToolSide.h"

using namespace simboard;

namespace {

struct Arrival {
    qint64 atUs;
    int bytes;
};

// Every byte's intake time, checking on the way that none is handed out a
// microsecond early.
std::vector<qint64> drain(LinePacer &line)
{
    std::vector<qint64> times;
    while (!line.idle()) {
        const qint64 next = line.nextDueUs();
        qint64 at = -1;
        EXPECT_TRUE(line.takeDue(next - 1, at).isEmpty()) << "a byte seen before " << next;
        const QByteArray b = line.takeDue(next, at);
        EXPECT_EQ(at, next);
        for (int i = 0; i < b.size(); ++i)
            times.push_back(at);
    }
    return times;
}

TEST(LinePacerTest, EachByteIsTakenInTenBitTimesAfterThePreviousOrAfterItsArrival)
{
    struct Case {
        const char *what;
        int baud;
        std::vector<Arrival> arrivals;
        std::vector<qint64> times;
    };
    // 19200 baud: 520.83 us a byte; 9600: 1041.67.
    const Case cases[] = {
        {"one write of three bytes", 19200, {{0, 3}}, {521, 1042, 1563}},
        {"a byte written while the line still carries the last", 19200, {{0, 1}, {100, 1}}, {521, 1042}},
        {"a byte written as the last one ends", 19200, {{0, 1}, {521, 1}}, {521, 1042}},
        {"a byte written after the line fell quiet", 19200, {{0, 1}, {5000, 1}}, {521, 5521}},
        {"two writes overlapping on the line", 19200, {{0, 2}, {600, 2}}, {521, 1042, 1563, 2084}},
        {"half the speed", 9600, {{10, 2}}, {1052, 2094}},
        {"no pacing: a write is taken in as it arrives", 0, {{7, 3}, {9, 1}}, {7, 7, 7, 9}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LinePacer line(c.baud);
        for (const Arrival &a : c.arrivals)
            line.arrive(QByteArray(a.bytes, '\x16'), a.atUs);
        EXPECT_EQ(drain(line), c.times);
        EXPECT_EQ(line.nextDueUs(), -1);
    }
}

TEST(LinePacerTest, ALongRunKeepsTheExactRate)
{
    // A second's worth of bytes at 19200 baud ends after one second, not
    // 1920 rounded byte times earlier or later.
    LinePacer line(19200);
    line.arrive(QByteArray(1920, '\0'), 0);
    const std::vector<qint64> t = drain(line);
    ASSERT_EQ(t.size(), 1920u);
    EXPECT_EQ(t.back(), 1'000'000);
    EXPECT_EQ(t[1918], 999'480);   // 1919 x 520.83, rounded up
}

TEST(LinePacerTest, BytesKeepTheirValuesAndOrder)
{
    LinePacer line(19200);
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    line.arrive(all.left(100), 0);
    line.arrive(all.mid(100), 3);
    QByteArray got;
    qint64 at = 0;
    for (QByteArray b; !(b = line.takeDue(std::numeric_limits<qint64>::max(), at)).isEmpty();)
        got.append(b);
    EXPECT_EQ(got, all);
}

BoardOptions pacedBoard(int baud)
{
    ProfileInfo p;
    EXPECT_TRUE(profileByName(QStringLiteral("GPRS 3.10"), p));
    BoardOptions o = optionsForProfile(p, QDate(2026, 12, 16));
    o.random = [] { return 0x11223344u; };
    o.paceBaud = baud;
    return o;
}

// The board answers a request when its last byte has come over the line, and
// its reply starts going out at that moment.
TEST(LinePacerTest, TheBoardAnswersWhenTheRequestsLastByteIsTakenIn)
{
    struct Case {
        int baud;
        qint64 writtenUs, answeredUs;   // 19-byte handshake
    } cases[] = {
        {0, 1000, 1000},
        {19200, 1000, 1000 + 9896},    // 19 x 520.83
        {9600, 1000, 1000 + 19792},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.baud << " baud");
        Board board(pacedBoard(c.baud));
        QList<LogEntry> log;
        board.onLog = [&log](const LogEntry &e) { log.append(e); };
        LinePacer line(c.baud);
        const QByteArray hs = toolside::handshake(0x0A0B0C0D);
        ASSERT_EQ(hs.size(), 19);
        line.arrive(hs, c.writtenUs);

        if (c.answeredUs > c.writtenUs) {
            deliverDue(line, board, c.answeredUs - 1);
            board.setNowUs(c.answeredUs - 1);
            EXPECT_EQ(board.handshakesSeen(), 0);
            EXPECT_TRUE(board.takeDue().isEmpty());
        }
        // The loop wakes late: the board still sees the byte at its own time.
        deliverDue(line, board, c.answeredUs + 300);
        EXPECT_EQ(board.handshakesSeen(), 1);
        ASSERT_EQ(log.size(), 2);
        EXPECT_EQ(log[0].dir, QStringLiteral("rx"));
        EXPECT_EQ(log[0].timeUs, c.answeredUs);
        EXPECT_EQ(log[1].dir, QStringLiteral("tx"));
        EXPECT_EQ(log[1].timeUs, c.answeredUs);
        EXPECT_TRUE(line.idle());
    }
}

} // namespace
