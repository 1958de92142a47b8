#pragma once
// The entries of the parameter table that a test's actions left marked for
// programming, in table order (and as a set, for tables of expected marks).
#include <set>
#include <vector>

#include "params/ParamState.h"

inline std::vector<int> Marked(const ParamState &par)
{
    std::vector<int> out;
    for (int i = 0; i < ParIdx::Count; ++i)
        if (par.ParamTable[size_t(i)].Modified)
            out.push_back(i);
    return out;
}

inline std::set<int> MarkedSet(const ParamState &par)
{
    const std::vector<int> v = Marked(par);
    return {v.begin(), v.end()};
}

inline bool IsMarked(const ParamState &par, int i)
{
    return par.ParamTable[size_t(i)].Modified;
}
