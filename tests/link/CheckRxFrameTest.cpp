/*
 * Feeds hand-built frames to CheckRxFrame and pins its verdict, its exact error text and what it
 * changes in the tool's state. A LinkPair supplies both ends: the board side scrambles a frame,
 * the tool side holds it in RxBuf and judges it, while some frames go in plain. A table covers the
 * verdicts for the combinations of awaited ack and descrambling. The tests after it look at side
 * effects: the buffer left behind, the identity taken from a handshake reply, the code sent in the
 * next request and the window warning.
 */
#include <gtest/gtest.h>

#include <functional>
#include <QStringList>

#include "LinkTestUtil.h"
#include "link/Frames.h"

namespace {

// Error texts start with this line naming the last request, and the reason follows it. The
// malformed text below is the exception, with its reason first.
const QString kHead = QStringLiteral("\r\nUltima richiesta: TELc\r\n");
const QString kMalformed = QStringLiteral("Messaggio errato\r\nUltima richiesta: TELc\r\n");

// A frame the board sends, scrambled with its own nonce, copied into the tool's RxBuf.
void boardSends(LinkPair &lp, const QByteArray &plain)
{
    // The frame must already carry its CRC and fit in TxBuf, as the copy checks no bounds. TxLen
    // is set before ScrambleTx so that the scrambler finds a complete frame in the board's link.
    std::copy(plain.begin(), plain.end(), lp.board.link.TxBuf.begin());
    lp.board.link.TxLen = static_cast<int>(plain.size());
    ScrambleTx(lp.board, true);
    putRx(lp.tool, txBytes(lp.board));
}

// Bytes 2 to 5 hold the peripheral code, low byte first: 40 E2 01 00 is 0x0001E240, or 123456. The
// letter at index 6 decides how the frame is judged.
QByteArray letterFrame(char letter)
{
    return withCrc(bytesOf({0x16, 0x0B, 0x40, 0xE2, 0x01, 0x00, letter}));
}

// A plain reply: A1 B2 C3 D4 is the board's nonce in frame order, and 44 33 22 11 are the ident
// bytes, stored reversed as 11 22 33 44. byte5 is the top byte of the code; a nonzero value gives
// a code that is kept raw.
QByteArray handshakeReply(int byte5 = 0)
{
    return withCrc(bytesOf({0x16, 0x0B, 0x40, 0xE2, 0x01, byte5, '@', 0xA1, 0xB2, 0xC3, 0xD4, 0x44, 0x33, 0x22,
                            0x11}));
}

// setup runs after the common defaults, so a row can override them. err is compared whole and is
// empty for an accepted frame.
struct Case {
    const char *name;
    std::function<void(LinkPair &)> setup;
    bool ackExpected;
    bool descramble;
    bool ok;
    QString err;
};

} // namespace

TEST(CheckRxFrame, TableOfFrames)
{
    const QByteArray readReply = withCrc(bytesOf({0x16, 0x0B, 0x40, 0xE2, 0x01, 0x00, 'R', 'T', 'E', 'L', 'c', 0,
                                                  1, 2, 0, 'A', 'B', 0}));
    // Row order is free, since each gets a fresh LinkPair. The short rows show that the minimum
    // depends on descrambling: 14 bytes are too few with it, 10 without it. A plain handshake
    // reply passes with descrambling on while no ack is awaited; when one is, the same bytes are
    // descrambled too and fail the CRC. The refusal letters keep their own message even when an
    // ack is awaited, while R and - then give "No Rx ACK!".
    const Case cases[] = {
        {"read reply", [&](LinkPair &lp) { boardSends(lp, readReply); }, false, true, true, {}},
        {"bad sync", [&](LinkPair &lp) { boardSends(lp, readReply); lp.tool.link.RxBuf[0] = 0x15; },
         false, true, false, kHead + "Carattere Sync errato"},
        {"byte damaged on the line",
         [&](LinkPair &lp) { boardSends(lp, readReply); lp.tool.link.RxBuf[12] ^= 0x40; },
         false, true, false, kHead + "CRC errato"},
        {"bad crc, plain",
         [&](LinkPair &lp) { QByteArray f = letterFrame('O'); f[8] = char(f[8] ^ 1); putRx(lp.tool, f); },
         false, false, false, kHead + "CRC errato"},
        {"empty frame", [](LinkPair &lp) { lp.tool.link.RxLen = 0; }, false, true, false, kMalformed},
        {"sync only", [](LinkPair &lp) { putRx(lp.tool, bytesOf({0x16})); }, false, true, false, kMalformed},
        {"short scrambled", [](LinkPair &lp) { putRx(lp.tool, bytesOf({0x16, 0, 1, 0, 0, 0, 'O', 1, 2, 3, 4, 5, 6, 7})); },
         false, true, false, kMalformed},
        {"short plain", [](LinkPair &lp) { putRx(lp.tool, bytesOf({0x16, 0, 1, 0, 0, 0, 'O', 1, 2, 3})); },
         false, false, false, kMalformed},
        {"length beyond the buffer", [](LinkPair &lp) { lp.tool.link.RxBuf[0] = 0x16; lp.tool.link.RxLen = LinkState::BufSize + 1; },
         false, true, false, kMalformed},
        {"handshake reply, pending",
         [](LinkPair &lp) { lp.tool.link.HandshakePending = true; putRx(lp.tool, handshakeReply()); },
         false, true, true, {}},
        {"handshake reply, not pending", [](LinkPair &lp) { putRx(lp.tool, handshakeReply()); }, false, true, true, {}},
        {"handshake-shaped frame with a bad crc",
         [](LinkPair &lp) { QByteArray f = handshakeReply(); f[18] = char(f[18] ^ 1); putRx(lp.tool, f); },
         false, true, false, kHead + "CRC errato"},
        {"reply while a handshake is pending",
         [&](LinkPair &lp) { boardSends(lp, readReply); lp.tool.link.HandshakePending = true; },
         false, true, false, kHead + "Rx messaggio imprevisto!"},
        {"U", [](LinkPair &lp) { boardSends(lp, letterFrame('U')); }, false, true, false,
         kHead + "Rx <U>: richiesta sconosciuta!"},
        {"F", [](LinkPair &lp) { boardSends(lp, letterFrame('F')); }, false, true, false,
         kHead + "Rx <F>: richiesta fallita!"},
        {"P", [](LinkPair &lp) { boardSends(lp, letterFrame('P')); }, false, true, false,
         kHead + "Rx <P>: comando non previsto!"},
        {"T", [](LinkPair &lp) { boardSends(lp, letterFrame('T')); }, false, true, false,
         kHead + "Rx <T>: overflow di richiesta!"},
        {"U while an ack is awaited", [](LinkPair &lp) { boardSends(lp, letterFrame('U')); }, true, true, false,
         kHead + "Rx <U>: richiesta sconosciuta!"},
        {"spontaneous -", [](LinkPair &lp) { boardSends(lp, letterFrame('-')); }, false, true, true, {}},
        {"ack +", [](LinkPair &lp) { boardSends(lp, letterFrame('+')); }, true, true, true, {}},
        {"ack O", [](LinkPair &lp) { boardSends(lp, letterFrame('O')); }, true, true, true, {}},
        {"ack expected, R", [&](LinkPair &lp) { boardSends(lp, readReply); }, true, true, false, kHead + "No Rx ACK!"},
        {"ack expected, -", [](LinkPair &lp) { boardSends(lp, letterFrame('-')); }, true, true, false, kHead + "No Rx ACK!"},
        {"ack expected, letter outside the table", [](LinkPair &lp) { boardSends(lp, letterFrame('Z')); }, true, true,
         true, {}},
        {"ack expected, plain handshake-shaped frame", [](LinkPair &lp) { putRx(lp.tool, handshakeReply()); }, true,
         false, false, kHead + "No Rx ACK!"},
        {"ack expected, handshake-shaped frame descrambled", [](LinkPair &lp) { putRx(lp.tool, handshakeReply()); },
         true, true, false, kHead + "CRC errato"},
        {"plain frame, no descrambling", [](LinkPair &lp) { putRx(lp.tool, letterFrame('O')); }, false, false, true, {}},
    };
    for (const auto &c : cases) {
        LinkPair lp;
        std::copy_n("TELc", 4, lp.tool.link.LastReqCode.begin());
        // Any letter but '@' here makes the error name LastReqCode, so the rows expect "TELc".
        lp.tool.link.TxBuf[6] = 'W';
        c.setup(lp);
        // Starts non-empty so that accepted rows prove CheckRxFrame clears the text rather than
        // leaving it alone.
        QString err = QStringLiteral("stale");
        EXPECT_EQ(CheckRxFrame(lp.tool, err, c.ackExpected, c.descramble), c.ok) << c.name;
        EXPECT_EQ(err, c.err) << c.name;
    }
}

TEST(CheckRxFrame, GoodFrameIsLeftDescrambledInPlace)
{
    LinkPair lp;
    const QByteArray reply = withCrc(bytesOf({0x16, 0x0B, 1, 0, 0, 0, 'R', 'V', 'E', 'R', 'S', 0, 1, 1, 0, 9, 0}));
    boardSends(lp, reply);
    QString err;
    ASSERT_TRUE(CheckRxFrame(lp.tool, err, false, true));
    // The buffer must equal the plain frame with its CRC still attached, because later readers
    // take the payload straight from RxBuf.
    EXPECT_EQ(rxBytes(lp.tool), reply);
}

TEST(CheckRxFrame, NamesTheHandshakeAsLastRequest)
{
    LinkPair lp;
    // With '@' as the letter last sent, the error says "Hand" instead of the request code.
    lp.tool.link.TxBuf[6] = '@';
    // Two bytes are too short for a frame, yet the sync error is the one reported: a wrong first
    // byte is judged before the minimum length.
    putRx(lp.tool, bytesOf({0x17, 0}));
    QString err;
    EXPECT_FALSE(CheckRxFrame(lp.tool, err, false, true));
    EXPECT_EQ(err, QStringLiteral("\r\nUltima richiesta: Hand\r\nCarattere Sync errato"));
}

TEST(CheckRxFrame, PendingHandshakeTakesTheIdentityOver)
{
    LinkPair lp;
    AppState &st = lp.tool;
    st.link.HandshakePending = true;
    // Differs from the 123456 in the reply, so the check below shows that the code was really
    // replaced.
    st.par.ParamSet.PeriphCode = 1;
    putRx(st, handshakeReply());
    QString err;
    ASSERT_TRUE(CheckRxFrame(st, err, false, true));
    // Address byte 0x0B is 1011 in binary: with bit 3 cleared it gives address 0x03, and ModoGsm
    // ends up set.
    EXPECT_TRUE(st.par.ParamSet.ModoGsm);
    EXPECT_EQ(st.par.ParamSet.PeriphAddr, 0x03) << "bit 3 of the address cleared";
    EXPECT_EQ(st.par.ParamSet.PeriphCode, 123456u);
    EXPECT_EQ(st.link.scr.DevNonce, (std::array<uint8_t, 4>{0xA1, 0xB2, 0xC3, 0xD4}));
    EXPECT_EQ(st.par.ParamSet.IdentBytes, (std::array<uint8_t, 4>{0x11, 0x22, 0x33, 0x44}));
    // The identity must reach ParamSetRead as well, so that both parameter sets name the same
    // board.
    EXPECT_EQ(st.par.ParamSetRead.PeriphCode, 123456u);
    EXPECT_EQ(st.par.ParamSetRead.PeriphAddr, 0x03);
    EXPECT_TRUE(st.par.ParamSetRead.ModoGsm);
}

TEST(CheckRxFrame, HandshakeNotPendingLeavesTheIdentity)
{
    LinkPair lp;
    AppState &st = lp.tool;
    // Copies taken before the call, since a reply that nobody asked for is accepted as a frame but
    // must change neither ident nor nonce.
    const auto ident = st.par.ParamSet.IdentBytes;
    const auto dev = st.link.scr.DevNonce;
    st.par.ParamSet.PeriphCode = 1;
    putRx(st, handshakeReply());
    QString err;
    ASSERT_TRUE(CheckRxFrame(st, err, false, true));
    EXPECT_EQ(st.par.ParamSet.PeriphCode, 1u);
    EXPECT_EQ(st.par.ParamSet.IdentBytes, ident);
    EXPECT_EQ(st.link.scr.DevNonce, dev);
    EXPECT_FALSE(st.par.ParamSet.ModoGsm);
}

TEST(CheckRxFrame, RawCodeInTheHandshakeReplyIsCarriedByTheNextRequest)
{
    LinkPair lp;
    AppState &st = lp.tool;
    st.link.HandshakePending = true;
    // With 13 on top the code bytes are 40 E2 01 0D, or 218227264. The tool then keeps PeriphCode
    // at 0 and sets CodeIsRaw.
    putRx(st, handshakeReply(13));
    QString err;
    ASSERT_TRUE(CheckRxFrame(st, err, false, true));
    EXPECT_TRUE(st.link.CodeIsRaw);
    EXPECT_EQ(st.par.ParamSet.PeriphCode, 0u);
    // The handshake is closed by hand here before an ordinary read request is built.
    st.link.HandshakePending = false;
    std::copy_n("VERS", 4, st.link.LastReqCode.begin());
    SendReadRequest(st);
    // The request must repeat the four bytes as received; building them from PeriphCode, which is
    // 0, would address another code.
    EXPECT_EQ(txBytes(st).mid(2, 4), bytesOf({0x40, 0xE2, 0x01, 13}));
}

TEST(CheckRxFrame, UnexpectedFrameDuringHandshakeWarnsTheMaintenanceWindow)
{
    // The frame is refused with the same error in both passes; only the shell warning depends on
    // whether Target is open.
    for (bool targetOpen : {false, true}) {
        LinkPair lp;
        // A known earlier warning, so that the closed-window pass can show it was left untouched.
        lp.tool.shell.setWarning(QStringLiteral("PRIMA"));
        lp.tool.shell.FormAperti.Target = targetOpen;
        lp.tool.link.HandshakePending = true;
        // The '-' frame is accepted when no handshake is pending, so the refusal here comes from
        // the pending flag alone.
        boardSends(lp, letterFrame('-'));
        QString err;
        EXPECT_FALSE(CheckRxFrame(lp.tool, err, false, true));
        EXPECT_EQ(lp.tool.shell.warning(),
                  targetOpen ? QStringLiteral("MESSAGGIO SPONTANEO IMPREVISTO.") : QStringLiteral("PRIMA"));
        // No request code was set in this test, so the text shows the initial "FFFF".
        EXPECT_EQ(err, QStringLiteral("\r\nUltima richiesta: FFFF\r\nRx messaggio imprevisto!"));
    }
}
