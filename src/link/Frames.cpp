#include "link/Frames.h"

#include <algorithm>

#include "link/Crc.h"
#include "link/Scrambler.h"
#include "link/Send.h"
#include "AppState.h"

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

void BuildWriteHeader(AppState &st, int index, const char *code, int first, int count)
{
    LinkState &lk = st.link;
    if (index >= 0 && index < static_cast<int>(st.par.ParamTable.size()))
        st.par.ParamTable[index].Modified = false;
    ClearTxBuffer(lk);
    BuildFrameHeader(lk, st.par.ParamSetRead.PeriphCode, st.par.ParamSetRead.PeriphAddr);
    lk.TxBuf[6] = 'W';
    for (int i = 0; i < 4; ++i) {
        lk.TxBuf[7 + i] = static_cast<uint8_t>(code[i]);
        lk.LastReqCode[i] = code[i];
    }
    lk.TxBuf[11] = static_cast<uint8_t>(first);
    lk.TxBuf[12] = static_cast<uint8_t>(count);
}

bool EndWriteFrame(AppState &st, int n)
{
    LinkState &lk = st.link;
    // The record (header and data from byte 15) must lie in the buffer.
    if (n < 0 || 15 + n > LinkState::BufSize)
        return false;

    if (st.rec.ArchiveMode) {
        RecordState &rec = st.rec;
        const bool dataOnly = rec.CaldHeaderPending && rec.CalendarNo > 0;
        rec.CaldHeaderPending = false;
        // Calendars 2..4 append only their data; every other record header + data.
        const int from = dataOnly ? 15 : 7;
        const int len = dataOnly ? n : 8 + n;
        const int blobSize = static_cast<int>(rec.ArchiveBlob.size());
        if (rec.ArchivePos < 0 || rec.ArchivePos + len > blobSize)
            return false;
        std::copy_n(lk.TxBuf.begin() + from, len, rec.ArchiveBlob.begin() + rec.ArchivePos);
        rec.ArchivePos += len;
        rec.ArchiveLen += len;
        return true;
    }

    // On the wire: header, data, CRC and the four nonce bytes the scrambler
    // inserts. A frame that could not be scrambled is never sent plain.
    if (n + 23 > LinkState::BufSize)
        return false;
    std::fill_n(lk.TxBuf.begin() + 15 + n, 4, uint8_t(0));
    lk.TxLen = n + 19;
    putCrcOver(lk, lk.TxLen);
    ScrambleTx(st, false);
    return SendFrame(st);
}

void SendReadRequest(AppState &st)
{
    LinkState &lk = st.link;
    ClearTxBuffer(lk);
    lk.TxBuf[6] = 'R';
    BuildFrameHeader(lk, st.par.ParamSetRead.PeriphCode, st.par.ParamSetRead.PeriphAddr);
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
    ScrambleTx(st, true);
}

bool SendBlockRead(AppState &st, int first, int last)
{
    LinkState &lk = st.link;
    const auto &table = st.par.ParamTable;
    if (first < 0 || last < first || last >= static_cast<int>(table.size()))
        return false;
    const int k = last - first + 1;
    if (16 + 8 * k > LinkState::BufSize)
        return false;

    ClearTxBuffer(lk);
    BuildFrameHeader(lk, st.par.ParamSetRead.PeriphCode, st.par.ParamSetRead.PeriphAddr);
    lk.TxBuf[6] = 'R';
    const bool calendars = first == 27;
    int p = 7;
    for (int i = first; i <= last; ++i) {
        const ParamDescr &e = table[i];
        for (int c = 0; c < 4; ++c)
            lk.TxBuf[p + c] = static_cast<uint8_t>(e.Code[c]);
        // The calendar block asks for the four plants' calendars at once.
        lk.TxBuf[p + 4] = calendars ? 0 : e.First;
        lk.TxBuf[p + 5] = calendars ? 4 : e.Count;
        const int longest = calendars ? 1000 : 255;
        lk.TxBuf[p + 6] = static_cast<uint8_t>(longest & 0xFF);
        lk.TxBuf[p + 7] = static_cast<uint8_t>(longest >> 8);
        p += 8;
    }
    lk.TxBuf[p] = 0;
    lk.TxLen = 12 + 8 * k;
    putCrcOver(lk, lk.TxLen);
    ScrambleTx(st, true);
    return true;
}

void BuildHandshake(AppState &st)
{
    LinkState &lk = st.link;
    std::fill_n(lk.TxBuf.begin(), 19, uint8_t(0));
    BuildFrameHeader(lk, st.par.ParamSet.PeriphCode, st.par.ParamSet.PeriphAddr);
    lk.TxBuf[6] = lk.HandshakeLetter;
    for (int i = 0; i < 4; ++i)
        lk.TxBuf[7 + i] = lk.scr.PcNonce[i];
    const auto &id = st.par.ParamSet.IdentBytes;
    for (int i = 0; i < 4; ++i)
        lk.TxBuf[11 + i] = id[3 - i];
    putCrcOver(lk, 19);
    lk.TxLen = 19;
}

void BuildShortCmd(AppState &st, int letter, bool spont)
{
    LinkState &lk = st.link;
    if (spont)
        BuildFrameHeader(lk, st.maint.SpontPeriphCode, st.maint.SpontPeriphAddr);
    else
        BuildFrameHeader(lk, st.par.ParamSet.PeriphCode, st.par.ParamSet.PeriphAddr);
    lk.TxBuf[6] = static_cast<uint8_t>(letter);
    std::fill_n(lk.TxBuf.begin() + 7, 4, uint8_t(0));
    lk.TxLen = 11;
    putCrcOver(lk, 11);
    ScrambleTx(st, false);
}

void ReadRxCode(AppState &st)
{
    LinkState &lk = st.link;
    if (lk.RxLen < 6)
        return;
    if (lk.RxBuf[5] <= kHighCodeByte) {
        lk.CodeIsRaw = false;
        st.par.ParamSet.PeriphCode = rxCodeLE(lk);
    } else {
        lk.CodeIsRaw = true;
        st.par.ParamSet.PeriphCode = 0;
        for (int i = 0; i < 4; ++i)
            lk.RawCodeBytes[i] = lk.RxBuf[2 + i];
    }
}

uint32_t JoinRxCode(const AppState &st)
{
    const LinkState &lk = st.link;
    if (lk.CodeIsRaw)
        return st.par.ParamSet.PeriphCode;
    if (lk.RxLen < 6 || lk.RxBuf[5] > kHighCodeByte)
        return 0;
    return rxCodeLE(lk);
}

namespace {

bool rxCrcGood(LinkState &lk, int len)
{
    CalcCRC(lk, false, len);
    return CrcRegValue(lk) == GetCrcLE(&lk.RxBuf[len - 4]);
}

void takeHandshakeIdentity(AppState &st)
{
    LinkState &lk = st.link;
    ParGPRS &ps = st.par.ParamSet;
    ps.ModoGsm = true;
    ps.PeriphAddr = static_cast<uint8_t>(lk.RxBuf[1] & ~0x08);
    ReadRxCode(st);
    for (int i = 0; i < 4; ++i)
        lk.scr.DevNonce[i] = lk.RxBuf[7 + i];
    for (int i = 0; i < 4; ++i)
        ps.IdentBytes[i] = lk.RxBuf[14 - i];
    st.par.ParamSetRead.PeriphCode = ps.PeriphCode;
    st.par.ParamSetRead.ModoGsm = ps.ModoGsm;
    st.par.ParamSetRead.PeriphAddr = ps.PeriphAddr;
}

} // namespace

bool CheckRxFrame(AppState &st, QString &errText, bool ackExpected, bool descramble)
{
    LinkState &lk = st.link;
    errText.clear();
    const QString name = lk.TxBuf[6] == '@' ? QStringLiteral("Hand")
                                             : QString::fromLatin1(lk.LastReqCode.data(), 4);
    auto fail = [&](const QString &specific) {
        errText = QStringLiteral("\r\nUltima richiesta: ") + name + QStringLiteral("\r\n") + specific;
        return false;
    };
    auto malformed = [&]() {
        errText = QStringLiteral("Messaggio errato\r\nUltima richiesta: ") + name + QStringLiteral("\r\n");
        return false;
    };

    if (lk.RxLen < 1 || lk.RxLen > LinkState::BufSize)
        return malformed();
    if (lk.RxBuf[0] != kSync)
        return fail(QStringLiteral("Carattere Sync errato"));

    // The plain handshake reply. While an acknowledgement is awaited (and no
    // handshake), a handshake-shaped frame is not taken for one.
    const bool handshakeAllowed = !ackExpected || lk.HandshakePending;
    if (handshakeAllowed && lk.RxLen == 19 && lk.RxBuf[6] == lk.HandshakeLetter && rxCrcGood(lk, 19)) {
        if (lk.HandshakePending)
            takeHandshakeIdentity(st);
        return true;
    }

    if (descramble && !DescrambleRx(st))
        return malformed();
    // Header, letter and CRC at the least.
    if (lk.RxLen < 11)
        return malformed();
    if (!rxCrcGood(lk, lk.RxLen))
        return fail(QStringLiteral("CRC errato"));

    if (lk.HandshakePending) {
        if (st.shell.FormAperti.Target)
            st.shell.setWarning(QStringLiteral("MESSAGGIO SPONTANEO IMPREVISTO."));
        return fail(QStringLiteral("Rx messaggio imprevisto!"));
    }

    switch (lk.RxBuf[6]) {
    case 'R':
    case '-':
    case 'O':
    case '+':
    case '@':
        if (ackExpected && lk.RxBuf[6] != '+' && lk.RxBuf[6] != 'O')
            return fail(QStringLiteral("No Rx ACK!"));
        return true;
    case 'U':
        return fail(QStringLiteral("Rx <U>: richiesta sconosciuta!"));
    case 'F':
        return fail(QStringLiteral("Rx <F>: richiesta fallita!"));
    case 'P':
        return fail(QStringLiteral("Rx <P>: comando non previsto!"));
    case 'T':
        return fail(QStringLiteral("Rx <T>: overflow di richiesta!"));
    default:
        return true;
    }
}
