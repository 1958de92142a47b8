#pragma once
#include <array>
#include <cstdint>
#include <QByteArray>

// The parameter record of one peripheral, in the form the editor uses.
struct ParGPRS {
    uint32_t PeriphCode = 0;
    uint8_t PeriphAddr = 0;
    std::array<uint8_t, 4> IdentBytes{};
    bool ModoGsm = false;
};
