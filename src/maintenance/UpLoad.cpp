#include "maintenance/UpLoad.h"

#include <algorithm>
#include <tuple>

#include "AppState.h"
#include "link/Crc.h"
#include "link/Port.h"
#include "maintenance/LeftWaiting.h"
#include "maintenance/MaintStates.h"
#include "maintenance/TargetEngine.h"
#include "maintenance/TargetModem.h"

namespace maintenance {

namespace {

namespace S = UpLoadStep;

const QString kCrLf = QStringLiteral("\r\n");
const QString kRepeat = QStringLiteral("RIPETERE LA SEQUENZA DI CONNESSIONE PRIMA DI UN NUOVO TENTATIVO!");

// Replies are six bytes: letter, verdict, CRC of the two.
constexpr int kReplyLen = 6;
// Time-outs and pauses, in ticks of 50 ms.
constexpr int16_t kConnectWindow = 400;
constexpr int16_t kPauseBeforeU = 5;
constexpr int16_t kWaitU = 300;
constexpr int16_t kWaitW = 250;
constexpr int16_t kWaitX = 130;
constexpr int16_t kReplyRest = 4;
constexpr int16_t kPauseAfterConnect = 10;
constexpr int16_t kPauseRefused = 20;
constexpr int16_t kPauseBeforeX = 20;
// Sends: UpLoadRetry is decremented before each, and 0 means none left.
constexpr int16_t kRetryFirstBlock = 4;
constexpr int16_t kRetryNext = 3;

void setThreshold(AppState &st, int chars)
{
    if (st.link.PortaSeriale)
        st.link.PortaSeriale->setThreshold(chars);
}

// To empty the receive text.
void emptyRx(AppState &st)
{
    st.shell.BufferRx.clear();
    st.shell.NuoviDatiRx = false;
}

void centred(UpLoadState &u, const QString &text)
{
    u.lablUpLoad = text;
    u.lablUpLoadCentred = true;
}

// The selection and connection buttons back after an end.
void enableRestart(UpLoadState &u)
{
    u.cmdUpLoad[0] = u.cmdUpLoad[1] = true;
}

// The transfer is over, however it went: one event per character again,
// and "Reinit procedura" as it was before the transfer.
void endTransfer(AppState &st)
{
    setThreshold(st, kThresholdIdle);
    if (TransferUnderWay(st))
        st.upl.cmdUpLoad[3] = st.upl.ReinitBeforeTransfer;
    st.maint.PassoUpLoad = S::Idle;
    // A close refused under the transfer was told for the transfer's time:
    // the words go with it, and the close is offered again.
    QString said = st.shell.warning();
    const QString refused = ShellState::kCloseRefusedText;
    if (said.contains(refused)) {
        said.remove(QStringLiteral("\r\n") + refused);
        said.remove(refused);
        st.shell.setWarning(said);
    }
}

void putCrc(AppState &st, int at)
{
    PutCrcLE(st.link.TxBuf.data() + at, Id3Crc(st.link.TxBuf.data(), at));
}

void stepConnect(AppState &st)
{
    UpLoadState &u = st.upl;
    if (u.ContaConnessione > 0) {
        CaseTx(st, BuildLetterMsg(st, 'U'));
        st.maint.ContaAttesaTarget = kWaitU;
        st.shell.AttesaInCorso = true;
        st.maint.PassoUpLoad = S::ConnectReply;
        return;
    }
    u.lablUpLoad = QStringLiteral("SCADUTO IL TEMPO DI ATTESA. PROCEDURA INTERROTTA!");
    enableRestart(u);
    emptyRx(st);
    st.shell.AttesaInCorso = false;
    st.maint.PassoUpLoad = S::Idle;
}

void stepConnectReply(AppState &st)
{
    UpLoadState &u = st.upl;
    bool timedOut = false;
    if (CheckEnd(st, timedOut)) {
        if (st.link.RxBuf[1] == 'O') {
            u.UpLoadConnesso = true;
            u.UpLoadAttesaFw = true;
            BeginUpLoadMode(st);
            u.cmdUpLoad[2] = true;
            u.cmdUpLoad[0] = true;  // a file chosen now is the one sent
            UpLoadUiOf(st).focusButton(2);
            centred(u, QStringLiteral("TARGET PRONTO PER UP LOAD") + kCrLf + kCrLf
                           + QStringLiteral("Per iniziare il trasferimento, click su <Avvio Up Load>"));
            st.maint.ContaAttesaUpLoad = kPauseAfterConnect;
            st.shell.AttesaInCorso = false;
            st.maint.PassoUpLoad = S::Idle;
        } else {
            u.lablUpLoad.clear();
            emptyRx(st);
            st.maint.PassoUpLoad = S::Connect;
        }
    } else if (timedOut) {
        emptyRx(st);
        st.maint.PassoUpLoad = S::Connect;
    }
}

void stepSendBlock(AppState &st)
{
    UpLoadState &u = st.upl;
    u.UpLoadRetry = int16_t(u.UpLoadRetry - 1);
    if (u.UpLoadRetry > 0) {
        CaseTx(st, BuildBlockMsg(st));
        st.maint.ContaAttesaTarget = kWaitW;
        st.maint.PassoUpLoad = S::BlockReply;
        return;
    }
    st.shell.AttesaInCorso = false;
    centred(u, QStringLiteral("RETRY DI BLOCCO FALLITA! PROCEDURA INTERROTTA!") + kCrLf + kCrLf + kRepeat);
    enableRestart(u);
    emptyRx(st);
    endTransfer(st);
}

void stepBlockReply(AppState &st)
{
    UpLoadState &u = st.upl;
    MaintState &m = st.maint;
    bool timedOut = false;
    if (!CheckEnd(st, timedOut)) {
        if (timedOut) {
            u.UpLoadWaitRanOut = u.UpLoadWaitRanOut || m.ContaAttesaTarget == 0;
            emptyRx(st);
            m.PassoUpLoad = S::SendBlock;  // the same block again at once
        }
        return;
    }
    if (st.link.RxBuf[1] == 'O') {
        u.UpLoadRetry = kRetryNext;
        if (u.UpLoadNextOffset < u.fw.FwFileSize) {
            u.UpLoadOffset = u.UpLoadNextOffset;
            if (u.UpLoadWaitRanOut) {
                // Replies carry no offset: after a wait that ran out, the block
                // may get a second reply (the late one and its resend's own).
                // It must come, and be dropped by the next send, before the
                // next block can be answered.
                u.UpLoadWaitRanOut = false;
                m.ContaAttesaUpLoad = kPauseRefused;
            } else {
                m.ContaAttesaUpLoad = 0;
                m.RipetiUpLoad = true;  // the next block leaves in this same event
            }
            m.PassoUpLoad = S::SendBlock;
        } else {
            m.ContaAttesaUpLoad = kPauseBeforeX;
            st.shell.AttesaInCorso = false;
            m.PassoUpLoad = S::SendEnd;
        }
    } else {
        u.lablUpLoad.clear();
        m.ContaAttesaUpLoad = kPauseRefused;
        m.PassoUpLoad = S::SendBlock;
    }
    emptyRx(st);
}

void stepSendEnd(AppState &st)
{
    UpLoadState &u = st.upl;
    u.UpLoadRetry = int16_t(u.UpLoadRetry - 1);
    if (u.UpLoadRetry > 0) {
        st.shell.AttesaInCorso = true;
        CaseTx(st, BuildLetterMsg(st, 'X'));
        st.maint.ContaAttesaTarget = kWaitX;
        st.maint.PassoUpLoad = S::EndReply;
        return;
    }
    st.shell.AttesaInCorso = false;
    centred(u, QStringLiteral("RETRY <X> FALLITA! PROCEDURA INTERROTTA!") + kCrLf + kCrLf + kRepeat);
    enableRestart(u);
    emptyRx(st);
    endTransfer(st);
}

void stepEndReply(AppState &st)
{
    UpLoadState &u = st.upl;
    bool timedOut = false;
    if (!CheckEnd(st, timedOut)) {
        if (timedOut) {
            emptyRx(st);
            st.maint.PassoUpLoad = S::SendEnd;
        }
        return;
    }
    if (st.link.RxBuf[1] == 'O') {
        st.shell.AttesaInCorso = false;
        enableRestart(u);
        centred(u, QStringLiteral("UP LOAD PERIFERICA COMPLETATO!") + kCrLf + kCrLf
                       + QStringLiteral("Per un nuovo up load con la stessa periferica occorre disporla nuovamente nello stato ")
                       + QStringLiteral("di attesa up load (2 led lampeggianti a luce rossa) e ripetere la sequenza di connessione.")
                       + kCrLf + kCrLf + QStringLiteral("LA PERIFERICA TORNERA' OPERATIVA TRA CIRCA 10 SECONDI."));
        u.lablROM = u.lablSIZE;
        u.cmdUpLoad[2] = false;
        u.UpLoadCompletato = true;
        // The board restarts with its new firmware.
        EndUpLoadMode(st);
        emptyRx(st);
        endTransfer(st);
    } else {
        u.lablUpLoad.clear();
        emptyRx(st);
        st.maint.PassoUpLoad = S::SendEnd;
    }
}

// The port closed under a connection or a transfer: it ends with the
// closed-port text; a new connection is the way on.
void endByClosedPort(AppState &st)
{
    UpLoadState &u = st.upl;
    st.shell.AttesaInCorso = false;
    centred(u, QStringLiteral("PORTA SERIALE CHIUSA! PROCEDURA INTERROTTA!") + kCrLf + kCrLf + kRepeat);
    enableRestart(u);
    u.cmdUpLoad[2] = false;
    u.UpLoadConnesso = false;
    u.ContaConnessione = 0;
    u.Timer3Enabled = false;
    emptyRx(st);
    endTransfer(st);
}

} // namespace

void UpLoad(AppState &st)
{
    UpLoadState &u = st.upl;
    if (u.Busy || st.maint.ContaAttesaUpLoad > 0)
        return;
    u.Busy = true;
    // Most calls only wait: the window is told only when something it shows changed.
    const auto shown = std::tie(u.lablUpLoad, u.lablUpLoadCentred, u.lablROM, u.lablSIZE, u.cmdUpLoad);
    const auto before = std::make_tuple(u.lablUpLoad, u.lablUpLoadCentred, u.lablROM, u.lablSIZE, u.cmdUpLoad);
    // The port closed under a connection or a transfer (its device went
    // away): it ends now, with one box, not after a connect window or every
    // block's retries into a closed port.
    const bool portLost = S::IsRunning(st.maint.PassoUpLoad) && !UpLoadPortOpen(st);
    if (portLost) {
        endByClosedPort(st);
        UpLoadUiOf(st).refresh();
        UpLoadUiOf(st).messageBox(QStringLiteral("Porta seriale chiusa!"), st.shell.TitoloMsg);
    }
    switch (portLost ? S::Idle : st.maint.PassoUpLoad) {
    case S::Connect:
        stepConnect(st);
        break;
    case S::ConnectReply:
        stepConnectReply(st);
        break;
    case S::SendBlock:
        stepSendBlock(st);
        break;
    case S::BlockReply:
        stepBlockReply(st);
        break;
    case S::SendEnd:
        stepSendEnd(st);
        break;
    case S::EndReply:
        stepEndReply(st);
        break;
    default:
        break;  // 7..10 do nothing
    }
    u.Busy = false;
    if (shown != before)
        UpLoadUiOf(st).refresh();
}

void StartConnection(AppState &st)
{
    EndModemTestForUpLoad(st);
    setThreshold(st, kThresholdIdle);
    // The offset shown is this connection's, not the last transfer's.
    st.upl.UpLoadOffset = 0;
    st.upl.UpLoadNextOffset = 0;
    st.upl.lablROM = QString::number(0);
    // "Avvio Up Load" waits for this connection's acceptance.
    st.upl.UpLoadConnesso = false;
    st.upl.cmdUpLoad[2] = false;
    st.upl.ContaConnessione = kConnectWindow;
    st.upl.Timer3Enabled = true;
    st.maint.ContaAttesaUpLoad = kPauseBeforeU;
    st.maint.PassoUpLoad = S::Connect;
    st.shell.DatiRicevuti.clear();
    emptyRx(st);
    st.shell.AttesaInCorso = true;
}

bool UpLoadPortGone(AppState &st)
{
    // A running step finds the port closed itself, at the next tick.
    if (S::IsRunning(st.maint.PassoUpLoad) || !st.upl.UpLoadConnesso || UpLoadPortOpen(st))
        return false;
    endByClosedPort(st);
    UpLoadUiOf(st).refresh();
    return true;
}

void StartTransfer(AppState &st)
{
    EndModemTestForUpLoad(st);
    st.maint.UpLoadEseguito = true;
    st.upl.UpLoadAttesaFw = false;
    st.upl.UpLoadCompletato = false;
    st.upl.UpLoadWaitRanOut = false;
    // One transfer per acceptance: a second click would start over at
    // offset 0 under the running one.
    st.upl.UpLoadConnesso = false;
    st.upl.cmdUpLoad[2] = false;
    // Nothing offered during the transfer stops it: "Reinit procedura" is
    // off until its end (the selection and the connection are already).
    st.upl.ReinitBeforeTransfer = st.upl.cmdUpLoad[3];
    st.upl.cmdUpLoad[3] = false;
    emptyRx(st);
    st.upl.UpLoadOffset = 0;
    st.upl.UpLoadRetry = kRetryFirstBlock;
    st.maint.PassoUpLoad = S::SendBlock;
    setThreshold(st, kThresholdTransfer);
    st.shell.AttesaInCorso = true;
}

void StopUpLoad(AppState &st)
{
    st.upl.UpLoadConnesso = false;
    st.maint.PassoUpLoad = S::Idle;
    st.maint.RipetiUpLoad = false;
    st.upl.fw.FwFileNumber.reset();
}

bool TransferUnderWay(const AppState &st)
{
    const int step = st.maint.PassoUpLoad;
    return st.shell.FormAperti.UpLoad && step >= S::SendBlock && step <= S::EndReply;
}

bool RefuseCloseDuringTransfer(AppState &st)
{
    if (!TransferUnderWay(st))
        return false;
    st.shell.addWarningLine(ShellState::kCloseRefusedText);
    return true;
}

bool RefuseButtonDuringTransfer(AppState &st, int index)
{
    // "Chiudi" is the window's close, which asks the rule above itself.
    if (index == 4)
        return false;
    return RefuseCloseDuringTransfer(st);
}

void Timer3_Timer(AppState &st)
{
    UpLoadState &u = st.upl;
    if (u.ContaConnessione > 0)
        --u.ContaConnessione;
    if (u.ContaConnessione <= 0) {
        u.ContaConnessione = 0;
        u.Timer3Enabled = false;
    }
}

bool CaseTx(AppState &st, int len)
{
    st.shell.DatiRicevuti.clear();
    st.shell.BufferRx.clear();
    st.shell.NuoviDatiRx = false;
    // Also what waits in the port below the receive threshold: no reply
    // may begin before its message has gone.
    if (UpLoadPortOpen(st))
        st.link.PortaSeriale->readAll();
    if (!UpLoadPortOpen(st)) {
        UpLoadUiOf(st).messageBox(QStringLiteral("Porta seriale chiusa!"), st.shell.TitoloMsg);
        return false;
    }
    const int n = std::clamp(len, 0, LinkState::BufSize);
    st.link.PortaSeriale->write(QByteArray(reinterpret_cast<const char *>(st.link.TxBuf.data()), n));
    st.upl.lablROM = QString::number(st.upl.UpLoadOffset);
    return true;
}

bool CheckEnd(AppState &st, bool &timedOut)
{
    MaintState &m = st.maint;
    ShellState &sh = st.shell;
    timedOut = m.ContaAttesaTarget == 0;
    const int count = int(sh.BufferRx.size());
    if (count == 0)
        return false;
    if (timedOut) {
        // The wait ran out: what is here came too late, or broke off, and
        // may answer an earlier message. It is dropped, never taken.
        st.link.RxLen = 0;
        emptyRx(st);
        return false;
    }
    if (count < kReplyLen) {
        // A reply has begun: the rest must follow within 4 ticks.
        m.ContaAttesaTarget = std::min(m.ContaAttesaTarget, kReplyRest);
        sh.NuoviDatiRx = false;
        return false;
    }
    // The reply is its first six bytes; what came with it goes with the
    // receive text instead of holding the reply until the time-out.
    std::copy_n(reinterpret_cast<const uint8_t *>(sh.BufferRx.constData()), kReplyLen, st.link.RxBuf.begin());
    st.link.RxLen = kReplyLen;
    const bool valid = CheckMsgUpLoad(st);
    emptyRx(st);
    timedOut = !valid;  // an invalid reply counts as a missing one
    return valid;
}

bool CheckMsgUpLoad(AppState &st)
{
    LinkState &lk = st.link;
    if (lk.RxLen < kReplyLen)
        return false;
    const uint8_t l = lk.RxBuf[0];
    const uint8_t v = lk.RxBuf[1];
    if ((l != 'U' && l != 'W' && l != 'X') || (v != 'E' && v != 'O'))
        return false;
    lk.RxLen = kReplyLen;
    return GetCrcLE(lk.RxBuf.data() + 2) == Id3Crc(lk.RxBuf.data(), 2);
}

int BuildLetterMsg(AppState &st, char letter)
{
    auto &tx = st.link.TxBuf;
    tx[0] = uint8_t(letter);
    tx[1] = 0x00;
    putCrc(st, 2);
    st.link.TxLen = 6;
    return 6;
}

int32_t BlockLength(const UpLoadState &u, int32_t offset)
{
    // A length outside what the window allows would never advance the
    // offset (0) or overrun the transmit buffer.
    const int32_t size = std::clamp(u.UpLoadBlockSize, kBlockMin, kBlockMax) & ~1;
    const int32_t rest = u.fw.FwFileSize - offset;
    if (rest <= 0)
        return 0;
    // The last block carries the rest of the file as it is, odd or one byte
    // longer than announced: the boards take exactly the image, no more.
    if (offset + size < u.fw.FwFileSize - 1)
        return size;
    return rest;
}

int BuildBlockMsg(AppState &st)
{
    UpLoadState &u = st.upl;
    auto &tx = st.link.TxBuf;
    const int32_t offset = std::max<int32_t>(0, u.UpLoadOffset);
    const int32_t n = BlockLength(u, offset);
    u.UpLoadNextOffset = offset + n;
    tx[0] = 'W';
    tx[1] = uint8_t(n & 0xFF);
    tx[2] = uint8_t((n >> 8) & 0xFF);
    tx[3] = uint8_t(offset & 0xFF);
    tx[4] = uint8_t((offset >> 8) & 0xFF);
    tx[5] = uint8_t((offset >> 16) & 0xFF);
    tx[6] = 0x00;
    const int32_t inImage = std::clamp<int32_t>(int32_t(u.fw.FwImage.size()) - offset, 0, n);
    std::copy_n(reinterpret_cast<const uint8_t *>(u.fw.FwImage.constData()) + offset, inImage, tx.begin() + 7);
    std::fill(tx.begin() + 7 + inImage, tx.begin() + 7 + n, uint8_t(0xFF));
    putCrc(st, n + 7);
    st.link.TxLen = n + 11;
    return n + 11;
}

UpLoadUi &UpLoadUiOf(AppState &st)
{
    static UpLoadUi none;
    return st.upl.ui ? *st.upl.ui : none;
}

bool UpLoadPortOpen(const AppState &st)
{
    return PortOpen(st);
}

} // namespace maintenance
