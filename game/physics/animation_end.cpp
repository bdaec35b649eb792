// What follows a used-up animation: the dying creature blows up, throws two
// chunks and leaves the map; a stepping tool's loop starts again with the
// digger moved one step while its steps last; the rising and falling poses
// follow the vertical speed; anything else returns to the tool state's
// animation, starting the retreat after a shot when the option gives one.
#include "game/explosions/entries.h"
#include "game/main/creature_record.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/objects/entries.h"
#include "game/physics/animation_table.h"
#include "game/physics/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace cr = creature_record;
namespace at = animation_table;
namespace turn = turn_state_block;

namespace {

constexpr u32 dying_state = 10, forward_dig_tool = 16, downward_dig_tool = 20;
constexpr u32 blast_size = 25, blast_strength = 30, blast_argument = 10;
constexpr i32 blast_dy = 0x3000, facing_left_shift = 2, facing_right_shift = -8, blast_shift = 12;
constexpr u32 chunk_x_limit = 0x78000;
constexpr i32 chunk_y_limit = 0x2fc00;
constexpr i32 update_visits = 2, loop_restart = 0x60;
constexpr u32 first_pose_state = 25, last_pose_state = 29, rising_pose = 27, level_pose = 28, falling_pose = 29;
constexpr i32 pose_speed = 102;
constexpr u32 settle_ticks = 50, retreat_ticks_per_unit = 50;

i32 field(u32 n, u32 offset) { return static_cast<i32>(mem_read32(cr::at(n) + offset)); }
void set_field(u32 n, u32 offset, i32 value) { mem_write32(cr::at(n) + offset, static_cast<u32>(value)); }
u32 start_phase(u32 animation) { return mem_read32(at::at(animation) + at::first_frame) * 16; }

// A tool state and the action that has just ended form a shot after which
// the retreat may start.
bool firing_pair(u32 tool, u32 ended) {
    switch (tool) {
        case 0: return ended >= 1 && ended <= 3;
        case 4: return ended == 5;
        case 25: return ended == 30;
        case 34: return ended == 35;
        case 36: return ended == 37;
        case 39: return ended >= 40 && ended <= 42;
        case 43: return ended >= 44 && ended <= 46;
        case 54: return ended == 55;
        case 67: return ended == 68;
        default: return false;
    }
}

// 1. The end of the dying animation.
void blow_up(u32 n) {
    const u32 record = cr::at(n);
    const i32 shift = field(n, cr::facing) <= 0 ? facing_left_shift : facing_right_shift;
    regs.eax = mem_read32(record + cr::x) - static_cast<u32>(shift + blast_shift) * 512;
    regs.edx = mem_read32(record + cr::y) - blast_dy;
    regs.ebx = blast_size;
    regs.ecx = blast_strength;
    push32(blast_argument);
    guest_call(start_explosion, finish_animation_address);
    if (mem_read32(record + cr::x) < chunk_x_limit && field(n, cr::y) < chunk_y_limit) {
        regs.eax = mem_read32(record + cr::x);
        regs.edx = mem_read32(record + cr::y);
        regs.ebx = n;
        guest_call(spawn_chunks, finish_animation_address);
    }
    set_field(n, cr::x, 0);
}

}  // namespace

// finish_animation (0x40d67a): EAX = creature n whose animation is used up.
// Returns EAX = the animation n goes on with: the dying creature first blows
// up (start_explosion with 10 on the stack, spawn_chunks on the playfield)
// and is taken off the map; while the dig steps last, a digger in tool state
// 16 or 20 moves one step and restarts its action six frames in; action
// states 25-29 take the rising, level or falling pose of the vertical speed;
// otherwise n returns to its tool state's animation and box offsets, and a
// shot of that tool starts the retreat. The update request is 2 afterwards.
// EBX, ECX, EDX, ESI, EDI, EBP kept.
GUEST_FUNCTION(finish_animation) {
    push_callee_saved();
    const u32 n = regs.eax;
    const u32 record = cr::at(n);
    if (mem_read32(record + cr::action_state) == dying_state) blow_up(n);
    // 2.
    set_field(n, cr::update_request, update_visits);
    const u32 tool = mem_read32(record + cr::tool_state);
    u32 result;
    if (mem_read32(turn::tool_move_ticks) != 0 && (tool == forward_dig_tool || tool == downward_dig_tool)) {
        // 3.
        if (mem_read32(turn::tool_move_stop_request) != 0)
            mem_write32(turn::tool_move_ticks, 1);
        else
            mem_write32(turn::tool_move_ticks, mem_read32(turn::tool_move_ticks) - 1);
        result = mem_read32(record + cr::action_state);
        mem_write32(record + cr::animation_phase, start_phase(result) + loop_restart);
        mem_write32(record + cr::y, mem_read32(record + cr::y) + mem_read32(turn::tool_move_step_y));
        if (field(n, cr::facing) == 1)
            mem_write32(record + cr::x, mem_read32(record + cr::x) + mem_read32(turn::tool_move_step_x));
        else
            mem_write32(record + cr::x, mem_read32(record + cr::x) - mem_read32(turn::tool_move_step_x));
        mem_write32(record + cr::box_x, mem_read32(record + cr::x));
        mem_write32(record + cr::box_y, mem_read32(record + cr::y));
    } else if (const u32 state = mem_read32(record + cr::action_state);
               state >= first_pose_state && state <= last_pose_state) {
        // 4.
        const i32 speed = field(n, cr::speed_y);
        result = speed < -pose_speed ? rising_pose : speed > pose_speed ? falling_pose : level_pose;
        mem_write32(record + cr::action_state, result);
        mem_write32(record + cr::animation_phase, start_phase(result));
    } else {
        // 5.
        const u32 ended = mem_read32(record + cr::action_state);
        mem_write32(record + cr::action_state, 0);
        result = mem_read32(record + cr::tool_state);
        mem_write32(record + cr::box_offset_x, mem_read32(at::at(result) + at::box_offset_x));
        mem_write32(record + cr::box_offset_y, mem_read32(at::at(result) + at::box_offset_y));
        mem_write32(record + cr::animation_phase, start_phase(result));
        const u32 option = mem_read32(settings_image::retreat_time_option);
        if (option != 0 && firing_pair(result, ended)) {
            mem_write32(turn::camera_hold, settle_ticks);
            mem_write32(turn::after_use_countdown, option * retreat_ticks_per_unit);
        }
    }
    regs.eax = result;
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
