#pragma once
// The keys the rope and the cord read from the key state snapshot, and the
// points of the line tools in pixels.
#include "game/main/key_state_snapshot.h"
#include "game/objects/line_tool_state.h"
#include "game/objects/object_calls.h"
#include "game/renderer/sine_table.h"

namespace krnx::objects {

constexpr u32 cursor_up = 0x48, cursor_down = 0x50;

inline bool key_down(u32 scancode) { return mem_read8(key_state_snapshot::at(scancode)) != 0; }
inline bool space_down() { return key_down(key_state_snapshot::space); }
inline bool side_key_down() {
    return key_down(key_state_snapshot::cursor_left) || key_down(key_state_snapshot::cursor_right);
}

inline i32 end_pixel_x() { return pixel_of(mem_read32(line_tool_state::line_end_x)); }
inline i32 end_pixel_y() { return pixel_of(mem_read32(line_tool_state::line_end_y)); }

// One entry of the rope's sine table, 4096 to the turn.
inline i32 fine_sine(u32 index) { return read_i32(fine_sine_table::at(index)); }

// The swing that both lines share: a push in the way the line already
// swings, larger off a wall, damped while it climbs above the anchor unless
// the option mode is on.
void push_swing(bool against_wall, i32 wall_push, i32 push);

// Gravity along the swing (the cosine of the line's angle), then the angle
// turned by the speed over the line's length in units of 4 pixels (4..50).
void swing_under_gravity(u32 cosine_index);
// The swing speed damped by the drag table's factor for its size.
void drag_swing();

// The line end's last step, 17/16 of it, as the creature's speed; facing its
// motion, moving, its box offsets cleared.
void hand_line_motion_to(u32 record);

}  // namespace krnx::objects
