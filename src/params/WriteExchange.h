#pragma once
// The programming exchange: every modified entry of the parameter table is
// written in table order, acknowledged and committed into ParamSetRead.
// Also the outcome display of the window's own 50 ms timer TimerOnda.

struct AppState;

namespace params {

// One step of the programming exchange (ExchangeState 400..599).
void WriteParamID3(AppState &st);

// Timer handler of TimerOnda: turns ReadDone / ProgDone into the outcome
// text, and disables the timer when KeepTimerOnda is clear.
void TimerOnda_Timer(AppState &st);

// TimerOnda enabled or disabled (the window's QTimer follows).
void EnableTimerOnda(AppState &st, bool on);

}  // namespace params
