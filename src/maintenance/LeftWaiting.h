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

}  // namespace maintenance
