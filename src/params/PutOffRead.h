#pragma once
// The read a busy board put off. READ, when the board has just sent six
// single "K", does not read: it arms this read, 100 ticks (ContaRilettura)
// later. This state is its one owner, and READ and the tick ask it through
// one rule (AskReadRule):
// - armed by READ while the board is busy (the set on screen kept, to tell
//   an edit made after the click);
// - dropped by every run the person starts (a READ that reads, PROGRAM, the
//   restart), by an edit of the set made after the click, and by the
//   parameter window's load and unload;
// - waits, once due, while the calendar or the archive window is open over
//   the editor: a read under them would replace the set they show, and the
//   set they store when they close would not be the board's; and while the
//   question after a read waits for its answer in the window;
// - dropped by a loss of the port (the loss's text stays).
#include <cstdint>

#include "params/ParGPRS.h"

struct AppState;

namespace params {

struct PutOffReadState {
    // What the due read waits for.
    enum class Wait : int8_t { None, Calendar, Archive, Question };
    bool Armed = false;
    Wait WaitingFor = Wait::None;
    ParGPRS SetAtClick;  // ParamSet when READ was last put off
};

// Who asks: the person's READ, or the tick when ContaRilettura runs out.
enum class ReadAsk { Person, Tick };

// What the rule says.
enum class ReadVerdict {
    Start,    // the read starts now
    PutOff,   // the board is busy: armed (or kept) for 100 ticks
    Wait,     // due, a window is open over the editor: asked again next tick
    Dropped,  // due, but no longer wanted: nothing starts
    Nothing,  // the tick found nothing armed
};

// The one rule. For the tick, editUnderWay says that a field of the editor
// holds an edit still to reach the set (the window knows it).
ReadVerdict AskReadRule(AppState &st, ReadAsk who, bool editUnderWay = false);

// A run starts, or the window loads or unloads: no put-off read any more.
void DropPutOffRead(AppState &st);

// The tick's call when ContaRilettura runs out: the read starts when the rule says so.
void PutOffReadDue(AppState &st, bool editUnderWay = false);

// The status says what the armed read will do now (a window opened over
// the editor or closed): false, nothing written, when none is armed.
bool TellPutOffRead(AppState &st);

}  // namespace params
