#pragma once
// bouncing_projectile_record: the one bouncing projectile, 36 bytes at guest
// 0x628176 inside game_state_region (the routines address it as record 0).
// Every field is a 32-bit word; positions in 1/512 pixel, y downward.
#include "host/core/types.h"

namespace bouncing_projectile_record {
constexpr u32 first = 0x628176, size = 36, count = 1;
constexpr u32 at(u32 n) { return first + size * n; }
constexpr u32 x = 0x00;            // i32, 0 = no projectile
constexpr u32 y = 0x04;            // i32
constexpr u32 previous_x = 0x08;   // i32, x before the tick's move
constexpr u32 previous_y = 0x0c;   // i32
constexpr u32 speed_x = 0x10;      // i32, 1/512 pixel per game tick, positive to the right
constexpr u32 speed_y = 0x14;      // i32, 1/512 pixel per game tick, positive downward
constexpr u32 sprite = 0x18;       // u32, guest address of the image queued for it
constexpr u32 timer = 0x1c;        // i32, game ticks; the projectile ends below 1
constexpr u32 launch_code = 0x20;  // i32, how it flies, ends and is drawn (4, 11, 36, 54, 67)
}  // namespace bouncing_projectile_record
