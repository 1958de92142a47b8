// The simulated board's upload mode: how it is entered, what each message
// gets back, and that it reads messages however the line splits them.
#include <gtest/gtest.h>

#include "Board.h"
#include "BoardLink.h"

using namespace simboard;

namespace {

// Takes the message by value, so the CRC is appended to a copy and the caller's bytes stay as they
// were.
QByteArray withCrc(QByteArray m)
{
    appendCrc(m);
    return m;
}

QByteArray letterMsg(char l)
{
    return withCrc(QByteArray(1, l) + QByteArray(1, '\0'));
}

// The data begins at index 7, after the letter, a two-byte size, a three-byte offset and a zero.
// Both numbers go low byte first: a size of 300 becomes 2C 01, an offset of 128000 becomes 00 F4
// 01. A size above 65535 would not fit its field.
QByteArray block(int offset, const QByteArray &data)
{
    QByteArray m;
    m.append('W');
    m.append(char(data.size() & 0xFF));
    m.append(char(data.size() >> 8));
    m.append(char(offset & 0xFF));
    m.append(char((offset >> 8) & 0xFF));
    m.append(char((offset >> 16) & 0xFF));
    m.append('\0');
    return withCrc(m + data);
}

QByteArray answer(char l, char v)
{
    return withCrc(QByteArray(1, l) + QByteArray(1, v));
}

Board makeBoard(const QStringList &faults = {})
{
    ProfileInfo p;
    EXPECT_TRUE(profileByName(QStringLiteral("GPRS 3.10"), p));
    BoardOptions o = optionsForProfile(p, QDate(2026, 12, 16));
    for (const QString &f : faults) {
        QString err;
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(o.faults.add(f, err)) << err.toStdString();
    }
    return Board(o);
}

// Feeds the bytes one at a time, as a paced line does.
void trickle(Board &b, const QByteArray &bytes)
{
    for (char c : bytes)
        b.receive(QByteArray(1, c));
}

TEST(BootloaderTest, EachMessageGetsItsAnswer)
{
    const QByteArray data(300, 'a');
    QByteArray badCrc = block(0, data);
    // Index 10 is the fourth data byte. It changes after the CRC was computed, so the two no
    // longer match.
    badCrc[10] = 'b';
    struct Case {
        const char *name;
        QByteArray msg;
        QByteArray expect;
    };
    // The size limit is pinned from both sides: 127000 + 1001 = 128001 is accepted, while 1002
    // bytes from the same offset are refused. Two bytes at 128000 also end at 128002, so the 0xFF
    // padding counts towards the limit.
    const QList<Case> cases = {
        {"block", block(0, data), answer('W', 'O')},
        {"block with a bad CRC", badCrc, answer('W', 'E')},
        {"block past the image", block(128000, data), answer('W', 'E')},
        {"block one byte past the image", block(127000, QByteArray(1002, 'a')), answer('W', 'E')},
        {"padded last word past the image", block(128000, QByteArray(1, 'a') + char(0xFF)), answer('W', 'E')},
        {"block ending at the image's end", block(127000, QByteArray(1001, 'a')), answer('W', 'O')},
        {"odd block", block(0, QByteArray(301, 'a')), answer('W', 'O')},
        {"connect again", letterMsg('U'), answer('U', 'O')},
        {"end with a bad CRC", letterMsg('X').left(5) + "?", answer('X', 'E')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Board b = makeBoard();
        trickle(b, QByteArray("noise\x16") + letterMsg('U'));
        ASSERT_TRUE(b.bootloader().active());
        // Takes the connect answer out, so that the check after the case's message sees that
        // message's answer alone.
        ASSERT_EQ(b.takeAll(), answer('U', 'O'));
        trickle(b, c.msg);
        EXPECT_EQ(b.takeAll(), c.expect);
    }
}

TEST(BootloaderTest, BlocksRebuildTheImageUntilTheEnd)
{
    // The fault numbers count blocks as they arrive, not offsets: offset 4 is sent as blocks 2, 3
    // and 4, which are refused, left unanswered and accepted in turn.
    Board b = makeBoard({QStringLiteral("refuse-block=2"), QStringLiteral("drop-block=3")});
    b.receive(letterMsg('U'));
    b.takeAll();
    b.receive(block(0, "abcd") + block(4, "efgh"));
    EXPECT_EQ(b.takeAll(), answer('W', 'O') + answer('W', 'E'));
    b.receive(block(4, "efgh"));
    EXPECT_EQ(b.takeAll(), QByteArray()) << "dropped";
    b.receive(block(4, "efgh") + letterMsg('X'));
    EXPECT_EQ(b.takeAll(), answer('W', 'O') + answer('X', 'O'));
    EXPECT_FALSE(b.bootloader().active());
    EXPECT_EQ(b.bootloader().uploadsCompleted(), 1);
    EXPECT_EQ(b.bootloader().image().left(b.bootloader().imageEnd()), QByteArray("abcdefgh"));
}

TEST(BootloaderTest, OtherBytesLeaveTheBoardInTheDeviceProtocol)
{
    Board b = makeBoard();
    // The explicit length keeps the zero byte, at which a plain string literal would stop. CR LF
    // then stands where the CRC should begin.
    b.receive(letterMsg('X') + QByteArray("U\0", 2) + "\r\n");
    EXPECT_FALSE(b.bootloader().active());
    EXPECT_EQ(b.takeAll(), QByteArray());
}

} // namespace
