// The wait for a request's reply: the sends left, the end-of-wait test with
// its grace, and the verdict on what arrived.
#include <algorithm>
#include <span>

#include "link/Frames.h"
#include "params/ExchangeStates.h"
#include "params/LinkOps.h"
#include "params/ParamTable.h"
#include "params/ReadExchange.h"
#include "AppState.h"

namespace params {

namespace {

// The header's bytes after the sync byte: address and code.
constexpr int kHeaderTail = 5;

// The board the link talks to names itself in every frame's header, which
// travels plain: the address (bit 3 aside) and the code of the last frame
// sent to it, or those the read copy holds (they change when the board is
// programmed with a new code or address).
bool boardHeaderByte(const AppState &st, int i, uint8_t b)
{
    const auto &tx = st.link.TxBuf;
    const auto &read = st.par.ParamSetRead;
    if (i == 1)
        return (b & ~8) == (tx[1] & ~8) || (b & ~8) == (read.PeriphAddr & ~8);
    const uint8_t readCode = st.link.CodeIsRaw ? st.link.RawCodeBytes[i - 2] : uint8_t(read.PeriphCode >> (8 * (i - 2)));
    return b == tx[i] || b == readCode;
}

// Whether a frame of the board may begin at `at`: its sync byte, then the
// board's address and code, as far as they have come. Any other byte cannot
// begin one, whatever follows: so a flood of bytes costs one look or two a byte.
bool boardFrameMayStart(AppState &st, const QByteArray &w, int at)
{
    if (uint8_t(w[at]) != kSync)
        return false;
    const int last = std::min<int>(kHeaderTail, int(w.size()) - at - 1);
    for (int i = 1; i <= last; ++i) {
        ++st.ex.RxBytesLooked;
        if (!boardHeaderByte(st, i, uint8_t(w[at + i])))
            return false;
    }
    return true;
}

// The first start after `at` that carries the board's whole header:
// w.size() when there is none.
int nextWholeHeader(AppState &st, const QByteArray &w, int at)
{
    for (int i = at + 1; i + kHeaderTail < int(w.size()); ++i) {
        ++st.ex.RxBytesLooked;
        if (boardFrameMayStart(st, w, i))
            return i;
    }
    return int(w.size());
}

// Whether the first `room` bytes of `w` from `at` on (fewer than it holds)
// begin with a frame of the board; nothing of the link changes.
bool frameWithin(AppState &st, const QByteArray &w, int at, int room)
{
    const auto *bytes = reinterpret_cast<const uint8_t *>(w.constData()) + at;
    return lnk::FirstFrameLength(st.link, st.par.ParamSet.IdentBytes, std::span<const uint8_t>(bytes, size_t(room)),
                                 true, st.ex.RxBytesLooked)
           > 0;
}

// A complete frame of RxWork that begins at `at`: its length, checked and
// descrambled in RxBuf; 0 when there is none. Its CRC tells where it ends,
// whatever follows it; `whole` false leaves out the frame that would run to
// RxWork's end. A frame of the board never holds the board's whole header
// behind its own (its bytes after the header are scrambled): one that would
// is not looked for, so a header repeated over and over (a line echo, a
// loop) costs a look or two a byte and not a search at every start. `next`
// gets the first start after `at` with a whole header.
int frameAt(AppState &st, int at, bool whole, int *next = nullptr)
{
    const QByteArray &w = st.shell.RxWork;
    if (!boardFrameMayStart(st, w, at))
        return 0;
    const int bound = nextWholeHeader(st, w, at);
    if (next)
        *next = bound;
    const int rest = int(w.size()) - at;
    const int room = std::min(rest, bound - at + kHeaderTail);
    const auto *bytes = reinterpret_cast<const uint8_t *>(w.constData()) + at;
    const int len = lnk::FirstFrameLength(st.link, st.par.ParamSet.IdentBytes,
                                          std::span<const uint8_t>(bytes, size_t(room)), whole || room < rest,
                                          st.ex.RxBytesLooked);
    if (len == 0)
        return 0;
    // The frame is taken through the check itself, which leaves it
    // descrambled in RxBuf and its nonce as the link's last received one.
    st.link.RxLen = len;
    std::copy(bytes, bytes + len, st.link.RxBuf.begin());
    QString err;
    return CheckRxFrame(st, err, false, true) ? len : 0;
}

// When RxWork is not one frame, the first complete frame in it (a reply with
// a message of the board's own right behind it, or behind what is left of a
// frame that a chunk cut): its length, checked and descrambled in RxBuf,
// with what stood before it dropped from RxWork; 0 when there is none yet.
int headFrameLen(AppState &st)
{
    QByteArray &w = st.shell.RxWork;
    for (int at = 0; at < w.size();) {
        ++st.ex.RxBytesLooked;
        if (uint8_t(w[at]) != kSync) {
            ++at;
            continue;
        }
        // At the head a frame is followed by another; further on it may end
        // the text. No start between this one and the next whole header can
        // begin a frame (too short, or no header of the board).
        int next = at + 1;
        const int len = frameAt(st, at, at > 0, &next);
        if (len == 0) {
            at = std::max(next, at + 1);
            continue;
        }
        w.remove(0, at);
        return len;
    }
    return 0;
}

// The whole text through the frame check: its bytes are looked at once more.
bool wholeIsFrame(AppState &st)
{
    st.ex.RxBytesLooked += st.shell.RxWork.size();
    QString err;
    return CopiaRicevuti(st) && CheckRxFrame(st, err, false, true);
}

// A good reply is in RxBuf: take it and leave the exchange's buffers empty.
int taken(AppState &st)
{
    st.ex.LastReplyLen = st.link.RxLen;
    ClearRx(st);
    st.ex.RxGracePending = false;
    return 0;
}

void resend(AppState &st)
{
    --st.shell.RetryCount;
    st.ex.ExchangeState = ExState::ResendOf(st.ex.ExchangeState);
    ClearRx(st);
    st.ex.RxGracePending = false;
}

}  // namespace

// Line noise ahead of a reply costs nothing: a frame of the board begins
// with its sync byte and its header, so what comes before the first byte
// that may begin one is dropped. A start with more bytes behind it than two
// frames hold has long had its chance: the text kept stays that short. So
// has a start with the board's whole header behind it and no frame before
// that header is whole (a frame never holds it): a header repeated over and
// over leaves only its last copy, however long it goes on.
void DropBeforeSync(AppState &st)
{
    auto &sh = st.shell;
    const QByteArray &b = sh.BufferRx;
    const int size = int(b.size());
    int at = 0;
    while (at < size) {
        ++st.ex.RxBytesLooked;
        if (!boardFrameMayStart(st, b, at) || size - at > 2 * LinkState::BufSize) {
            ++at;
            continue;
        }
        const int next = nextWholeHeader(st, b, at);
        if (next == size || frameWithin(st, b, at, next - at + kHeaderTail))
            break;
        at = next;
    }
    if (at == 0)
        return;
    sh.BufferRx.remove(0, at);
    sh.RxWork = sh.BufferRx;
}

bool AckLeadingStatus(AppState &st)
{
    auto &sh = st.shell;
    bool any = false;
    while (!sh.RxWork.isEmpty()) {
        const int len = frameAt(st, 0, true);
        if (len == 0 || st.link.RxBuf[6] != '-')
            break;
        const QByteArray rest = sh.RxWork.mid(len);
        InviaAck(st);
        sh.BufferRx = rest;
        sh.RxWork = rest;
        any = true;
    }
    return any;
}

bool ReplyAtHead(AppState &st, bool (*isReply)(AppState &))
{
    auto &sh = st.shell;
    for (;;) {
        const int len = headFrameLen(st);
        if (len == 0)
            return false;
        const QByteArray rest = sh.RxWork.mid(len);
        sh.RxWork.truncate(len);
        if (st.link.RxBuf[6] != '-' && isReply(st)) {
            st.ex.RxFollowing = rest;
            return true;
        }
        // Not the reply. A status message ahead of it is acknowledged as the
        // board waits for it; the rest is examined on its own, at once: it
        // may be the reply itself.
        if (st.link.RxBuf[6] == '-')
            InviaAck(st);
        sh.BufferRx = rest;
        sh.RxWork = rest;
        if (wholeIsFrame(st)) {
            if (st.link.RxBuf[6] == '-' || !isReply(st))
                return false;
            st.ex.RxFollowing.clear();
            return true;
        }
    }
}

bool InoltraMsg(AppState &st)
{
    // A frame of the board's own that a chunk cut behind the last reply is
    // kept for the next chunk to complete; anything else waiting is stale.
    auto &sh = st.shell;
    const bool keepTail = !st.ex.RxTail.isEmpty() && sh.BufferRx.startsWith(st.ex.RxTail);
    const QByteArray tail = keepTail ? sh.BufferRx : QByteArray();
    ClearRx(st);
    st.ex.RxFollowing.clear();
    st.ex.RxTail.clear();
    if (keepTail) {
        sh.BufferRx = tail;
        sh.NuoviDatiRx = true;
    }
    if (st.shell.RetryCount != 0) {
        st.shell.WaitTicks = 100;
        // The watchdog ends waits that hang; it must not cut short the wait of
        // a request just sent (after the 4.10 pause it has a few ticks left).
        if (st.shell.WatchdogTicks > 0 && st.shell.WatchdogTicks <= st.shell.WaitTicks)
            st.shell.WatchdogTicks = int16_t(st.shell.WaitTicks + 1);
        st.ex.ExchangeState += ExState::ReplyOffset;
        return true;
    }
    SetWarning(st, QStringLiteral("LETTURA PARAMETRI FALLITA!"));
    const int i = st.ex.ExchangeState - ExState::EntryRequest;
    if (i >= 0 && i < st.par.NumParam)
        st.par.ParamTable[i].Modified = true;
    st.ex.ExchangeState = ExState::Idle;
    st.ex.ReadDone = true;
    st.ex.EsitoOk = false;
    AbilitaComandi(st);
    return false;
}

int FineAttesa(AppState &st)
{
    auto &sh = st.shell;
    if (sh.NuoviDatiRx) {
        sh.RxWork = sh.BufferRx;
        sh.NuoviDatiRx = false;
    }
    DropBeforeSync(st);
    // A status message of the board's own ahead of the reply is acknowledged
    // whole, however the chunks brought it; the wait goes on for the reply.
    AckLeadingStatus(st);
    if (sh.RxWork.isEmpty() && sh.WaitTicks == 0) {
        resend(st);
        return -1;
    }
    const int n = sh.RxWork.size();
    const int expected = st.ex.ExpectedRxLen;
    QString err;
    // During the grace a reply is looked at again only when more of it came.
    const bool grown = !st.ex.RxGracePending || n > st.ex.RxGraceLen;
    if (grown && sh.WaitTicks != 0 && n > 0) {
        // Early check. A reply that is complete and good is taken at once,
        // also one shorter than the length expected for a default set (a
        // board with other texts answers with fewer bytes): waiting for the
        // time-out would only add seconds to every read.
        const bool fullLength = n >= expected;
        st.ex.RxBytesLooked += n;
        if (CopiaRicevuti(st)) {
            const bool version = st.ex.ExchangeState == ExState::VersionReply && fullLength;
            if (version)
                st.link.RxLen = expected;  // only the version reply's own bytes count
            if (CheckRxFrame(st, err, false, true)) {
                // A shorter frame counts only as a read reply: a status message
                // the board sends ahead of the reply is dropped, not taken for it.
                if ((fullLength || st.link.RxBuf[6] == 'R') && CheckRisposta(st)) {
                    const QByteArray behind = version ? sh.RxWork.mid(expected) : QByteArray();
                    taken(st);
                    st.ex.RxFollowing = behind;  // a frame of the board's own, right behind
                    return 0;
                }
                ClearRx(st);
            } else if (ReplyAtHead(st, CheckRisposta)) {
                return taken(st);
            }
        }
        // Grace rule: a long enough reply that fails late gets 4 more ticks,
        // counted from its last byte, so a long reply still arriving at line
        // speed is never cut off.
        if (st.ex.RxGracePending) {
            sh.WaitTicks = 4;
            st.ex.RxGraceLen = n;
        } else if (fullLength && sh.WaitTicks < 95) {
            st.ex.RxGracePending = true;
            st.ex.RxGraceLen = n;
            sh.WaitTicks = 4;
        }
    }
    if (sh.WaitTicks != 0)
        return -1;

    // Final check: the wait has run out.
    st.ex.RxGracePending = false;
    st.ex.RxBytesLooked += sh.RxWork.size();
    const bool copied = CopiaRicevuti(st);
    const bool framed = copied && CheckRxFrame(st, err, false, true);
    if (framed && CheckRisposta(st))
        return taken(st);
    if (framed) {
        ClearRx(st);
        return -1;  // the next step finds nothing and no time: it resends
    }
    if (copied && ReplyAtHead(st, CheckRisposta))
        return taken(st);
    // A damaged reply is asked for again over the same link: the block read
    // requests carry their own fresh nonce, so the link stays valid.
    resend(st);
    return -1;
}

bool CheckRetry(AppState &st, bool ok)
{
    ClearRx(st);
    if (ok) {
        if (st.shell.WatchdogTicks < 200)
            st.shell.WatchdogTicks += 200;
        st.shell.RetryCount = 3;
        st.ex.ExchangeState = ExState::NextAfter(st.ex.ExchangeState);
    } else {
        --st.shell.RetryCount;
        st.ex.ExchangeState = ExState::ResendOf(st.ex.ExchangeState);
    }
    return ok;
}

bool CopiaRicevuti(AppState &st)
{
    const QByteArray &w = st.shell.RxWork;
    const int n = w.size();
    if (n > LinkState::BufSize) {
        st.shell.RxWork.clear();
        return false;
    }
    st.link.RxLen = n;
    std::copy(w.begin(), w.end(), st.link.RxBuf.begin());
    return true;
}

bool CheckRisposta(AppState &st)
{
    const int n = st.shell.RxWork.size();
    if (st.link.RxLen < 7)
        return false;
    const uint8_t letter = st.link.RxBuf[6];
    bool good = false;
    switch (letter) {
    case 'R':
        good = st.link.RxLen > 13 && n >= st.link.RxBuf[13] + 18;
        break;
    case 'O':
        good = n > 10;
        break;
    case '+':
    case '@':
        good = true;
        break;
    case '-':
        good = n > 48;
        if (good)
            st.shell.RxWork.clear();
        break;
    default:
        return false;  // EsitoOk unchanged
    }
    st.ex.EsitoOk = good;
    return good;
}

}  // namespace params
