// The reply waits of the engine with the board's own status messages in
// them: whole messages taken out wherever they stand, a cut one's rest
// waited for briefly, the handshake reply found behind messages scrambled
// under the link made before.
#include <algorithm>
#include <span>

#include "AppState.h"
#include "link/BoardFrames.h"
#include "link/Frames.h"
#include "link/Send.h"
#include "maintenance/TargetEngine.h"
#include "maintenance/TargetSteps.h"
#include "params/LinkOps.h"

namespace maintenance {

namespace {

std::span<const uint8_t> bytesOf(const QByteArray &b)
{
    return {reinterpret_cast<const uint8_t *>(b.constData()), size_t(b.size())};
}

// The wire length of a whole status message of the board's own at the head
// of `b` under `keys` (the link's present ones unless told), 0 when there is none.
int statusMessageLen(const AppState &st, const QByteArray &b, const lnk::LinkNonces &keys)
{
    return lnk::StatusMessageLength(st.link, st.par.ParamSet.IdentBytes, bytesOf(b), keys);
}


// The acknowledgement of the status message just taken, to its sender; the
// command's request and its wait stay as they were.
void sendStatusAck(AppState &st)
{
    LinkState &lk = st.link;
    if (!PortOpen(st))
        return;
    const auto request = lk.TxBuf;
    const int requestLen = lk.TxLen;
    lk.TxLen = 11;
    params::BuildShortCmd(st, '+', true);
    params::SendDataClient(st, QByteArray(reinterpret_cast<const char *>(lk.TxBuf.data()), lk.TxLen));
    lk.TxBuf = request;
    lk.TxLen = requestLen;
}

// A status message that came beside a reply (scrambled under `keys`):
// counted and shown at once, and acknowledged at once as the board waits for
// it, or, when it came ahead of the handshake reply, once the link stands.
void answerStatusMessage(AppState &st, const QByteArray &message, const lnk::LinkNonces &keys, bool ackNow)
{
    if (!lnk::TakeStatusMessage(st.link, st.par.ParamSet.IdentBytes, bytesOf(message), int(message.size()), keys))
        return;
    steps::TakeStatusMessage(st);
    if (ackNow)
        sendStatusAck(st);
    else
        ++st.maint.AckDopoLink;
}

// Every whole status message at the head of `b` answered and taken out: the
// bytes taken.
int answerLeadingMessages(AppState &st, QByteArray &b)
{
    int taken = 0;
    const lnk::LinkNonces keys = lnk::PresentNonces(st.link);
    while (const int len = statusMessageLen(st, b, keys)) {
        answerStatusMessage(st, b.left(len), keys, true);
        b.remove(0, len);
        taken += len;
    }
    if (taken > 0)
        st.maint.FineGraziaResto = -1;  // what was waited for came
    return taken;
}

// The few ticks a cut status message's rest is waited for, counted from its
// last byte: as long as a reply's own rest is given.
constexpr int kGraziaResto = 4;

// How long the handshake reply is still waited for after the last byte of
// what stands ahead of it.
constexpr int16_t kOltreUltimoByte = 20;

void armGrace(AppState &st)
{
    MaintState &mt = st.maint;
    mt.FineGraziaResto = std::max(0, mt.ContaAttesaTarget - kGraziaResto);
    mt.LenGraziaResto = int(st.shell.BufferRx.size());
}

// The wait for a cut message's rest is over: the reply's own wait, or the
// grace since the last byte came.
bool graceUp(AppState &st, bool timeUp)
{
    MaintState &mt = st.maint;
    if (timeUp)
        return true;
    if (mt.FineGraziaResto < 0)
        return false;
    if (st.shell.BufferRx.size() != mt.LenGraziaResto) {
        armGrace(st);
        return false;
    }
    return mt.ContaAttesaTarget <= mt.FineGraziaResto;
}

// Whether a frame of the board begins at `at` in `b`.
bool frameAt(const AppState &st, const QByteArray &b, int at)
{
    if (at >= b.size() || uint8_t(b[at]) != kSync)
        return false;
    long looked = 0;
    return lnk::FirstFrameLength(st.link, st.par.ParamSet.IdentBytes, bytesOf(b).subspan(size_t(at)), true, looked)
           > 0;
}

// A text of the reply's own length that does not pass the check: a reply
// garbled on the line (judged at once), or the head of a status message cut
// at that length (waited for). Only a read reply tells which: its letter and
// its first record's code come out right however its CRC was spoilt.
bool garbledReply(const AppState &st, const QByteArray &b)
{
    return b.size() == st.ex.ExpectedRxLen && st.ex.ExpectedRxLen != st.link.LenRxAck
           && lnk::ReadsAsReadReply(st.link, st.par.ParamSet.IdentBytes, bytesOf(b));
}

}  // namespace

namespace steps {

int StatusMessageLen(const AppState &st, const QByteArray &b)
{
    return statusMessageLen(st, b, lnk::PresentNonces(st.link));
}

bool SplitHandshakeReply(AppState &st, bool timeUp)
{
    ShellState &sh = st.shell;
    MaintState &mt = st.maint;
    const LinkState &lk = st.link;
    QByteArray &b = sh.BufferRx;
    // Status messages the board sent before the handshake reached it are
    // scrambled under the keys of the link made before: counted and shown
    // now, acknowledged once the new link stands.
    const lnk::LinkNonces earlier = lnk::EarlierNonces(lk);
    while (const int len = statusMessageLen(st, b, earlier)) {
        answerStatusMessage(st, b.left(len), earlier, false);
        b.remove(0, len);
    }
    mt.RxPrima = 0;
    if (b.isEmpty()) {
        sh.NuoviDatiRx = false;
        return false;
    }
    const int at = lnk::HandshakeReplyAt(lk, bytesOf(b));
    if (at >= 0) {
        // What stood ahead of the reply and could not be read (a message
        // under keys this tool never had) is skipped; what follows it is
        // examined over the link the reply makes.
        const QByteArray behind = b.mid(at + lk.LenRxHand);
        if (!behind.isEmpty())
            mt.SpontaneeInAttesa += behind;
        b = b.mid(at, lk.LenRxHand);
        return false;
    }
    // No reply yet. A text of its length with its letter is a reply spoilt
    // on the line: judged at once when it came in one piece, as the board
    // sends a frame; pieced together (a byte at a time) it may be the head of
    // a message carrying that byte, and is judged once no more came for a few
    // ticks. Anything else may be messages ahead of the reply, as many as
    // the receive buffer holds: the reply is waited for behind them, the
    // wait lasting at least a little beyond the last byte that came, since
    // on a slow line their bytes take the reply's time.
    const bool spoilt = b.size() == lk.LenRxHand && uint8_t(b[0]) == kSync && uint8_t(b[6]) == lk.HandshakeLetter;
    if (spoilt) {
        if (sh.LenDatiRicevuti == b.size() || graceUp(st, timeUp))
            return false;
        if (mt.FineGraziaResto < 0)
            armGrace(st);
        return true;
    }
    if (b.size() > LinkState::BufSize)
        return false;
    if (b.size() != mt.LenVistoHand) {
        mt.LenVistoHand = int(b.size());
        mt.ContaAttesaTarget = std::max<int16_t>(mt.ContaAttesaTarget, kOltreUltimoByte);
        return true;
    }
    return !timeUp;
}

bool SetAsideStatusMessages(AppState &st, bool timeUp)
{
    ShellState &sh = st.shell;
    LinkState &lk = st.link;
    MaintState &mt = st.maint;
    QByteArray &b = sh.BufferRx;
    const int longest = lk.LenRxSpont + 12;
    if (!mt.SpontaneeInAttesa.isEmpty()) {
        // What came right behind the handshake reply, examined over the
        // link that reply made, with the rest of it that came since.
        QByteArray joined = mt.SpontaneeInAttesa + b;
        const qsizetype whole = joined.size();
        answerLeadingMessages(st, joined);
        if (joined.size() < whole) {
            b = joined;
            mt.SpontaneeInAttesa.clear();
        } else if (whole >= longest) {
            mt.SpontaneeInAttesa.clear();  // no message of the board's own
        }
    }
    const bool up = graceUp(st, timeUp);
    mt.RxPrima = std::max(0, mt.RxPrima - answerLeadingMessages(st, b));
    if (mt.RxPrima > 0) {
        // A message begun before the request went out: its rest comes ahead
        // of the reply. The bytes stop being one as soon as a frame begins
        // behind them, or a message would be whole by now.
        const bool notMessage = mt.RxPrima >= longest || uint8_t(b[0]) != kSync || b.size() >= longest
                                || frameAt(st, b, mt.RxPrima);
        if (!notMessage && !up)
            return true;
        b.remove(0, mt.RxPrima);
        mt.RxPrima = 0;
        answerLeadingMessages(st, b);
    }
    if (b.isEmpty()) {
        // Only a message came: the reply is still awaited.
        sh.NuoviDatiRx = false;
        return false;
    }
    // Nothing that could hold a status message yet, nor a reply.
    if (b.size() < std::min<int>(st.ex.ExpectedRxLen, lk.LenRxSpontBreve) || uint8_t(b[0]) != kSync)
        return false;
    long looked = 0;
    const int head = lnk::FirstFrameLength(lk, st.par.ParamSet.IdentBytes, bytesOf(b), true, looked);
    if (head == 0) {
        // No frame at the head: a status message that a chunk cut may still
        // be coming ahead of the reply; its rest is waited for a few ticks.
        if (up || b.size() >= longest || b.size() < st.ex.ExpectedRxLen || garbledReply(st, b))
            return false;
        if (mt.FineGraziaResto < 0)
            armGrace(st);
        return true;
    }
    if (head == b.size())
        return false;
    QByteArray rest = b.mid(head);
    answerLeadingMessages(st, rest);
    b = b.left(head) + rest;
    const bool messageComing = !rest.isEmpty() && uint8_t(rest[0]) == kSync && rest.size() < longest;
    if (messageComing && !up) {
        if (mt.FineGraziaResto < 0)
            armGrace(st);
        return true;  // the rest of it is on its way: the reply waits for it, briefly
    }
    if (rest.isEmpty() || messageComing)
        b.truncate(head);  // the reply is judged on its own, a piece that never became whole dropped
    return false;
}

void AcknowledgeAfterLink(AppState &st)
{
    MaintState &mt = st.maint;
    for (; mt.AckDopoLink > 0; --mt.AckDopoLink)
        sendStatusAck(st);
}

}  // namespace steps

}  // namespace maintenance
