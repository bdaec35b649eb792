#pragma once
// walker_record: one record of 44 bytes at guest 0x6287d2, inside
// game_state_region; positions in 1/512 pixel, x 0 = no walker.
#include "host/core/types.h"

namespace walker_record {
constexpr u32 first = 0x6287d2, size = 44;
constexpr u32 x = 0x00;  // i32, 0 = no walker
constexpr u32 y = 0x04;  // i32
}  // namespace walker_record
