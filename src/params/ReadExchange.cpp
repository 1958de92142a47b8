#include "params/ReadExchange.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "link/Crc.h"
#include "link/Conversions.h"
#include "link/BoardFrames.h"
#include "link/Frames.h"
#include "link/Port.h"
#include "link/Scrambler.h"
#include "link/Send.h"
#include "params/CheckVariati.h"
#include "params/ExchangeStates.h"
#include "params/Codecs.h"
#include "params/LinkOps.h"
#include "params/LinkOwner.h"
#include "params/LinkSteps.h"
#include "params/ParamTable.h"
#include "params/Records.h"
#include "AppState.h"

namespace params {

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Expected lengths of the three block replies (entries 0..26, CALD, 28..last).
constexpr int kBlockReplyLen[3] = {232, 564, 288};

ExchangeUi &defaultUi()
{
    static ExchangeUi none;
    return none;
}

void setLastReq(AppState &st, const char *code4)
{
    std::copy(code4, code4 + 4, st.link.LastReqCode.begin());
}

void identityFromRead(AppState &st)
{
    st.par.ParamSet.PeriphAddr = st.par.ParamSetRead.PeriphAddr;
    st.par.ParamSet.PeriphCode = st.par.ParamSetRead.PeriphCode;
}

void fixTabIndex(AppState &st)
{
    if (st.ex.ProgTabIndex == 0)
        st.ex.ProgTabIndex = 1;
}

// The request could not be written: the port is closed.
void interruptedRead(AppState &st)
{
    st.ex.ExchangeState = ExState::Idle;
    st.ex.ReadDone = true;
    st.ex.EsitoOk = false;
    ClearRx(st);
    fixTabIndex(st);
    SetWarning(st, QStringLiteral("LETTURA PARAMETRI INTERROTTA!") + CRLF
                       + QStringLiteral("Manca la connessione via rete con la periferica!"));
    AbilitaComandi(st);
}

// --- per-entry request (100..189) -------------------------------------------
void entryRequest(AppState &st, int s)
{
    const int i = s - ExState::EntryRequest;
    if (i < 0 || i >= int(st.par.ParamTable.size()))
        return;
    const ParamDescr &d = st.par.ParamTable[i];
    identityFromRead(st);
    setLastReq(st, d.Code.data());
    st.link.ReadItem.First = d.First;
    st.link.ReadItem.Count = d.Count;
    st.ex.ExpectedRxLen = d.ReplyLen;
    if (InoltraMsg(st)) {
        SendReadRequest(st);
        if (!SendFrame(st))
            interruptedRead(st);
    }
}

// --- block request (190..192) -----------------------------------------------
void blockRequest(AppState &st, int s)
{
    setLastReq(st, "FFFF");
    identityFromRead(st);
    st.ex.ExpectedRxLen = int16_t(kBlockReplyLen[s - ExState::BlockRequest1]);
    if (!InoltraMsg(st))
        return;
    auto &ok = st.rec.ParamReadOk;
    switch (st.ex.ExchangeState) {
    case ExState::BlockReply1:
        st.rec.ParamTextRx.clear();
        st.rec.ParamText.clear();
        std::fill(ok.begin(), ok.begin() + 27, false);
        // From here on ParamSet no longer matches what was shown: until the
        // read completes the set counts as not read from this board.
        st.ex.ArchiveView = true;
        DefaultsForBlockRead(st.par.ParamSet, st.par.ParamSetDefault);
        st.par.ParamSetIncomplete = true;
        SendBlockRead(st, 0, 26);
        break;
    case ExState::BlockReplyCald:
        ok[27] = false;
        SendBlockRead(st, 27, 27);
        break;
    default: {
        const int last = st.par.ParamSet.PerifericaLAN ? 74 : st.par.NumParam - 1;
        for (int i = 28; i < std::min<int>(st.par.NumParam, int(ok.size())); ++i)
            ok[i] = false;
        SendBlockRead(st, 28, last);
        break;
    }
    }
    if (!SendFrame(st)) {
        interruptedRead(st);
        return;
    }
    st.shell.AttesaInCorso = true;
}

// --- version reply (242) ----------------------------------------------------
void versionReply(AppState &st)
{
    const CodecEntry *vers = CodecFor(ParIdx::VERS);
    // The reply is still in RxBuf; its length bounds what the decoder reads.
    st.link.RxLen = st.ex.LastReplyLen;
    const bool ok = vers && vers->decode && vers->decode(st, true, 15);
    CheckRetry(st, ok);
    if (!ok)
        return;
    params::DecodificaVersione(st.par);
    st.ex.ReadAllPending = false;
    IniSubject(st.par, st.ex, true);
    SetWarning(st, QStringLiteral("LETTURA PARAMETRI IN CORSO") + CRLF + QStringLiteral("...attendere..."));
    st.ex.Cmd.cmdPROG = false;
    st.ex.Cmd.cmdBOOT = false;
    Ui(st).commandsChanged();
    Ui(st).AbilitaCartelle();
    st.ex.ExchangeState = ExState::BlockRequest1;
    st.shell.BlockDelayTicks = 0;
    st.shell.BlockDelayElapsed = false;
    // Firmware 4.10 needs a pause before it answers the block reads.
    if (st.par.ParamSet.VersioneMaggiore == 4 && st.par.ParamSet.VersioneMinore == 10) {
        st.shell.BlockDelayTicks = 180;
        st.ex.ExchangeState = ExState::Idle;
    }
}

// --- end of a complete block read (193) -------------------------------------
void endOfRead(AppState &st)
{
    st.shell.WatchdogTicks = 0;
    const int last = st.par.ParamSet.PerifericaLAN ? 74 : st.par.NumParam - 1;
    int missing = -1;
    for (int i = 0; i <= last && i < int(st.rec.ParamReadOk.size()); ++i) {
        if (!st.rec.ParamReadOk[i]) {
            missing = i;
            break;
        }
    }
    if (missing < 0) {
        st.ex.ReadIncomplete = false;
        st.ex.MissingIndex = -1;
        st.par.ParamSetIncomplete = false;
        // The identity boxes of tab 1 show what was read (an ID2 board by its ID2 code).
        const auto &ps = st.par.ParamSet;
        if (ps.Protocollo == 1) {
            st.ex.tbMyCode = QString::number(ps.PERC);
            st.ex.CodeNot6 = !CodeText6(st.ex.tbMyCode);
        } else {
            st.ex.CodeNot6 = !BoardCodeText(st, ps.PeriphCode, st.ex.tbMyCode);
        }
        IdentToHex(st, st.ex.tbOmissis);
        Ui(st).identityBoxesChanged();
        // The pages compare with the values just decoded while they are
        // filled (the APN list marks GPap only when it differs from this
        // read); then the as-read copy is the set as shown, so the fillers'
        // silent corrections are not sent by an unedited PROGRAM, while the
        // corrections they mark are; a refresh that waits for a help box
        // takes the copy when it runs.
        st.par.ParamSetRead = st.par.ParamSet;
        Ui(st).AggiornaGsmThen([&st] { st.par.ParamSetRead = st.par.ParamSet; });
        st.ex.ArchiveView = false;
        st.rec.ParamText = st.rec.ParamTextRx;
        SetWarning(st, QStringLiteral("LETTURA TERMINATA"));
        Ui(st).markReadColours();
        if (st.par.ParamSet.Protocollo == 0 && !st.rec.ParamText.isEmpty())
            Ui(st).askArchiveSave();
    } else {
        // Not a full success: the outcome display says so, and the as-read
        // copy keeps its values so PROGRAM stays refused until a full read.
        st.ex.ReadIncomplete = true;
        st.ex.MissingIndex = missing;
        SetWarning(st, st.shell.warning()
                           + QStringLiteral("ATTENZIONE: PROBLEMI IN RISPOSTA DAL TARGET CON INDICE N. ")
                           + QString::number(missing) + QStringLiteral(" !"));
    }
    st.ex.ExchangeState = ExState::Idle;
    st.ex.ReadDone = true;
    st.shell.RxWork.clear();
    fixTabIndex(st);
    AbilitaComandi(st);
}

// --- block replies (290..292) -----------------------------------------------
void blockReply(AppState &st)
{
    const int len = st.ex.LastReplyLen;
    st.link.RxLen = len;
    const bool ok = params::ReadParamRecords(st, len, true);
    if (ok) {
        // The records of the reply: bytes 7 .. len-6 (no closing 0, no CRC).
        if (len > 12)
            st.rec.ParamTextRx.append(reinterpret_cast<const char *>(st.link.RxBuf.data()) + 7, len - 12);
    } else {
        // A record that does not decode ends the read at the next request.
        st.shell.RetryCount = 1;
    }
    CheckRetry(st, ok);
    if (st.ex.ExchangeState == ExState::ReadComplete)
        endOfRead(st);
}

// --- single entry reply (200+i other than VERS) -----------------------------
void entryReply(AppState &st, int s)
{
    const int i = s - ExState::EntryReply;
    const CodecEntry *c = CodecFor(i);
    st.link.RxLen = st.ex.LastReplyLen;
    const bool ok = c && c->decode && c->decode(st, true, 15);
    CheckRetry(st, ok);
}

// --- idle (99) --------------------------------------------------------------
void idleState(AppState &st)
{
    if (st.shell.BlockDelayElapsed) {
        st.shell.BlockDelayElapsed = false;
        ClearRx(st);
        st.ex.ExchangeState = ExState::BlockRequest1;
        return;
    }
    st.shell.RxWork = st.shell.NuoviDatiRx ? st.shell.BufferRx : QByteArray();
    const int n = st.shell.RxWork.size();
    if (n == 0)
        return;
    if (n > st.link.LenRxSpont) {
        ClearRx(st);
        InviaAck(st);
        st.shell.WaitTicks = 30;
        st.ex.ExchangeState = ExState::AfterAck;
        return;
    }
    if (st.par.PerifericaID2) {
        ClearRx(st);
        return;
    }
    CopiaRicevuti(st);
    bool passed = false;
    if ((n == st.link.LenRxSpont && !st.par.ParamSet.AbilitaFw310) || n == st.link.LenRxSpontBreve) {
        QString err;
        passed = CheckRxFrame(st, err, false, true);
    }
    if (passed) {
        if (st.link.RxBuf[6] == '-') {
            InviaAck(st);
            st.shell.WaitTicks = 80;
            st.ex.ExchangeState = ExState::AfterAck;
        }
        ClearRx(st);
    } else if (n == st.link.LenRxSpont) {
        ClearRx(st);
    }
    // A shorter text, or a short frame that failed, waits for more characters.
}

// What came right behind a reply is a frame of the board's own: at the end
// of the read the idle state handles it as any unsolicited frame; in the
// middle of the read a status message is acknowledged and the read goes on.
void handOverFollowing(AppState &st)
{
    if (st.ex.RxFollowing.isEmpty())
        return;
    if (st.ex.ExchangeState != ExState::Idle) {
        AcknowledgeFollowing(st);
        return;
    }
    auto &sh = st.shell;
    sh.BufferRx = st.ex.RxFollowing;
    sh.NuoviDatiRx = true;
    st.ex.RxFollowing.clear();
    idleState(st);
}

// --- after an acknowledgement (302) -----------------------------------------
void afterAck(AppState &st)
{
    const int len = st.shell.RxWork.size();
    if (st.shell.NuoviDatiRx)
        st.shell.RxWork = st.shell.BufferRx;
    if (st.shell.WaitTicks != 0 && len < st.link.LenRxAck)
        return;
    // A status message of the board's own, whole or on its way, is no answer
    // to the acknowledgement: the idle step takes it as any other.
    const QByteArray &w = st.shell.RxWork;
    const bool message = !w.isEmpty() && uint8_t(w.at(0)) == kSync
                         && (w.size() < st.link.LenRxSpont + 12
                             || lnk::StatusMessageLength(st.link, st.par.ParamSet.IdentBytes,
                                                         {reinterpret_cast<const uint8_t *>(w.constData()),
                                                          size_t(w.size())},
                                                         lnk::PresentNonces(st.link))
                                    > 0);
    if (!message)
        ClearRx(st);
    st.ex.ExchangeState = ExState::Idle;
}

// --- restart (312, 313) -----------------------------------------------------
void restartSend(AppState &st)
{
    DisabilitaComandi(st);
    // The board linked is addressed as the handshake named it; the set on
    // screen keeps its own code (a stored set of another board waiting for
    // the copy question's answer among them).
    setLastReq(st, "BOOT");
    st.link.ReadItem.First = 0;
    st.link.ReadItem.Count = 1;
    auto &tx = st.link.TxBuf;
    ClearTxBuffer(st.link);
    BuildFrameHeader(st.link, st.par.ParamSetRead.PeriphCode, st.par.ParamSetRead.PeriphAddr);
    tx[6] = 'X';
    tx[7] = 'B';
    tx[8] = 'O';
    tx[9] = 'O';
    tx[10] = 'T';
    tx[11] = 0;
    tx[12] = 1;
    tx[13] = 0;
    tx[14] = 0;
    CalcCRC(st.link, true, 19);
    // CrcReg is most significant first; the frame carries it least significant first.
    for (int k = 0; k < 4; ++k)
        tx[15 + k] = st.link.CrcReg[3 - k];
    st.link.TxLen = 19;
    ScrambleTx(st, true);
    st.ex.ExpectedRxLen = st.link.LenRxAck;
    SendFrame(st);
    st.shell.WaitTicks = 100;
    st.ex.ExchangeState = ExState::RestartReply;
}

void restartReply(AppState &st)
{
    auto &sh = st.shell;
    const int len = sh.RxWork.size();
    if (sh.NuoviDatiRx)
        sh.RxWork = sh.BufferRx;
    if (sh.WaitTicks != 0 && len < st.link.LenRxAck)
        return;
    QString err;
    const bool ok = CopiaRicevuti(st) && CheckRxFrame(st, err, false, true);
    if (ok)
        CheckRisposta(st);
    if (ok) {
        SetWarning(st, QStringLiteral("FINE CONNESSIONE: LA PERIFERICA STA ESEGUENDO LA RIPARTENZA.") + CRLF
                           + QStringLiteral("PER UNA NUOVA CONNESSIONE OCCORRE ATTENDERE 15-20 SECONDI."));
        sh.LinkUp = false;
        sh.RetryCount = 3;
        st.ex.ExchangeState = ExState::Idle;
        st.ex.Cmd.cmdREAD = true;
        st.ex.Cmd.cmdPROG = false;
        st.ex.Cmd.cmdBOOT = false;
        Ui(st).commandsChanged();
        sh.NuoviDatiRx = false;
        ClearRx(st);
        sh.AttesaInCorso = false;
    } else {
        SetWarning(st, QStringLiteral("TIME OUT O RISPOSTA ERRATA!"));
        // Unanswered, as any request: the board may be restarting all the
        // same, so the next exchange links first.
        LinkGone(st);
        sh.NuoviDatiRx = false;
        ClearRx(st);
        st.ex.ExchangeState = ExState::Idle;
        AbilitaComandi(st);
    }
}

// --- closing line after programming (304, 305, 306) -------------------------
// The closing line; a line that cannot go out ends the step (no pause, and
// after a good run no archive copy), and the status says what was skipped
// under the run's outcome.
void sendClosingLine(AppState &st, const QByteArray &line, bool copyFollows)
{
    const bool open = st.link.PortaSeriale && st.link.PortaSeriale->isOpen();
    if (open && SendDataClient(st, line))
        return;
    SetWarning(st, st.shell.warning() + CRLF
                       + (open ? QStringLiteral("ERRORE DI SCRITTURA SULLA PORTA SERIALE: ")
                               : QStringLiteral("PORTA SERIALE CHIUSA: "))
                       + (copyFollows ? QStringLiteral("RIGA DI CHIUSURA NON INVIATA, PARAMETRI NON ARCHIVIATI.")
                                      : QStringLiteral("RIGA DI CHIUSURA NON INVIATA.")));
    throw std::runtime_error("closing line not written");
}

// Code, Ident and "000" of the closing line; false when the code has no
// six-character form: a line with a wrong code would tell the receiver
// about another board, so none is sent and the status says why.
bool identityTail(AppState &st, QByteArray &tail)
{
    const bool six = CodeText6(st.ex.tbMyCode);
    // An Ident box that holds no Ident gives way to the board's own, which
    // the link has just used: the line and the archive copy carry 8 digits.
    if (!IdentText8(st.ex.tbOmissis))
        IdentToHex(st, st.ex.tbOmissis);
    Ui(st).identityBoxesChanged();  // the padded code is written back into its box
    if (!six) {
        SetWarning(st, st.shell.warning() + CRLF + CodeNot6Text(st.ex.tbMyCode)
                           + QStringLiteral(" RIGA DI CHIUSURA NON INVIATA."));
        return false;
    }
    tail = st.ex.tbMyCode.toLatin1() + ' ' + st.ex.tbOmissis.toLatin1() + " 000";
    return true;
}

void closingLineFailed(AppState &st)
{
    QByteArray tail;
    if (identityTail(st, tail))
        sendClosingLine(st, "ERRO P " + tail + "\r\n", false);
    st.shell.WaitTicks = 3;
    st.ex.ExchangeState = ExState::ClosingPause;
}

void closingLineOk(AppState &st)
{
    QByteArray tail;
    if (identityTail(st, tail))
        sendClosingLine(st, "OVER " + tail + (st.par.ParamSet.GPls ? " L" : " D") + "\r\n", true);
    // The programmed set in archive form.
    params::BuildParamBlob(st);
    if (!st.rec.ParamText.isEmpty()) {
        Ui(st).saveProgrammedSet();
        // A failed copy has ended the step through its failure handling.
        if (st.ex.ExchangeState != ExState::ClosingLineOk)
            return;
    }
    st.shell.WaitTicks = 3;
    st.ex.ExchangeState = ExState::ClosingPause;
}

void closingPause(AppState &st)
{
    if (st.shell.WaitTicks != 0)
        return;
    st.ex.ExchangeState = ExState::Idle;
    AbilitaComandi(st);
}

// One step; true when it took a reply (the handshake's or a request's).
bool step(AppState &st)
{
    const int s = st.ex.ExchangeState;
    if (s >= ExState::EntryRequest && s < ExState::BlockRequest1) {
        entryRequest(st, s);
    } else if (s >= ExState::BlockRequest1 && s <= ExState::BlockRequestRest) {
        blockRequest(st, s);
    } else if (s == ExState::ReadComplete) {
        endOfRead(st);
    } else if (s >= ExState::EntryReply && s <= ExState::ReplyLast) {
        if (FineAttesa(st) != 0)
            return false;
        if (s == ExState::VersionReply)
            versionReply(st);
        else if (s >= ExState::BlockReply1 && s <= ExState::BlockReplyRest)
            blockReply(st);
        else
            entryReply(st, s);
        handOverFollowing(st);
        return true;
    } else {
        switch (s) {
        case ExState::Idle: idleState(st); break;
        case ExState::HandshakeSend: HandshakeSendStep(st); break;
        case ExState::HandshakeReply: HandshakeReplyStep(st); break;
        case ExState::AfterAck: afterAck(st); break;
        case ExState::ClosingLineFailed: closingLineFailed(st); break;
        case ExState::ClosingLineOk: closingLineOk(st); break;
        case ExState::ClosingPause: closingPause(st); break;
        case ExState::RestartSend: restartSend(st); break;
        case ExState::RestartReply: restartReply(st); break;
        default: break;
        }
        return s == ExState::HandshakeReply && st.ex.ExchangeState == ExState::VersionRequest;
    }
    return false;
}

}  // namespace

ExchangeUi &Ui(AppState &st)
{
    return st.ex.ui ? *st.ex.ui : defaultUi();
}

void SetWarning(AppState &st, const QString &text)
{
    st.shell.setWarning(text);
}

bool CodeText6(QString &text)
{
    if (PadCode6(text))
        return true;
    // A raw code shows as "?????": it keeps the plain left padding with "0"
    // (and stays as it is once padded).
    if (text == QLatin1String("?????") || text == QLatin1String("0?????")) {
        text = QStringLiteral("0?????");
        return true;
    }
    return false;
}

bool BoardCodeText(const AppState &st, uint32_t code, QString &text)
{
    text = st.link.CodeIsRaw ? QStringLiteral("?????") : QString::number(code);
    return CodeText6(text);
}

QString CodeNot6Text(const QString &code)
{
    return QStringLiteral("ATTENZIONE: IL CODICE DELLA PERIFERICA \"") + code
           + QStringLiteral("\" NON SI PUÒ SCRIVERE IN 6 CIFRE.");
}

bool IdentText8(QString &text)
{
    if (text.size() != 8)
        return false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f')))
            return false;
    }
    text = text.toUpper();
    return true;
}

void ClearBuffer(AppState &st)
{
    std::fill(st.link.TxBuf.begin(), st.link.TxBuf.begin() + 320, uint8_t(0xFF));
}

void DisabilitaComandi(AppState &st)
{
    auto &c = st.ex.Cmd;
    c.qxRdWrFile = c.cmdREAD = c.cmdPROG = c.cmdBOOT = false;
    Ui(st).commandsChanged();
}

void AbilitaComandi(AppState &st)
{
    auto &c = st.ex.Cmd;
    c.qxRdWrFile = c.cmdREAD = c.cmdPROG = true;
    c.cmdBOOT = st.par.AbilitaFw420;
    st.shell.AttesaInCorso = false;
    Ui(st).commandsChanged();
}

void ReadParamID3(AppState &st)
{
    if (st.shell.ReadBusy)
        return;
    st.shell.ReadBusy = true;
    // A port closed under a wait (its device went away) ends the read as a
    // request that cannot be written, not after the wait's time-outs.
    const int s0 = st.ex.ExchangeState;
    if (s0 >= ExState::EntryRequest && s0 <= ExState::HandshakeReply && !st.shell.PortaAperta[st.shell.IndiceClient]) {
        interruptedRead(st);
        st.shell.ReadBusy = false;
        return;
    }
    try {
        // A reply taken moves to the next request: send it now rather than at
        // the next tick, so a read costs its line time and not 50 ms a request.
        // A time-out or a damaged reply is asked for again at the next step.
        const bool replyTaken = step(st);
        const int after = st.ex.ExchangeState;
        if (replyTaken && after >= ExState::EntryRequest && after <= ExState::RequestLast)
            step(st);
    } catch (const std::exception &) {
        // A failure inside a step ends it and leaves the exchange idle.
        st.shell.ReadBusy = false;
        st.ex.ExchangeState = ExState::Idle;
        st.ex.ReadDone = true;
        st.shell.RxWork.clear();
        fixTabIndex(st);
        AbilitaComandi(st);
    }
    st.shell.ReadBusy = false;
}

void AcknowledgeFollowing(AppState &st)
{
    auto &sh = st.shell;
    if (st.ex.RxFollowing.isEmpty())
        return;
    sh.BufferRx = st.ex.RxFollowing;
    sh.RxWork = sh.BufferRx;
    st.ex.RxFollowing.clear();
    AckLeadingStatus(st);
    QString err;
    const bool cut = !sh.RxWork.isEmpty() && uint8_t(sh.RxWork.at(0)) == kSync
                     && !(CopiaRicevuti(st) && CheckRxFrame(st, err, false, true));
    if (!cut) {
        ClearRx(st);
        return;
    }
    st.ex.RxTail = sh.RxWork;
    sh.BufferRx = sh.RxWork;
    sh.NuoviDatiRx = true;
}

void InviaAck(AppState &st)
{
    st.shell.RxWork.clear();
    st.link.TxLen = 11;
    BuildShortCmd(st, '+', false);
    SendFrame(st);
}

void LeggiVersione(AppState &st)
{
    const ParamDescr &d = st.par.ParamTable[ParIdx::VERS];
    setLastReq(st, "VERS");
    st.link.ReadItem.First = d.First;
    st.link.ReadItem.Count = d.Count;
    st.ex.ExchangeState = ExState::VersionRequest;
}

}  // namespace params
