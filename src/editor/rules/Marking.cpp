/*
 * Turns a caller's comparison into a mark on the parameter table, ignoring indexes outside it.
 */
#include "editor/rules/Marking.h"

namespace editor {

bool MarkIfChanged(ParamState &par, int index, bool differs)
{
    if (index < 0 || index >= int(par.ParamTable.size()))
        return false;
    if (differs)
        par.ParamTable[index].Modified = true;
    // An entry marked by an earlier change still gives true when differs is false.
    return par.ParamTable[index].Modified;
}

}  // namespace editor
