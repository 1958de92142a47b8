/*
 * Holds the status side of the simulated board and two of the frames it starts itself. Writes and
 * refreshes change the records of the caller's Memory in place, each found by its code and
 * size-checked before its bytes are indexed. The two senders build an unscrambled frame from
 * header(), an '@' and a body, then hand it to sendScrambled.
 */
#include "StatusBoard.h"
#include "Board.h"

#include <algorithm>

namespace simboard::status {

namespace {

// Resting analog levels and the thresholds that classify them.
constexpr uint8_t kRest[4] = {128, 64, 200, 10};
constexpr int kLow = 20;
constexpr int kHigh = 190;

}  // namespace

char applyWrite(Memory &status, const Record &w, QString &note)
{
    const bool outputs = w.code == "OTst";
    const bool control = w.code == "TOTc";
    if (!outputs && !control)
        return 0;
    Record *cur = status.find(w.code);
    const int n = outputs ? 8 : 4;
    if (!cur || cur->data.size() != n || w.data.size() != n || w.first != 0 || w.count != n) {
        note = QStringLiteral("refused: %1 takes %2 elements from 0").arg(QString::fromLatin1(w.code)).arg(n);
        return 'F';
    }
    // Work on a copy, so a bad value in a later element refuses the whole write and leaves the
    // stored record untouched.
    QByteArray next = cur->data;
    for (int k = 0; k < n; ++k) {
        const uint8_t v = uint8_t(w.data[k]);
        if (v == 128)
            continue;  // this element is left as it is
        if (outputs && (v == 0 || v == 255)) {
            next[k] = char(v);
        } else if (control && (v == 'T' || v == 0)) {
            // The stored state differs from the written letter: 'T' becomes 0xFF.
            next[k] = char(v == 'T' ? 0xFF : 0x00);
        } else {
            note = QStringLiteral("refused: element %1 holds %2").arg(k).arg(v);
            return 'F';
        }
    }
    cur->data = next;
    note = QStringLiteral("%1 now %2").arg(outputs ? QStringLiteral("outputs") : QStringLiteral("total control"),
                                          QString::fromLatin1(next.toHex(' ')));
    return outputs ? 'O' : '+';
}

void refresh(Memory &status, qint64 nowUs)
{
    Record *lv = status.find("ANlv");
    Record *th = status.find("ANst");
    if (!lv || lv->data.size() != 4)
        return;
    // A slow wobble of a few units, different for each measure.
    const qint64 s = nowUs / 1'000'000;
    for (int k = 0; k < 4; ++k) {
        // The wobble runs from -3 to 3; at second 0 the levels are 125, 64, 203 and 9.
        const int wobble = int((s + 3 * k) % 7) - 3;
        lv->data[k] = char(std::clamp(kRest[k] + wobble, 0, 255));
    }
    if (!th || th->data.size() != 4)
        return;
    for (int k = 0; k < 4; ++k) {
        // Read back unsigned: where char is signed, 200 would turn negative and classify as low.
        const int v = uint8_t(lv->data[k]);
        th->data[k] = char(v < kLow ? 32 : v > kHigh ? 64 : 0);
    }
}

QByteArray ownHandshakeBody(uint32_t devNonce, const std::array<uint8_t, 4> &ident)
{
    QByteArray b;
    // Low byte first: 0x11223344 goes out as 44 33 22 11.
    for (int i = 0; i < 4; ++i)
        b.append(char((devNonce >> (8 * i)) & 0xFF));
    for (int i = 3; i >= 0; --i)
        b.append(char(ident[i]));
    b.append(QByteArray(16, '\0'));
    return b;
}

}  // namespace simboard::status

namespace simboard {

// The frames the board sends on its own (see Board.h).
void Board::sendOwnHandshake()
{
    ownNonce_ = opt_.random();
    ownHandshakeOut_ = true;
    QByteArray f = header();
    f.append('@');
    f.append(status::ownHandshakeBody(ownNonce_, opt_.ident));
    sendScrambled(f, false, {}, 0, QStringLiteral("handshake of the board's own"));
}

void Board::sendSync()
{
    QByteArray f = header();
    f.append('@');
    // This nonce stays local; ownNonce_ and ownHandshakeOut_ keep the state of the last handshake.
    const uint32_t nonce = opt_.random();
    for (int i = 0; i < 4; ++i)
        f.append(char((nonce >> (8 * i)) & 0xFF));
    for (int i = 3; i >= 0; --i)
        f.append(char(opt_.ident[i]));
    sendScrambled(f, false, {}, 0, QStringLiteral("SYNC"));
}

}  // namespace simboard
