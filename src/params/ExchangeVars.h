#pragma once
#include <cstdint>

// Read and programming exchange bookkeeping.
struct ExchangeVars {
    int16_t ExchangeState = 99;
    int16_t ExpectedRxLen = 0;
};
