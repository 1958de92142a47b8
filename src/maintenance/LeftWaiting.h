#pragma once
// What the board is left in when the program closes now: a state the board
// does not leave by itself, which the person must be told of, with what
// brings the board back, before the words on screen go with the program.
#include <QString>

struct AppState;

namespace maintenance {

enum class LeftIn {
    Nothing,
    UpLoadMode,   // it accepted the upload's connection, or a transfer began and did not end
    Transparent,  // the modem test (or a survey) left it passing the line to its modem
};
LeftIn BoardLeftIn(const AppState &st);

// The main window's question on its close box: what the board is left in,
// what to do, and whether to close all the same ("Sì" closes, "No" stays).
// Empty for LeftIn::Nothing.
QString TextCloseQuestion(LeftIn left);

// The reset reminder for a board the modem test left transparent: `ended`
// (what ended), then the reset that brings the board back.
QString TextResetReminder(const QString &ended);

// The main window's status once the maintenance window has closed: what the
// board is left in (upload mode, transparent) and what brings it back, ahead
// of the function's end.
QString TextTestEnded(const AppState &st);

}  // namespace maintenance
