#pragma once
// mine_record: 24 records of 40 bytes from guest 0x627182, inside
// game_state_region, directly followed by the creature records. Every field is
// a signed dword; positions in 1/512 pixel.
#include "host/core/types.h"

namespace krnx::mine_record {
constexpr u32 first = 0x627182, size = 40, count = 24;
constexpr u32 at(u32 n) { return first + size * n; }
constexpr u32 x = 0x00;                  // i32, 1/512 pixel, 0 = free record
constexpr u32 y = 0x04;                  // i32, 1/512 pixel
constexpr u32 previous_x = 0x08;         // i32, x before the last move
constexpr u32 previous_y = 0x0c;         // i32
constexpr u32 speed_x = 0x10;            // i32, 1/512 pixel per tick
constexpr u32 speed_y = 0x14;            // i32, gravity added every tick
constexpr u32 animation_counter = 0x18;  // i32, 0..127
constexpr u32 trigger_mode = 0x1c;       // i32, 0 placed (fuse by option), -1 dud, 1536 dropped: goes off at once
constexpr u32 fuse_timer = 0x20;         // i32, ticks x 2, 0 = not lit, lowered by 2 a tick
constexpr u32 motion_hold = 0x24;        // i32, motion countdown: 0 when laid, 7 while fast, lowered by mine_tick
constexpr u32 dud = 0xFFFFFFFFu;         // trigger_mode of a mine no creature sets off
constexpr u32 dropped = 1536;            // trigger_mode of a mine laid with the mine tool
}  // namespace krnx::mine_record
