// Where the current creature aims and where things strike, queued once a
// frame: the target cursor (with the camera on it), the cross-hair at the aim
// angle (which also sets the aim offsets the launchers read), the chosen
// target's marker and the impact marker, whose animation a game tick runs.
#include "game/main/creature_record.h"
#include "game/main/game_options.h"
#include "game/main/turn_state.h"
#include "game/projectiles/entries.h"
#include "game/projectiles/projectile_calls.h"
#include "game/projectiles/projectile_globals.h"
#include "game/projectiles/target_cursor_tail.h"
#include "game/renderer/sprite_queue_call.h"
#include "game/turn/turn_event_block.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

using namespace projectile_calls;
namespace cr = creature_record;
namespace ts = turn_state_block;

constexpr i32 cursor_width = 16, cursor_height = 14, camera_left = 640, camera_up = 308;
constexpr i32 marker_size = 6, crosshair_beside = 4, crosshair_up = 6, crosshair_centre = 3;
constexpr i32 slowest_fall = 256;
constexpr u32 eight_directions_tool = 16, rope_tool = 56, rope_armed = 1;
constexpr u32 quarter_turn = 64, direction_mask = 0xe0;
constexpr u32 aiming_tools[] = {0, 4, 6, 11, 16, 31, 36, 39, 43, 47, 54, 67};
constexpr i32 impact_frame_width = 16, impact_frame_height = 5, impact_frame_ticks = 16, impact_marker_end = 64;
constexpr u32 impact_camera_hold = 50;

// queue_sprite's return address, in draw_target_cursor's close.
constexpr u32 target_cursor_close_address = 0x41b766;

bool aiming_tool(u32 tool_state) {
    for (u32 t : aiming_tools)
        if (t == tool_state) return true;
    return tool_state == rope_tool && mem_read32(ts::rope_state) == rope_armed;
}

// The creature stands still in a state that aims, and the turn lets it aim.
bool crosshair_shown(u32 c) {
    const i32 fall = read_i32(c + cr::speed_y);
    return mem_read32(ts::input_blocked) == 0 && mem_read32(ts::controls_enabled) != 0 &&
           mem_read32(ts::crosshair_hidden) == 0 && mem_read32(turn_event_block::after_use_flag) == 0 &&
           mem_read32(c + cr::fall_counter) == 0 && mem_read32(ts::tool_move_ticks) == 0 &&
           mem_read32(c + cr::speed_x) == 0 && fall > -slowest_fall && fall < slowest_fall &&
           mem_read32(c + cr::action_state) == 0 && aiming_tool(mem_read32(c + cr::tool_state));
}

}  // namespace

void queue_and_close_target_cursor(u32 sprite, i32 left, i32 top, i32 width, i32 height) {
    queue_sprite_call(sprite, left, top, width, height, target_cursor_close_address);
    pop_registers({ebx, ecx, edx});
    guest_return();
}

// draw_target_cursor (0x41b6be): no arguments. While a target is being chosen
// (the tool panel not opening, the turn's action not over), the camera goes to
// the cursor and the cursor is queued at its pixel. All but EAX kept. Calls
// queue_sprite.
GUEST_FUNCTION(draw_target_cursor) {
    push_registers({ebx, ecx, edx});
    // 1.
    if (mem_read32(ts::target_choice_active) == 0 || mem_read32(game_options_block::tool_panel_opening) != 0 ||
        mem_read32(ts::turn_timer_stopped) != 0) {
        pop_registers({ebx, ecx, edx});
        guest_return();
        return;
    }
    // 2.
    const i32 x = read_i32(ts::target_cursor_x), y = read_i32(ts::target_cursor_y);
    write_i32(ts::camera_target_x, add_wrapping(x, -camera_left));
    write_i32(ts::camera_target_y, add_wrapping(y, -camera_up));
    mem_write32(ts::camera_follow_mode, 0);
    // 3.
    const u32 sprite = mem_read32(ts::target_cursor_kind) != 0 ? projectile_sprites::target_cursor_second
                                                               : projectile_sprites::target_cursor;
    queue_and_close_target_cursor(sprite, x / 4, y / 4, cursor_width, cursor_height);
}

// draw_crosshair (0x41b76b): no arguments. While the current creature may aim,
// the aim offsets from the aim angle (eight directions in tool state 16) and
// the cross-hair queued at them; the walking keys' hiding ends. EAX = 0; all
// other registers kept. Calls queue_sprite.
GUEST_FUNCTION(draw_crosshair) {
    push_registers({ebx, ecx, edx});
    const u32 c = cr::at(mem_read32(ts::current_creature));
    if (crosshair_shown(c)) {  // 1.
        // 2.
        const u32 angle = mem_read32(ts::aim_angle);
        u32 i = angle & 0xff, j = (angle + quarter_turn) & 0xff;
        if (mem_read32(c + cr::tool_state) == eight_directions_tool) {
            i &= direction_mask;
            j = (angle + quarter_turn) & direction_mask;
        }
        // 3.-4.
        const i32 offset_y = projectile_calls::at_crosshair_radius(i);
        i32 facing = read_i32(c + cr::facing);
        if (facing == 0) facing = -1;
        const i32 offset_x = mul_wrapping(projectile_calls::at_crosshair_radius(j), facing);
        write_i32(ts::aim_offset_y, offset_y);
        write_i32(ts::aim_offset_x, offset_x);
        // 5.-6.
        const i32 x = pixel_of(read_i32(c + cr::x)), y = pixel_of(read_i32(c + cr::y));
        const i32 bx = read_i32(c + cr::facing) < 1 ? x - crosshair_beside : x + crosshair_beside;
        queue_sprite_call(projectile_sprites::crosshair, bx + offset_x - crosshair_centre, y - crosshair_up - offset_y,
                          marker_size, marker_size, draw_crosshair_address);
    }
    // 7.
    mem_write32(ts::crosshair_hidden, 0);
    regs.eax = 0;
    pop_registers({ebx, ecx, edx});
    guest_return();
}

// draw_target_marker (0x41b991): no arguments. The marker on the chosen target
// point. All but EAX kept. Calls queue_sprite.
GUEST_FUNCTION(draw_target_marker) {
    push_registers({ebx, ecx, edx});
    if (mem_read32(ts::target_marked) != 0 && mem_read32(ts::target_point_x) != 0)
        queue_sprite_call(projectile_sprites::target_marker, read_i32(ts::target_point_x), read_i32(ts::target_point_y),
                          marker_size, marker_size, draw_target_marker_address);
    pop_registers({ebx, ecx, edx});
    guest_return();
}

// impact_marker_tick (0x41b9c7): no arguments. A running impact marker holds
// the camera and steps by 2; past 64 it ends and takes the current creature's
// control of the turn. Every register kept.
GUEST_FUNCTION(impact_marker_tick) {
    const i32 counter = read_i32(ts::impact_marker_frame);
    if (counter != 0) {
        mem_write32(ts::camera_hold, impact_camera_hold);
        write_i32(ts::impact_marker_frame, add_wrapping(counter, 2));
        if (add_wrapping(counter, 2) > impact_marker_end) {
            mem_write32(ts::impact_marker_frame, 0);
            mem_write32(ts::controls_enabled, 0);
        }
    }
    guest_return();
}

// draw_impact_marker (0x41ba01): no arguments. The running impact marker's
// frame (counter / 16) at its position. All but EAX kept. Calls queue_sprite.
GUEST_FUNCTION(draw_impact_marker) {
    push_registers({ebx, ecx, edx});
    const i32 counter = read_i32(ts::impact_marker_frame);
    if (counter != 0) {
        const u32 frame = mem_read32(ts::impact_marker_sprite) +
                          static_cast<u32>(impact_frame_width * (counter / impact_frame_ticks));
        queue_sprite_call(frame, pixel_of(read_i32(ts::impact_marker_x)), pixel_of(read_i32(ts::impact_marker_y)),
                          impact_frame_width, impact_frame_height, draw_impact_marker_address);
    }
    pop_registers({ebx, ecx, edx});
    guest_return();
}

}  // namespace krnx
