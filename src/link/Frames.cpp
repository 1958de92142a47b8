#include "link/Frames.h"

#include <algorithm>
#include <memory>

#include "link/Crc.h"
#include "link/Scrambler.h"
#include "link/LinkState.h"

namespace {

constexpr int kClearLen = 141;      // builders start from bytes 0..140 = 0xFF
constexpr uint8_t kHighCodeByte = 12; // byte 5 above this: an opaque raw code

void putCrcOver(LinkState &lk, int frameLen)
{
    CalcCRC(lk, true, frameLen);
    PutCrcLE(&lk.TxBuf[frameLen - 4], CrcRegValue(lk));
}

uint32_t rxCodeLE(const LinkState &lk)
{
    return uint32_t(lk.RxBuf[2]) | uint32_t(lk.RxBuf[3]) << 8 | uint32_t(lk.RxBuf[4]) << 16
           | uint32_t(lk.RxBuf[5]) << 24;
}

} // namespace

void IniReplyLengths(LinkState &lk)
{
    lk.LenRxINst = 32;
    lk.LenRxOTst = 32;
    lk.LenRxBTst = 25;
    lk.LenRxACst = 25;
    lk.LenRxSNst = 25;
    lk.LenRxTPst = 25;
    lk.LenRxANlv = 28;
    lk.LenRxALst = 28;
    lk.LenRxANst = 28;
    lk.LenRxSYst = 28;
    lk.LenRxTOTc = 28;
    lk.LenRxTIME = 31;
    lk.LenRxVERS = 29;
    lk.LenRxEVNT = 824;
    lk.LenRxAck = 15;
    lk.LenRxHand = 19;
    lk.LenRxSync = 23;
    lk.LenRxSpont = 79;
    lk.LenRxSpontBreve = 39;
}

void ClearTxBuffer(LinkState &lk)
{
    std::fill_n(lk.TxBuf.begin(), kClearLen, uint8_t(0xFF));
}

void SplitCode(LinkState &lk, uint32_t code)
{
    if (lk.CodeIsRaw) {
        lk.TxCodeBytes = lk.RawCodeBytes;
        return;
    }
    for (int i = 0; i < 4; ++i)
        lk.TxCodeBytes[i] = static_cast<uint8_t>(code >> (8 * i));
}

void BuildFrameHeader(LinkState &lk, uint32_t code, uint8_t addr)
{
    SplitCode(lk, code);
    lk.TxBuf[0] = kSync;
    lk.TxBuf[1] = addr;
    for (int i = 0; i < 4; ++i)
        lk.TxBuf[2 + i] = lk.TxCodeBytes[i];
}

namespace lnk {

void BuildWriteHeader(LinkState &lk, uint32_t code, uint8_t addr, const char *reqCode, int first, int count)
{
    ClearTxBuffer(lk);
    BuildFrameHeader(lk, code, addr);
    lk.TxBuf[6] = 'W';
    for (int i = 0; i < 4; ++i) {
        lk.TxBuf[7 + i] = static_cast<uint8_t>(reqCode[i]);
        lk.LastReqCode[i] = reqCode[i];
    }
    lk.TxBuf[11] = static_cast<uint8_t>(first);
    lk.TxBuf[12] = static_cast<uint8_t>(count);
}

bool EndWriteFrame(LinkState &lk, const IdentBytes &ident, int n)
{
    // On the wire: header, data, CRC and the four nonce bytes the scrambler
    // inserts. A frame that could not be scrambled is never sent plain.
    if (n < 0 || n + 23 > LinkState::BufSize)
        return false;
    std::fill_n(lk.TxBuf.begin() + 15 + n, 4, uint8_t(0));
    lk.TxLen = n + 19;
    putCrcOver(lk, lk.TxLen);
    ScrambleTx(lk, ident, false);
    return true;
}

void SendReadRequest(LinkState &lk, const IdentBytes &ident, uint32_t code, uint8_t addr)
{
    ClearTxBuffer(lk);
    lk.TxBuf[6] = 'R';
    BuildFrameHeader(lk, code, addr);
    for (int i = 0; i < 4; ++i)
        lk.TxBuf[7 + i] = static_cast<uint8_t>(lk.LastReqCode[i]);
    lk.TxBuf[11] = static_cast<uint8_t>(lk.ReadItem.First);
    lk.TxBuf[12] = static_cast<uint8_t>(lk.ReadItem.Count);
    // Longest reply accepted: 1023, or 1006 for an event block of 100.
    const int longest = lk.ReadItem.Count == 100 ? 1006 : 1023;
    lk.TxBuf[13] = static_cast<uint8_t>(longest & 0xFF);
    lk.TxBuf[14] = static_cast<uint8_t>(longest >> 8);
    lk.TxBuf[15] = 0;
    lk.TxLen = 20;
    putCrcOver(lk, lk.TxLen);
    ScrambleTx(lk, ident, true);
}

bool SendBlockRead(LinkState &lk, const IdentBytes &ident, uint32_t code, uint8_t addr,
                   std::span<const BlockReadItem> items)
{
    const int k = static_cast<int>(items.size());
    if (16 + 8 * k > LinkState::BufSize)
        return false;

    ClearTxBuffer(lk);
    BuildFrameHeader(lk, code, addr);
    lk.TxBuf[6] = 'R';
    int p = 7;
    for (const BlockReadItem &e : items) {
        for (int c = 0; c < 4; ++c)
            lk.TxBuf[p + c] = static_cast<uint8_t>(e.Code[c]);
        lk.TxBuf[p + 4] = e.First;
        lk.TxBuf[p + 5] = e.Count;
        lk.TxBuf[p + 6] = static_cast<uint8_t>(e.Longest & 0xFF);
        lk.TxBuf[p + 7] = static_cast<uint8_t>(e.Longest >> 8);
        p += 8;
    }
    lk.TxBuf[p] = 0;
    lk.TxLen = 12 + 8 * k;
    putCrcOver(lk, lk.TxLen);
    ScrambleTx(lk, ident, true);
    return true;
}

void BuildHandshake(LinkState &lk, const IdentBytes &ident, uint32_t code, uint8_t addr)
{
    std::fill_n(lk.TxBuf.begin(), 19, uint8_t(0));
    BuildFrameHeader(lk, code, addr);
    lk.TxBuf[6] = lk.HandshakeLetter;
    for (int i = 0; i < 4; ++i)
        lk.TxBuf[7 + i] = lk.scr.PcNonce[i];
    for (int i = 0; i < 4; ++i)
        lk.TxBuf[11 + i] = ident[3 - i];
    putCrcOver(lk, 19);
    lk.TxLen = 19;
}

void BuildShortCmd(LinkState &lk, const IdentBytes &ident, int letter, uint32_t code, uint8_t addr)
{
    BuildFrameHeader(lk, code, addr);
    lk.TxBuf[6] = static_cast<uint8_t>(letter);
    std::fill_n(lk.TxBuf.begin() + 7, 4, uint8_t(0));
    lk.TxLen = 11;
    putCrcOver(lk, 11);
    ScrambleTx(lk, ident, false);
}

std::optional<RxCode> ParseRxCode(const LinkState &lk)
{
    if (lk.RxLen < 6)
        return std::nullopt;
    RxCode rc;
    if (lk.RxBuf[5] <= kHighCodeByte) {
        rc.Code = rxCodeLE(lk);
    } else {
        rc.Raw = true;
        for (int i = 0; i < 4; ++i)
            rc.RawBytes[i] = lk.RxBuf[2 + i];
    }
    return rc;
}

void TakeRxCode(LinkState &lk, const RxCode &rc, uint32_t &storedCode)
{
    lk.CodeIsRaw = rc.Raw;
    storedCode = rc.Code;
    if (rc.Raw)
        lk.RawCodeBytes = rc.RawBytes;
}

uint32_t JoinRxCode(const LinkState &lk, uint32_t storedCode)
{
    if (lk.CodeIsRaw)
        return storedCode;
    if (lk.RxLen < 6 || lk.RxBuf[5] > kHighCodeByte)
        return 0;
    return rxCodeLE(lk);
}

} // namespace lnk

namespace {

bool rxCrcGood(LinkState &lk, int len)
{
    CalcCRC(lk, false, len);
    return CrcRegValue(lk) == GetCrcLE(&lk.RxBuf[len - 4]);
}

// The identity a handshake reply of 19 bytes carries.
lnk::HandshakeIdentity handshakeIdentity(const LinkState &lk)
{
    lnk::HandshakeIdentity id;
    id.Addr = static_cast<uint8_t>(lk.RxBuf[1] & ~0x08);
    id.Code = *lnk::ParseRxCode(lk);
    for (int i = 0; i < 4; ++i)
        id.DevNonce[i] = lk.RxBuf[7 + i];
    for (int i = 0; i < 4; ++i)
        id.Ident[i] = lk.RxBuf[14 - i];
    return id;
}

} // namespace

namespace lnk {

FrameVerdict CheckRxFrame(LinkState &lk, const IdentBytes &ident, bool ackExpected, bool descramble)
{
    FrameVerdict v;
    const QString name = lk.TxBuf[6] == '@' ? QStringLiteral("Hand")
                                             : QString::fromLatin1(lk.LastReqCode.data(), 4);
    auto verdict = [&](FrameKind kind) {
        v.Kind = kind;
        // A frame that passes is the board's own word that it speaks frames.
        if (kind != FrameKind::Bad)
            ++lk.FramesPassed;
        return v;
    };
    auto fail = [&](const QString &specific, FrameKind kind = FrameKind::Bad) {
        v.Error = QStringLiteral("\r\nUltima richiesta: ") + name + QStringLiteral("\r\n") + specific;
        return verdict(kind);
    };
    auto malformed = [&]() {
        v.Error = QStringLiteral("Messaggio errato\r\nUltima richiesta: ") + name + QStringLiteral("\r\n");
        return verdict(FrameKind::Bad);
    };

    if (lk.RxLen < 1 || lk.RxLen > LinkState::BufSize)
        return malformed();
    if (lk.RxBuf[0] != kSync)
        return fail(QStringLiteral("Carattere Sync errato"));

    // The plain handshake reply. While an acknowledgement is awaited (and no
    // handshake), a handshake-shaped frame is not taken for one.
    const bool handshakeAllowed = !ackExpected || lk.HandshakePending;
    if (handshakeAllowed && lk.RxLen == 19 && lk.RxBuf[6] == lk.HandshakeLetter && rxCrcGood(lk, 19)) {
        if (!lk.HandshakePending)
            return verdict(FrameKind::Good);
        v.Identity = handshakeIdentity(lk);
        return verdict(FrameKind::HandshakeReply);
    }

    if (descramble && !DescrambleRx(lk, ident))
        return malformed();
    // Header, letter and CRC at the least.
    if (lk.RxLen < 11)
        return malformed();
    if (!rxCrcGood(lk, lk.RxLen))
        return fail(QStringLiteral("CRC errato"));

    if (lk.HandshakePending)
        return fail(QStringLiteral("Rx messaggio imprevisto!"), FrameKind::UnexpectedDuringHandshake);

    switch (lk.RxBuf[6]) {
    case 'R':
    case '-':
    case 'O':
    case '+':
    case '@':
        if (ackExpected && lk.RxBuf[6] != '+' && lk.RxBuf[6] != 'O')
            return fail(QStringLiteral("No Rx ACK!"));
        return verdict(FrameKind::Good);
    case 'U':
        return fail(QStringLiteral("Rx <U>: richiesta sconosciuta!"));
    case 'F':
        return fail(QStringLiteral("Rx <F>: richiesta fallita!"));
    case 'P':
        return fail(QStringLiteral("Rx <P>: comando non previsto!"));
    case 'T':
        return fail(QStringLiteral("Rx <T>: overflow di richiesta!"));
    default:
        return verdict(FrameKind::Good);
    }
}

} // namespace lnk

namespace {

// Up to this length on the wire the nonce bytes may stand at the frame's end,
// so where they stand depends on the length; from the next length on they
// stand where the frame's first scrambled bytes point, whatever its length.
constexpr int kLongestShortFrame = 26;
constexpr int kShortestScrambled = 15;

// The frame CRC a byte at a time: the bits of the register's top byte are the
// only ones that leave it while a byte goes in.
struct CrcByteTable {
    std::array<uint32_t, 256> t{};
    constexpr CrcByteTable()
    {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int bit = 0; bit < 8; ++bit)
                r = (r & 0x80000000u) ? (r << 1) ^ kId3CrcPoly : r << 1;
            t[i] = r;
        }
    }
};
constexpr CrcByteTable kCrcByte;

uint32_t crcAddByte(uint32_t r, uint8_t b)
{
    return ((r << 8) | b) ^ kCrcByte.t[r >> 24];
}

bool refusedLetter(uint8_t letter)
{
    return letter == 'U' || letter == 'F' || letter == 'P' || letter == 'T';
}

} // namespace

namespace lnk {

int FirstFrameLength(const LinkState &lk, const IdentBytes &ident, std::span<const uint8_t> w, bool toEnd,
                     long &looked)
{
    const int longest = int(std::min<size_t>(w.size(), LinkState::BufSize));
    if (w.empty() || w[0] != kSync || longest < kShortestScrambled)
        return 0;
    auto endsHere = [&](int len) { return len < int(w.size()) || toEnd; };

    // The check runs on a copy, so that the link's buffers and nonces stay
    // as they are until a frame is taken.
    auto scratch = std::make_unique<LinkState>();
    scratch->HandshakeLetter = lk.HandshakeLetter;
    scratch->HandshakePending = lk.HandshakePending;
    scratch->scr = lk.scr;
    auto load = [&](int len) {
        std::copy_n(w.begin(), len, scratch->RxBuf.begin());
        scratch->RxLen = len;
        looked += len;
    };

    // Short frames: each length on its own.
    for (int len = kShortestScrambled; len <= std::min(longest, kLongestShortFrame); ++len) {
        if (!endsHere(len))
            continue;
        load(len);
        const FrameKind k = CheckRxFrame(*scratch, ident, false, true).Kind;
        if (k == FrameKind::Good || k == FrameKind::HandshakeReply)
            return len;
    }
    if (longest <= kLongestShortFrame || lk.HandshakePending)
        return 0;  // while a handshake is awaited only its plain reply passes

    // Longer frames: the descrambled bytes do not depend on where the frame
    // ends, so one pass descrambles them all and the CRC of every length
    // comes out of the same run.
    load(longest);
    if (!DescrambleRx(*scratch, ident))
        return 0;
    const uint8_t *p = scratch->RxBuf.data();
    looked += scratch->RxLen;
    if (refusedLetter(p[6]))
        return 0;
    uint32_t crc = 0;
    // After i bytes, crc covers bytes 0..i-1: the frame of i + 4 bytes
    // (i + 8 on the wire) has its CRC in bytes i..i+3.
    for (int i = 0; i + 8 <= longest; ++i) {
        const int len = i + 8;
        if (len > kLongestShortFrame && endsHere(len) && crc == GetCrcLE(p + i))
            return len;
        crc = crcAddByte(crc, p[i]);
    }
    return 0;
}

} // namespace lnk
