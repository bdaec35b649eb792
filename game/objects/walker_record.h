#pragma once
// walker_record: one record of 44 bytes at guest 0x6287d2, inside
// game_state_region; positions in 1/512 pixel, x 0 = no walker. The
// explosion records follow it.
#include "game/main/startup_files.h"
#include "host/core/types.h"

namespace walker_record {
constexpr u32 first = 0x6287d2, size = 44;
constexpr u32 x = 0x00;                  // i32, 0 = no walker
constexpr u32 y = 0x04;                  // i32
constexpr u32 speed_x = 0x08;            // i32, 1/512 pixel per tick
constexpr u32 speed_y = 0x0c;            // i32, gravity added every tick
constexpr u32 direction = 0x10;          // i32, +1 or -1
constexpr u32 airborne = 0x14;           // i32, 0 walking, 10 hopping
constexpr u32 previous_x = 0x18;         // i32, x at the start of the tick
constexpr u32 previous_y = 0x1c;         // i32
constexpr u32 fuse = 0x20;               // i32, ticks left before the explosion
constexpr u32 animation_counter = 0x24;  // i32, selects the frame: counter / 16
constexpr u32 sprite_image = 0x28;       // u32, guest address of the 16 x 6 image drawn
constexpr i32 hopping = 10;
}  // namespace walker_record

// The walker's 16 x 6 frames, 16 bytes apart: the right-facing ones in the
// sprite sheet, the left-facing ones at the same place of its mirror.
namespace walker_images {
constexpr u32 right = sprite_files::sprite_at(112, 756);
constexpr u32 left = sprite_files::sprite_sheet_mirror + (right - sprite_files::sprite_sheet);
}  // namespace walker_images
