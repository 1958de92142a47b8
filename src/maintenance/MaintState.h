#pragma once
#include <cstdint>

#include "maintenance/MaintStates.h"

// Words of the maintenance engine and the firmware upload that the pump tests.
struct MaintState {
    int16_t StatoTarget = maintenance::TargetState::None;
    int16_t PassoUpLoad = maintenance::UpLoadStep::Idle;
    bool RipetiUpLoad = false;
    bool ModemTestMode = false;
    int16_t ContaAttesaTarget = 0;
    int16_t ContaAttesaTarget2 = 0;
    int16_t ContaAttesaUpLoad = 0;
    int16_t CsqCountdown = 0;
    bool UpLoadEseguito = false;
    uint32_t SpontPeriphCode = 0;
    uint8_t SpontPeriphAddr = 0;
};
