/*
 * Turns list choices for inputs, armed states and command outputs into ParamSet values and marks
 * what differs from ParamSetRead. CheckImpianti only tests, so it has to run before
 * ChooseInputTreatment, which repeats neither of its tests. They share INTPImpianto:
 * ChooseInputTreatment fills it, CheckImpianti and ChooseArmedState read it.
 */
#include "editor/rules/PlantInputs.h"

#include "editor/rules/Marking.h"

namespace editor {

int PlantLimit(const ParGPRS &p)
{
    return p.Protocollo == 1 ? 2 : 4;
}

PlantCheck CheckImpianti(const ParGPRS &p, const std::array<int, 8> &lists, int entry, bool skipTaken)
{
    int plants = 0;
    for (int e : lists)
        if (e >= kFirstPlantEntry && e < kFirstPlantEntry + 4)
            ++plants;
    // The count comes from the lists, not from INTPImpianto, because the new choice is not stored
    // yet. Under protocol 1, lists showing 4, 5 and 6 give 3 > 2 and are refused.
    if (plants > PlantLimit(p))
        return PlantCheck::TooManyPlants;
    if (!skipTaken && entry >= kFirstPlantEntry && entry < kFirstPlantEntry + 4
        && PlantHasInput(p.INTPImpianto[size_t(entry - kFirstPlantEntry)]))
        return PlantCheck::PlantAlreadyTaken;
    return PlantCheck::Accepted;
}

void ChooseInputTreatment(ParamState &par, int index, int entry)
{
    ParGPRS &p = par.ParamSet;
    const ParGPRS &r = par.ParamSetRead;
    if (index >= 8 && index < 12) {
        p.INTPAn[size_t(index - 8)] = entry == 0 ? 3 : 0;
        MarkIfChanged(par, ParIdx::INTP, p.INTPAn != r.INTPAn);
        return;
    }
    if (index < 0 || index >= 8 || entry < 0 || entry > 7)
        return;
    p.INTP[size_t(index)] = uint8_t(entry);
    const uint8_t input = uint8_t(index + 1);
    const int plant = entry >= kFirstPlantEntry ? entry - kFirstPlantEntry : -1;
    // Keeps an input on one plant at most. Moving input 3 from plant 1 to plant 2 (index 2, entry
    // 5) clears element 0 and writes 3 into element 1. An entry below 4 leaves plant at -1, which
    // matches no element, so the input is only released.
    for (int q = 0; q < 4; ++q) {
        uint8_t &held = p.INTPImpianto[size_t(q)];
        if (q == plant)
            held = input;
        else if (held == input)
            held = 0;
    }
    // The plant assignment travels inside INTP, so a moved input marks it too.
    const bool differs = p.INTP[size_t(index)] != r.INTP[size_t(index)] || p.INTPImpianto != r.INTPImpianto;
    MarkIfChanged(par, ParIdx::INTP, differs);
    MarkIfChanged(par, ParIdx::INPL, differs);
}

void ChooseArmedState(ParamState &par, int plant, int entry)
{
    if (plant < 0 || plant >= 4 || (entry != 0 && entry != 1))
        return;
    ParGPRS &p = par.ParamSet;
    if (!PlantHasInput(p.INTPImpianto[size_t(plant)]))
        return;
    p.INPL[size_t(plant)] = entry == 0;
    MarkIfChanged(par, ParIdx::INPL, p.INPL[size_t(plant)] != par.ParamSetRead.INPL[size_t(plant)]);
}

void ChooseCommandOutput(ParamState &par, int plant, int entry)
{
    if (plant < 0 || plant >= 4 || entry < 0 || entry > 8)
        return;
    ParGPRS &p = par.ParamSet;
    p.OUSY[size_t(plant)] = uint8_t(entry);
    // Choosing the read value again leaves elements 4..7 and any earlier mark as they are.
    if (p.OUSY[size_t(plant)] != par.ParamSetRead.OUSY[size_t(plant)]) {
        for (size_t e = 4; e < 8; ++e)
            p.OUSY[e] = 0;
        MarkIfChanged(par, ParIdx::OUSY, true);
    }
}

}  // namespace editor
