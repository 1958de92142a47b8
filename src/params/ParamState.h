#pragma once
#include <cstdint>
#include "params/ParGPRS.h"

// The three parameter sets, the parameter table and the capability flags.
struct ParamState {
    ParGPRS ParamSet;
    ParGPRS ParamSetRead;
    ParGPRS ParamSetDefault;
};
