#pragma once
// mine_record: 24 records of 40 bytes from guest 0x627182, inside
// game_state_region; positions in 1/512 pixel, x 0 = free.
#include "host/core/types.h"

namespace mine_record {
constexpr u32 first = 0x627182, size = 40, count = 24;
constexpr u32 at(u32 n) { return first + size * n; }
constexpr u32 x = 0x00;            // i32, 0 = free
constexpr u32 y = 0x04;            // i32
constexpr u32 speed_x = 0x10;      // i32
constexpr u32 speed_y = 0x14;      // i32
constexpr u32 motion_hold = 0x24;  // i32, counted down towards 0 by mine_tick
}  // namespace mine_record
