#pragma once
// steered_projectile_record: 8 records of 36 bytes from guest 0x628032 inside
// game_state_region. Every field is a 32-bit word; positions in 1/512 pixel,
// y downward.
#include "host/core/types.h"

namespace steered_projectile_record {
constexpr u32 first = 0x628032, size = 36, count = 8;
constexpr u32 at(u32 n) { return first + size * n; }
constexpr u32 x = 0x00;                 // i32, 0 = free record
constexpr u32 y = 0x04;                 // i32
constexpr u32 previous_x = 0x08;        // i32, x before the tick's move
constexpr u32 previous_y = 0x0c;        // i32
constexpr u32 speed_x = 0x10;           // i32, 1/512 pixel per game tick
constexpr u32 speed_y = 0x14;           // i32, 1/512 pixel per game tick, negative upward
constexpr u32 sprite = 0x18;            // u32, guest address of the image queued for it
constexpr u32 launch_code = 0x1c;       // u32, 0 unguided, 2 steered, 1, 34, 56; a volley shot's tool state
constexpr u32 flight_countdown = 0x20;  // i32, lowered by 1 a tick
}  // namespace steered_projectile_record
