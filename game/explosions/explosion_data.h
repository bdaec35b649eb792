#pragma once
// The game data the explosions and mines read: crater shapes and pictures
// inside the sprite sheets (rows 320 bytes apart, 0x80 outside a shape), the
// explosion frame table of the initialised data, and the crates' fields and
// content table as the blast on crates uses them.
#include "game/main/game_state_region.h"
#include "game/main/startup_files.h"
#include "host/core/types.h"

namespace explosion_data {
constexpr u32 sheet_pitch = sprite_files::sprite_sheet_width;

// Crater shapes: width x height.
struct crater_shape {
    u32 address, width, height;
};
constexpr crater_shape large_crater{sprite_files::sprite_at(256, 573), 61, 61};
constexpr crater_shape medium_crater{sprite_files::sprite_at(200, 545), 41, 41};
constexpr crater_shape small_crater{sprite_files::sprite_at(168, 545), 25, 25};
constexpr crater_shape impact_crater{sprite_files::sprite_at(144, 545), 21, 21};
constexpr crater_shape small_impact_crater{sprite_files::sprite_at(128, 545), 9, 9};

// explosion_frame_table: 20 entries of four u32 (left column and top row in
// the sprite sheet, width, height); 0-9 the large explosion's frames by phase,
// 10-19 the small one's.
namespace explosion_frame_table {
constexpr u32 first = 0x45e854, size = 16, count = 20;
constexpr u32 at(u32 n) { return first + size * n; }
constexpr u32 left = 0, top = 4, width = 8, height = 12;
constexpr u32 small_frames = 10;
}  // namespace explosion_frame_table

// The mine's 8 frames of 16 x 7, side by side.
constexpr u32 mine_sprites = sprite_files::sprite_at(0, 357);
constexpr u32 mine_width = 16, mine_height = 7;

// The secondary effects' 8 frames of 8 x 8: moving right, and all others (the
// same cell of the mirrored sheet).
constexpr u32 effect_cell_offset = sheet_pitch * 753 + 160;
constexpr u32 effects_right = sprite_files::sprite_sheet + effect_cell_offset;
constexpr u32 effects_left = sprite_files::sprite_sheet_mirror + effect_cell_offset;
constexpr u32 effect_side = 8;

// The crates: x 0 = free slot; the map offset of the 13 x 12 bytes saved
// under a landed crate, 0 while nothing is saved.
namespace crate {
constexpr u32 first = game_state_region::crate_records, size = 36, count = 5;
constexpr u32 at(u32 n) { return first + size * n; }
constexpr u32 x = 0x00;                  // i32, 1/512 pixel
constexpr u32 y = 0x04;                  // i32, 1/512 pixel
constexpr u32 content = 0x14;            // u32, index into crate_content_table
constexpr u32 saved_under = 0x18;        // u32, landscape_map offset, 0 = nothing saved
constexpr u32 content_table = 0x4623e4;  // u32 per content index; 30 and 31 blow up silently
}  // namespace crate
}  // namespace explosion_data
