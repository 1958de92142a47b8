#pragma once
// What the board is left in when the program closes now: a state the board
// does not leave by itself, which the person must be told of, with what
// brings the board back, before the words on screen go with the program.
#include <QString>

struct AppState;

namespace maintenance {

enum class LeftIn {
    Nothing,
    UpLoadMode,   // it accepted the upload's connection, and no upload was completed since
    Transparent,  // the modem test (or a survey) left it passing the line to its modem
};
LeftIn BoardLeftIn(const AppState &st);

// The board's upload mode as the tool believes it (MaintState::UpLoadMode).
// It begins when the board accepts the connection; it holds, whatever
// window closes, until the board shows otherwise: a frame of its own that
// passes its check (a handshake reply, a reply, a status message: the board
// was reset), or the tool's own reset of the simulated board; until an
// upload is completed; or until the line may hold another board (a loss of
// the port with the upload window closed, another port).
void BeginUpLoadMode(AppState &st);
void EndUpLoadMode(AppState &st);
bool BoardInUpLoadMode(const AppState &st);
// A command that speaks to the board (READ, PROGRAM, the event read, every
// maintenance command) is refused once while the board waits in its upload
// mode: true, with the words in the status, nothing sent. The repeat goes
// to the board (only the person knows it has been reset as told).
bool RefusedForUpLoadMode(AppState &st);
QString TextRefusedForUpLoadMode(const AppState &st);

// The main window's question on its close box: what the board is left in,
// what to do, and whether to close all the same ("Sì" closes, "No" stays).
// Empty for LeftIn::Nothing.
QString TextCloseQuestion(LeftIn left);
QString TextCloseQuestion(const AppState &st, LeftIn left);

// The way the board is brought back to its normal functions: its reset
// button; in demo mode the simulated board's restart, which the COM
// window's reopening of it gives.
QString TextResetWay(const AppState &st);
// The same as the upload's advice says it, of the board: "RESETTARLA".
QString TextResetIt(bool demoMode);
// The wait that also brings a transparent board back, said only when a
// survey counted the board's 10 minutes; empty otherwise.
QString TextTenMinutes(const AppState &st);

// The reset reminder for a board the modem test left transparent: `ended`
// (what ended), then the reset that brings the board back.
QString TextResetReminder(const QString &ended);
QString TextResetReminder(const AppState &st, const QString &ended);

// The main window's status once the maintenance window has closed: what the
// board is left in (upload mode, transparent) and what brings it back, ahead
// of the function's end.
QString TextTestEnded(const AppState &st);

// Demo mode: the tool has restarted the simulated board (the COM window
// reopened it). It speaks frames again: neither its upload mode nor its
// transparency holds any more.
void SimulatedBoardReset(AppState &st);

}  // namespace maintenance
