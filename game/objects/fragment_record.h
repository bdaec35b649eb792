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
// Set by the launchers: the kind for good, the fuse and the spin from 0.
constexpr u32 fragment_kind = 0x10;  // u32, 0, 54 or 67: how it explodes and is drawn
constexpr u32 fuse_count = 0x14;     // i32, the fuse of kind 67
constexpr u32 spin_angle = 0x18;     // u32, 0-127, the animation frame
}  // namespace fragment_record
