#pragma once
#include <cstdint>
#include "params/ParGPRS.h"

// Parameter exchange state.
struct ParamState {
    ParGPRS ParamSet;
    ParGPRS ParamSetRead;
    ParGPRS ParamSetDefault;
    int16_t ExchangeState = 99;
    int16_t ExpectedRxLen = 0;
};
