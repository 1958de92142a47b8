/*
 * Checks the builders of outgoing frames and the reading of the device code from incoming ones. A
 * builder fills TxBuf and TxLen in the tool's state, and the board half of the LinkPair turns the
 * result back into plain bytes for comparison. A plain frame is 0x16, the address, four code bytes
 * with the lowest first, a letter, the body and a four-byte CRC; scrambling adds four more bytes.
 * Write requests take three steps in order: BuildWriteHeader, then length and data placed in TxBuf
 * by the caller, then EndWriteFrame, which sends the frame or, in archive mode, appends a record
 * to ArchiveBlob.
 */
#include <gtest/gtest.h>

#include "FakePort.h"
#include "LinkTestUtil.h"
#include "link/Frames.h"
#include "link/Send.h"

using testsupport::FakePort;

namespace {

// The 78 codes of the parameter table in table order.
const char *const kCodes[78] = {
    "TELc", "TELF", "PCD3", "NETC", "CHAN", "TXNr", "ASTO", "RPTO", "DTTO", "SYNT",
    "CLTR", "CLDL", "LFTO", "INTP", "INLO", "INHI", "INHY", "INFL", "ISDL", "INDL",
    "ACDL", "BTLO", "BTFL", "OUTM", "OUTT", "OUSY", "YRLP", "CALD", "PINN", "IDNR",
    "GPap", "GPip", "GPpt", "GPRS", "SMSn", "SMSt", "TIME", "TCON", "CNTO", "INPL",
    "ISSW", "PERC", "VERS", "TPsm", "BTsm", "ACsm", "BTdl", "FWnt", "DPdl", "GPls",
    "GPao", "JAMM", "MNPL", "DCMN", "CBST", "GPfw", "GPfm", "GPdn", "LSpr", "GPpr",
    "GPcn", "IPlf", "TCPH", "TCPD", "TCPG", "TCPM", "MLip", "MLto", "MLfr", "MLmd",
    "MLus", "MLpw", "WRKm", "ALsm", "TCbt", "INOP", "SPsw", "CMRo"};

// First and Count follow cycles of different length, so a swapped field or a neighbouring entry
// shows up in the comparison. Entry 27, for example, gets First 0 and Count 4, entry 28 First 1
// and Count 5.
void fillTable(AppState &st)
{
    for (int i = 0; i < 78; ++i) {
        auto &e = st.par.ParamTable[i];
        std::copy(kCodes[i], kCodes[i] + 4, e.Code.begin());
        e.First = static_cast<uint8_t>(i % 9);
        e.Count = static_cast<uint8_t>(1 + i % 12);
    }
    st.par.ParamTableLen = 78;
}

QByteArray code4(const char *c) { return QByteArray(c, 4); }

// The two parameter sets hold different identities, so a builder that reads the wrong one produces
// a visibly different header.
struct FramesFixture : ::testing::Test {
    LinkPair lp;
    FakePort port;
    AppState &tool = lp.tool;
    void SetUp() override
    {
        tool.link.PortaSeriale = &port;
        port.opened = true;
        // EndWriteFrame goes by this flag: with it false the frame is refused even while the port
        // object itself is open.
        tool.shell.PortaAperta[0] = true;
        // The identity the frames carry: ParamSetRead for requests, ParamSet for handshakes.
        tool.par.ParamSetRead.PeriphCode = 999999;
        tool.par.ParamSetRead.PeriphAddr = 3;
        tool.par.ParamSet.PeriphCode = 42;
        tool.par.ParamSet.PeriphAddr = 5;
    }
    // The result is four bytes shorter than TxLen, because unscrambling removes what scrambling
    // added.
    QByteArray plain() { return plainAt(lp.board, tool); }
};

} // namespace

// 999999 is 0x0F423F, so its bytes go out as 3F 42 0F 00.
TEST(SplitCode, LittleEndianOrRawBytes)
{
    struct Case {
        uint32_t code;
        std::array<uint8_t, 4> bytes;
    } cases[] = {
        {0, {0, 0, 0, 0}},
        {1, {1, 0, 0, 0}},
        {999999, {0x3F, 0x42, 0x0F, 0x00}},
        {0x0C123456u, {0x56, 0x34, 0x12, 0x0C}},
        {0xFFFFFFFFu, {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    LinkState lk;
    for (const auto &c : cases) {
        SplitCode(lk, c.code);
        EXPECT_EQ(lk.TxCodeBytes, c.bytes) << c.code;
    }
    // In raw mode the header carries RawCodeBytes unchanged and the numeric code passed in is
    // ignored.
    lk.CodeIsRaw = true;
    lk.RawCodeBytes = {0xAB, 0xCD, 0xEF, 0x99};
    BuildFrameHeader(lk, 999999, 7);
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(lk.TxBuf.data()), 6), bytesOf({0x16, 7, 0xAB, 0xCD, 0xEF, 0x99}));
}

// A read reply has 24 bytes around its data: 7 up to the letter, 8 for code, First, Count and
// length, the closing 0, 4 of CRC and 4 from scrambling. The 31 of TIME thus leaves 7 data bytes
// and the 824 of EVNT leaves 800. An acknowledgement has no body: 7 + 4 + 4 = 15.
TEST(IniReplyLengths, WireLengthsOfTheReplies)
{
    LinkState lk;
    IniReplyLengths(lk);
    const std::pair<int16_t, int> cases[] = {
        {lk.LenRxINst, 32}, {lk.LenRxOTst, 32}, {lk.LenRxBTst, 25}, {lk.LenRxACst, 25},
        {lk.LenRxSNst, 25}, {lk.LenRxTPst, 25}, {lk.LenRxANlv, 28}, {lk.LenRxALst, 28},
        {lk.LenRxANst, 28}, {lk.LenRxSYst, 28}, {lk.LenRxTOTc, 28}, {lk.LenRxTIME, 31},
        {lk.LenRxVERS, 29}, {lk.LenRxEVNT, 824}, {lk.LenRxAck, 15}, {lk.LenRxHand, 19},
        {lk.LenRxSync, 23}, {lk.LenRxSpont, 79}, {lk.LenRxSpontBreve, 39},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].first, cases[i].second) << i;
}

TEST_F(FramesFixture, ShortCommandKnownWireBytes)
{
    // Reference bytes of the board firmware's scrambler for this link.
    tool.par.ParamSet.PeriphCode = 999999;
    tool.par.ParamSet.PeriphAddr = 3;
    // The transmit nonce is derived from the last one received, so fixing RxNonce makes the
    // scrambled bytes repeatable.
    tool.link.scr.RxNonce = {0x12, 0x34, 0x56, 0x78};
    BuildShortCmd(tool, '+', false);
    // The first six bytes travel unscrambled; the letter and CRC, five bytes, become nine.
    EXPECT_EQ(hex(txBytes(tool)), hex(bytesOf({0x16, 0x03, 0x3F, 0x42, 0x0F, 0x00, 0x7A, 0xFD, 0xDA, 0x1A, 0x7A,
                                               0xA3, 0x29, 0x31, 0xBC})));
    EXPECT_EQ(plain(), bytesOf({0x16, 0x03, 0x3F, 0x42, 0x0F, 0x00, '+', 0x69, 0x01, 0xB0, 0xAA}));
}

TEST_F(FramesFixture, ShortCommandToTheSpontaneousSender)
{
    // The flag selects the identity: true takes the spontaneous sender's, 123456 (0x01E240) at
    // address 9, and false goes back to ParamSet, 42 at address 5.
    tool.maint.SpontPeriphCode = 123456;
    tool.maint.SpontPeriphAddr = 9;
    tool.link.TxLen = 0; // the builder sets the length itself
    BuildShortCmd(tool, '+', true);
    EXPECT_EQ(tool.link.TxLen, 15);
    EXPECT_EQ(plain(), withCrc(bytesOf({0x16, 9, 0x40, 0xE2, 0x01, 0x00, '+'})));
    BuildShortCmd(tool, '+', false);
    EXPECT_EQ(plain(), withCrc(bytesOf({0x16, 5, 42, 0, 0, 0, '+'})));
}

TEST_F(FramesFixture, HandshakeIsPlainWithIdentReversed)
{
    tool.link.scr.PcNonce = {0xDE, 0xAD, 0xBE, 0xEF};
    // The filler exposes any byte the builder fails to set within its 19: 6 of header, the letter,
    // 4 of nonce, 4 of identifier and 4 of CRC.
    tool.link.TxBuf.fill(0x77);
    BuildHandshake(tool);
    ASSERT_EQ(tool.link.TxLen, 19);
    EXPECT_EQ(txBytes(tool), withCrc(bytesOf({0x16, 5, 42, 0, 0, 0, '@', 0xDE, 0xAD, 0xBE, 0xEF,
                                              0xFE, 0x02, 0x03, 0xA2})));
    // The CRC covers the first 15 bytes, the letter at offset 6 among them, so it has to follow
    // the changed letter.
    tool.link.HandshakeLetter = '#';
    BuildHandshake(tool);
    EXPECT_EQ(tool.link.TxBuf[6], '#');
    EXPECT_EQ(GetCrcLE(&tool.link.TxBuf[15]), Id3Crc(tool.link.TxBuf.data(), 15));
}

TEST_F(FramesFixture, SingleReadRequest)
{
    // First and Count are sent as single bytes, so 260 goes out as 4. The two bytes after them
    // depend on the code: EVNT has 0xEE where the others have 0xFF.
    struct Case {
        const char *code;
        int first, count;
        QByteArray body;
    } cases[] = {
        {"TIME", 0, 1, bytesOf({'T', 'I', 'M', 'E', 0, 1, 0xFF, 0x03, 0})},
        {"EVNT", 1, 100, bytesOf({'E', 'V', 'N', 'T', 1, 100, 0xEE, 0x03, 0})},
        {"INst", 260, 8, bytesOf({'I', 'N', 's', 't', 4, 8, 0xFF, 0x03, 0})},
    };
    for (const auto &c : cases) {
        std::copy(c.code, c.code + 4, tool.link.LastReqCode.begin());
        tool.link.ReadItem.First = static_cast<int16_t>(c.first);
        tool.link.ReadItem.Count = static_cast<int16_t>(c.count);
        SendReadRequest(tool);
        // 7 bytes up to the letter, 8 for the item, the closing 0, 4 of CRC and 4 from scrambling
        // make 24.
        EXPECT_EQ(tool.link.TxLen, 24) << c.code;
        EXPECT_EQ(plain(), withCrc(bytesOf({0x16, 3, 0x3F, 0x42, 0x0F, 0x00, 'R'}) + c.body)) << c.code;
    }
    EXPECT_TRUE(port.writes.isEmpty()) << "read requests are not sent by the builder";
}

TEST_F(FramesFixture, BlockReadOfTheLanTail)
{
    fillTable(tool);
    // Entries 28 to 74 are 47 items of 8 bytes: 7 + 376 + 1 + 4 gives 388 plain bytes, and 392
    // once scrambled.
    ASSERT_TRUE(SendBlockRead(tool, 28, 74));
    EXPECT_EQ(tool.link.TxLen, 392);
    const QByteArray p = plain();
    ASSERT_EQ(p.size(), 388);
    EXPECT_EQ(p.left(7), bytesOf({0x16, 3, 0x3F, 0x42, 0x0F, 0x00, 'R'}));
    for (int i = 28; i <= 74; ++i) {
        const QByteArray item = p.mid(7 + 8 * (i - 28), 8);
        const auto &e = tool.par.ParamTable[i];
        EXPECT_EQ(item, code4(kCodes[i]) + bytesOf({e.First, e.Count, 0xFF, 0x00})) << kCodes[i];
    }
    EXPECT_EQ(p[383], '\0');
    EXPECT_EQ(GetCrcLE(reinterpret_cast<const uint8_t *>(p.constData()) + 384),
              Id3Crc(reinterpret_cast<const uint8_t *>(p.constData()), 384));
}

TEST_F(FramesFixture, BlockReadOfTheCalendarsAndOfTheFirstBlock)
{
    fillTable(tool);
    ASSERT_TRUE(SendBlockRead(tool, 27, 27));
    // The calendar item ends in E8 03, where the items of the other blocks end in FF 00.
    EXPECT_EQ(plain(), withCrc(bytesOf({0x16, 3, 0x3F, 0x42, 0x0F, 0x00, 'R', 'C', 'A', 'L', 'D', 0, 4, 0xE8, 0x03, 0})));

    ASSERT_TRUE(SendBlockRead(tool, 0, 26));
    const QByteArray p = plain();
    EXPECT_EQ(p.size(), 12 + 8 * 27);
    EXPECT_EQ(p.mid(7, 8), QByteArray("TELc") + bytesOf({0, 1, 0xFF, 0}));
    EXPECT_EQ(p.mid(7 + 8 * 26, 8), QByteArray("YRLP") + bytesOf({26 % 9, 1 + 26 % 12, 0xFF, 0}));
}

TEST_F(FramesFixture, BlockReadOutsideTheTableBuildsNothing)
{
    fillTable(tool);
    // An arbitrary length that must survive, showing that a refused range leaves the frame state
    // alone. The ranges start before the table, run backwards, and end past its 78 entries.
    tool.link.TxLen = 7;
    for (auto [a, b] : {std::pair{-1, 3}, {5, 4}, {0, 81}})
        EXPECT_FALSE(SendBlockRead(tool, a, b)) << a << ".." << b;
    EXPECT_EQ(tool.link.TxLen, 7);
}

TEST_F(FramesFixture, WriteRequestIsBuiltScrambledAndSent)
{
    tool.par.ParamTable[0].Modified = true;
    tool.link.scr.RxNonce = {1, 2, 3, 4};
    // Building the header already clears the entry's Modified mark and stores the code in
    // LastReqCode, before anything is sent.
    BuildWriteHeader(tool, 0, "TELc", 2, 1);
    EXPECT_FALSE(tool.par.ParamTable[0].Modified);
    EXPECT_EQ(tool.link.LastReqCode, (std::array<char, 4>{'T', 'E', 'L', 'c'}));
    EXPECT_EQ(tool.link.TxBuf[140], 0xFF);
    // The header takes bytes 0 to 12. The caller adds the data length at 13 and 14, low byte
    // first, and the data from 15 on; the same length goes to EndWriteFrame. The 0x00 and 0xFF in
    // the data show that neither value ends it.
    tool.link.TxBuf[13] = 3;
    tool.link.TxBuf[14] = 0;
    tool.link.TxBuf[15] = 'A';
    tool.link.TxBuf[16] = 0x00;
    tool.link.TxBuf[17] = 0xFF;
    ASSERT_TRUE(EndWriteFrame(tool, 3));
    // 15 bytes before the data, 3 of data, 4 of CRC and 4 from scrambling.
    EXPECT_EQ(tool.link.TxLen, 26);
    ASSERT_EQ(port.writes.size(), 1);
    EXPECT_EQ(port.writes[0], txBytes(tool));
    EXPECT_EQ(plain(), withCrc(bytesOf({0x16, 3, 0x3F, 0x42, 0x0F, 0x00, 'W', 'T', 'E', 'L', 'c', 2, 1, 3, 0,
                                        'A', 0x00, 0xFF})));
    // The nonce is the one derived from the last received.
    std::array<uint8_t, 4> rx{1, 2, 3, 4}, expected{};
    NextNonce(rx, expected);
    EXPECT_EQ(tool.link.scr.TxNonce, expected);
}

TEST_F(FramesFixture, WriteRequestWithThePortClosedReportsIt)
{
    tool.shell.PortaAperta[0] = false;
    // Starts non-zero because the refusal must also reset the retry counter.
    tool.shell.RetryCount = 3;
    BuildWriteHeader(tool, 2, "PCD3", 0, 1);
    tool.link.TxBuf[13] = 0;
    EXPECT_FALSE(EndWriteFrame(tool, 0));
    EXPECT_EQ(tool.shell.RetryCount, 0);
    EXPECT_TRUE(port.writes.isEmpty());
    EXPECT_FALSE(EndWriteFrame(tool, -1));
    EXPECT_FALSE(EndWriteFrame(tool, LinkState::BufSize - 18));
}

TEST_F(FramesFixture, WriteRequestTooLongToScrambleIsNotSentPlain)
{
    // 3051 data bytes: 3070 before scrambling, 3074 on the wire, one more
    // than the buffer holds.
    BuildWriteHeader(tool, 0, "TELc", 0, 1);
    // A marker: the refused frame must leave the previous length in place.
    tool.link.TxLen = 5;
    EXPECT_FALSE(EndWriteFrame(tool, LinkState::BufSize - 22));
    EXPECT_TRUE(port.writes.isEmpty());
    EXPECT_EQ(tool.link.TxLen, 5);

    // One byte less fits exactly, and goes out scrambled.
    BuildWriteHeader(tool, 0, "TELc", 0, 1);
    // 3050 data bytes: 15 + 3050 + 4 + 4 = 3073, exactly BufSize.
    std::fill_n(tool.link.TxBuf.begin() + 15, LinkState::BufSize - 23, uint8_t(0x5A));
    ASSERT_TRUE(EndWriteFrame(tool, LinkState::BufSize - 23));
    EXPECT_EQ(tool.link.TxLen, LinkState::BufSize);
    EXPECT_EQ(port.writes.join(), txBytes(tool));
    const QByteArray p = plain();
    ASSERT_EQ(p.size(), LinkState::BufSize - 4);
    EXPECT_EQ(GetCrcLE(reinterpret_cast<const uint8_t *>(p.constData()) + p.size() - 4),
              Id3Crc(reinterpret_cast<const uint8_t *>(p.constData()), int(p.size()) - 4));
}

// Archived records hold only code, First, Count, length and data, with no frame header, CRC or
// scrambling, and nothing reaches the port.
TEST_F(FramesFixture, ArchiveModeAppendsRecordsAndCalendarData)
{
    auto &rec = tool.rec;
    rec.ArchiveMode = true;
    rec.ArchivePos = 0;
    rec.ArchiveLen = 0;

    BuildWriteHeader(tool, 4, "CHAN", 0, 1);
    tool.link.TxBuf[13] = 1;
    tool.link.TxBuf[14] = 0;
    tool.link.TxBuf[15] = 0x07;
    ASSERT_TRUE(EndWriteFrame(tool, 1));

    for (int cal = 0; cal < 4; ++cal) {
        rec.CalendarNo = static_cast<int16_t>(cal);
        // The flag is raised before each calendar and cleared by each call, yet only the first
        // calendar adds the eight-byte record header; the other three append bare data.
        rec.CaldHeaderPending = true;
        BuildWriteHeader(tool, 27, "CALD", 0, 1);
        tool.link.TxBuf[13] = 141;
        tool.link.TxBuf[14] = 0;
        std::fill_n(tool.link.TxBuf.begin() + 15, 141, static_cast<uint8_t>(0xC0 + cal));
        ASSERT_TRUE(EndWriteFrame(tool, 141));
        EXPECT_FALSE(rec.CaldHeaderPending);
    }
    EXPECT_TRUE(port.writes.isEmpty());
    // CHAN takes 8 + 1 = 9 bytes, the calendars 8 + 4 * 141 = 572.
    ASSERT_EQ(rec.ArchiveLen, 9 + 572);
    EXPECT_EQ(rec.ArchivePos, rec.ArchiveLen);
    const QByteArray blob(reinterpret_cast<const char *>(rec.ArchiveBlob.data()), rec.ArchiveLen);
    EXPECT_EQ(blob.left(9), QByteArray("CHAN") + bytesOf({0, 1, 1, 0, 7}));
    // The length in the shared header stays 141, that of one calendar, although four follow it.
    EXPECT_EQ(blob.mid(9, 8), QByteArray("CALD") + bytesOf({0, 1, 141, 0}));
    for (int cal = 0; cal < 4; ++cal)
        EXPECT_EQ(blob.mid(17 + 141 * cal, 141), QByteArray(141, static_cast<char>(0xC0 + cal))) << cal;
}

TEST_F(FramesFixture, ArchiveModeNeverWritesPastTheBlob)
{
    auto &rec = tool.rec;
    rec.ArchiveMode = true;
    // Eight bytes are left in the blob. A record with one data byte needs nine and is refused
    // whole, without moving the length or touching the last byte.
    rec.ArchivePos = 3074 - 8;
    rec.ArchiveLen = 3074 - 8;
    rec.ArchiveBlob.fill(0x11);
    BuildWriteHeader(tool, 4, "CHAN", 0, 1);
    tool.link.TxBuf[13] = 1;
    EXPECT_FALSE(EndWriteFrame(tool, 1));
    EXPECT_EQ(rec.ArchiveLen, 3074 - 8);
    EXPECT_EQ(rec.ArchiveBlob[3073], 0x11);
    // The header is still in TxBuf after the refusal, so changing the length is enough; an empty
    // record needs exactly the eight bytes left.
    tool.link.TxBuf[13] = 0;
    EXPECT_TRUE(EndWriteFrame(tool, 0));
    EXPECT_EQ(rec.ArchiveLen, 3074);
}

TEST(RxCode, NumericAndRawCodes)
{
    // The last code byte decides: 0x0C still gives a number, 0x0D and above mark a raw code, whose
    // numeric value is 0.
    struct Case {
        std::array<uint8_t, 4> bytes;
        bool raw;
        uint32_t code;
    } cases[] = {
        {{0x3F, 0x42, 0x0F, 0x00}, false, 999999},
        {{0x00, 0x00, 0x00, 0x0C}, false, 0x0C000000u},
        {{0x01, 0x02, 0x03, 0x0D}, true, 0},
        {{0xAA, 0xBB, 0xCC, 0xFF}, true, 0},
    };
    for (const auto &c : cases) {
        AppState st;
        // Starts non-zero so that the 0 of a raw code has to be written.
        st.par.ParamSet.PeriphCode = 5;
        putRx(st, bytesOf({0x16, 0, c.bytes[0], c.bytes[1], c.bytes[2], c.bytes[3], 'R'}));
        // Joined before ReadRxCode, because once that sets CodeIsRaw, JoinRxCode returns the
        // stored code instead of the frame's.
        EXPECT_EQ(JoinRxCode(st), c.code);
        ReadRxCode(st);
        EXPECT_EQ(st.link.CodeIsRaw, c.raw);
        EXPECT_EQ(st.par.ParamSet.PeriphCode, c.code);
        if (c.raw) {
            EXPECT_EQ(st.link.RawCodeBytes, c.bytes);
        }
    }
    // While raw, the stored code stands for the frame's.
    AppState st;
    st.link.CodeIsRaw = true;
    st.par.ParamSet.PeriphCode = 77;
    putRx(st, bytesOf({0x16, 0, 1, 0, 0, 0, 'R'}));
    EXPECT_EQ(JoinRxCode(st), 77u);
    // A frame too short to hold a code changes nothing.
    st.link.CodeIsRaw = false;
    putRx(st, bytesOf({0x16, 0, 1}));
    EXPECT_EQ(JoinRxCode(st), 0u);
    ReadRxCode(st);
    EXPECT_EQ(st.par.ParamSet.PeriphCode, 77u);
}
