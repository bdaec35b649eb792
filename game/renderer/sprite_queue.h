#pragma once
// sprite_queue: the sprites queued during the draw list, 255 entries of 20
// bytes from guest 0x4bfb50 (the game's next datum begins at 0x4c0f3e); the
// count is sprite_queue_count of frame_globals_block.
#include "host/core/types.h"

namespace krnx::sprite_queue_entry {
constexpr u32 first = 0x4bfb50, size = 20, count = 255;
constexpr u32 at(u32 n) { return first + size * n; }
constexpr u32 sprite = 0x00;  // u32, guest address of the image's top-left pixel (rows 320 apart)
constexpr u32 x = 0x04;       // i32, left column, landscape pixels
constexpr u32 y = 0x08;       // i32, top row, landscape pixels
constexpr u32 width = 0x0c;   // i32, image pixels
constexpr u32 height = 0x10;  // i32, image pixels
}  // namespace krnx::sprite_queue_entry
