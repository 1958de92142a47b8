// Status reads, output switching, event memory, clock and total control,
// general status and restart: the request and reply steps of the engine.
#include <algorithm>

#include "AppState.h"
#include "link/Conversions.h"
#include "link/Crc.h"
#include "link/Frames.h"
#include "link/Send.h"
#include "archive/EventRecords.h"
#include "maintenance/StatusRecords.h"
#include "maintenance/TargetEngine.h"
#include "maintenance/TargetModem.h"
#include "maintenance/TargetSteps.h"
#include "params/LinkOps.h"

namespace maintenance::steps {

namespace TS = TargetState;

namespace {

const QString kOk = QStringLiteral(": OK!");
const QString kNok = QStringLiteral(": NOK!");
const QString kFailedF = QStringLiteral(" fallita!");
const QString kFailedM = QStringLiteral(" fallito!");
constexpr int kReplyTimeout = 80;   // 4 s
constexpr int kEventTimeout = 400;  // 20 s for a block of 100 events
constexpr int kChainPause = 8;      // 400 ms between chained reads

// One single-item status read: request state, its reply in the next state.
struct SingleRead {
    int16_t request;
    const char *code;
    uint8_t count;
    int16_t LinkState::*len;   // expected wire length
    int resetGroup;            // label group reset before the request (0 none)
    const char *trace;         // lablTIMO
    const char *text;          // TestoStatoTarget
    const char *timeoutText;
    int16_t nextGood;
    bool pauseGood;
    int16_t nextBad;
    bool pauseBad;
    const char *badText;       // replaces the text; nullptr appends " fallita!"
};

const SingleRead kReads[] = {
    {TS::ReadINst, "INst", 8, &LinkState::LenRxINst, 1, "Read INst", "Richiesta stato ingressi", "Read INst: TO!",
     TS::ReadBTst, true, TS::Listening, false, "Lettura ingressi fallita!"},
    {TS::ReadBTst, "BTst", 1, &LinkState::LenRxBTst, 0, "Read BTst", "Richiesta stato batteria", "Read BTst: TO!",
     TS::ReadACst, true, TS::ReadACst, true, nullptr},
    {TS::ReadACst, "ACst", 1, &LinkState::LenRxACst, 0, "Read ACst", "Richiesta stato tensione di rete",
     "Read ACst: TO!", TS::ReadSNst, true, TS::ReadSNst, true, nullptr},
    {TS::ReadSNst, "SNst", 1, &LinkState::LenRxSNst, 0, "Read SNst", "Richiesta stato sincronismo orario",
     "Read SNst: TO!", TS::ReadTPst, true, TS::ReadTPst, true, nullptr},
    {TS::ReadTPst, "TPst", 1, &LinkState::LenRxTPst, 0, "Read TPst", "Richiesta stato tamper", "Read TPst: TO!",
     TS::Listening, false, TS::Listening, false, nullptr},
    {TS::ReadALst, "ALst", 1, &LinkState::LenRxALst, 0, "Read ALst", "Richiesta DIAGNOSTICA", "Read Alst: TO!",
     TS::Listening, false, TS::Listening, false, nullptr},
    {TS::ReadANlv, "ANlv", 4, &LinkState::LenRxANlv, 2, "Read ANlv", "Richiesta livelli misure analogiche",
     "Read ANlv: TO!", TS::ReadANst, true, TS::ReadANst, true, nullptr},
    {TS::ReadANst, "ANst", 4, &LinkState::LenRxANst, 0, "Read ANst", "Richiesta stato soglie analogiche",
     "Read ANst: TO!", TS::Listening, false, TS::Listening, false, nullptr},
    {TS::ReadOTst, "OTst", 8, &LinkState::LenRxOTst, 3, "Read OTst", "Richiesta stato uscite", "Read OTst: TO!",
     TS::Listening, false, TS::Listening, false, nullptr},
    {TS::ReadSYst, "SYst", 4, &LinkState::LenRxSYst, 4, "Read SYst", "Richiesta stato impianti", "Read SYst: TO!",
     TS::Listening, false, TS::Listening, false, nullptr},
    {TS::ReadTIME, "TIME", 1, &LinkState::LenRxTIME, 6, "Read TIME", "Richiesta Time", "Read TIME: TO!",
     TS::Listening, true, TS::Listening, true, nullptr},
    {TS::ReadTOTc, "TOTc", 4, &LinkState::LenRxTOTc, 5, "Read TOTc", "Richiesta stato impianti in totale",
     "Read <TOTc>: TO!", TS::Listening, false, TS::Listening, false, nullptr},
};

const SingleRead *readOf(int state)
{
    for (const SingleRead &r : kReads)
        if (r.request == state || TS::ReplyOf(r.request) == state)
            return &r;
    return nullptr;
}

void moveOn(AppState &st, int16_t next, bool pause)
{
    st.maint.StatoTarget = next;
    if (pause)
        st.maint.ContaAttesaTarget2 = kChainPause;
}

// Sends the request built (kind 0: to be built) and waits for its reply.
void sendAndWait(AppState &st, int kind, int len, int timeout)
{
    MaintState &mt = st.maint;
    const int16_t reply = TS::ReplyOf(mt.StatoTarget);
    if (SendRequest(st, kind, len)) {
        mt.ContaAttesaTarget = int16_t(timeout);
        mt.StatoTarget = reply;
    }
}

void requestRead(AppState &st, const SingleRead &r)
{
    MaintState &mt = st.maint;
    if (r.request == TS::ReadALst)
        Ui(st).greyConnectionLabels();
    if (r.resetGroup)
        ResetLabels(st, r.resetGroup);
    mt.Target.lablTIMO = QString::fromLatin1(r.trace);
    mt.TestoStatoTarget = QString::fromLatin1(r.text);
    SetLastReq(st, r.code, 0, r.count);
    st.ex.ExpectedRxLen = st.link.*r.len;
    sendAndWait(st, 0, 0, kReplyTimeout);
}

// After the read-back of a write that failed, its failure stays on top.
void keepWriteFailure(AppState &st)
{
    MaintState &mt = st.maint;
    if (mt.ScritturaFallita.isEmpty())
        return;
    mt.TestoStatoTarget = mt.ScritturaFallita + QStringLiteral("\r\n") + mt.TestoStatoTarget;
    mt.ScritturaFallita.clear();
}

void replyRead(AppState &st, const SingleRead &r)
{
    MaintState &mt = st.maint;
    if (!WaitReply(st, QString::fromLatin1(r.timeoutText)))
        return;
    TakeRxData(st);
    const bool good = ReplyPasses(st, false, st.link.*r.len);
    if (good) {
        mt.Target.lablTIMO += kOk;
        mt.TestoStatoTarget += kOk;
        if (r.request == TS::ReadTIME) {
            mt.Target.lablTargetTime = TargetTimeText(st.link.RxBuf.data() + 15);
        }
        KeepReply(st, mt.StatoTarget);
        keepWriteFailure(st);
        moveOn(st, r.nextGood, r.pauseGood);
        return;
    }
    BadReplyBeeps(st);
    mt.Target.lablTIMO += kNok;
    if (r.badText)
        mt.TestoStatoTarget = QString::fromLatin1(r.badText);
    else
        mt.TestoStatoTarget += kFailedF;
    keepWriteFailure(st);
    moveOn(st, r.nextBad, r.pauseBad);
}

// Bytes 7..14 of a write: the record header of `count` elements, `len` data bytes.
void writeHeader(AppState &st, const char *code, int count, int len)
{
    auto &tx = st.link.TxBuf;
    BuildFrameHeader(st.link, st.par.ParamSet.PeriphCode, st.par.ParamSet.PeriphAddr);
    tx[6] = 'W';
    std::copy_n(code, 4, tx.begin() + 7);
    tx[11] = 0;
    tx[12] = uint8_t(count);
    tx[13] = uint8_t(len & 0xFF);
    tx[14] = uint8_t(len >> 8);
    SetLastReq(st, code, 0, count);
}

// CRC over bytes 0..n-5 into the last four of n bytes, scrambled with a fresh nonce.
void finishFrame(AppState &st, int n)
{
    LinkState &lk = st.link;
    CalcCRC(lk, true, n);
    for (int k = 0; k < 4; ++k)
        lk.TxBuf[n - 4 + k] = lk.CrcReg[3 - k];
    lk.TxLen = n;
    params::ScrambleTx(st, true);
    st.ex.ExpectedRxLen = lk.LenRxAck;
}

void writeOutputs(AppState &st)
{
    MaintState &mt = st.maint;
    const TargetControls &c = mt.Target;
    writeHeader(st, "OTst", 8, 8);
    for (int k = 0; k < 8; ++k)
        st.link.TxBuf[15 + k] = !c.chkUS[k] ? 128 : (c.opbSTATOChiudi[k] ? 255 : 0);
    finishFrame(st, 27);
    mt.Target.lablTIMO = QStringLiteral("Write OTst");
    mt.TestoStatoTarget = QStringLiteral("Comando di attivazione uscite");
    sendAndWait(st, 1, st.link.TxLen, kReplyTimeout);
}

void writeClock(AppState &st)
{
    MaintState &mt = st.maint;
    LinkState &lk = st.link;
    mt.Target.lablTIMO = QStringLiteral("Write <TIME>");
    mt.TestoStatoTarget = QStringLiteral("Impostazione di data e ora");
    ClearTxBuffer(lk);
    writeHeader(st, "TIME", 1, 7);
    const QDateTime now = lnk::Now(lk);
    lk.PcDateTime = now.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    const QDate d = now.date();
    const QTime t = now.time();
    const QString yearText = QString::number(d.year());
    const int year = yearText.size() == 4 ? d.year() % 100 : d.year();
    const uint8_t clock[7] = {uint8_t(t.hour()), uint8_t(t.minute()), uint8_t(t.second()),
                              uint8_t(d.dayOfWeek() % 7), uint8_t(d.day()), uint8_t(d.month()), uint8_t(year)};
    std::copy_n(clock, 7, lk.TxBuf.begin() + 15);
    finishFrame(st, 26);
    sendAndWait(st, 1, lk.TxLen, kReplyTimeout);
}

void writeControl(AppState &st)
{
    MaintState &mt = st.maint;
    const TargetControls &c = mt.Target;
    mt.Target.lablTIMO = QStringLiteral("Write <TOTc>");
    mt.TestoStatoTarget = QStringLiteral("Trasmissione stato impianti");
    writeHeader(st, "TOTc", 4, 4);
    for (int i = 0; i < 4; ++i)
        st.link.TxBuf[15 + i] = !c.chkI[i] ? 128 : (c.opbCONTROLTotale[i] ? uint8_t('T') : 0);
    finishFrame(st, 23);
    sendAndWait(st, 1, st.link.TxLen, kReplyTimeout);
}

// An acknowledgement: 15 bytes, the frame check with an acknowledgement
// expected, and where given the one letter that confirms.
struct AckStep {
    int16_t state;
    const char *timeoutText;
    char letter;       // 0: either acknowledgement letter, '+' or 'O'
    const QString *failed;
    int16_t next;
    bool pause;
};

const AckStep kAcks[] = {
    {TS::AckOTst, "No Ack OTst: TO!", 'O', &kFailedM, TS::ReadOTst, true},
    {TS::AckTIME, "No Ack a <TIME>: TO!", 0, &kFailedF, TS::ReadTIME, false},
    {TS::AckTOTc, "No Ack a <TOTc>: TO!", 0, &kFailedF, TS::Listening, false},
    {TS::BootAck, "No Ack a BOOT", '+', &kFailedM, TS::Listening, false},
};

void replyAck(AppState &st, const AckStep &a)
{
    MaintState &mt = st.maint;
    if (!WaitReply(st, QString::fromLatin1(a.timeoutText)))
        return;
    TakeRxData(st);
    // The letter is read once the check has descrambled the frame.
    const bool passed = ReplyPasses(st, true, st.link.LenRxAck);
    const uint8_t got = st.link.RxBuf[6];
    const bool letterOk = a.letter ? got == uint8_t(a.letter) : (got == '+' || got == 'O');
    const bool good = passed && letterOk;
    if (good) {
        mt.Target.lablTIMO += kOk;
        mt.TestoStatoTarget += kOk;
        if (a.state == TS::BootAck) {
            mt.TestoStatoTarget += QStringLiteral("\r\nCHIUDERE LA CONNESSIONE IN CORSO ED ATTENDERE\r\n"
                                                  "LA TRASMISSIONE DI RIAVVIO DELLA PERIFERICA");
            // The board reboots and drops the link's keys: the next command
            // from any window links first, waiting for the board as any link
            // does; a programming run wants a new read, as after the
            // parameter window's own restart.
            st.shell.LinkUp = false;
            // Transparent mode ends with the reboot, and the modem test with it.
            EndModemTestForRestart(st);
        }
    } else {
        BadReplyBeeps(st);
        mt.Target.lablTIMO += kNok;
        mt.TestoStatoTarget += *a.failed;
        // A read-back follows: it must not pass for the write's success.
        if (a.next != TS::Listening)
            mt.ScritturaFallita = mt.TestoStatoTarget;
    }
    moveOn(st, a.next, a.pause);
}

void requestEvents(AppState &st)
{
    MaintState &mt = st.maint;
    st.rec.ParamText.clear();
    st.rec.ParamTextRx.clear();
    mt.Target.lablTIMO = QStringLiteral("Read EVNT");
    mt.TestoStatoTarget = QStringLiteral("...LETTURA DEGLI EVENTI MEMORIZZATI IN CORSO...");
    SetLastReq(st, "EVNT", mt.BloccoEventi * 100, 100);
    st.ex.ExpectedRxLen = st.link.LenRxEVNT;
    sendAndWait(st, 0, 0, kEventTimeout);
}

void replyEvents(AppState &st)
{
    MaintState &mt = st.maint;
    if (!WaitReply(st, QStringLiteral("Read EVNTt: TO!")))
        return;
    TakeRxData(st);
    if (!ReplyPasses(st, false, st.link.LenRxEVNT)) {
        BadReplyBeeps(st);
        mt.Target.lablTIMO += kNok;
        mt.TestoStatoTarget += kFailedF;
        mt.StatoTarget = TS::Listening;
        NotifyEventi(st, 7);
        return;
    }
    mt.Target.lablTIMO += kOk;
    mt.TestoStatoTarget += kOk;
    const int block = std::clamp<int>(mt.BloccoEventi, 0, 1);
    std::copy_n(st.link.RxBuf.begin() + 15, 800, st.events.EventRaw.begin() + block * 800);
    if (mt.BloccoEventi == 0) {
        // The second block follows at once.
        mt.BloccoEventi = 1;
        mt.ContaAttesaTarget2 = 0;
        mt.StatoTarget = TS::ReadEVNT;
        return;
    }
    const auto &raw = st.events.EventRaw;
    st.rec.ParamText = QByteArray(reinterpret_cast<const char *>(raw.data()), int(raw.size()));
    st.events.EventCount = 0;
    archive::DecodeEvents(st.events);
    mt.TestoStatoTarget = QStringLiteral("LETTURA EVENTI COMPLETATA");
    mt.BloccoEventi = 0;
    NotifyEventi(st, 6);
    mt.StatoTarget = TS::Listening;
}

// READ PLUS: the eleven status items in one request.
void requestGeneral(AppState &st)
{
    MaintState &mt = st.maint;
    LinkState &lk = st.link;
    struct Item {
        const char *code;
        uint8_t count, longest;
    };
    static constexpr Item kItems[11] = {{"INst", 8, 8}, {"BTst", 1, 1}, {"ACst", 1, 1}, {"SNst", 1, 1},
                                        {"TPst", 1, 1}, {"SYst", 4, 4}, {"ANlv", 4, 4}, {"ANst", 4, 4},
                                        {"TOTc", 4, 4}, {"OTst", 8, 8}, {"ALst", 1, 4}};
    ResetLabels(st, 255);
    // The reply's first record answers the first item.
    SetLastReq(st, "INst", 0, 8);
    mt.Target.lablTIMO = QStringLiteral("READ PLUS");
    mt.TestoStatoTarget = QStringLiteral("...LETTURA STATO GENERALE IN CORSO...");
    auto &tx = lk.TxBuf;
    BuildFrameHeader(lk, st.par.ParamSet.PeriphCode, st.par.ParamSet.PeriphAddr);
    tx[6] = 'R';
    int p = 7;
    for (const Item &it : kItems) {
        std::copy_n(it.code, 4, tx.begin() + p);
        tx[p + 4] = 0;
        tx[p + 5] = it.count;
        tx[p + 6] = it.longest;
        tx[p + 7] = 0;
        p += 8;
    }
    tx[95] = 0;
    CalcCRC(lk, true, 100);
    for (int k = 0; k < 4; ++k)
        tx[96 + k] = lk.CrcReg[3 - k];
    lk.TxLen = 100;
    params::ScrambleTx(st, true);
    st.ex.ExpectedRxLen = st.par.ParamSet.AbilitaFw310 ? 144 : 140;
    sendAndWait(st, 7, lk.TxLen, kReplyTimeout);
}

void replyGeneral(AppState &st)
{
    MaintState &mt = st.maint;
    if (!WaitReply(st, QStringLiteral("Wait multi-Read: TO!")))
        return;
    TakeRxData(st);
    // Any reply of at least the length waited for that passes the check.
    if (ReplyPasses(st, false, 0)) {
        KeepReply(st, mt.StatoTarget);
        mt.TestoStatoTarget = QStringLiteral("LETTURA STATO GENERALE COMPLETATA");
    } else {
        mt.Target.lablTIMO += kNok;
        mt.TestoStatoTarget = QStringLiteral("LETTURA STATO GENERALE FALLITA!");
    }
    mt.StatoTarget = TS::Listening;
}

void requestBoot(AppState &st)
{
    MaintState &mt = st.maint;
    auto &tx = st.link.TxBuf;
    mt.Target.lablTIMO = QStringLiteral("BOOT");
    mt.TestoStatoTarget = QStringLiteral("Comando di BOOT");
    BuildFrameHeader(st.link, st.par.ParamSet.PeriphCode, st.par.ParamSet.PeriphAddr);
    tx[6] = 'X';
    std::copy_n("BOOT", 4, tx.begin() + 7);
    tx[11] = 0;
    tx[12] = 1;
    tx[13] = 0;
    tx[14] = 0;
    finishFrame(st, 19);
    sendAndWait(st, 6, st.link.TxLen, kReplyTimeout);
}

}  // namespace

void SetLastReq(AppState &st, const char *code4, int first, int count)
{
    std::copy_n(code4, 4, st.link.LastReqCode.begin());
    st.link.ReadItem.First = int16_t(first);
    st.link.ReadItem.Count = int16_t(count);
}

void BadReplyBeeps(AppState &st)
{
    Beeps(st.link, 3);
}

bool ReplyPasses(AppState &st, bool ackExpected, int exactLen)
{
    QString err;  // the check's diagnostic is not shown here
    const bool ok = params::CheckRxFrame(st, err, ackExpected, true);
    if (!ok || (exactLen > 0 && st.maint.LenRicevuta != exactLen))
        return false;
    if (ackExpected)
        return true;
    // A read reply answers this request only when its first record carries
    // the code asked for: one meant for another request is not shown as this.
    const LinkState &lk = st.link;
    return lk.RxLen >= 15 && std::equal(lk.LastReqCode.begin(), lk.LastReqCode.end(), lk.RxBuf.begin() + 7);
}

void ApplyEventiPaint(AppState &st, const StatusPaint &paint)
{
    MaintState &mt = st.maint;
    if (const LabelPaint *l = paint.last(StatusLabel::lablEVENTI, 0); l && l->text)
        mt.Target.lablEVENTI = *l->text;
    if (paint.startTimerEventi)
        mt.Target.TimerEventi = true;
    if (paint.StatoImpianti)
        mt.StatoImpianti = *paint.StatoImpianti;
}

void ResetLabels(AppState &st, int group)
{
    ApplyEventiPaint(st, ResetStatusLabels(group));
    // The clock keeps the reset's "?" until a good reply: the window shows
    // the engine's copy after every step.
    if (group == 6)
        st.maint.Target.lablTargetTime = QStringLiteral("?");
    Ui(st).resetStatusLabels(group);
}

void KeepReply(AppState &st, int16_t state)
{
    MaintState &mt = st.maint;
    const LinkState &lk = st.link;
    StatusReply reply;
    reply.State = state;
    reply.Frame = QByteArray(reinterpret_cast<const char *>(lk.RxBuf.data()), lk.RxLen);
    // Records back to back from byte 7 until the end byte, each within the frame.
    const int end = lk.RxLen - 4;
    int p = 7;
    while (p + 8 <= end && lk.RxBuf[p] != 0) {
        const int len = lk.RxBuf[p + 6] | (lk.RxBuf[p + 7] << 8);
        if (p + 8 + len > end)
            break;
        const QByteArray code(reinterpret_cast<const char *>(lk.RxBuf.data() + p), 4);
        mt.StatusRecords[code] = reply.Frame.mid(p, 8 + len);
        p += 8 + len;
    }
    if (state == TS::ReplySYst) {
        // The plant-state read asks for a check of a plant reported on its own.
        for (int k = 0; k < 4; ++k) {
            const uint8_t b = lk.RxBuf[15 + k];
            if (b & 0x80)
                mt.Target.lablEVENTI = QStringLiteral("VERIFICARE IMPIANTI!");
            mt.StatoImpianti[k] = b & 0x7F;
        }
    } else if (state == TS::ReplyPlus || state == TS::Listening) {
        // The walk over every record: the plant states and the blinking warning.
        ApplyEventiPaint(st, ShowStatus(QByteArrayView(reply.Frame)));
    }
    Ui(st).statusReply(reply);
}

bool RunReadStep(AppState &st, int state)
{
    if (const SingleRead *r = readOf(state)) {
        if (state == r->request)
            requestRead(st, *r);
        else
            replyRead(st, *r);
        return true;
    }
    for (const AckStep &a : kAcks)
        if (a.state == state) {
            replyAck(st, a);
            return true;
        }
    switch (state) {
    case TS::ReadEVNT: requestEvents(st); return true;
    case TS::ReplyEVNT: replyEvents(st); return true;
    case TS::WriteOTst: writeOutputs(st); return true;
    case TS::WriteTIME: writeClock(st); return true;
    case TS::WriteTOTc: writeControl(st); return true;
    case TS::ReadPlus: requestGeneral(st); return true;
    case TS::ReplyPlus: replyGeneral(st); return true;
    case TS::BootSend: requestBoot(st); return true;
    default: return false;
    }
}

}  // namespace maintenance::steps
