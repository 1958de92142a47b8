// The link handshake and the firmware-version read of the engine, and the
// answers to the frames the board sends on its own (Spontanea).
#include <algorithm>
#include <memory>
#include <span>

#include "AppState.h"
#include "link/BoardFrames.h"
#include "link/Conversions.h"
#include "link/Frames.h"
#include "link/Scrambler.h"
#include "link/Send.h"
#include "maintenance/TargetEngine.h"
#include "maintenance/TargetSteps.h"
#include "maintenance/TransparentBelief.h"
#include "params/LinkOps.h"
#include "params/LinkOwner.h"

namespace maintenance {

namespace TS = TargetState;

namespace {

constexpr int kReplyTimeout = 80;

QString addressText(const AppState &st)
{
    return QString::number(st.link.RxBuf[1] & 0xF7);
}

// Bytes 14, 13, 12, 11 of the frame: the Ident, first byte first.
std::array<uint8_t, 4> rxIdent(const AppState &st)
{
    const auto &rx = st.link.RxBuf;
    return {rx[14], rx[13], rx[12], rx[11]};
}

void sendHandshake(AppState &st)
{
    MaintState &mt = st.maint;
    LinkState &lk = st.link;
    mt.PcNonceBackup = lk.scr.PcNonce;
    SplitLong(lnk::RandomNonce(lk), lk.scr.PcNonce);
    mt.TestoStatoTarget = lk.HandshakeLetter == '#' ? QStringLiteral("Set modem gsm in modalità trasparente")
                                                    : QStringLiteral("Scambio di collegamento preliminare");
    mt.Target.lablTIMO = QStringLiteral("Send Sync ") + QString::number(lk.HandshakeLetter);
    params::BuildHandshake(st);
    lk.HandshakePending = true;
    st.ex.ExpectedRxLen = lk.LenRxHand;
    if (SendRequest(st, 2, 19)) {
        mt.ContaAttesaTarget = kReplyTimeout;
        mt.StatoTarget = TS::HandshakeReply;
    }
}

// The identity of a good handshake reply becomes the board under test.
void adoptIdentity(AppState &st)
{
    MaintState &mt = st.maint;
    TargetControls &c = mt.Target;
    LinkState &lk = st.link;
    ParGPRS &ps = st.par.ParamSet;

    c.lablTIMO = QStringLiteral("Rx Sync OK!");
    mt.DevNonceBackup = lk.scr.DevNonce;
    std::copy_n(lk.RxBuf.begin() + 7, 4, lk.scr.DevNonce.begin());
    mt.PcNonceBackup = lk.scr.PcNonce;

    const uint8_t addr = lk.RxBuf[1] & 0xF7;
    c.lablCanRx = addressText(st);
    params::ReadRxCode(st);
    const uint32_t code = params::JoinRxCode(st);
    c.lablCodeRx = QString::number(code);
    ps.IdentBytes = rxIdent(st);
    QString ident;
    params::IdentToHex(st, ident);

    QString report;
    if (c.tbOmissis != ident)
        report = QStringLiteral("L'IDENT DELLA PERIFERICA RICEVUTA E' DIVERSO DA QUELLO\r\n"
                                "IMPOSTATO: PER IL TEST SI CONSIDERA IL NUOVO IDENT!");
    if (c.tbMyCode.trimmed().toLongLong() != qint64(code))
        report = QStringLiteral("IL CODICE DELLA PERIFERICA RICEVUTA E' DIVERSO DA QUELLO\r\n"
                                "IMPOSTATO: PER IL TEST SI CONSIDERA IL NUOVO CODICE!");
    const bool eventi = st.shell.FormAperti.Eventi;
    if (!report.isEmpty()) {
        if (eventi)
            Ui(st).eventiWarning(report);
        else
            c.lablWarn = report;
    }

    ps.ModoGsm = true;
    ps.PeriphAddr = addr;
    ps.PeriphCode = params::JoinRxCode(st);
    c.tbMyCode = QString::number(ps.PeriphCode);
    PadCode6(c.tbMyCode);  // six digits, as the archive's rows and the boxes carry it
    st.par.ParamSetRead.PeriphCode = ps.PeriphCode;
    st.par.ParamSetRead.PeriphAddr = ps.PeriphAddr;
    mt.DevNonceBackup = lk.scr.DevNonce;
    mt.PcNonceBackup = lk.scr.PcNonce;
    c.tbOmissis = ident;
    c.lablIdRx = ident;
    c.ComboIC = addr;
    if (eventi)
        Ui(st).eventiIdentity(c.tbMyCode, ident);
}

// With the scan window open a bad reply is sent again like a missing one,
// within the same count; when the sends are used up the window is told.
void scanHandshakeFailed(AppState &st, int sendsLeft)
{
    ShellState &sh = st.shell;
    MaintState &mt = st.maint;
    if (sendsLeft > 0) {
        sh.RetryCount = sendsLeft - 1;
        mt.StatoTarget = TS::HandshakeSend;
        return;
    }
    sh.RetryCount = 0;
    mt.StatoTarget = TS::Listening;
    sh.AttesaInCorso = false;
    Ui(st).EndWaitScan(3);
}

void handshakeReply(AppState &st)
{
    MaintState &mt = st.maint;
    LinkState &lk = st.link;
    ShellState &sh = st.shell;
    // A reply refills the sends; a bad one must not, or a board answering
    // wrongly keeps the scan window's handshake going for ever.
    const int sendsLeft = sh.RetryCount;
    // A link a maintenance command or the upload window's version read made
    // first goes on to that command, even with the scan window open: the
    // modem is not switched for it.
    const bool scanFlow = sh.FormAperti.SCAN && mt.ComandoDopoLink < 0;
    if (!WaitReply(st, QStringLiteral("Remote sync: TO!")))
        return;
    TakeRxData(st);
    DiscardRx(st);
    QString err;
    const uint8_t letter = lk.HandshakeLetter;
    // A board still transparent hands the handshake to its modem, which
    // echoes it: the frame sent, byte for byte, is no board's reply.
    const bool echo = mt.LenRicevuta == lk.LenRxHand && std::equal(lk.RxBuf.begin(), lk.RxBuf.begin() + lk.LenRxHand,
                                                                   lk.TxBuf.begin());
    const bool good = !echo && params::CheckRxFrame(st, err, false, false) && lk.RxBuf[6] == letter
                      && lk.RxBuf[0] == kSync && mt.LenRicevuta == lk.LenRxHand;
    if (good) {
        mt.Target.lablTIMO += QStringLiteral(": OK!");
        mt.TestoStatoTarget += QStringLiteral(": OK!");
    } else {
        steps::BadReplyBeeps(st);
        mt.Target.lablTIMO += QStringLiteral(": NOK!");
        mt.TestoStatoTarget += QStringLiteral(" fallito!");
        if (echo) {
            // Said under the failure, with the way back.
            steps::EchoMet(st);
            mt.Target.LabelWarn = steps::TextModemEcho();
        }
    }
    lk.HandshakePending = false;

    if (good) {
        adoptIdentity(st);
        // The status messages that came ahead of the reply, answered on the
        // link just made.
        steps::AcknowledgeAfterLink(st);
        EnableCmd(st);
        sh.LinkUp = true;
        NotifyEventi(st, 5);
        if (letter == '@' && !scanFlow) {
            // The board answered a link with a frame: it speaks frames again.
            transparent::End(st);
        }
        if (letter == '@' && scanFlow) {
            // The modem-test handshake follows at the next step.
            lk.HandshakeLetter = '#';
            mt.StatoTarget = TS::HandshakeSend;
        } else if (letter == '#') {
            steps::MarkTransparent(st);
            if (mt.ModemTestMode) {
                mt.StatoTarget = TS::Listening;
                mt.ModemReady = true;
                if (scanFlow)
                    Ui(st).scanModemReady();
                sh.AttesaInCorso = false;
            } else {
                mt.StatoTarget = TS::SurveyStart;
                sh.RetryCount = 7;
                mt.ContaAttesaTarget2 = 10;
            }
        }
    } else {
        st.maint.AckDopoLink = 0;  // no link to answer them on
        // Back to the keys in force before this handshake.
        lk.scr.PcNonce = mt.PcNonceBackup;
        lk.scr.DevNonce = mt.DevNonceBackup;
        mt.Target.lablTIMO = QStringLiteral("Rx Client <@> sync NOT OK!");
        // No link: the next exchange makes one again.
        params::LinkGone(st);
        NotifyEventi(st, 3);
        if (scanFlow)
            scanHandshakeFailed(st, sendsLeft);
    }
    // The version is read only over a link that was made.
    if (!scanFlow)
        mt.StatoTarget = good && mt.LinkPoiVersione ? TS::ReadVERS : TS::Listening;
    mt.LinkPoiVersione = false;
}

void requestVersion(AppState &st)
{
    MaintState &mt = st.maint;
    steps::ResetLabels(st, 4);
    mt.Target.lablTIMO = QStringLiteral("Read VERS");
    mt.TestoStatoTarget = QStringLiteral("Lettura versione fw");
    steps::SetLastReq(st, "VERS", 0, 1);
    st.ex.ExpectedRxLen = st.link.LenRxVERS;
    if (SendRequest(st, 0, 0)) {
        mt.ContaAttesaTarget = kReplyTimeout;
        mt.StatoTarget = TS::ReplyVERS;
    } else if (st.shell.FormAperti.UpLoad) {
        Ui(st).upLoadVersion(QString(), QStringLiteral("Lettura versione fallita!\r\nPORTA SERIALE CHIUSA!"));
    }
}

// The value of the leading decimal digits of a text, 0 when there are none.
int leadingNumber(const QByteArray &t)
{
    int v = 0;
    for (char ch : t) {
        if (ch < '0' || ch > '9')
            break;
        v = v * 10 + (ch - '0');
    }
    return v;
}

void decodeVersion(AppState &st)
{
    ParGPRS &ps = st.par.ParamSet;
    ParamState &par = st.par;
    TargetControls &c = st.maint.Target;
    const auto &rx = st.link.RxBuf;
    ps.VersioneFw = QByteArray(reinterpret_cast<const char *>(rx.data() + 15), 4);
    const QByteArray &v = ps.VersioneFw;
    ps.VersioneMaggiore = int16_t(leadingNumber(v.left(1)));
    ps.VersioneMinore = int16_t(leadingNumber(v.mid(2, 2)));
    const int major = ps.VersioneMaggiore;
    const int minor = ps.VersioneMinore;
    ps.AbilitaID3 = false;
    ps.AbilitaFw3 = false;
    par.PerifericaID2 = true;
    par.AbilitaFw420 = false;
    ps.AbilitaFw310 = false;
    // The connection diagnostics (ALst) exist from firmware 3.10: an older
    // board linked after a newer one in the same opening is not offered them.
    c.cmdread15Visible = false;
    // Likewise the restart command, which exists from firmware 4.20.
    c.cmdread[Cmd::Restart] = false;
    st.maint.CmdAbilitato[Cmd::Restart] = false;
    if (major < 3) {
        ps.AbilitaID3 = true;
        par.PerifericaID2 = false;
        const char last = v[3];
        if (last == 'a' || last == 'b' || last == 'c' || last == 'd') {
            ps.AbilitaID3 = false;
            par.PerifericaID2 = true;
        }
    }
    if (major > 2) {
        ps.AbilitaFw3 = true;
        ps.AbilitaID3 = true;
        par.PerifericaID2 = false;
        c.cmdread15Visible = minor >= 10;
        if (minor >= 10)
            ps.AbilitaFw310 = true;
        if (major > 3 && minor > 19) {
            par.AbilitaFw420 = true;
            c.cmdread[Cmd::Restart] = true;
            st.maint.CmdAbilitato[Cmd::Restart] = true;
        }
    }
    ps.PerifericaLAN = false;
    if (v[1] == 'L' || v[1] == 'l') {
        ps.AbilitaFw3 = ps.AbilitaID3 = ps.AbilitaFw310 = ps.PerifericaLAN = true;
        par.AbilitaFw420 = true;
        par.PerifericaID2 = false;
    }
    if (st.shell.FormAperti.UpLoad) {
        const QString kind = ps.PerifericaLAN ? QStringLiteral(" SOLO ETHERNET versione ")
                             : ps.AbilitaFw3  ? QStringLiteral("GSM-GPRS-ETHERNET versione ")
                                              : QStringLiteral("GSM-GPRS versione ");
        Ui(st).upLoadVersion(QStringLiteral("SCHEDA ") + kind + QString::fromLatin1(ps.VersioneFw),
                             QStringLiteral("Lettura versione completata!\r\nE' possibile selezionare il FILE"));
    }
}

void versionReply(AppState &st)
{
    MaintState &mt = st.maint;
    if (!WaitReply(st, QStringLiteral("Read VERS: TO!"))) {
        // No reply at all: the upload window must not wait for one for good.
        // Most often the board already waits in its upload mode, where it
        // speaks no frames: then the kind of board is chosen by hand.
        if (mt.StatoTarget == TS::Listening && st.shell.FormAperti.UpLoad)
            Ui(st).upLoadVersion(QString(), TextVersionNoReply());
        return;
    }
    TakeRxData(st);
    // Only the reply's own 29 bytes are examined.
    st.link.RxLen = std::min<int>(st.link.RxLen, st.link.LenRxVERS);
    if (steps::ReplyPasses(st, false, 0)) {
        mt.Target.lablTIMO += QStringLiteral(": OK!");
        mt.TestoStatoTarget += QStringLiteral(": OK!");
        steps::KeepReply(st, mt.StatoTarget);
        decodeVersion(st);
        // The command that made this link first runs now.
        if (mt.ComandoDopoLink >= 0 && steps::StartCommandAfterLink(st))
            return;
    } else {
        steps::BadReplyBeeps(st);
        mt.Target.lablTIMO += QStringLiteral(": NOK!");
        mt.TestoStatoTarget += QStringLiteral(" fallita!");
        if (st.shell.FormAperti.UpLoad)
            Ui(st).upLoadVersion(QString(), QStringLiteral("Lettura versione fallita!\r\nUP LOAD FW NON ESEGUIBILE!"));
    }
    mt.StatoTarget = TS::Listening;
}

// The board asked for a link of its own: the handshake back, no reply awaited.
void finalHandshake(AppState &st)
{
    MaintState &mt = st.maint;
    mt.Target.lablTIMO = QStringLiteral("Send Server <@> sync");
    mt.TestoStatoTarget = QStringLiteral("Scambio dati preliminare completato");
    params::BuildHandshake(st);
    SendRequest(st, 2, 19);
    st.link.RxLen = 0;
    mt.StatoTarget = TS::Listening;
}

void sendAck(AppState &st)
{
    MaintState &mt = st.maint;
    mt.Target.lablTIMO = QStringLiteral("Send Ack");
    mt.TestoStatoTarget = QStringLiteral("Trasmissione acknowledge");
    st.link.TxLen = 11;
    params::BuildShortCmd(st, '+', true);
    st.ex.ExpectedRxLen = st.link.LenRxAck;
    if (SendRequest(st, 3, st.link.TxLen)) {
        mt.ContaAttesaTarget = kReplyTimeout;
        mt.StatoTarget = TS::AckSent;
    }
}

// Address and code of the frame in RxBuf as the sender of the board's own frames.
void takeSender(AppState &st)
{
    MaintState &mt = st.maint;
    mt.Target.lablCanRx = addressText(st);
    mt.SpontPeriphAddr = st.link.RxBuf[1] & 0xF7;
    // Into the sender's own code: the board under test (ParamSet) stays the
    // one later writes go to.
    uint32_t code = mt.SpontPeriphCode;
    if (const auto rc = lnk::ParseRxCode(st.link))
        lnk::TakeRxCode(st.link, *rc, code);
    mt.SpontPeriphCode = lnk::JoinRxCode(st.link, code);
    mt.Target.lablCodeRx = QString::number(mt.SpontPeriphCode);
}

void deviceHandshake(AppState &st)
{
    MaintState &mt = st.maint;
    TargetControls &c = mt.Target;
    ParGPRS &ps = st.par.ParamSet;
    const auto &rx = st.link.RxBuf;
    c.lablTIMO = QStringLiteral("Rx spontaneus Client <@> sync");
    takeSender(st);
    c.lablIdRx = QString::asprintf("%02X%02X%02X%02X", rx[14], rx[13], rx[12], rx[11]);
    mt.StatoTarget = TS::FinalHandshake;
    ps.ModoGsm = true;
    ps.PeriphAddr = mt.SpontPeriphAddr;
    ps.PeriphCode = mt.SpontPeriphCode;
    c.tbMyCode = QString::number(ps.PeriphCode);
    PadCode6(c.tbMyCode);  // six digits, as the archive's rows and the boxes carry it
    c.ComboIC = ps.PeriphAddr;
    std::copy_n(rx.begin() + 7, 4, st.link.scr.DevNonce.begin());
    // The final handshake carries the present PC nonce: these are the keys
    // the board speaks with from now.
    lnk::KeepLinkNonces(st.link);
    ps.IdentBytes = rxIdent(st);
    params::IdentToHex(st, c.tbOmissis);
    mt.ContaAttesaTarget2 = 5;
}

}  // namespace

namespace steps {

void TakeStatusMessage(AppState &st)
{
    MaintState &mt = st.maint;
    TargetControls &c = mt.Target;
    c.lablEVENTI = QStringLiteral("RX SPONTANEE");
    ++mt.ContaSpontanee;
    c.lablCount = QString::number(mt.ContaSpontanee);
    c.TimerEventi = true;
    steps::KeepReply(st, TS::Listening);
    Beeps(st.link, 3);
    takeSender(st);
    c.lablIdRx = QStringLiteral("-");
}

}  // namespace steps

namespace {

void statusMessage(AppState &st)
{
    MaintState &mt = st.maint;
    mt.Target.lablTIMO = QStringLiteral("Rx <-> spontanea");
    steps::TakeStatusMessage(st);
    mt.StatoTarget = TS::SendAck;
    mt.ContaAttesaTarget2 = 2;
}

// Two status messages that came together: the first, when it is a good
// one, is examined alone and the rest is kept for after its acknowledgement
// (which clears the receive text), so that each gets its own.
void splitAfterStatusMessage(AppState &st)
{
    ShellState &sh = st.shell;
    const int len = steps::StatusMessageLen(st, sh.BufferRx);
    if (len > 0 && len < sh.BufferRx.size()) {
        st.maint.SpontaneeInAttesa = sh.BufferRx.mid(len);
        sh.BufferRx.truncate(len);
    }
}

}  // namespace

namespace steps {

// While the board counts as transparent; modem text never passes.
bool FrameFromBoard(AppState &st, bool anywhere)
{
    ShellState &sh = st.shell;
    LinkState &lk = st.link;
    const int n = int(sh.BufferRx.size());
    if (anywhere) {
        // Among a modem's answers: the last frame of the board's own found
        // whole, wherever it stands; the modem's text around it goes.
        const std::span<const uint8_t> w{reinterpret_cast<const uint8_t *>(sh.BufferRx.constData()), size_t(n)};
        for (int at = int(sh.BufferRx.lastIndexOf(char(kSync))); at >= 0;
             at = at > 0 ? int(sh.BufferRx.lastIndexOf(char(kSync), at - 1)) : -1) {
            long looked = 0;
            const int len = lnk::FirstFrameLength(lk, st.par.ParamSet.IdentBytes, w.subspan(size_t(at)), true, looked);
            if (len == lk.LenRxSpont + 12 || len == lk.LenRxSpont || len == lk.LenRxSpontBreve || len == lk.LenRxSync) {
                sh.BufferRx = sh.BufferRx.mid(at, len);
                return true;
            }
        }
        return false;
    }
    for (const int len : {lk.LenRxSpont + 12, int(lk.LenRxSpont), int(lk.LenRxSpontBreve), int(lk.LenRxSync)}) {
        if (len <= 0 || len > n || len > LinkState::BufSize || uint8_t(sh.BufferRx[n - len]) != kSync)
            continue;
        lk.RxLen = len;
        std::copy_n(reinterpret_cast<const uint8_t *>(sh.BufferRx.constData()) + (n - len), len, lk.RxBuf.begin());
        QString err;
        if (params::CheckRxFrame(st, err, false, true)) {
            sh.BufferRx.remove(0, n - len);
            return true;
        }
    }
    return false;
}

}  // namespace steps

namespace {

// The ticks a head that cannot be told yet (a SYNC's length, its nonce not
// all in) is given for more bytes before it is taken for a SYNC.
constexpr int kTestaNonDetta = 4;

// A text of a length that would start a new link (a SYNC's, a whole
// message's that failed its check) which begins as a status message of the
// board's own under the link's keys: a message cut there, whose rest is
// coming. One that cannot be told yet waits a few ticks for more.
bool messageHeadWaits(AppState &st)
{
    MaintState &mt = st.maint;
    const LinkState &lk = st.link;
    const QByteArray &b = st.shell.BufferRx;
    const int n = int(b.size());
    if (n != lk.LenRxSync && n != lk.LenRxSpont) {
        mt.TickTestaIdle = 0;
        return false;
    }
    const std::span<const uint8_t> w{reinterpret_cast<const uint8_t *>(b.constData()), size_t(n)};
    // A whole frame that passes its check (the board's SYNC) is no head.
    long looked = 0;
    if (lnk::FirstFrameLength(lk, st.par.ParamSet.IdentBytes, w, true, looked) == n) {
        mt.TickTestaIdle = 0;
        return false;
    }
    const auto reads = lnk::ReadHead(lk, st.par.ParamSet.IdentBytes, w, lnk::PresentNonces(lk));
    if (reads == lnk::HeadReads::StatusMessage)
        return true;
    if (reads == lnk::HeadReads::NotYet && ++mt.TickTestaIdle <= kTestaNonDetta)
        return true;
    mt.TickTestaIdle = 0;
    return false;
}

}  // namespace

namespace steps {

bool RunLinkStep(AppState &st, int state)
{
    switch (state) {
    case TS::HandshakeSend: sendHandshake(st); return true;
    case TS::HandshakeReply: handshakeReply(st); return true;
    case TS::ReadVERS: requestVersion(st); return true;
    case TS::ReplyVERS: versionReply(st); return true;
    case TS::FinalHandshake: finalHandshake(st); return true;
    case TS::SendAck: sendAck(st); return true;
    case TS::AckSent:
        if (st.maint.ContaAttesaTarget == 0)
            st.maint.StatoTarget = TS::Listening;
        return true;
    default: return false;
    }
}

}  // namespace steps

QString TextVersionNoReply()
{
    return QStringLiteral("Lettura versione fallita: nessuna risposta!\r\n\r\n"
                          "SE LA SCHEDA E' GIA' IN ATTESA DI UP LOAD (2 led lampeggianti a luce rossa)\r\n"
                          "SPUNTARE <Modo HW>, SCEGLIERE IL TIPO DI FW E SELEZIONARE IL FILE.");
}

void Spontanea(AppState &st)
{
    MaintState &mt = st.maint;
    ShellState &sh = st.shell;
    LinkState &lk = st.link;
    if (mt.StatoTarget != TS::Listening)
        return;
    if (!mt.SpontaneeInAttesa.isEmpty()) {
        // What came behind the message just answered is examined now.
        sh.BufferRx.prepend(mt.SpontaneeInAttesa);
        mt.SpontaneeInAttesa.clear();
        sh.NuoviDatiRx = true;
    }
    // Its 10 minutes over, or another port: the board is no longer taken
    // for transparent, and the modem test ends (its field poll with it).
    steps::NoteTransparentEnd(st);
    if (!sh.NuoviDatiRx)
        return;
    if (steps::StillTransparent(st)) {
        if (!steps::FrameFromBoard(st, false)) {
            // Modem text, whatever its length: never taken for a board frame
            // nor answered with a handshake into the modem. It waits for the
            // scan window's next command, within the receive text's bound.
            sh.NuoviDatiRx = false;
            if (sh.BufferRx.size() > LinkState::BufSize) {
                sh.BufferRx.clear();
                lk.RxLen = 0;
            }
            return;
        }
        // A frame that passes its check: the board was reset and speaks
        // frames again, whatever the 10 minutes say. It is taken as on any
        // idle line.
        steps::EndTransparentOnFrame(st);
    }
    splitAfterStatusMessage(st);
    const int n = int(sh.BufferRx.size());
    lk.RxLen = n;
    if (n == 0) {
        sh.NuoviDatiRx = false;
        return;
    }
    if (n > LinkState::BufSize) {
        sh.NuoviDatiRx = false;
        sh.BufferRx.clear();
        lk.RxLen = 0;
        return;
    }
    std::copy_n(reinterpret_cast<const uint8_t *>(sh.BufferRx.constData()), n, lk.RxBuf.begin());

    const int spontLong = lk.LenRxSpont + 12;
    bool ok = false;
    if (n == spontLong || n == lk.LenRxSpont || n == lk.LenRxSpontBreve) {
        QString err;
        ok = params::CheckRxFrame(st, err, false, true);
    }
    if (!ok && messageHeadWaits(st)) {
        // The head of a status message cut by the line: its rest is waited
        // for, as at any other length.
        Ui(st).controlsChanged();
        return;
    }
    bool clear = false;
    if (!ok) {
        if (lk.RxLen == lk.LenRxSync) {
            mt.StatoTarget = TS::HandshakeSend;
            sh.RetryCount = 3;
            sh.setWarning(QStringLiteral("Messaggio di SYNC: avviato nuova procedura di scambio"));
            clear = true;
        } else if (lk.RxLen == spontLong || lk.RxLen == lk.LenRxSpont) {
            mt.StatoTarget = TS::HandshakeSend;
            sh.RetryCount = 3;
            sh.setWarning(QStringLiteral("Messaggio spontaneo imprevisto: avviata nuova procedura di scambio"));
            clear = true;
        } else if (lk.RxLen == 6 && lk.RxBuf[0] == 0xAA && lk.RxBuf[5] == 0x55) {
            clear = true;
        }
    }
    if (lk.RxLen > spontLong) {
        sh.RxWork.clear();
        sh.BufferRx.clear();
        sh.NuoviDatiRx = false;
        lk.RxLen = 0;
        return;
    }
    if (ok) {
        switch (lk.RxBuf[6]) {
        case '@':
            deviceHandshake(st);
            clear = true;
            break;
        case '-':
            statusMessage(st);
            clear = true;
            break;
        case 'O':
        case 'R':
            break;  // left for the next examination
        default:
            clear = true;
            break;
        }
    }
    if (clear)
        params::ClearRx(st);
    Ui(st).controlsChanged();
}

}  // namespace maintenance
