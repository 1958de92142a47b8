#pragma once
#include <array>
#include <cstdint>
#include <QByteArray>

class Port;
class Beeper;

// Scrambler run-time keys; every member four bytes (see Scrambler.h for order).
struct ScramblerState {
    std::array<uint8_t, 4> PcNonce{};
    std::array<uint8_t, 4> DevNonce{};
    std::array<uint8_t, 4> RxNonce{};
    std::array<uint8_t, 4> TxNonce{};
    std::array<uint8_t, 4> ScrambleRegA{};
    std::array<uint8_t, 4> ScrambleRegB{};
};

struct ReadRequestItem {
    int16_t First = 0;
    int16_t Count = 0;
};

// Frame layer state (transmit/receive buffers and request bookkeeping).
struct LinkState {
    static constexpr int BufSize = 3073;
    std::array<uint8_t, BufSize> TxBuf{};
    int TxLen = 0;
    std::array<uint8_t, BufSize> RxBuf{};
    int RxLen = 0;
    std::array<uint8_t, 4> CrcReg{};

    std::array<char, 4> LastReqCode{{'F', 'F', 'F', 'F'}};
    ReadRequestItem ReadItem;
    uint8_t HandshakeLetter = '@';
    bool HandshakePending = false;
    bool CodeIsRaw = false;
    std::array<uint8_t, 4> RawCodeBytes{};
    std::array<uint8_t, 4> TxCodeBytes{};

    ScramblerState scr;

    // The serial port and the beeper the link writes to (owned elsewhere).
    Port *PortaSeriale = nullptr;
    Beeper *beeper = nullptr;
};
