#pragma once
// The last step of every editor handler: a value stored into ParamSet marks
// its parameter for programming when it now differs from the as-read copy.
// No handler clears a mark: a value changed back to the read one stays marked.
#include "params/ParamState.h"

namespace editor {

// Marks table entry index when differs; true when it is marked afterwards.
bool MarkIfChanged(ParamState &par, int index, bool differs);

// Stores value into the ParamSet field and marks entry index when the field
// now differs from the same field of ParamSetRead.
template <typename T>
bool StoreAndMark(ParamState &par, int index, T ParGPRS::*field, const T &value)
{
    par.ParamSet.*field = value;
    return MarkIfChanged(par, index, !(par.ParamSet.*field == par.ParamSetRead.*field));
}

}  // namespace editor
