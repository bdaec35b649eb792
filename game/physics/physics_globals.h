#pragma once
// The words the creature physics reads and writes by name: the turn words it
// shares with turn control under their own names here, and the dig shape
// that dig_ahead cuts beside a creature.
#include "game/main/startup_files.h"
#include "game/main/turn_state.h"
#include "host/core/types.h"

namespace physics_globals {
// The 16 x 8 hole dug ahead of a sinking creature: a cell of the sprite sheet
// for a creature facing right, the same cell of the mirrored sheet for one
// facing left.
constexpr u32 dig_shape_offset = 320 * 688 + 240;
constexpr u32 dig_shape_right = sprite_files::sprite_sheet + dig_shape_offset;
constexpr u32 dig_shape_left = sprite_files::sprite_sheet_mirror + dig_shape_offset;
constexpr u32 dig_shape_width = 16, dig_shape_height = 8;

// Turn words of the physics (dwords of turn_state_block).
constexpr u32 tool_motion_flag = turn_state_block::word_628964;     // the current creature is moved by its tool
constexpr u32 rising_dig_flag = turn_state_block::word_628a3c;      // the current creature digs while rising
constexpr u32 line_release_flag = turn_state_block::word_628ad4;    // let go of the rope or cord, no hit since
constexpr u32 sink_counter = turn_state_block::word_628ae0;         // ticks sunk in tool state 20 this turn
constexpr u32 fall_damage_taken = turn_state_block::word_628ba8;    // fall damage was charged this turn
constexpr u32 shots_left = turn_state_block::power_bar_flag;        // the current creature may still act
constexpr u32 damage_at_once = turn_state_block::damage_phase;      // damage reaching the health zeroes it
constexpr u32 friction_factor = turn_state_block::speed_damping;    // per 256, applied on the ground
constexpr u32 no_ceiling_bounce = turn_state_block::tool_6_flag;    // upward speeds are not bounced
constexpr u32 landing_ticks = turn_state_block::jump_tick_counter;  // ticks of resting contact of falls
}  // namespace physics_globals
