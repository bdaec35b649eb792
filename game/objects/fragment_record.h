#pragma once
// fragment_record: 10 records of 28 bytes from guest 0x62706a, the start of
// game_state_region; positions in 1/512 pixel, x 0 = free.
#include "host/core/types.h"

namespace fragment_record {
constexpr u32 first = 0x62706a, size = 28, count = 10;
constexpr u32 at(u32 n) { return first + size * n; }
constexpr u32 x = 0x00;        // i32, 0 = free
constexpr u32 y = 0x04;        // i32
constexpr u32 speed_x = 0x08;  // i32
constexpr u32 speed_y = 0x0c;  // i32
}  // namespace fragment_record
