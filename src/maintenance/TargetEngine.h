#pragma once
// The maintenance test engine of formTarget: one call of InputOutput is one
// step of the command in StatoTarget (request sent, or reply examined);
// Spontanea examines what the board sent on its own while the engine is
// idle (1500). The pump calls both; cmdread_Click starts a command.
//
// Results land in AppState: the step's text in maint.TestoStatoTarget (and,
// after every step, in shell.lablWarning), the window's texts and buttons in
// maint.Target, each good status reply's records in maint.StatusRecords (and
// through TargetUi::statusReply), the event memory in events.EventRaw (decoded
// into events.EventTable) and rec.ParamText, the board's identity and version in par.ParamSet.
#include <QByteArray>
#include <QString>

struct AppState;

namespace maintenance {

class TargetUi;

// Command indices of cmdread_Click (the buttons of the window).
namespace Cmd {
inline constexpr int Inputs = 0;        // "Lettura stato ingressi e stato alimentazioni"
inline constexpr int Analog = 1;        // "Lettura valori analogici e stato soglie"
inline constexpr int Outputs = 2;       // "Lettura stato uscite"
inline constexpr int Events = 3;        // "Lettura eventi"
inline constexpr int SwitchOutputs = 4; // "Attivazione uscite"
inline constexpr int Link = 5;          // "Link"
inline constexpr int Plants = 6;        // "Lettura stato impianti"
inline constexpr int SetClock = 7;      // "Set Data e Ora"
inline constexpr int SetControl = 8;    // "Cambia stati di controllo"
inline constexpr int ReadControl = 9;   // "Lettura stati di controllo"
inline constexpr int UpLoad = 10;       // "Aggiornamento FW"
inline constexpr int General = 11;      // "Lettura stato generale"
inline constexpr int Scan = 12;         // "Scansione rete"
inline constexpr int ModemSurvey = 13;  // from formSCAN
inline constexpr int ModemTest = 14;    // from formSCAN
inline constexpr int Diagnostics = 15;  // "Lettura diagnostica connessioni"
inline constexpr int Restart = 22;      // "Riavvia Periferica"
}  // namespace Cmd

// The engine's part of the window's load step: FormAperti.Target, reply
// lengths, a fresh PC nonce, counters and records cleared, the buttons of a
// window just opened (Link, Scansione rete, Aggiornamento FW), the identity
// boxes from CodiceCorrente and IdentText, StatoTarget 1500.
void LoadTarget(AppState &st);
// The engine's part of the window's unload step: FormAperti.Target cleared,
// and the board no longer counted as transparent.
void UnloadTarget(AppState &st);

// formTarget.SetTargetId: the identity boxes into ParamSet: the code (up to
// 999999; false, code unchanged, above it) and the address unless
// identOnly, the Ident when the box holds 8 hexadecimal digits.
bool SetTargetId(AppState &st, bool identOnly);
// The message of a code refused by SetTargetId.
QString TextCodeRange();

// formTarget.InputOutput: one step of the engine, then the step end.
void InputOutput(AppState &st);
// formTarget.Spontanea: one examination of the received text at 1500.
void Spontanea(AppState &st);
// formTarget.cmdread_Click: starts command `index` (Cmd above).
void cmdread_Click(AppState &st, int index);
// formTarget.EnableCmd: the saved flags of commands 0..12 set.
void EnableCmd(AppState &st);
// formTarget.RestoreCmdIO: the buttons from the saved flags, busy indicator off.
void RestoreCmdIO(AppState &st);

// The request cycle (used by every step).
// kind 0 read request from LastReqCode/ReadItem; 1..6 the first len bytes of
// TxBuf; 7 TxLen bytes. False with LabelWarn's text and StatoTarget 1500
// when the kind is unknown or the port closed.
bool SendRequest(AppState &st, int kind, int len);
// True when the reply is complete; otherwise counts the time-out, arms the
// resend, or ends the command with timeoutText.
bool WaitReply(AppState &st, const QString &timeoutText);
void TakeRxData(AppState &st);
void DiscardRx(AppState &st);
// formEventi.WaitEndFunction(code) while the event viewer is loaded.
void NotifyEventi(AppState &st, int code);

// The upload window's text when the version read got no reply.
QString TextVersionNoReply();

// The board's clock as lablTargetTime shows it, from the seven TIME data
// bytes (hour, minute, second, weekday, day, month, year of the century).
QString TargetTimeText(const uint8_t *time7);

TargetUi &Ui(AppState &st);

// The serial port is open: the port itself when there is one, else the
// shell's flag.
bool PortOpen(const AppState &st);

}  // namespace maintenance
