#pragma once
// What the input, output, plant and diagnostic tabs show of ParamSet, the
// corrections their fillers make, and the choices of their simple lists.
#include <QString>
#include <cstdint>

#include "params/ParamState.h"

namespace editor {

// The entry of a list of `count` entries that shows value, or -1 when the
// value is on no entry (the list then shows no selection, never another one).
int ListEntry(int value, int count);

// Boards without measures have no analog block (FWnt[2] bits 4..5 = 01).
bool BoardWithoutMeasures(const ParGPRS &p);

// Analog treatment list: entry 0 " Trasmetti solo su richiesta" for 3, any
// other value entry 1 " Trasmetti per supero soglia".
int AnalogEntry(uint8_t intpAn);

// Hysteresis above the list's 20 becomes 20, unmarked.
void ClampHysteresis(ParGPRS &p);

// Analog inputs of a board without measures are on request (3); INTP is
// marked when one changed. True when one changed.
bool ForceAnalogOnRequest(ParamState &par);

// Pulse times above 25000 ms become 25000, unmarked.
void ClampPulseTimes(ParGPRS &p);

// The filter time a plant row shows: a plant without input has none (0), a
// plant with an input at least 2 s in place of 0. A corrected value is
// stored and ISDL marked.
int32_t CorrectPlantFilter(ParamState &par, int plant);

// The text of lblImpianto: " Ingresso n°" + input, or " Nessuno".
QString PlantInputText(const ParGPRS &p, int plant);

// The command output's list entry: 0 none, k output k; -1 for a value on no entry.
int CommandOutputEntry(const ParGPRS &p, int plant);

// lablSTUSC: " Impulso" for a pulsed command output, " Chiusura" for one
// that is not, "" without a command output.
QString CommandOutputState(const ParGPRS &p, int plant);

// ComboIstMis: the entry is the hysteresis in percent; marks INHY.
void ChooseHysteresis(ParamState &par, int entry);

// comboTamper: the entry is stored; no parameter carries it, nothing marked.
void ChooseTamper(ParamState &par, int entry);

// opbJ: option 0 "SI" sets jammer detection, option 1 "NO" clears it and its
// transmission (ALsm[2], marked when read set). A changed JAMM marks JAMM,
// MNPL and DCMN, which travel with it.
void ChooseJammer(ParamState &par, int option);

}  // namespace editor
