#pragma once
// Parameter CALD: the arming calendars of the four plants, one 141-byte
// CalendarBlock per plant.
#include <array>
#include <cstdint>

struct AppState;
struct ParGPRS;

inline constexpr int CalendarBlockLen = 141;
using CalendarBlock = std::array<uint8_t, CalendarBlockLen>;

namespace params {
// The block of plant p (0..3) as it travels.
CalendarBlock CalendarBlockOf(const ParGPRS &set, int p);
// Writes the block of plant p into TxBuf bytes 15..155 (write-request data).
void BuildCalendarBlock(AppState &st, int p);
}  // namespace params

namespace params {
// Decodes the block of plant p at RxBuf[ofs] into ParamSet. With check, the
// record header must name plant p and hold one (Len up to 141) or four (up to
// 564) blocks, and at least the one block decoded. False, nothing changed,
// when go is false, the check fails or the block does not lie inside the
// valid bytes of RxBuf.
bool ReadCALD(AppState &st, int16_t &p, bool go, int ofs, bool check);
}  // namespace params
