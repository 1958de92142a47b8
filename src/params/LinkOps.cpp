/*
 * Joins the link core to the application state: outgoing requests take their code, address and
 * Ident from the parameter sets, and what the board answers is written back there. A write request
 * is built in two calls, BuildWriteHeader and then EndWriteFrame, with the data put in the
 * transmit buffer between them; the second call either sends the frame or stores the record in the
 * archive blob. Read, handshake and short-command builders leave their frame unsent, so the caller
 * follows them with SendFrame.
 */
#include "params/LinkOps.h"

#include <algorithm>
#include <vector>

#include "link/Conversions.h"
#include "link/BoardFrames.h"
#include "link/Frames.h"
#include "link/Send.h"
#include "params/ParamTable.h"
#include "AppState.h"

namespace params {

namespace {

// Returned by reference, so a frame built after a handshake uses the Ident that handshake brought.
const lnk::IdentBytes &ident(const AppState &st)
{
    return st.par.ParamSet.IdentBytes;
}

// The awaited handshake reply names the board the tool now talks to.
void takeHandshakeIdentity(AppState &st, const lnk::HandshakeIdentity &id)
{
    ParGPRS &ps = st.par.ParamSet;
    ps.ModoGsm = true;
    ps.PeriphAddr = id.Addr;
    lnk::TakeRxCode(st.link, id.Code, ps.PeriphCode);
    st.link.scr.DevNonce = id.DevNonce;
    lnk::KeepLinkNonces(st.link);
    ps.IdentBytes = id.Ident;
    // Write and read requests take code and address from ParamSetRead, so it must follow the board
    // just linked, and only after TakeRxCode has run. Its IdentBytes are deliberately left alone:
    // relinked() compares them with the new Ident to tell whether this is the board that was read.
    st.par.ParamSetRead.PeriphCode = ps.PeriphCode;
    st.par.ParamSetRead.ModoGsm = ps.ModoGsm;
    st.par.ParamSetRead.PeriphAddr = ps.PeriphAddr;
}

}  // namespace

void BuildWriteHeader(AppState &st, int index, const char *code, int first, int count)
{
    // An index outside the table skips only the flag; the header is still built.
    if (index >= 0 && index < static_cast<int>(st.par.ParamTable.size()))
        st.par.ParamTable[index].Modified = false;
    lnk::BuildWriteHeader(st.link, st.par.ParamSetRead.PeriphCode, st.par.ParamSetRead.PeriphAddr, code, first,
                          count);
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
        // Used up by one record: the next is stored with its header unless the flag is set again.
        rec.CaldHeaderPending = false;
        // Calendars 2..4 append only their data; every other record header + data.
        const int from = dataOnly ? 15 : 7;
        // The 8 header bytes are 7..14. With n = 20, a full record copies 28 bytes from byte 7, a
        // data-only one 20 bytes from byte 15.
        const int len = dataOnly ? n : 8 + n;
        const int blobSize = static_cast<int>(rec.ArchiveBlob.size());
        // The blob is written in place and never grown here, so the whole record must fit before a
        // byte is copied.
        if (rec.ArchivePos < 0 || rec.ArchivePos + len > blobSize)
            return false;
        std::copy_n(lk.TxBuf.begin() + from, len, rec.ArchiveBlob.begin() + rec.ArchivePos);
        rec.ArchivePos += len;
        rec.ArchiveLen += len;
        return true;
    }

    if (!lnk::EndWriteFrame(lk, ident(st), n))
        return false;
    return SendFrame(st);
}

void SendReadRequest(AppState &st)
{
    lnk::SendReadRequest(st.link, ident(st), st.par.ParamSetRead.PeriphCode, st.par.ParamSetRead.PeriphAddr);
}

bool SendBlockRead(AppState &st, int first, int last)
{
    const auto &table = st.par.ParamTable;
    // Past this test the range holds at least one entry, so the size reserved below cannot be zero
    // or negative.
    if (first < 0 || last < first || last >= static_cast<int>(table.size()))
        return false;
    // The calendar block asks for the four plants' calendars at once.
    const bool calendars = first == ParIdx::CALD;
    std::vector<lnk::BlockReadItem> items;
    items.reserve(size_t(last - first + 1));
    for (int i = first; i <= last; ++i) {
        const ParamDescr &e = table[i];
        lnk::BlockReadItem it;
        it.Code = e.Code;
        it.First = calendars ? 0 : e.First;
        it.Count = calendars ? 4 : e.Count;
        it.Longest = calendars ? 1000 : 255;
        items.push_back(it);
    }
    return lnk::SendBlockRead(st.link, ident(st), st.par.ParamSetRead.PeriphCode, st.par.ParamSetRead.PeriphAddr,
                              items);
}

void BuildHandshake(AppState &st)
{
    lnk::BuildHandshake(st.link, ident(st), st.par.ParamSet.PeriphCode, st.par.ParamSet.PeriphAddr);
}

void BuildShortCmd(AppState &st, int letter, bool spont)
{
    if (spont)
        lnk::BuildShortCmd(st.link, ident(st), letter, st.maint.SpontPeriphCode, st.maint.SpontPeriphAddr);
    else
        lnk::BuildShortCmd(st.link, ident(st), letter, st.par.ParamSet.PeriphCode, st.par.ParamSet.PeriphAddr);
}

void ReadRxCode(AppState &st)
{
    if (const auto rc = lnk::ParseRxCode(st.link))
        lnk::TakeRxCode(st.link, *rc, st.par.ParamSet.PeriphCode);
}

uint32_t JoinRxCode(const AppState &st)
{
    return lnk::JoinRxCode(st.link, st.par.ParamSet.PeriphCode);
}

bool CheckRxFrame(AppState &st, QString &errText, bool ackExpected, bool descramble)
{
    // Cleared first, so a true result always comes with an empty text.
    errText.clear();
    const lnk::FrameVerdict v = lnk::CheckRxFrame(st.link, ident(st), ackExpected, descramble);
    switch (v.Kind) {
    case lnk::FrameKind::HandshakeReply:
        takeHandshakeIdentity(st, v.Identity);
        return true;
    case lnk::FrameKind::Good:
        return true;
    case lnk::FrameKind::UnexpectedDuringHandshake:
        if (st.shell.FormAperti.Target)
            st.shell.setWarning(QStringLiteral("MESSAGGIO SPONTANEO IMPREVISTO."));
        // Leaves the switch to share the failure exit with Bad: error text set, false returned.
        break;
    case lnk::FrameKind::Bad:
        break;
    }
    errText = v.Error;
    return false;
}

bool ScrambleTx(AppState &st, bool randomNonce)
{
    return lnk::ScrambleTx(st.link, ident(st), randomNonce);
}

bool ScrambleTx(AppState &st, lnk::FrameNonce nonce)
{
    return lnk::ScrambleTx(st.link, ident(st), nonce);
}

bool DescrambleRx(AppState &st)
{
    return lnk::DescrambleRx(st.link, ident(st));
}

bool SendDataClient(AppState &st, const QByteArray &outmsg)
{
    return lnk::SendDataClient(st.link, outmsg);
}

bool SendFrame(AppState &st)
{
    ShellState &sh = st.shell;
    const int ix = sh.IndiceClient;
    if (ix < 0 || ix >= static_cast<int>(sh.PortaAperta.size()) || !sh.PortaAperta[ix]) {
        // With no sends left, HandshakeSendStep gives up instead of trying the closed port again.
        sh.RetryCount = 0;
        return false;
    }
    lnk::SendFrame(st.link);
    return true;
}

int ClearRx(AppState &st)
{
    st.shell.RxWork.clear();
    st.shell.BufferRx.clear();
    st.shell.NuoviDatiRx = false;
    st.ex.RxTail.clear();  // what the receive text kept of a cut frame goes with it
    lnk::ClearRx(st.link);
    return 0;
}

bool IdentToHex(AppState &st, QString &text)
{
    return lnk::IdentToHex(st.link, st.par.ParamSet.IdentBytes, text);
}

// InitDefaults relies on a malformed text leaving the Ident unchanged, since it ignores the
// result.
bool HexToIdent(AppState &st, const QString &text)
{
    return lnk::HexToIdent(text, st.par.ParamSet.IdentBytes);
}

}  // namespace params
