/*
 * Recognises the board's own frames in received bytes by running the normal frame check on a
 * scratch LinkState, since that check descrambles in place and touches counters and buffers.
 * Callers choose the nonces: the present pair, or the pair KeepLinkNonces saved when the last link
 * was made. ReadHead judges a partial frame and StatusMessageLength finds a whole one, whose
 * length then goes to TakeStatusMessage, which works on the real link.
 */
#include "link/BoardFrames.h"

#include <algorithm>
#include <memory>

#include "link/Frames.h"

namespace lnk {

namespace {

constexpr int kHandshakeLen = 19;

// A copy of the link to check frames on.
std::unique_ptr<LinkState> scratchOf(const LinkState &lk, const LinkNonces &keys)
{
    // HandshakePending is not copied and keeps the value of a new LinkState; a caller that awaits
    // a handshake reply sets it itself.
    auto s = std::make_unique<LinkState>();
    s->HandshakeLetter = lk.HandshakeLetter;
    s->scr = lk.scr;
    s->scr.PcNonce = keys.PcNonce;
    s->scr.DevNonce = keys.DevNonce;
    return s;
}

void load(LinkState &s, std::span<const uint8_t> w, int len)
{
    std::copy_n(w.begin(), len, s.RxBuf.begin());
    s.RxLen = len;
}

} // namespace

LinkNonces PresentNonces(const LinkState &lk)
{
    return {lk.scr.PcNonce, lk.scr.DevNonce};
}

LinkNonces EarlierNonces(const LinkState &lk)
{
    return {lk.LinkPcNonce, lk.LinkDevNonce};
}

void KeepLinkNonces(LinkState &lk)
{
    lk.LinkPcNonce = lk.scr.PcNonce;
    lk.LinkDevNonce = lk.scr.DevNonce;
}

int StatusMessageLength(const LinkState &lk, const IdentBytes &ident, std::span<const uint8_t> w,
                        const LinkNonces &keys)
{
    const int n = int(w.size());
    if (n == 0 || w[0] != kSync)
        return 0;
    auto s = scratchOf(lk, keys);
    // Longest first. With the lengths set by IniReplyLengths the candidates are 91, 79 and 39
    // bytes; those longer than the bytes at hand are skipped.
    for (const int len : {lk.LenRxSpont + 12, int(lk.LenRxSpont), int(lk.LenRxSpontBreve)}) {
        if (len <= 0 || len > n || len > LinkState::BufSize)
            continue;
        // Loaded afresh for each length, because the previous check descrambled the buffer in
        // place.
        load(*s, w, len);
        if (CheckRxFrame(*s, ident, false, true).Kind == FrameKind::Good && s->RxBuf[6] == '-')
            return len;
    }
    return 0;
}

bool TakeStatusMessage(LinkState &lk, const IdentBytes &ident, std::span<const uint8_t> w, int len,
                       const LinkNonces &keys)
{
    if (len <= 0 || len > int(w.size()) || len > LinkState::BufSize)
        return false;
    // The check reads nonces and the pending flag from the link itself, so they are swapped for
    // this one call and put back whether or not it passes. RxBuf and RxLen are not restored: after
    // a false return they no longer hold the earlier frame.
    const LinkNonces own = PresentNonces(lk);
    const bool pending = lk.HandshakePending;
    lk.scr.PcNonce = keys.PcNonce;
    lk.scr.DevNonce = keys.DevNonce;
    lk.HandshakePending = false;  // the message is judged as the board sent it
    load(lk, w, len);
    const FrameVerdict v = CheckRxFrame(lk, ident, false, true);
    lk.scr.PcNonce = own.PcNonce;
    lk.scr.DevNonce = own.DevNonce;
    lk.HandshakePending = pending;
    return v.Kind == FrameKind::Good && lk.RxBuf[6] == '-';
}

HeadReads ReadHead(const LinkState &lk, const IdentBytes &ident, std::span<const uint8_t> w, const LinkNonces &keys)
{
    const int n = int(w.size());
    if (n < 11 || n > LinkState::BufSize || w[0] != kSync)
        return n < 11 && (n == 0 || w[0] == kSync) ? HeadReads::NotYet : HeadReads::Other;
    // The nonce bytes stand where the sender put them only when each falls
    // short of the frame's tail; a head that does not yet hold them all
    // cannot be descrambled.
    int q = 6;
    // Each step uses the low two bits of the byte at q to skip to a nonce byte 1 to 4 places on.
    // If those of w[6] are 2, the first nonce byte is at 9 and the next step starts at 10. The
    // limit leaves room for the nonce bytes still to come: with n = 20, the first must lie below
    // 16.
    for (int m = 0; m < 4; ++m) {
        const int t = q + (w[size_t(q)] & 3) + 1;
        if (t >= n - (4 - m))
            return HeadReads::NotYet;
        q = t + 1;
    }
    auto s = scratchOf(lk, keys);
    load(*s, w, n);
    if (!DescrambleRx(*s, ident))
        return HeadReads::NotYet;
    return s->RxBuf[6] == '-' ? HeadReads::StatusMessage : HeadReads::Other;
}

int HandshakeReplyAt(const LinkState &lk, std::span<const uint8_t> w)
{
    const int n = int(w.size());
    if (n < kHandshakeLen)
        return -1;
    auto s = scratchOf(lk, PresentNonces(lk));
    // With this flag set, a good plain reply is reported as HandshakeReply; without it the same
    // frame would count as merely Good.
    s->HandshakePending = true;
    // The plain reply is checked without descrambling, so no real identity is needed.
    const IdentBytes none{};
    for (int at = 0; at + kHandshakeLen <= n; ++at) {
        if (w[at] != kSync || w[at + 6] != lk.HandshakeLetter)
            continue;
        load(*s, w.subspan(size_t(at)), kHandshakeLen);
        if (CheckRxFrame(*s, none, false, false).Kind == FrameKind::HandshakeReply)
            return at;
    }
    return -1;
}

bool ReadsAsReadReply(const LinkState &lk, const IdentBytes &ident, std::span<const uint8_t> w)
{
    const int n = int(w.size());
    if (n < 20 || n > LinkState::BufSize || w[0] != kSync)
        return false;
    auto s = scratchOf(lk, PresentNonces(lk));
    load(*s, w, n);
    if (!DescrambleRx(*s, ident))
        return false;
    // The CRC is left out on purpose of the test, so a damaged reply still matches; the length
    // must cover the code in bytes 7 to 10.
    return s->RxLen >= 11 && s->RxBuf[6] == 'R'
           && std::equal(lk.LastReqCode.begin(), lk.LastReqCode.end(), s->RxBuf.begin() + 7);
}

} // namespace lnk
