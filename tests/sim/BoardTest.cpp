/*
 * Tests the simulated board in memory by playing the tool against it: bytes go in through receive,
 * and replies come out through takeAll or takeDue. Session keeps the tool's keys, nonce and clock;
 * link has to come before any scrambled request, since the keys are taken from the handshake
 * reply. Requests are built and replies opened with the toolside helpers, apart from the board's
 * own code, so a mistake in the board's framing isn't hidden by being made twice. Time moves when
 * a test moves it, which makes pacing, boot and timeout checks exact. The fault tests run the same
 * conversation with one fault switched on.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Board.h"
#include "ToolSide.h"
#include "link/Scrambler.h"

using namespace simboard;

namespace {

constexpr uint32_t kPc = 0x0A0B0C0D;
// Four different bytes, so a reply that carries them in the wrong order can't match.
constexpr uint32_t kDev = 0x11223344;

// Options for the GPRS 3.10 board with the random source and the clock pinned, so that replies can
// be compared byte for byte. Faults are given as text and go through the board's own parser; a bad
// one fails the test at once.
BoardOptions gprsOptions(const QStringList &faults = {})
{
    ProfileInfo p;
    EXPECT_TRUE(profileByName(QStringLiteral("GPRS 3.10"), p));
    BoardOptions o = optionsForProfile(p, QDate(2026, 12, 16));
    o.random = [] { return kDev; };
    o.clock = [] { return QDateTime(QDate(2025, 3, 2), QTime(9, 5, 7)); };
    for (const QString &f : faults) {
        QString err;
        EXPECT_TRUE(o.faults.add(f, err)) << err.toStdString();
    }
    return o;
}

// The tool's end of a conversation with the board, without a line.
struct Session {
    Board board;
    toolside::Keys k;
    // Nonce of the next frame to send. sendWire raises it after use, so a test that needs the
    // nonce of a request must copy it before sending.
    uint32_t toolNonce = 0x00C0FFEE;
    // The board's time in microseconds, counted from 0.
    qint64 now = 0;
    QList<LogEntry> log;

    explicit Session(BoardOptions o) : board(std::move(o))
    {
        // The callback keeps this session's address, so a Session has to stay where it was built
        // while its board is in use.
        board.onLog = [this](const LogEntry &e) { log.append(e); };
    }

    void advanceMs(int ms)
    {
        // The cast makes the product 64 bits wide; as a 32-bit int it would overflow above 2147483
        // ms, about 36 minutes.
        now += qint64(ms) * 1000;
        board.setNowUs(now);
    }
    QByteArray handshake(char letter = '@')
    {
        // Sent in the clear, because the keys don't exist until the reply is in.
        board.receive(toolside::handshake(kPc, {}, letter));
        return board.takeAll();
    }
    // Handshake and take the keys from the reply, as the tool does.
    void link()
    {
        const QByteArray r = handshake();
        // A failed assertion leaves this function but not the calling test, which then goes on
        // without the keys of this handshake.
        ASSERT_EQ(r.size(), 19);
        k.p = kPc;
        // Low byte first: 44 33 22 11 on the wire gives 0x11223344. The casts to uint8_t matter,
        // since a negative char would spread its sign over the higher bytes.
        k.d = uint32_t(uint8_t(r[7])) | uint32_t(uint8_t(r[8])) << 8 | uint32_t(uint8_t(r[9])) << 16
            | uint32_t(uint8_t(r[10])) << 24;
        // The Ident is also low byte first: 19 2a 3b 4c in bytes 11 to 14 gives 0x4C3B2A19.
        k.J = uint32_t(uint8_t(r[14])) << 24 | uint32_t(uint8_t(r[13])) << 16
            | uint32_t(uint8_t(r[12])) << 8 | uint32_t(uint8_t(r[11]));
    }
    // Sends a plain frame scrambled by the tool's rule; returns the board's
    // wire reply (all of it).
    QByteArray sendWire(const QByteArray &plain)
    {
        board.receive(toolside::scramble(plain, toolNonce++, k));
        return board.takeAll();
    }
    // The reply descrambled by the tool's rule (empty when none came).
    QByteArray send(const QByteArray &plain, uint32_t *nonce = nullptr)
    {
        const QByteArray w = sendWire(plain);
        // An empty reply means the board kept silent; it is passed on as it is, so tests can check
        // for silence with isEmpty.
        return w.isEmpty() ? w : toolside::descramble(w, k, nonce);
    }
    uint32_t code() const { return board.code(); }
};

// Builds one read request for the entries fromEntry to toEntry of readableCodes, both included. An
// item is eight bytes: the code, a start index, a count and a two-byte number, low byte first.
// CALD asks for 4 from index 0 with E8 03, which is 1000; the others ask for 1 with 255, starting
// at index 8 for INLO and INHI.
QByteArray blockRequest(uint32_t code, int fromEntry, int toEntry)
{
    QByteArray f = toolside::header(code, 0);
    f.append('R');
    const auto &codes = readableCodes();
    for (int i = fromEntry; i <= toEntry; ++i) {
        f.append(codes[i]);
        if (codes[i] == "CALD") {
            f.append(char(0));
            f.append(char(4));
            f.append(char(0xE8));
            f.append(char(0x03));
        } else {
            f.append(char(codes[i] == "INLO" || codes[i] == "INHI" ? 8 : 0));
            f.append(char(1));
            f.append(char(0xFF));
            f.append(char(0x00));
        }
    }
    f.append('\0');
    toolside::addCrc(f);
    return f;
}

// Records of a plain read reply, walked from byte 7 to the closing 0 byte.
QList<Record> recordsOf(const QByteArray &plain)
{
    QList<Record> out;
    // Six header bytes and the letter come before the first record.
    int pos = 7;
    // Five bytes end the frame, the closing 0 and the four of the CRC, so this is the position of
    // the closing byte.
    const int end = int(plain.size()) - 5;   // the closing 0 byte
    while (pos + 8 <= end) {
        // Low byte first: 34 02 is 0x0234, or 564 bytes.
        const int len = uint8_t(plain[pos + 6]) | (uint8_t(plain[pos + 7]) << 8);
        out.append(Record{plain.mid(pos, 4), uint8_t(plain[pos + 4]), uint8_t(plain[pos + 5]),
                          plain.mid(pos + 8, len)});
        pos += 8 + len;
    }
    // A length that is too large carries pos past end and one that is too small leaves it
    // elsewhere, so a wrong length shows here even though mid quietly cuts at the end of the data.
    EXPECT_EQ(pos, end) << "records do not end at the closing byte";
    return out;
}

} // namespace

TEST(BoardLinkTest, FrameCrcCheckValues)
{
    // An input of three bytes comes back as those bytes, the first one highest.
    EXPECT_EQ(frameCrc(QByteArray("abc"), 3), 0x00616263u);
    EXPECT_EQ(frameCrc(QByteArray("123456789"), 9), 0xC2B543B3u);
    QByteArray f("123456789");
    appendCrc(f);
    // The CRC is appended low byte first, the reverse of how the number above is written.
    EXPECT_EQ(f.right(4), QByteArray::fromHex("b343b5c2"));
}

TEST(BoardLinkTest, BoardScramblesWhatTheToolDescramblesAndBack)
{
    const toolside::Keys k{0x01020304, 0x7F00FF11, 0x1A2B3C4D};
    // Both sides get the same three keys; a field in a different order here would break the round
    // trip.
    const LinkKeys bk{k.p, k.d, k.J};
    // 11 is the shortest frame in these tests: six header bytes, the letter and the CRC.
    for (int len : {11, 12, 19, 25, 160}) {
        QByteArray plain = toolside::header(999999, 3);
        // Fills up to four bytes short of len, leaving room for the CRC. For 11 that is a single
        // byte, 6 * 37 = 222, in the place of the letter.
        while (plain.size() < len - 4)
            plain.append(char((plain.size() * 37) & 0xFF));
        toolside::addCrc(plain);
        // Tool -> board.
        const QByteArray wire = toolside::scramble(plain, 0x13110011u + len, k);
        // Scrambling adds four bytes, from which the other side recovers the nonce; the six header
        // bytes stay readable.
        ASSERT_EQ(wire.size(), plain.size() + 4);
        EXPECT_EQ(wire.left(6), plain.left(6));
        QByteArray got;
        uint32_t n = 0;
        ASSERT_TRUE(boardDescramble(wire, bk, got, n));
        EXPECT_EQ(got, plain) << "length " << len;
        EXPECT_EQ(n, 0x13110011u + len);
        // Board -> tool.
        const QByteArray back = boardScramble(plain, 0xFF00FF00u, bk);
        uint32_t n2 = 0;
        EXPECT_EQ(toolside::descramble(back, k, &n2), plain) << "length " << len;
        EXPECT_EQ(n2, 0xFF00FF00u);
    }
}

TEST(BoardTest, HandshakeReplyBytes)
{
    Session s(gprsOptions());
    const QByteArray r = s.handshake();
    // Code 123456 = 0x0001E240, address 0, nonce 0x11223344, Ident 4C3B2A19 as I4..I1.
    QByteArray want = QByteArray::fromHex("160040e20100" "40" "44332211" "192a3b4c");
    toolside::addCrc(want);
    // Compared as hex text, so that a failure prints readable bytes.
    EXPECT_EQ(r.toHex(), want.toHex());
    EXPECT_TRUE(s.board.linked());
    EXPECT_EQ(s.board.keys().pc, kPc);
}

TEST(BoardTest, ModemTestHandshakeIsAnsweredWithItsOwnLetter)
{
    Session s(gprsOptions());
    const QByteArray r = s.handshake('#');
    // 19 bytes are six of header, the letter, four of nonce, four of Ident and four of CRC.
    ASSERT_EQ(r.size(), 19);
    EXPECT_EQ(r[6], '#');
    EXPECT_TRUE(toolside::crcOk(r));
}

TEST(BoardTest, VersionReadIsAnsweredWithTheDerivedNonce)
{
    Session s(gprsOptions());
    s.link();
    uint32_t replyNonce = 0;
    // Copied before sending, because sendWire moves toolNonce on.
    const uint32_t reqNonce = s.toolNonce;
    const QByteArray w = s.sendWire(toolside::readRequest(s.code(), 0, {{"VERS", 0, 1, 1023}}));
    // 29 is the letter and header (7), the record header (8), five data bytes, the closing 0, the
    // CRC (4) and the nonce (4). The tests below use the same sum: 24 plus the data.
    ASSERT_EQ(w.size(), 29);
    const QByteArray r = toolside::descramble(w, s.k, &replyNonce);
    EXPECT_TRUE(toolside::crcOk(r));
    EXPECT_EQ(r[6], 'R');
    EXPECT_EQ(r.mid(7, 8), QByteArray("VERS\x00\x01\x05\x00", 8));
    EXPECT_EQ(r.mid(15, 4), QByteArray("3.10"));
    // The tool's own derivation from the nonce of the request.
    std::array<uint8_t, 4> rx{uint8_t(reqNonce >> 24), uint8_t(reqNonce >> 16), uint8_t(reqNonce >> 8),
                              uint8_t(reqNonce)};
    std::array<uint8_t, 4> tx{};
    NextNonce(rx, tx);
    // The byte order differs between the two ends: the request's nonce goes into NextNonce high
    // byte first, while tx[0] is the lowest byte of the reply's nonce.
    EXPECT_EQ(replyNonce, uint32_t(tx[0]) | uint32_t(tx[1]) << 8 | uint32_t(tx[2]) << 16
                              | uint32_t(tx[3]) << 24);
}

TEST(BoardTest, FramesArrivingInPiecesOrBackToBackAreAllAnswered)
{
    // The noise starts with 16, the byte that also opens a real frame, so the board has to give up
    // a false start and find the handshake behind it.
    Session s(gprsOptions());
    // Noise, then the handshake one byte at a time.
    s.board.receive(QByteArray("\x16\x01\x02", 3));
    const QByteArray hs = toolside::handshake(kPc);
    for (char c : hs)
        s.board.receive(QByteArray(1, c));
    const QByteArray r = s.board.takeAll();
    ASSERT_EQ(r.size(), 19);
    // This handshake didn't go through link, so the keys are set by hand: both fixed nonces and
    // the board's Ident.
    s.k = {kPc, kDev, 0x4C3B2A19};
    // Two requests in one write.
    QByteArray two = toolside::scramble(toolside::readRequest(s.code(), 0, {{"VERS", 0, 1, 1023}}), 7, s.k);
    two += toolside::scramble(toolside::readRequest(s.code(), 0, {{"ASTO", 0, 1, 1023}}), 8, s.k);
    s.board.receive(two);
    const QByteArray both = s.board.takeAll();
    // VERS has five data bytes and ASTO one, which gives 24 + 5 and 24 + 1.
    ASSERT_EQ(both.size(), 29 + 25);
    EXPECT_EQ(toolside::descramble(both.left(29), s.k).mid(7, 4), QByteArray("VERS"));
    const QByteArray asto = toolside::descramble(both.mid(29), s.k);
    EXPECT_EQ(asto.mid(7, 4), QByteArray("ASTO"));
    EXPECT_EQ(uint8_t(asto[15]), 30);
}

TEST(BoardTest, BlockReadRepliesCarryEveryRecordInRequestOrder)
{
    Session s(gprsOptions());
    s.link();
    const Memory &m = s.board.memory();

    const QByteArray b1 = s.send(blockRequest(s.code(), 0, 26));
    ASSERT_TRUE(toolside::crcOk(b1));
    const QList<Record> r1 = recordsOf(b1);
    // Entries 0 to 26 are 27 records.
    ASSERT_EQ(r1.size(), 27);
    for (int i = 0; i < 27; ++i) {
        EXPECT_EQ(r1[i].code, readableCodes()[i]);
        EXPECT_EQ(r1[i].bytes(), m.find(readableCodes()[i])->bytes());
    }
    EXPECT_GE(b1.size() + 4, 232);

    const QByteArray b2 = s.send(blockRequest(s.code(), 27, 27));
    // The sum is 588 bytes on the wire, the last 4 being the nonce that descrambling took off.
    ASSERT_EQ(b2.size() + 4, 7 + 8 + 564 + 1 + 4 + 4);
    // 34 02 is 564, four plants of 141 bytes. The times in the next check are minutes from
    // midnight, low byte first: e0 01 is 480, or 8:00, and ee 02 is 750, or 12:30.
    EXPECT_EQ(b2.mid(7, 8), QByteArray("CALD\x00\x04\x34\x02", 8));
    // Plant 1, Monday, band 0: 8:00 to 12:30.
    EXPECT_EQ(b2.mid(15 + 1 + 16, 4), QByteArray::fromHex("e001ee02"));

    const QByteArray b3 = s.send(blockRequest(s.code(), 28, 74));
    const QList<Record> r3 = recordsOf(b3);
    ASSERT_EQ(r3.size(), 47);
    EXPECT_EQ(r3[8].code, QByteArray("TIME"));
    // Hour, minute, second, weekday, day, month and year, from the pinned clock: 09:05:07 on
    // Sunday 2 March 2025, with Sunday as 0 and hex 19 for 25.
    EXPECT_EQ(r3[8].data, QByteArray::fromHex("090507000203" "19"));
    EXPECT_EQ(r3.last().code, QByteArray("TCbt"));
}

TEST(BoardTest, SingleReadOfOnePlantCalendarAndOfAnUnknownCode)
{
    Session s(gprsOptions());
    s.link();
    const QByteArray one = s.send(toolside::readRequest(s.code(), 0, {{"CALD", 1, 1, 1023}}));
    // One plant alone: index 1, count 1 and 8d 00, which is 141 bytes.
    EXPECT_EQ(one.mid(7, 8), QByteArray("CALD\x01\x01\x8d\x00", 8));
    const QByteArray u = s.send(toolside::readRequest(s.code(), 0, {{"ZZZZ", 0, 1, 1023}}));
    // Eleven bytes leave no room for a record: the refusal is just the header, the letter and the
    // CRC.
    ASSERT_EQ(u.size(), 11);
    EXPECT_EQ(u[6], 'U');
}

TEST(BoardTest, WriteReplacesTheRecordAndIsAcknowledged)
{
    Session s(gprsOptions());
    s.link();
    // Ten digits and seven zero bytes. The length has to be given, or the text would end at the
    // first zero.
    const QByteArray data("0699999999\0\0\0\0\0\0\0", 17);
    const QByteArray ack = s.send(toolside::writeRequest(s.code(), 0, "TELc", 0, 7, data));
    ASSERT_EQ(ack.size(), 11);
    EXPECT_EQ(ack[6], '+');
    EXPECT_TRUE(toolside::crcOk(ack));
    EXPECT_EQ(s.board.memory().find("TELc")->data, data);
    // Read back.
    const QByteArray r = s.send(toolside::readRequest(s.code(), 0, {{"TELc", 0, 7, 1023}}));
    EXPECT_EQ(r.mid(15, 17), data);
}

TEST(BoardTest, CalendarWriteReplacesOnlyThatPlant)
{
    Session s(gprsOptions());
    s.link();
    const QByteArray before = s.board.memory().find("CALD")->data;
    QByteArray blk(141, char(0xFF));
    // A different first byte shows a block stored one or more bytes off, which 141 equal bytes
    // could hide.
    blk[0] = char(0xAA);
    const QByteArray ack = s.send(toolside::writeRequest(s.code(), 0, "CALD", 2, 1, blk));
    EXPECT_EQ(ack[6], '+');
    const QByteArray after = s.board.memory().find("CALD")->data;
    // Plant 2 starts at 2 * 141 = 282 and ends before 423; the two checks below hold the bytes on
    // either side to their old values.
    EXPECT_EQ(after.mid(282, 141), blk);
    EXPECT_EQ(after.left(282), before.left(282));
    EXPECT_EQ(after.mid(423), before.mid(423));
}

TEST(BoardTest, MalformedWriteIsRefused)
{
    Session s(gprsOptions());
    s.link();
    QByteArray w = toolside::writeRequest(s.code(), 0, "ASTO", 0, 1, QByteArray(1, 40));
    // Byte 13 is the low byte of the record's length: six header bytes, the letter, the four of
    // the code, index and count come before it.
    w[13] = 5;   // says 5 data bytes, carries 1
    // The old CRC is replaced by a right one, so the board refuses the frame for its length and
    // not for its checksum.
    w.chop(4);
    toolside::addCrc(w);
    const QByteArray r = s.send(w);
    EXPECT_EQ(r[6], 'F');
    EXPECT_EQ(uint8_t(s.board.memory().find("ASTO")->data[0]), 30);
}

TEST(BoardTest, NewCodeTakesEffectAfterTheAcknowledgement)
{
    Session s(gprsOptions());
    s.link();
    // c8 01 00 00 is 456, low byte first.
    const QByteArray ack = s.send(toolside::writeRequest(123456, 0, "PCD3", 0, 1, QByteArray::fromHex("c8010000")));
    EXPECT_EQ(ack[6], '+');
    EXPECT_EQ(ack.mid(2, 4), QByteArray::fromHex("40e20100"));   // still the old code
    EXPECT_EQ(s.board.code(), 456u);
    // A request to the old code is not for this board any more.
    EXPECT_TRUE(s.send(toolside::readRequest(123456, 0, {{"VERS", 0, 1, 1023}})).isEmpty());
    // The keys are still those of the first handshake: changing the code doesn't end the link.
    EXPECT_FALSE(s.send(toolside::readRequest(456, 0, {{"VERS", 0, 1, 1023}})).isEmpty());
}

TEST(BoardTest, RestartAcknowledgesThenStaysDeafUntilBooted)
{
    BoardOptions o = gprsOptions();
    o.bootMs = 1000;
    Session s(std::move(o));
    s.link();
    QByteArray boot = toolside::header(s.code(), 0);
    boot.append('X');
    boot.append("BOOT");
    // Index 0, count 1 and a length of 0: the restart carries no data.
    boot.append(QByteArray::fromHex("00010000"));
    toolside::addCrc(boot);
    const QByteArray ack = s.send(boot);
    ASSERT_EQ(ack.size(), 11);
    EXPECT_EQ(ack[6], '+');
    // The restart throws the link away, so a new handshake is needed even after the boot time.
    EXPECT_FALSE(s.board.linked());
    EXPECT_TRUE(s.handshake().isEmpty());
    // One millisecond past bootMs.
    s.advanceMs(1001);
    EXPECT_EQ(s.handshake().size(), 19);
}

// After the modem test's handshake the board passes the line to its modem:
// a frame is echoed by the modem and answered by nobody, until the 10
// minutes are over or a BOOT (here its reset) ends transparent mode.
TEST(BoardTest, TransparentModeAnswersNoFrameUntilItsTenMinutesOrABoot)
{
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "ten minutes");
        BoardOptions o = gprsOptions();
        o.bootMs = 1000;
        Session s(std::move(o));
        s.link();
        ASSERT_EQ(s.handshake('#').size(), 19);
        ASSERT_TRUE(s.board.transparent());
        // The counter shows that the handshake sent in transparent mode never reached the board's
        // own handling, which a missing reply alone wouldn't prove.
        const int seen = s.board.handshakesSeen();
        const QByteArray hs = toolside::handshake(kPc, {}, '@');
        s.board.receive(hs);
        // The modem's answer comes after a delay, so time has to move before it is collected.
        s.advanceMs(50);
        // The modem's echo, and its error for what it took for a command line.
        EXPECT_EQ(s.board.takeAll(), hs + "4\r") << "no reply";
        EXPECT_EQ(s.board.handshakesSeen(), seen);
        const QByteArray vers =
            toolside::scramble(toolside::readRequest(s.code(), 0, {{"VERS", 0, 1, 1023}}), s.toolNonce++, s.k);
        s.board.receive(vers);
        s.advanceMs(50);
        // The echo is checked and what the modem adds after it is left open.
        EXPECT_TRUE(s.board.takeAll().startsWith(vers));
        if (reset) {
            s.board.reset();
            EXPECT_FALSE(s.board.linked());
            // A reset also starts the boot time, so the board is deaf for 1000 ms before it can
            // answer again.
            s.advanceMs(1001);
        } else {
            s.advanceMs(10 * 60 * 1000);
        }
        EXPECT_FALSE(s.board.transparent());
        EXPECT_EQ(s.handshake().size(), 19);
        EXPECT_EQ(s.board.handshakesSeen(), seen + 1);
    }
}

TEST(BoardTest, ClosingLineIsKeptAsText)
{
    Session s(gprsOptions());
    s.link();
    s.board.receive("OVER 123456 4C3B2A19 000 L\r\n");
    ASSERT_EQ(s.board.textLines().size(), 1);
    // The line is kept without its CR and LF.
    EXPECT_EQ(s.board.textLines()[0], QByteArray("OVER 123456 4C3B2A19 000 L"));
    EXPECT_TRUE(s.board.takeAll().isEmpty());
    // The link still works after it.
    EXPECT_EQ(s.sendWire(toolside::readRequest(s.code(), 0, {{"VERS", 0, 1, 1023}})).size(), 29);
}

TEST(BoardTest, UndecodableInputIsDroppedAfterAQuietSpell)
{
    Session s(gprsOptions());
    s.link();
    // Opens like a frame but never becomes a valid one, so the board can't tell at first whether
    // more is coming.
    s.board.receive(QByteArray::fromHex("16000102030405060708090a0b0c0d0e0f10"));
    EXPECT_TRUE(s.board.rxPending());
    // After 600 ms without input the bytes must be gone; otherwise the next request would be read
    // as their continuation.
    s.advanceMs(600);
    EXPECT_FALSE(s.board.rxPending());
    EXPECT_EQ(s.sendWire(toolside::readRequest(s.code(), 0, {{"VERS", 0, 1, 1023}})).size(), 29);
}

TEST(BoardTest, LogLinesAreJsonWithDirectionLetterAndCode)
{
    Session s(gprsOptions());
    s.link();
    s.send(toolside::readRequest(s.code(), 0, {{"VERS", 0, 1, 1023}}));
    ASSERT_GE(s.log.size(), 4);
    // Entries 0 and 1 are the handshake and its reply, so the read is entry 2 and its answer entry
    // 3.
    const LogEntry &rx = s.log[2];
    EXPECT_EQ(rx.dir, QStringLiteral("rx"));
    EXPECT_EQ(rx.letter, 'R');
    EXPECT_EQ(rx.code, QByteArray("VERS"));
    const QByteArray j = rx.toJson();
    EXPECT_TRUE(j.contains("\"dir\":\"rx\"")) << j.toStdString();
    EXPECT_TRUE(j.contains("\"letter\":\"R\""));
    EXPECT_TRUE(j.contains("\"code\":\"VERS\""));
    // An entry has to fit on one line, or a log with one entry a line couldn't be split again.
    EXPECT_FALSE(j.contains('\n'));
    EXPECT_EQ(s.log[3].dir, QStringLiteral("tx"));
}

TEST(BoardTest, LogWithholdsTheLanPassword)
{
    ProfileInfo p;
    ASSERT_TRUE(profileByName(QStringLiteral("LAN"), p));
    BoardOptions o = optionsForProfile(p, QDate(2026, 12, 16));
    o.random = [] { return kDev; };
    Session s(std::move(o));
    s.link();
    // Eight digits and the closing zero byte of the text.
    const QByteArray pw("73925184", 9);
    s.send(toolside::writeRequest(s.code(), 0, "SPsw", 0, 1, pw));
    bool seen = false;
    for (const LogEntry &e : s.log) {
        if (e.code != "SPsw")
            continue;
        seen = true;
        const QByteArray j = e.toJson();
        // Searches for the digits as hex pairs with spaces between them, starting 37 33 39.
        EXPECT_FALSE(j.contains(pw.left(8).toHex(' '))) << j.toStdString();
        EXPECT_TRUE(j.contains("password withheld"));
    }
    // Without this the test would pass if no SPsw entry had been logged at all.
    EXPECT_TRUE(seen);
}

// ---------------------------------------------------------------- faults

struct FaultCase {
    const char *name;
    QStringList faults;
    std::function<void(Session &)> check;
};

TEST(BoardFaultTest, EachFaultHasItsEffect)
{
    // Built once with the profile's code, 123456, and copied into the cases that use it.
    const QByteArray vers = toolside::readRequest(123456, 0, {{"VERS", 0, 1, 1023}});
    const std::vector<FaultCase> cases = {
        {"silence", {"silence"},
         [](Session &s) { EXPECT_TRUE(s.handshake().isEmpty()); }},
        {"ignore-handshakes", {"ignore-handshakes=2"},
         [](Session &s) {
             EXPECT_TRUE(s.handshake().isEmpty());
             EXPECT_TRUE(s.handshake().isEmpty());
             EXPECT_EQ(s.handshake().size(), 19);
         }},
        {"bad-handshakes", {"bad-handshakes=2"},
         [](Session &s) {
             EXPECT_FALSE(toolside::crcOk(s.handshake()));
             EXPECT_FALSE(toolside::crcOk(s.handshake()));
             EXPECT_TRUE(toolside::crcOk(s.handshake()));
         }},
        {"zero-ident", {"zero-ident=1"},
         [](Session &s) {
             // The count covers the first reply; the second one carries the real Ident again.
             EXPECT_EQ(s.handshake().mid(11, 4), QByteArray(4, '\0'));
             EXPECT_EQ(s.handshake().mid(11, 4), QByteArray::fromHex("192a3b4c"));
         }},
        {"zero-ident always", {"zero-ident"},
         [](Session &s) {
             for (int i = 0; i < 3; ++i)
                 EXPECT_EQ(s.handshake().mid(11, 4), QByteArray(4, '\0'));
         }},
        {"bad-crc-once", {"bad-crc-once"},
         [vers](Session &s) {
             s.link();
             EXPECT_FALSE(toolside::crcOk(s.send(vers)));
             EXPECT_TRUE(toolside::crcOk(s.send(vers)));
         }},
        {"missing-block", {"missing-block=2"},
         [](Session &s) {
             s.link();
             // The three requests are the blocks the tool reads in turn, and the fault silences
             // the second, the calendars, leaving its neighbours alone.
             EXPECT_FALSE(s.send(blockRequest(s.code(), 0, 26)).isEmpty());
             EXPECT_TRUE(s.send(blockRequest(s.code(), 27, 27)).isEmpty());
             EXPECT_FALSE(s.send(blockRequest(s.code(), 28, 74)).isEmpty());
         }},
        {"cut-block", {"cut-block=2"},
         [](Session &s) {
             s.link();
             // The calendars' reply stops half way, every time it is asked;
             // the other blocks go out whole.
             Session whole(gprsOptions());
             // A second board without the fault gives the full length to compare with, 588 bytes,
             // so the cut reply has 294.
             whole.link();
             const qsizetype full = whole.sendWire(blockRequest(whole.code(), 27, 27)).size();
             ASSERT_GT(full, 500);
             EXPECT_EQ(s.sendWire(blockRequest(s.code(), 27, 27)).size(), full / 2);
             EXPECT_TRUE(toolside::crcOk(s.send(blockRequest(s.code(), 0, 26))));
             EXPECT_EQ(s.sendWire(blockRequest(s.code(), 27, 27)).size(), full / 2);
         }},
        {"missing-record", {"missing-record=GPap"},
         [](Session &s) {
             s.link();
             const QList<Record> r = recordsOf(s.send(blockRequest(s.code(), 28, 74)));
             // Entries 28 to 74 are 47 records, less the one held back. The closing byte is still
             // in its place, or recordsOf would fail.
             EXPECT_EQ(r.size(), 46);
             for (const Record &x : r)
                 EXPECT_NE(x.code, QByteArray("GPap"));
         }},
        {"slow", {"slow=20"},
         [](Session &s) {
             s.board.receive(toolside::handshake(kPc));
             // The first byte leaves at once and the others follow 20 ms apart: 1, then 1, then
             // the remaining 17 of the 19.
             EXPECT_EQ(s.board.takeDue().size(), 1);
             EXPECT_EQ(s.board.takeDue().size(), 0);
             s.advanceMs(20);
             EXPECT_EQ(s.board.takeDue().size(), 1);
             s.advanceMs(1000);
             EXPECT_EQ(s.board.takeDue().size(), 17);
         }},
        {"refuse-write default letter", {"refuse-write=TELc"},
         [](Session &s) {
             s.link();
             const QByteArray r = s.send(toolside::writeRequest(s.code(), 0, "TELc", 0, 7, QByteArray(7, '\0')));
             EXPECT_EQ(r[6], 'F');
             // A refused write must leave the stored number alone. The write to ASTO below shows
             // that other codes are still accepted.
             EXPECT_NE(s.board.memory().find("TELc")->data, QByteArray(7, '\0'));
             EXPECT_EQ(s.send(toolside::writeRequest(s.code(), 0, "ASTO", 0, 1, QByteArray(1, 40)))[6], '+');
         }},
        {"refuse-write with letter", {"refuse-write=ASTO:U"},
         [](Session &s) {
             s.link();
             EXPECT_EQ(s.send(toolside::writeRequest(s.code(), 0, "ASTO", 0, 1, QByteArray(1, 40)))[6], 'U');
         }},
        {"unsolicited", {"unsolicited=300"},
         [](Session &s) {
             s.link();
             s.send(blockRequest(s.code(), 28, 74));
             // The wait runs from the read of the last block: nothing at 299 ms, the frame at 300.
             s.advanceMs(299);
             EXPECT_TRUE(s.board.takeDue().isEmpty());
             s.advanceMs(1);
             const QByteArray w = s.board.takeDue();
             ASSERT_EQ(w.size(), 39);
             const QByteArray p = toolside::descramble(w, s.k);
             EXPECT_EQ(p[6], '-');
             EXPECT_TRUE(toolside::crcOk(p));
             // The tool's acknowledgement gets no answer.
             EXPECT_TRUE(s.send(toolside::shortCmd(s.code(), 0, '+')).isEmpty());
         }},
        {"unsolicited-long", {"unsolicited-long=0"},
         [](Session &s) {
             s.link();
             s.send(blockRequest(s.code(), 28, 74));
             s.advanceMs(1);
             EXPECT_EQ(s.board.takeDue().size(), 79);
         }},
        {"unsolicited-on-write", {"unsolicited-on-write=ASTO"},
         [](Session &s) {
             s.link();
             const QByteArray w = s.sendWire(toolside::writeRequest(s.code(), 0, "ASTO", 0, 1, QByteArray(1, 40)));
             // The unasked frame comes instead of the acknowledgement, and the value stays 30: the
             // write was not stored.
             ASSERT_EQ(w.size(), 39);
             EXPECT_EQ(toolside::descramble(w, s.k)[6], '-');
             EXPECT_EQ(uint8_t(s.board.memory().find("ASTO")->data[0]), 30);
             // Once: the resent write is stored.
             EXPECT_EQ(s.send(toolside::writeRequest(s.code(), 0, "ASTO", 0, 1, QByteArray(1, 40)))[6], '+');
         }},
        {"close-after", {"close-after=2"},
         [vers](Session &s) {
             s.link();
             EXPECT_FALSE(s.board.closeRequested());
             // The handshake was the first frame and this read is the second, which reaches the
             // limit and gets no reply.
             EXPECT_TRUE(s.send(vers).isEmpty());
             EXPECT_TRUE(s.board.closeRequested());
         }},
        {"addr-bit3", {"addr-bit3"},
         [](Session &s) { EXPECT_EQ(uint8_t(s.handshake()[1]), 0x08); }},
    };
    for (const FaultCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new board for each case, so counts and links left by one fault can't affect the next.
        Session s(gprsOptions(c.faults));
        c.check(s);
    }
}

TEST(BoardFaultTest, PaceSpreadsBytesAtTheLineRate)
{
    BoardOptions o = gprsOptions();
    o.paceBaud = 19200;   // 10 bits a byte: 520 us
    Session s(std::move(o));
    s.board.receive(toolside::handshake(kPc));
    EXPECT_EQ(s.board.takeDue().size(), 1);
    // Nine byte times, 4680 us, release nine more bytes after the one sent at 0. 10 bits at 19200
    // baud take 520.8 us, cut to 520.
    s.now += 520 * 9;
    s.board.setNowUs(s.now);
    EXPECT_EQ(s.board.takeDue().size(), 9);
    EXPECT_EQ(s.board.nextWakeUs(), s.now + 520);
}

TEST(BoardFaultTest, UnknownFaultsAndBadArgumentsAreRefused)
{
    Faults f;
    QString err;
    EXPECT_FALSE(f.add(QStringLiteral("gremlins"), err));
    EXPECT_TRUE(err.contains(QStringLiteral("gremlins")));
    // A record code has four letters, so TEL is refused.
    EXPECT_FALSE(f.add(QStringLiteral("refuse-write=TEL"), err));
    // Q isn't a letter a refusal may carry; F and U are used above.
    EXPECT_FALSE(f.add(QStringLiteral("refuse-write=TELc:Q"), err));
    // The blocks are numbered 1 to 3.
    EXPECT_FALSE(f.add(QStringLiteral("missing-block=4"), err));
    EXPECT_FALSE(f.add(QStringLiteral("cut-block=4"), err));
    // This fault needs its count, unlike zero-ident, which may stand alone.
    EXPECT_FALSE(f.add(QStringLiteral("ignore-handshakes"), err));
}

TEST(BoardTest, IdentTextMustBeEightHexDigits)
{
    std::array<uint8_t, 4> id{};
    ASSERT_TRUE(parseIdent(QStringLiteral("1a2B3c4D"), id));
    EXPECT_EQ(id, (std::array<uint8_t, 4>{0x1A, 0x2B, 0x3C, 0x4D}));
    // Three of these have the right length, so counting characters isn't enough: a space, the
    // prefix 0x and the letter G must be refused too.
    for (const char *bad : {"1 2B3C4D", "1A2B3C4", "1A2B3C4D5", "0x2B3C4D", "1A2B3C4G"})
        EXPECT_FALSE(parseIdent(QString::fromLatin1(bad), id)) << bad;
}

// ---------------------------------------------------------------- maintenance requests

TEST(BoardStatusTest, StatusReadsHaveTheirWireLengths)
{
    Session s(gprsOptions());
    s.link();
    struct Want {
        const char *code;
        int count, wire;
    };
    for (const Want &w : {Want{"INst", 8, 32}, Want{"BTst", 1, 25}, Want{"ACst", 1, 25}, Want{"SNst", 1, 25},
                          Want{"TPst", 1, 25}, Want{"ALst", 1, 28}, Want{"ANlv", 4, 28}, Want{"ANst", 4, 28},
                          Want{"OTst", 8, 32}, Want{"SYst", 4, 28}, Want{"TOTc", 4, 28}, Want{"TIME", 1, 31}}) {
        SCOPED_TRACE(w.code);
        const QByteArray r = s.sendWire(toolside::readRequest(s.code(), 0, {{w.code, 0, w.count, 1023}}));
        EXPECT_EQ(r.size(), w.wire);
        EXPECT_EQ(toolside::descramble(r, s.k).mid(7, 4), QByteArray(w.code));
    }
    // The general status read: eleven items, one reply of 144 bytes.
    const QByteArray plus = s.sendWire(toolside::readRequest(
        s.code(), 0,
        {{"INst", 0, 8, 8}, {"BTst", 0, 1, 1}, {"ACst", 0, 1, 1}, {"SNst", 0, 1, 1}, {"TPst", 0, 1, 1},
         {"SYst", 0, 4, 4}, {"ANlv", 0, 4, 4}, {"ANst", 0, 4, 4}, {"TOTc", 0, 4, 4}, {"OTst", 0, 8, 8},
         {"ALst", 0, 1, 4}}));
    // 16 bytes of frame and nonce, 11 record headers of 8 and 40 data bytes make 144.
    EXPECT_EQ(plus.size(), 144);
}

TEST(BoardStatusTest, EventMemoryComesInTwoBlocksOfAHundred)
{
    Session s(gprsOptions());
    s.link();
    const QByteArray b0 = s.sendWire(toolside::readRequest(s.code(), 0, {{"EVNT", 0, 100, 1006}}));
    // A hundred events of eight bytes, 800 in all, and the usual 24. In the record header 64 is
    // the count of 100 and 20 03 the length of 800.
    ASSERT_EQ(b0.size(), 824);
    const QByteArray p0 = toolside::descramble(b0, s.k);
    EXPECT_EQ(p0.mid(7, 8), QByteArray("EVNT\x00\x64\x20\x03", 8));
    EXPECT_EQ(uint8_t(p0[15]) >> 4, 1);   // the first slot holds an event
    const QByteArray b1 = s.sendWire(toolside::readRequest(s.code(), 0, {{"EVNT", 100, 100, 1006}}));
    ASSERT_EQ(b1.size(), 824);
    // The second hundred is empty, and an empty slot reads as FF.
    EXPECT_EQ(toolside::descramble(b1, s.k).mid(15, 800), QByteArray(800, char(0xFF)));
}

TEST(BoardStatusTest, OutputWriteIsConfirmedWithOAndReadBack)
{
    Session s(gprsOptions());
    s.link();
    // One byte an output: 80 leaves it alone, 00 opens the fourth and ff closes the fifth.
    const QByteArray outs = QByteArray::fromHex("80808000ff808080");
    const QByteArray ack = s.send(toolside::writeRequest(s.code(), 0, "OTst", 0, 8, outs));
    ASSERT_EQ(ack.size(), 11);
    EXPECT_EQ(ack[6], 'O');
    // 128 leaves an output as it is: output 2 stays closed, output 5 closes.
    EXPECT_EQ(s.send(toolside::readRequest(s.code(), 0, {{"OTst", 0, 8, 1023}})).mid(15, 8),
              QByteArray::fromHex("00ff0000ff000000"));
    // Three bytes for a count of eight outputs are refused.
    EXPECT_EQ(s.send(toolside::writeRequest(s.code(), 0, "OTst", 0, 8, QByteArray(3, '\0')))[6], 'F');
}

TEST(BoardStatusTest, ClockWriteSetsTheTimeThatIsReadBack)
{
    Session s(gprsOptions());   // the board's own clock says 2025-03-02 09:05:07
    s.link();
    const QByteArray t = QByteArray::fromHex("171e00040a0c1a");   // 23:30:00 Thu 10/12/26
    EXPECT_EQ(s.send(toolside::writeRequest(s.code(), 0, "TIME", 0, 1, t))[6], '+');
    EXPECT_EQ(s.board.boardTime(), QDateTime(QDate(2026, 12, 10), QTime(23, 30, 0)));
    // The bytes match exactly because the session's time hasn't moved since the write.
    EXPECT_EQ(s.send(toolside::readRequest(s.code(), 0, {{"TIME", 0, 1, 1023}})).mid(15, 7), t);
    // Hex 19 is hour 25, out of range, so the clock refuses it.
    EXPECT_EQ(s.send(toolside::writeRequest(s.code(), 0, "TIME", 0, 1, QByteArray::fromHex("1900000001010a")))[6], 'F');
}
