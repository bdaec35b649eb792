#pragma once
// line_tool_state: the globals the rope and the cord of the current creature
// share, positions in 1/512 pixel. The words inside turn_state_block keep the
// names turn control gave them there; the rest lie in the game's initialised
// data.
#include "game/main/turn_state.h"
#include "game/turn/turn_event_block.h"
#include "host/core/types.h"

namespace line_tool_state {
constexpr u32 line_length = turn_state_block::rope_length;              // i32, rope 2048..76800 (4..150 px)
constexpr u32 rope_state = turn_state_block::rope_state;                // i32, 0 unused, 1 armed, 2 attached
constexpr u32 cord_state = turn_state_block::cord_state;                // i32, 0 off, 1 armed, 2 started, 3 hanging
constexpr u32 line_end_x = turn_state_block::rope_near_x;               // i32, the end at the creature; 0 = no line
constexpr u32 line_end_y = turn_state_block::rope_near_y;               // i32
constexpr u32 line_far_x = turn_state_block::rope_far_x;                // i32, the projectile, then the anchor
constexpr u32 line_far_y = turn_state_block::rope_far_y;                // i32
constexpr u32 rope_anchor_x = turn_state_block::rope_swing_values;      // i32, copy of the anchor
constexpr u32 rope_anchor_y = turn_state_block::rope_swing_values + 4;  // i32
constexpr u32 line_prev_x = turn_state_block::rope_swing_values + 8;    // i32, the line end a tick earlier
constexpr u32 line_prev_y = turn_state_block::rope_swing_values + 12;   // i32
constexpr u32 rope_step_x = turn_state_block::rope_swing_values + 16;   // i32, unit step toward the anchor
constexpr u32 rope_step_y = turn_state_block::rope_swing_values + 20;   // i32
constexpr u32 swing_angle = 0x462210;  // i32, 512 x 1/4096 turn: 0 right, 1024 x 512 down
constexpr u32 rope_hold = 0x462214;    // i32, ticks before the rope keys act and the rope is used up
constexpr u32 rope_swung = 0x462218;   // i32, 1 from the first swinging tick
constexpr u32 swing_speed = 0x46221c;  // i32
constexpr u32 rope_retry_lock = turn_event_block::rope_retry_delay;  // i32, the rope is not fired while set
constexpr u32 swing_sound_cooldown = 0x46268c;                       // i32, ticks after the swing-through sample
constexpr u32 contact_lock = 0x462690;                               // i32, 1 after the rope's end touched landscape
constexpr u32 swing_drag_table = 0x462694;                           // 9 x i32, drag factors in 1/65536
constexpr u32 previous_swing_angle = 0x64b8f4;                       // i32, swing_angle before the last step
// The cord's own words.
constexpr u32 cord_limit = turn_state_block::cord_limit;  // i32, the length at which the cord's fall stops
constexpr u32 cord_draw_shift = 0x4626b8;                 // i32, pixels: 3 x the facing at the start
constexpr u32 cord_fall_speed = 0x4626bc;                 // i32, growth of the length a tick while the cord falls
constexpr u32 cord_fall_done = 0x4626c0;                  // i32, 1 once the length reached the limit
constexpr u32 cord_bounce_phase = 0x4626c4;               // i32, 0..0x1fffff
constexpr u32 cord_bounce_divisor = 0x4626c8;             // i32, 256 at the start, up to 2048
// The four dwords from line_end_x, then the anchor copy: cleared together.
constexpr u32 cleared_points = line_end_x, cleared_point_words = 6;
}  // namespace line_tool_state
