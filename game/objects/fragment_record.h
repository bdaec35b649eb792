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
constexpr u32 fragment_kind = 0x10;  // u32, 0 plain, 54 heavy, 67 boring: how it explodes and is drawn
constexpr u32 fuse_count = 0x14;     // i32, kind 67: 0 falling, 12 at the first contact, then down by 1 a tick
constexpr u32 spin_angle = 0x18;     // u32, 0-127, the animation frame
constexpr i32 heavy = 54, boring = 67;
}  // namespace fragment_record

// The fragments' images (frames side by side, 16 bytes apart, in sheets of
// 320-byte rows) and the crater a boring fragment digs, all game data.
namespace fragment_images {
constexpr u32 plain = 0x50d8b0;   // 3 x 3, frames 0..7
constexpr u32 heavy = 0x5205f0;   // 16 x 11, frames 0..7
constexpr u32 boring = 0x52df80;  // 7 x 16, frames 0..3
constexpr u32 crater = 0x52a400;  // 11 x 11
}  // namespace fragment_images
