#pragma once
// The debris particles: particle_record, 1024 packed records of 18 bytes
// from guest 0x4c0f50 (the fields lie at unaligned addresses), in 8 groups of
// 128, group g belonging to explosion record g; particle_group_flags, one
// dword per group (0 = free); and debris_colour_table, directly behind the
// flags, four colour slots per group. None of it lies in game_state_region.
#include "host/core/types.h"

namespace particle_record {
constexpr u32 first = 0x4c0f50, size = 18, count = 1024;
constexpr u32 group_size = 128, group_count = 8;
constexpr u32 at(u32 i) { return first + size * i; }
constexpr u32 x = 0;         // i32, 1/512 pixel, 0 = free record
constexpr u32 y = 4;         // i32, 1/512 pixel
constexpr u32 speed_x = 8;   // i32, 1/512 pixel per tick
constexpr u32 speed_y = 12;  // i32, 1/512 pixel per tick, positive downward
constexpr u32 colour = 16;   // u8, palette index
constexpr u32 bounces = 17;  // u8, rebounds so far; the sixth frees the record
constexpr u32 last_bounce = 6;
}  // namespace particle_record

namespace particle_group_flags {
constexpr u32 first = 0x4ed090, count = 8;
constexpr u32 at(u32 g) { return first + 4 * g; }  // u32, 0 free, else 1, 50 or a camera_hold value
}  // namespace particle_group_flags

namespace debris_colour_table {
constexpr u32 first = 0x4ed0b0, size = 16, count = 8;
constexpr u32 at(u32 g) { return first + size * g; }
constexpr u32 slot(u32 g, u32 r) { return at(g) + 4 * r; }  // u32, palette colour in the low byte
constexpr u32 slots = 4;
constexpr u32 first_default = 65;  // the slots' colours before any sampling: 65, 66, 67, 68
}  // namespace debris_colour_table
