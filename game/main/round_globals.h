#pragma once
// round_globals_block: words of the game's initialised data read by the round
// and the playfield.
#include "host/core/types.h"

namespace krnx::round_globals_block {
constexpr u32 near_backdrop_top_row = 0x45f698;  // i32, near backdrop row at view row 0 when view y is 0
constexpr u32 far_backdrop_top_row = 0x45f69c;   // i32, far backdrop row at view row 0 when view y is 0
}  // namespace krnx::round_globals_block
