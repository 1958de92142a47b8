#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <QByteArray>
#include <QString>

#include "link/Clock.h"
#include "link/Scrambler.h"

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
    // The handshake nonces of the last link made: the board scrambles what it
    // sends on its own with them until a new handshake reaches it.
    std::array<uint8_t, 4> LinkPcNonce{};
    std::array<uint8_t, 4> LinkDevNonce{};

    // Expected reply lengths on the wire, set by IniReplyLengths.
    int16_t LenRxINst = 0, LenRxOTst = 0;
    int16_t LenRxBTst = 0, LenRxACst = 0, LenRxSNst = 0, LenRxTPst = 0;
    int16_t LenRxANlv = 0, LenRxALst = 0, LenRxANst = 0, LenRxSYst = 0, LenRxTOTc = 0;
    int16_t LenRxTIME = 0;
    int16_t LenRxVERS = 0;
    int16_t LenRxEVNT = 0;
    int16_t LenRxAck = 0;
    int16_t LenRxHand = 0;
    int16_t LenRxSync = 0;
    int16_t LenRxSpont = 0;
    int16_t LenRxSpontBreve = 0;

    // Frames of the board's that passed CheckRxFrame since the start: a
    // belief that the board speaks no frames (its upload mode) holds while
    // this count stays where it was when the belief began.
    uint32_t FramesPassed = 0;

    // The Ident's battery class, recomputed by IdentToHex.
    bool LowBattClass = false;
    // The PC's date and time as "dd/MM/yyyy hh:mm:ss", refreshed by IsLeapYear
    // and the clock encoder.
    QString PcDateTime;

    // Source of the random frame and handshake nonces, and of "now". Tests
    // replace them to make frames and time stamps repeatable.
    std::function<uint32_t()> NonceSource = [] { return RandomNonce(); };
    ClockSource Clock = SystemNow;
    SteadySource Steady = SystemSteadyMs;

    // The serial port and the beeper the link writes to (owned elsewhere).
    Port *PortaSeriale = nullptr;
    Beeper *beeper = nullptr;
};
