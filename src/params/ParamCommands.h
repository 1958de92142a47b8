#pragma once
// The READ, PROGRAM and restart commands of the parameter window: their
// preconditions and refusals (texts in the main window's status label) and
// the state they prepare; the pump then runs the exchange step by step.

struct AppState;

namespace params {

// READ: put off while the board is busy (params/PutOffRead.h), else StartRead.
void cmdread_Click(AppState &st);
// The read itself: its refusals (port closed, GSM-ID2), then ExchangeState 300.
void StartRead(AppState &st);
// PROGRAM: refusals in order, then the change check and ExchangeState 400.
// Returns true when programming started.
bool cmdPROG_Click(AppState &st);
// Restart of the board (ExchangeState 312).
void cmdBOOT_Click(AppState &st);

// The state half of the parameter window's load step: defaults, identity
// boxes, the parameter table, the idle exchange and its commands.
void LoadExchangeState(AppState &st);

// True when the serial port is open; otherwise the label says so.
bool CheckLink(AppState &st);
// Clears the diagnostic transmissions the enabled vectors cannot carry.
void AllineaDiagnostica(AppState &st);

}  // namespace params
