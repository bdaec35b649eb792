#pragma once
// The dig shapes that dig_ahead and run_dig_forward cut and the strike's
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

// The 16 x 13 tunnel pieces of the forward dig, from row 690 of each sheet:
// level pieces at columns 0-79, downward at 80-159, upward at 160-239, one
// 16-pixel column per frame of the dig loop.
constexpr u32 tunnel_shape_offset = 320 * 690;
constexpr u32 tunnel_shape_right = sprite_files::sprite_sheet + tunnel_shape_offset;
constexpr u32 tunnel_shape_left = sprite_files::sprite_sheet_mirror + tunnel_shape_offset;
constexpr u32 tunnel_shape_width = 16, tunnel_shape_height = 13;
constexpr u32 tunnel_level = 0, tunnel_down = 80, tunnel_up = 160;

// The 16 x 14 holes the rising dig cuts above a creature: row 688, column
// 304 of the sprite sheet facing right, of the mirrored sheet facing left.
constexpr u32 rising_dig_shape_offset = 320 * 688 + 304;
constexpr u32 rising_dig_shape_right = sprite_files::sprite_sheet + rising_dig_shape_offset;
constexpr u32 rising_dig_shape_left = sprite_files::sprite_sheet_mirror + rising_dig_shape_offset;
constexpr u32 rising_dig_shape_width = 16, rising_dig_shape_height = 14;

// The flying charge's 16 x 14 shapes, five side by side from row 384, column
// 224 (up, up and ahead, level, down and ahead, down): in the sprite sheet for
// a flight to the right or straight up or down, in the mirrored one to the
// left.
constexpr u32 flight_shape_offset = 320 * 384 + 224;
constexpr u32 flight_shapes_right = sprite_files::sprite_sheet + flight_shape_offset;
constexpr u32 flight_shapes_left = sprite_files::sprite_sheet_mirror + flight_shape_offset;

}  // namespace physics_globals
