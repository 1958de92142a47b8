#pragma once
// Small steps shared by the codec files of entries 28..77: the working and
// the committed set, the table flags, and the plain commit steps.
#include "params/ParGPRS.h"
#include "AppState.h"

namespace params::CodecCommon {

inline ParGPRS &Set(AppState &st) { return st.par.ParamSet; }
inline ParGPRS &SetRead(AppState &st) { return st.par.ParamSetRead; }
inline bool Modified(AppState &st, int N) { return st.par.ParamTable[N].Modified; }
inline void MarkModified(AppState &st, int N) { st.par.ParamTable[N].Modified = true; }
inline void DonePending(AppState &st, int N) { st.par.ParamTable[N].Pending = false; }

// Commit step of a code that carries one field: the committed set takes it.
template <auto F>
void Commit(AppState &st, int) { SetRead(st).*F = Set(st).*F; }

// Commit step of a code the set does not keep.
inline void CommitNothing(AppState &, int) {}

}  // namespace CodecCommon
