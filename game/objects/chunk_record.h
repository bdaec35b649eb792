#pragma once
// chunk_record: 32 records of 32 bytes from guest 0x6283d2, inside
// game_state_region; what a creature leaves when it blows up: a spinning
// piece and its team's marker. Positions in 1/512 pixel, x 0 = free.
#include "host/core/types.h"

namespace chunk_record {
constexpr u32 first = 0x6283d2, size = 32, count = 32;
constexpr u32 at(u32 n) { return first + size * n; }
constexpr u32 x = 0x00;           // i32, 0 = free
constexpr u32 y = 0x04;           // i32
constexpr u32 previous_x = 0x08;  // i32, x before this tick's move
constexpr u32 previous_y = 0x0c;  // i32
constexpr u32 speed_x = 0x10;     // i32, 1/512 pixel per tick
constexpr u32 speed_y = 0x14;     // i32
constexpr u32 image = 0x18;       // i32, piece: spin phase 0..127; marker: 16 x the team picture number
constexpr u32 variant = 0x1c;     // i32, 0 piece, 1 marker
constexpr i32 piece = 0, marker = 1;
}  // namespace chunk_record

// The piece's 2 x 2 frames 0..7, 16 bytes apart (game data); the markers are
// the chunk sprites of sprite_files.
namespace chunk_images {
constexpr u32 piece = 0x50def0;
}  // namespace chunk_images
