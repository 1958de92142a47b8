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
inline constexpr int16_t Last = 10;  // the pump calls the upload step while 1..10

constexpr bool IsRunning(int s) { return s >= First && s <= Last; }

}  // namespace maintenance::UpLoadStep
