#pragma once
// Digital inputs as plant inputs: entries 4..7 of an input's treatment list
// make it the state input of plant 1..4. A plant holds at most one input and
// the board serves at most four plants (two under ID2).
#include <array>
#include <cstdint>

#include "params/ParamState.h"

namespace editor {

// First entry of the digital lists that names a plant ("5- Ingresso di impianto 1").
inline constexpr int kFirstPlantEntry = 4;

// A plant's input number is 1..8; 0 and the default 255 both mean none.
inline bool PlantHasInput(uint8_t input) { return input >= 1 && input <= 8; }

// Plants the board serves: 2 under ID2, 4 under ID3.
int PlantLimit(const ParGPRS &p);

enum class PlantCheck {
    Accepted,
    TooManyPlants,     // put all eight lists back to the saved entries
    PlantAlreadyTaken  // "Impianto già assegnato!": put this list back
};

// formProgGPRS.CheckImpianti. lists: the entries the eight digital lists
// show now (the new choice included; -1 for no selection). entry: the entry
// chosen. skipTaken: only the count test runs.
PlantCheck CheckImpianti(const ParGPRS &p, const std::array<int, 8> &lists, int entry, bool skipTaken);

// An accepted choice of comboTx(index): digital inputs 0..7 take the list
// entry (a plant entry assigns the input to that plant and takes it from any
// other plant), analog inputs 8..11 take entry 0 as 3 (on request) and 1 as
// 0 (threshold). Marks INTP (and INPL for a digital input) when it differs.
void ChooseInputTreatment(ParamState &par, int index, int entry);

// comboSTATOIN(plant): " Aperto" (0) or " Chiuso" (1) means armed; only for a
// plant that has an input. Marks INPL when it differs.
void ChooseArmedState(ParamState &par, int plant, int entry);

// ComboUAUT(plant): entry 0 none, k output k. A change clears the unused
// elements 4..7 and marks OUSY.
void ChooseCommandOutput(ParamState &par, int plant, int entry);

}  // namespace editor
