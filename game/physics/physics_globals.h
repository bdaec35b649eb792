#pragma once
// The dig shape that dig_ahead cuts beside a creature and the strike's
// impact marker. The turn words the
// physics reads and writes are turn_state_block's.
#include "game/main/startup_files.h"
#include "host/core/types.h"

namespace physics_globals {
// The 16 x 8 hole dug ahead of a sinking creature: a cell of the sprite sheet
// for a creature facing right, the same cell of the mirrored sheet for one
// facing left.
constexpr u32 dig_shape_offset = 320 * 688 + 240;
constexpr u32 dig_shape_right = sprite_files::sprite_sheet + dig_shape_offset;
constexpr u32 dig_shape_left = sprite_files::sprite_sheet_mirror + dig_shape_offset;
constexpr u32 dig_shape_width = 16, dig_shape_height = 8;

// The impact marker of the rising strike: frames of 16 pixels from this cell
// of the sprite sheet on.
constexpr u32 strike_marker_sprite = sprite_files::sprite_at(240, 38);

}  // namespace physics_globals
