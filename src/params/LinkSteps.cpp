#include "params/LinkSteps.h"

#include <algorithm>
#include <span>

#include "link/BoardFrames.h"
#include "link/Frames.h"
#include "link/Scrambler.h"
#include "link/Send.h"
#include "maintenance/TransparentBelief.h"
#include "params/ExchangeStates.h"
#include "params/LinkOps.h"
#include "params/LinkOwner.h"
#include "params/ParamTable.h"
#include "params/ReadExchange.h"
#include "AppState.h"

namespace params {

namespace {

const QString CRLF = QStringLiteral("\r\n");

void emptyRx(AppState &st)
{
    st.shell.RxWork.clear();
    st.shell.BufferRx.clear();
    st.shell.NuoviDatiRx = false;
}

// --- handshake (300, 301) ---------------------------------------------------
// The identity kept before the handshake, back in both sets.
void restoreIdentity(AppState &st)
{
    auto &ex = st.ex;
    const auto put = [](ParGPRS &s, const auto &k) {
        s.PeriphCode = k.PeriphCode;
        s.PeriphAddr = k.PeriphAddr;
        s.ModoGsm = k.ModoGsm;
    };
    put(st.par.ParamSet, ex.Relink.Set);
    put(st.par.ParamSetRead, ex.Relink.SetRead);
    st.par.ParamSet.IdentBytes = ex.Relink.IdentBytes;
}

void handshakeFailed(AppState &st, const QString &firstLine)
{
    // No board took the link: the set keeps the identity it had (the
    // handshake went to code 0, and an all-zero Ident was not the board's),
    // and the next READ or PROGRAM links again.
    restoreIdentity(st);
    LinkGone(st);
    st.ex.AckDopoLink = 0;  // no link to answer them on
    st.ex.Relink.Pending = false;
    st.shell.WatchdogTicks = 2;
    st.shell.WaitTicks = 0;
    SetWarning(st, firstLine + CRLF + QStringLiteral("LETTURA E PROGRAMMAZIONE IMPOSSIBILI!"));
    Beeps(st.link, 3);
    st.ex.ExchangeState = ExState::Idle;
    st.ex.KeepTimerOnda = false;
    st.ex.ReadDone = false;
    AbilitaComandi(st);
}

}  // namespace

void HandshakeSendStep(AppState &st)
{
    if (st.shell.SyncDelayTicks >= 1)
        return;
    st.ex.ReadDone = false;
    st.shell.RxWork.clear();
    SetWarning(st, QStringLiteral("SCAMBIO DI SINCRONIZZAZIONE") + CRLF + QStringLiteral("...attendere..."));
    if (st.shell.RetryCount < 1) {
        handshakeFailed(st, QStringLiteral("COLLEGAMENTO FALLITO!"));
        return;
    }
    st.shell.WaitTicks = 60;
    // A watchdog left by an earlier run (a failed link arms it, and it counts
    // only while the window is open) must not cut this wait short.
    if (st.shell.WatchdogTicks > 0 && st.shell.WatchdogTicks <= st.shell.WaitTicks)
        st.shell.WatchdogTicks = int16_t(st.shell.WaitTicks + 1);
    st.ex.ExchangeState = ExState::HandshakeReply;
    st.par.ParamSet.PeriphCode = 0;  // the handshake goes to code 0
    MsgHandshake(st);
}

namespace {

// The handshake of a PROGRAM on a link that had gone down: the run goes on
// only with the board that was read (its code and Ident); another board
// gets none of the other's set, and the set shown keeps what it held.
void relinked(AppState &st)
{
    auto &sh = st.shell;
    auto &ex = st.ex;
    auto &p = st.par.ParamSet;
    auto &read = st.par.ParamSetRead;
    ex.Relink.Pending = false;
    emptyRx(st);
    // The handshake wrote the board's code and address into both sets.
    const bool same = p.IdentBytes == read.IdentBytes && p.PeriphCode == ex.Relink.SetRead.PeriphCode
                      && p.PeriphAddr == ex.Relink.SetRead.PeriphAddr;
    const auto keptIdent = p.IdentBytes;  // the board's, when it is the one read
    restoreIdentity(st);
    p.IdentBytes = keptIdent;
    if (!same) {
        p.IdentBytes = ex.Relink.IdentBytes;
        SetWarning(st, QStringLiteral("LA PERIFERICA COLLEGATA NON È QUELLA LETTA!") + CRLF
                           + QStringLiteral("Eseguire una nuova lettura completa prima della programmazione."));
        Beeps(st.link, 3);
        ex.ExchangeState = ExState::Idle;
        ex.KeepTimerOnda = false;
        ex.ProgDone = false;
        AbilitaComandi(st);
        return;
    }
    st.link.HandshakePending = false;
    sh.LinkUp = true;
    sh.RetryCount = 3;
    SetWarning(st, QStringLiteral("PROGRAMMAZIONE APPARATO IN CORSO") + CRLF + QStringLiteral("...attendere..."));
    ex.ExchangeState = ExState::WriteRequest;
}

// The first LenRxHand bytes of RxWork are the awaited handshake reply; the
// link's state is left as it is.
bool handshakeAtHead(AppState &st)
{
    const QByteArray &w = st.shell.RxWork;
    const bool pending = st.link.HandshakePending;
    st.link.HandshakePending = true;  // as the reply of its own length is checked
    const auto *bytes = reinterpret_cast<const uint8_t *>(w.constData());
    const int len = lnk::FirstFrameLength(st.link, st.par.ParamSet.IdentBytes,
                                          std::span<const uint8_t>(bytes, size_t(st.link.LenRxHand)), true,
                                          st.ex.RxBytesLooked);
    st.link.HandshakePending = pending;
    return len == st.link.LenRxHand && w.at(6) == char(st.link.HandshakeLetter);
}

std::span<const uint8_t> bytesOf(const QByteArray &b)
{
    return {reinterpret_cast<const uint8_t *>(b.constData()), size_t(b.size())};
}

// What came ahead of the handshake reply. A status message the board sent
// before the handshake reached it is scrambled under the keys of the link
// made before: taken out, and acknowledged once the new link stands. What
// cannot be read so (keys this window never had) is skipped up to the reply.
void setAsideAheadOfReply(AppState &st)
{
    auto &sh = st.shell;
    QByteArray &w = sh.RxWork;
    const lnk::LinkNonces earlier = lnk::EarlierNonces(st.link);
    bool changed = false;
    while (const int len = lnk::StatusMessageLength(st.link, st.par.ParamSet.IdentBytes, bytesOf(w), earlier)) {
        if (lnk::TakeStatusMessage(st.link, st.par.ParamSet.IdentBytes, bytesOf(w), len, earlier))
            ++st.ex.AckDopoLink;
        w.remove(0, len);
        changed = true;
    }
    const int at = lnk::HandshakeReplyAt(st.link, bytesOf(w));
    if (at > 0) {
        w.remove(0, at);
        changed = true;
    }
    if (changed) {
        sh.BufferRx = w;
        sh.NuoviDatiRx = false;
    }
}

// What came behind the handshake reply, on the link just made: a status
// message of the board's own is acknowledged as during any run; so are the
// ones that came ahead of the reply.
void acknowledgeBehind(AppState &st, const QByteArray &behind)
{
    for (; st.ex.AckDopoLink > 0; --st.ex.AckDopoLink)
        InviaAck(st);
    if (behind.isEmpty())
        return;
    st.ex.RxFollowing = behind;
    AcknowledgeFollowing(st);
}

}  // namespace

void HandshakeReplyStep(AppState &st)
{
    auto &sh = st.shell;
    if (sh.WaitTicks == 0) {
        --sh.RetryCount;
        st.ex.ExchangeState = ExState::HandshakeSend;
        st.ex.AckDopoLink = 0;  // no link to answer them on
        emptyRx(st);
        return;
    }
    if (sh.NuoviDatiRx)
        sh.RxWork = sh.BufferRx;
    setAsideAheadOfReply(st);
    if (sh.RxWork.isEmpty())
        return;
    if (sh.BufferRx.isEmpty() || uint8_t(sh.BufferRx.at(0)) != kSync) {
        emptyRx(st);
        return;
    }
    // A receive event that came late may bring the reply with a frame of the
    // board's own right behind it: the reply is judged on its own bytes, and
    // what follows is handled once the link stands.
    QByteArray behind;
    if (sh.RxWork.size() > st.link.LenRxHand && handshakeAtHead(st)) {
        behind = sh.RxWork.mid(st.link.LenRxHand);
        sh.RxWork.truncate(st.link.LenRxHand);
    }
    if (sh.RxWork.size() > st.link.LenRxSpont) {
        // Dropped, all but the head of a reply that may stand at its end
        // (behind a message this window could not read).
        const QByteArray &w = sh.RxWork;
        const int from = int(w.size()) - (st.link.LenRxHand - 1);
        const int sync = int(w.indexOf(char(kSync), std::max(from, 1)));
        const QByteArray head = sync > 0 ? w.mid(sync) : QByteArray();
        emptyRx(st);
        if (!head.isEmpty()) {
            sh.BufferRx = head;
            sh.RxWork = head;
        }
        return;
    }
    if (sh.RxWork.size() != st.link.LenRxHand)
        return;  // pieces: wait for the rest
    // A board still transparent for the modem test hands the handshake to
    // its modem, which echoes it: the frame sent, byte for byte, is no
    // board's reply, and no handshake gets one until the board is reset.
    const auto *rx = reinterpret_cast<const uint8_t *>(sh.RxWork.constData());
    if (st.link.TxLen == st.link.LenRxHand && std::equal(rx, rx + st.link.LenRxHand, st.link.TxBuf.begin())) {
        // Evidence the board is transparent after all: every window's
        // next command is refused with the reset's words, the close box asks.
        maintenance::transparent::Begin(st);
        handshakeFailed(st, QStringLiteral("LA PERIFERICA PASSA LA LINEA AL SUO MODEM (MODALITA' <TRASPARENTE> "
                                           "DEL TEST DEL MODEM):")
                                + CRLF
                                + QStringLiteral("PREMERE IL PULSANTE DI RESET DELLA PERIFERICA, POI RIPETERE."));
        emptyRx(st);
        return;
    }
    st.link.HandshakePending = true;
    QString err;
    if (!CopiaRicevuti(st) || !CheckRxFrame(st, err, false, false) || !CheckRisposta(st))
        return;
    if (st.link.RxBuf[6] != st.link.HandshakeLetter)
        return;
    IdentToHex(st, st.ex.txtIDLista);
    ReadRxCode(st);
    BoardCodeText(st, st.par.ParamSet.PeriphCode, st.ex.txtCodeLista);
    Ui(st).identityBoxesChanged();
    std::copy(st.link.RxBuf.begin() + 7, st.link.RxBuf.begin() + 11, st.link.scr.DevNonce.begin());

    if (st.ex.txtIDLista == QLatin1String("00000000")) {
        // The board's modem has not delivered its identity yet: ask again later.
        sh.SyncDelayTicks = 20;
        const int before = sh.RetryCount;
        --sh.RetryCount;
        if (before != 1) {
            st.ex.ExchangeState = ExState::HandshakeSend;
            emptyRx(st);
        } else {
            handshakeFailed(st, QStringLiteral("PROBLEMI SUL MODEM GSM-GPRS."));
        }
        return;
    }
    if (st.ex.Relink.Pending) {
        relinked(st);
        if (st.ex.ExchangeState == ExState::WriteRequest)
            acknowledgeBehind(st, behind);
        return;
    }
    sh.BufferRx.clear();
    sh.NuoviDatiRx = false;
    SetWarning(st, QStringLiteral("LETTURA VERSIONE PERIFERICA..."));
    LeggiVersione(st);
    IniSubject(st.par, st.ex, false);
    sh.RxWork.clear();
    st.link.HandshakePending = false;
    sh.LinkUp = true;
    // A good reply gives the next request its three sends.
    sh.RetryCount = 3;
    acknowledgeBehind(st, behind);
}

void KeepIdentity(AppState &st)
{
    const auto &p = st.par.ParamSet;
    const auto &r = st.par.ParamSetRead;
    st.ex.Relink.Set = {p.PeriphCode, p.PeriphAddr, p.ModoGsm};
    st.ex.Relink.SetRead = {r.PeriphCode, r.PeriphAddr, r.ModoGsm};
    st.ex.Relink.IdentBytes = p.IdentBytes;
}

bool MsgHandshake(AppState &st)
{
    ClearBuffer(st);
    SplitLong(lnk::RandomNonce(st.link), st.link.scr.PcNonce);
    BuildHandshake(st);
    st.link.TxLen = 19;
    return SendFrame(st);
}
}  // namespace params
