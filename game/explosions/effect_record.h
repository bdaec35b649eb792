#pragma once
// The secondary effects: effect_record, 128 records of 24 bytes from guest
// 0x64a9b0 in 8 groups of 16, group g belonging to explosion record g, and
// effect_group_flags directly behind them, one dword per group (0 = free).
// Neither lies in game_state_region.
#include "host/core/types.h"

namespace effect_record {
constexpr u32 first = 0x64a9b0, size = 24, count = 128;
constexpr u32 group_size = 16, group_count = 8;
constexpr u32 at(u32 i) { return first + size * i; }
constexpr u32 x = 0;         // i32, 1/512 pixel, 0 = free record
constexpr u32 y = 4;         // i32, 1/512 pixel
constexpr u32 speed_x = 8;   // i32, 1/512 pixel per tick; positive picks the right-moving sheet
constexpr u32 speed_y = 12;  // i32, 1/512 pixel per tick, positive downward
constexpr u32 age = 16;      // u32, +4 a tick, freed at 128; age / 16 is the frame 0..7
constexpr u32 variant = 20;  // u32, effect_variant_word when started; not read
constexpr u32 lifetime = 128, age_step = 4;
}  // namespace effect_record

namespace effect_group_flags {
constexpr u32 first = 0x64b5b0, count = 8;
constexpr u32 at(u32 g) { return first + 4 * g; }  // u32, 0 free, else 1, 50 or a camera_hold value
}  // namespace effect_group_flags
