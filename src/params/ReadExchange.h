#pragma once
// The read exchange of the parameter window: handshake, version read, the
// three block reads, the idle acknowledgement of unsolicited frames, the
// restart command and the closing line after programming. One call = one
// step; the steps talk only through the shared state words and countdowns.
#include <QString>

struct AppState;
class ExchangeUi;

namespace params {

// One step of the read exchange (ExchangeState 99..321).
void ReadParamID3(AppState &st);

// End-of-wait test of a reply state: 0 when a good reply is in RxBuf,
// -1 when the step has nothing more to do (still waiting, or resend armed).
int FineAttesa(AppState &st);
// Moves to the next request (ok) or back for a resend; returns ok.
bool CheckRetry(AppState &st, bool ok);
// Before every request: true = send it; false = no sends left (read ended).
bool InoltraMsg(AppState &st);
// Sends the handshake; the result of SendFrame.
bool MsgHandshake(AppState &st);
// The set's identity (code, address, GSM mode of ParamSet and ParamSetRead,
// the Ident) as it stands before a handshake overwrites it: a handshake
// that fails gives it back, so a failed link costs no identity and no edit.
void KeepIdentity(AppState &st);

// Shared with the programming exchange.
// How a reply is told from what surrounds it on the line: noise ahead of the
// first sync byte is dropped (BufferRx and RxWork); when RxWork as a whole
// failed the frame check, a reply that isReply accepts at its head is taken
// (true: the reply in RxBuf, RxWork cut to it, what follows in RxFollowing),
// a frame at its head that is not the reply is dropped and the rest kept
// (a status message among them acknowledged).
void DropBeforeSync(AppState &st);
bool ReplyAtHead(AppState &st, bool (*isReply)(AppState &));
// Status messages of the board's own, each whole, at the head of RxWork:
// acknowledged and taken out of the receive text; true when one was.
bool AckLeadingStatus(AppState &st);
// What came right behind a reply, while a run goes on: a status message of
// the board's own is acknowledged; a frame the chunk cut short stays in the
// receive text (and in RxTail) for the next chunk to complete; the rest is
// dropped.
void AcknowledgeFollowing(AppState &st);
void InviaAck(AppState &st);
bool CopiaRicevuti(AppState &st);
bool CheckRisposta(AppState &st);
void LeggiVersione(AppState &st);

// The peripheral code as the closing line and the archive write it: a code
// 0..999999 padded to six digits, the "?????" of a raw code padded like any
// short text. False, text unchanged, when it has no six-character form.
bool CodeText6(QString &text);
// The code of the board as the identity boxes show it: as CodeText6, with a
// raw code as "?????" and a code of more than six digits in full (false).
bool BoardCodeText(const AppState &st, uint32_t code, QString &text);
// The status text for a code that has no six-character form.
QString CodeNot6Text(const QString &code);
// The Ident as the closing line and the archive write it: exactly 8
// hexadecimal digits, made upper case. False, text unchanged, otherwise.
bool IdentText8(QString &text);

// formProgGPRS.ClearBuffer: TxBuf bytes 0..319 = 0xFF.
void ClearBuffer(AppState &st);

// Button enabling of the window (the flags live in ExchangeVars::Cmd).
void DisabilitaComandi(AppState &st);
void AbilitaComandi(AppState &st);

// The window's status texts and hooks; a harmless default when none is set.
ExchangeUi &Ui(AppState &st);
void SetWarning(AppState &st, const QString &text);

}  // namespace params
