#pragma once
// The values of the maintenance engine's StatoTarget and the firmware
// upload's PassoUpLoad that the pump tests. The numbers are the engines' own
// names for their steps and never change.
#include <cstdint>

namespace maintenance::TargetState {

inline constexpr int16_t None = 0;            // no request and not listening
inline constexpr int16_t RequestFirst = 1000; // a request under way: 1000..1237
inline constexpr int16_t CsqPoll = 1235;      // field-strength request "AT+CSQ"
inline constexpr int16_t RequestLast = 1237;
inline constexpr int16_t Listening = 1500;    // idle, listening for spontaneous messages

constexpr bool IsRequest(int s) { return s >= RequestFirst && s <= RequestLast; }

}  // namespace maintenance::TargetState

namespace maintenance::UpLoadStep {

inline constexpr int16_t Idle = 0;
inline constexpr int16_t First = 1;
inline constexpr int16_t Connect = 1;       // send U while the connect window is open
inline constexpr int16_t ConnectReply = 2;  // wait for the reply to U
inline constexpr int16_t SendBlock = 3;     // send W for the block at UpLoadOffset
inline constexpr int16_t BlockReply = 4;    // wait for the reply to W
inline constexpr int16_t SendEnd = 5;       // send X
inline constexpr int16_t EndReply = 6;      // wait for the reply to X
inline constexpr int16_t Last = 10;  // the pump calls the upload step while 1..10 (7..10 do nothing)

constexpr bool IsRunning(int s) { return s >= First && s <= Last; }

}  // namespace maintenance::UpLoadStep
