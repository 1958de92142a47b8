#pragma once
// The engine's steps by group, called by InputOutput's dispatch. Internal to
// the maintenance library.
#include <cstdint>
#include <QByteArray>
#include <QString>

struct AppState;

namespace maintenance {
struct StatusPaint;
}

namespace maintenance::steps {

// Single status reads, writes, events, general status, restart (TargetReads.cpp).
// True when the state belongs to this group (its step ran).
bool RunReadStep(AppState &st, int state);
// Link handshake, firmware version, answers to the board's frames (TargetLink.cpp).
bool RunLinkStep(AppState &st, int state);
// The modem test in transparent mode (TargetModem.cpp): kNotModem when the
// state is not this group's, kModemRan, or kLeaveAtOnce (no step end).
inline constexpr int kNotModem = 0, kModemRan = 1, kLeaveAtOnce = 2;
int RunModemStep(AppState &st, int state);

// Shared by the groups.
void SetLastReq(AppState &st, const char *code4, int first, int count);
// The good reply's records kept for the window, StatoImpianti from a SYst record.
void KeepReply(AppState &st, int16_t state);
// What a walk or a reset paints on lablEVENTI (the engine keeps that label's
// text), the blinking it starts and the plant states it carries.
void ApplyEventiPaint(AppState &st, const StatusPaint &paint);
// modRdWrID3.ResetStatusLabels(group): lablEVENTI here, the rest by the window.
void ResetLabels(AppState &st, int group);
// The board passes the line to its modem from now, for 10 minutes.
void MarkTransparent(AppState &st);
// What arrives at idle is the modem's: the scan window is open on a
// transparent board, or its 10 minutes have not run out since.
bool StillTransparent(const AppState &st);
// The belief ran out (its 10 minutes, another port chosen): ended, the
// modem test with it and the scan window told. True when it did now.
bool NoteTransparentEnd(AppState &st);
// A frame of the board's own met while it counted as transparent: the belief
// and the modem test end, the scan window told.
void EndTransparentOnFrame(AppState &st);
// Does the received text end with (`anywhere`: hold) a frame of the board's
// own (a status message, its handshake, a SYNC) that passes the frame check?
// What came around it goes; the frame is left alone in the receive text.
bool FrameFromBoard(AppState &st, bool anywhere);
// The modem echoed a frame sent to the board: it is transparent.
void EchoMet(AppState &st);
// What the echo says, with the way back.
QString TextModemEcho();
// The three beeps of a complete but bad reply.
void BadReplyBeeps(AppState &st);
// The frame check; the exact wire length when exactLen > 0; for a read
// reply, its first record's code against the request's (LastReqCode).
bool ReplyPasses(AppState &st, bool ackExpected, int exactLen);

// What arrived in a reply wait, with every whole status message of the
// board's own ahead of the reply or behind it (or begun before the request
// went out) counted, shown, acknowledged and taken out, so that the reply is
// judged on its own. True while a cut message may still be coming: its rest
// is waited for a few ticks, then the reply is judged alone and the piece
// dropped. A text of a read reply's length is judged at once only when it
// reads as that reply (passing its check or garbled on the line).
bool SetAsideStatusMessages(AppState &st, bool timeUp);
// While a handshake reply is awaited: the status messages ahead of it (under
// the keys of the link before) counted and shown, their acknowledgements
// owed to the new link; what follows it kept (SpontaneeInAttesa) for that
// link; the reply judged alone. True while the reply may still be coming
// behind a message.
bool SplitHandshakeReply(AppState &st, bool timeUp);
// The acknowledgements owed to the messages that came ahead of the handshake
// reply, sent once the link stands.
void AcknowledgeAfterLink(AppState &st);
// The wire length of a whole status message at the head of `b` under the
// link's present keys, 0 when there is none.
int StatusMessageLen(const AppState &st, const QByteArray &b);
// A status message (descrambled in RxBuf) counted and shown, its sender
// taken: the same whether it came at idle or beside a command's reply.
void TakeStatusMessage(AppState &st);

// The link a command made first has been made and the version read: that
// command starts now, when this board offers it; false when it does not.
bool StartCommandAfterLink(AppState &st);

}  // namespace maintenance::steps
