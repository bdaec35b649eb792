// Three steps of the turn update: the aim turned with Up and Down (by one a
// tick, or in quarter-turn and eighth-turn steps for the tools that aim in
// steps), the targeted tool's target point taken with a fresh click of the
// left button, and the three ways of showing the creatures' labels stepped
// through with Del.
#include "game/main/creature_record.h"
#include "game/main/frame_globals.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/turn_state.h"
#include "game/turn/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace cr = creature_record;
namespace ts = turn_state_block;
namespace keys = key_state_snapshot;

constexpr u32 key_up = 0x48, key_down = 0x50;
constexpr i32 aim_top = 64, aim_bottom = -64;
constexpr i32 power_at_rest = 16;
constexpr i32 stepped_key_delay = 8;
// The tool states that aim, and the two that aim in steps (of 32 within
// -32..32, and of 32 within -64..64).
constexpr u32 aiming_states[] = {0, 4, 6, 11, 16, 31, 36, 39, 43, 47, 54, 56, 67};
constexpr u32 quarter_step_state = 16, eighth_step_state = 31;
constexpr i32 aim_step = 32;
constexpr u32 targeted_tool_state = 43;
constexpr u32 idle_reload = 500;
constexpr u32 label_repeat_delay = 12;
constexpr i32 label_modes = 3;
constexpr u32 team_mask = ~3u;

bool key_down_now(u32 scancode) { return mem_read8(keys::at(scancode)) != 0; }
u32 current_record() { return cr::at(mem_read32(ts::current_creature)); }

bool aiming_state(u32 state) {
    for (u32 s : aiming_states)
        if (s == state) return true;
    return false;
}

// The aim moved by one: the creature has acted and is not at rest.
void aim_moved(i32 angle) {
    write_i32(ts::aim_angle, angle);
    mem_write32(ts::acted_this_tick, 1);
    guest_call(face_left_if_unset, aim_with_keys_address);
    mem_write32(current_record() + cr::update_request, 1);
}

// A stepped aim: the step of one is undone and a whole step taken instead,
// within -bound..bound.
void step_aim(i32 direction, i32 bound) {
    const i32 a = read_i32(ts::aim_angle);
    if (direction > 0) {
        write_i32(ts::aim_angle, a - 1);
        if (a < bound) write_i32(ts::aim_angle, a - 1 + aim_step);
    } else if (direction < 0) {
        write_i32(ts::aim_angle, a + 1);
        if (a > -bound) write_i32(ts::aim_angle, a + 1 - aim_step);
    }
}

// The damage mark of all 16 creatures, which hides their labels while set.
void mark_all(u32 mark) {
    for (u32 n = 0; n < cr::count; ++n) {
        mem_write32(cr::at(n) + cr::damage_mark, mark);
        back_edge();
    }
}

}  // namespace

// aim_with_keys (0x40b6b2): no arguments, no result. Counts the key delay
// down; once it is 0, and while nothing else holds the aim (a lock, a charge,
// a target choice, a tool that does not aim), Up raises and Down lowers
// aim_angle by one within -64..64; tool states 16 and 31 aim in steps of 32
// every 8th tick instead. Calls face_left_if_unset once for each key that
// moved the aim. Keeps EBX, ECX, EDX, ESI, EDI; EAX changed.
GUEST_FUNCTION(aim_with_keys) {
    push_registers({ebx, ecx, edx, esi, edi});
    // 1.
    if (mem_read32(ts::aim_key_delay) != 0) mem_write32(ts::aim_key_delay, mem_read32(ts::aim_key_delay) - 1);
    // 2.
    if (mem_read32(ts::aim_key_delay) == 0 && mem_read32(ts::aim_locked) == 0 &&
        read_i32(ts::shot_power) == power_at_rest && mem_read32(ts::target_choice_active) == 0 &&
        aiming_state(mem_read32(current_record() + cr::tool_state))) {
        i32 direction = 0;
        // 3.
        if (key_down_now(key_up) && read_i32(ts::aim_angle) < aim_top) {
            direction = 1;
            aim_moved(read_i32(ts::aim_angle) + 1);
        }
        // 4.
        if (key_down_now(key_down) && read_i32(ts::aim_angle) > aim_bottom) {
            aim_moved(read_i32(ts::aim_angle) - 1);
            direction = -1;
        }
        // 5., 6.
        const u32 state = mem_read32(current_record() + cr::tool_state);
        if (state == quarter_step_state) {
            write_i32(ts::aim_key_delay, stepped_key_delay);
            step_aim(direction, aim_step);
        } else if (state == eighth_step_state) {
            write_i32(ts::aim_key_delay, stepped_key_delay);
            step_aim(direction, aim_top);
        }
    }
    // 7.
    back_edge();
    pop_registers({ebx, ecx, edx, esi, edi});
    guest_return();
}

// take_mouse_target (0x40be4d): no arguments, no result. A fresh click of the
// left button while the targeted tool (state 43) chooses its target takes the
// target point under the cursor, closes the target choice and puts the
// camera back on the creature. Calls camera_to_current_creature, then
// face_left_if_unset. Keeps EBX, EDX, EBP; EAX changed.
GUEST_FUNCTION(take_mouse_target) {
    push_registers({ebx, edx, ebp});
    // 1.
    if (mem_read32(frame_globals_block::mouse_left_button) != 0 &&
        mem_read32(frame_globals_block::mouse_left_button_before) == 0 &&
        mem_read32(current_record() + cr::tool_state) == targeted_tool_state &&
        mem_read32(ts::target_choice_active) != 0) {
        // 2.
        guest_call(camera_to_current_creature, take_mouse_target_address);
        guest_call(face_left_if_unset, take_mouse_target_address);
        // 3.
        mem_write32(ts::target_marked, 1);
        write_i32(ts::target_point_x, read_i32(ts::target_cursor_x) / 4);
        write_i32(ts::target_point_y, read_i32(ts::target_cursor_y) / 4 - 2);
        mem_write32(ts::target_choice_active, 0);
        write_i32(ts::shot_power, power_at_rest);
        mem_write32(ts::idle_action_ticks, idle_reload);
    }
    pop_registers({ebx, edx, ebp});
    guest_return();
}

// cycle_label_mode (0x40beed): no arguments, no result. Steps label_mode to
// the next of its three modes (all labels, the current team's only, none),
// marks the creatures whose labels are hidden, and holds the camera 12 ticks
// as the key's repeat delay. Keeps EBX, EDX, ESI, EDI, EBP; EAX changed.
GUEST_FUNCTION(cycle_label_mode) {
    push_registers({ebx, edx, esi, edi, ebp});
    // 1. The remainder of a signed division.
    const i32 mode = static_cast<i32>(mem_read32(ts::label_mode) + 1) % label_modes;
    write_i32(ts::label_mode, mode);
    if (mode == 0) {  // 2.
        mark_all(0);
    } else if (mode == 1) {  // 3.
        mark_all(1);
        const u32 team_first = mem_read32(ts::current_creature) & team_mask;
        for (u32 n = 0; n < 4; ++n) {
            mem_write32(cr::at(team_first + n) + cr::damage_mark, 0);
            back_edge();
        }
    } else if (mode == 2) {  // 4.
        mark_all(1);
    }
    // 5.
    mem_write32(ts::camera_hold, label_repeat_delay);
    back_edge();
    pop_registers({ebx, edx, esi, edi, ebp});
    guest_return();
}

}  // namespace krnx
