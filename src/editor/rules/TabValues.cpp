/*
 * Works on the parameter set in memory: one group of functions turns stored values into list
 * entries and captions, another pulls them back into their allowed range, and a third stores what
 * the user picks. Corrections and choices write straight into ParamSet, and parameters to be
 * flagged go through the Marking helpers under their ParIdx. A plant number is used as an array
 * index without a check, so callers must pass a valid one.
 */
#include "editor/rules/TabValues.h"

#include "editor/rules/Marking.h"
#include "editor/rules/PlantInputs.h"

namespace editor {

int ListEntry(int value, int count)
{
    return value >= 0 && value < count ? value : -1;
}

bool BoardWithoutMeasures(const ParGPRS &p)
{
    // 48 keeps bits 4 and 5, and 16 is bit 4 alone: 0x5F gives 16 and matches, 0x70 gives 48 and
    // does not.
    return (p.FWnt[2] & 48) == 16;
}

int AnalogEntry(uint8_t intpAn)
{
    return intpAn == 3 ? 0 : 1;
}

void ClampHysteresis(ParGPRS &p)
{
    if (p.INHY > 20)
        p.INHY = 20;
}

bool ForceAnalogOnRequest(ParamState &par)
{
    bool changed = false;
    for (uint8_t &t : par.ParamSet.INTPAn)
        if (t != 3) {
            t = 3;
            changed = true;
        }
    MarkIfChanged(par, ParIdx::INTP, changed);
    return changed;
}

void ClampPulseTimes(ParGPRS &p)
{
    for (int32_t &ms : p.OUTT)
        if (ms > 25000)
            ms = 25000;
}

int32_t CorrectPlantFilter(ParamState &par, int plant)
{
    // A reference, so a correction lands in ParamSet and the return value already includes it.
    // With an input present only 0 is replaced; a time of 1 stays.
    int32_t &s = par.ParamSet.ISDL[size_t(plant)];
    const bool hasInput = PlantHasInput(par.ParamSet.INTPImpianto[size_t(plant)]);
    if (!hasInput && s > 0) {
        s = 0;
        MarkIfChanged(par, ParIdx::ISDL, true);
    } else if (hasInput && s == 0) {
        s = 2;
        MarkIfChanged(par, ParIdx::ISDL, true);
    }
    return s;
}

QString PlantInputText(const ParGPRS &p, int plant)
{
    const uint8_t n = p.INTPImpianto[size_t(plant)];
    if (!PlantHasInput(n))
        return QStringLiteral(" Nessuno");
    return QStringLiteral(" Ingresso n°") + QString::number(n);
}

int CommandOutputEntry(const ParGPRS &p, int plant)
{
    return ListEntry(p.OUSY[size_t(plant)], 9);
}

QString CommandOutputState(const ParGPRS &p, int plant)
{
    const int k = p.OUSY[size_t(plant)];
    // Outputs count from 1 but OUTM from 0, so output 8 reads OUTM[7]; without this check 0 would
    // index before the array.
    if (k < 1 || k > 8)
        return QString();
    return p.OUTM[size_t(k - 1)] ? QStringLiteral(" Impulso") : QStringLiteral(" Chiusura");
}

void ChooseHysteresis(ParamState &par, int entry)
{
    if (entry < 0 || entry > 20)
        return;
    StoreAndMark(par, ParIdx::INHY, &ParGPRS::INHY, uint8_t(entry));
}

void ChooseTamper(ParamState &par, int entry)
{
    if (entry < 0 || entry > 8)
        return;
    par.ParamSet.Tamper = uint8_t(entry);
}

void ChooseJammer(ParamState &par, int option)
{
    if (option != 0 && option != 1)
        return;
    ParGPRS &p = par.ParamSet;
    p.JAMM = option == 0;
    if (!p.JAMM) {
        p.ALsm[2] = false;
        // ALsm[2] has just become false, so it differs from the read set exactly when the read
        // value was true.
        MarkIfChanged(par, ParIdx::ALsm, par.ParamSetRead.ALsm[2]);
    }
    if (p.JAMM != par.ParamSetRead.JAMM) {
        MarkIfChanged(par, ParIdx::JAMM, true);
        MarkIfChanged(par, ParIdx::MNPL, true);
        MarkIfChanged(par, ParIdx::DCMN, true);
    }
}

}  // namespace editor
