// The two tools that act at a spot picked with the target cursor and a click:
// the teleport, which carries the current creature there when the spot is
// free, with its departure and arrival countdowns, and the strike, which
// drops a row of fragments there one tick after the click.
#include "game/landscape/landscape_map.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/creature_record.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/tool_stock_table.h"
#include "game/main/turn_state.h"
#include "game/projectiles/entries.h"
#include "game/sound/entries.h"
#include "game/turn/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace cr = creature_record;
namespace ts = turn_state_block;

constexpr u32 teleport_state = 22, strike_state = 38;
constexpr u32 departure_action = 23, arrival_action = 24;
constexpr u32 teleport_ticks = 75, departure_sample_tick = 12;
constexpr u32 teleport_sample = 18, teleport_start_sample = 49, strike_sample = 66, full_volume = 255;
constexpr u32 arrival_fall_speed = 768, arrival_camera_hold = 1600;
constexpr u32 idle_reset = 500, no_shot = 16, used_at_once = 17;
constexpr i32 diagonal_points = 8, diagonal_start = 2;

u32 current() { return mem_read32(ts::current_creature); }
u32 current_record() { return cr::at(current()); }

// Sample s at the current creature, from its team's bank.
void play_at_current(u32 s, u32 caller_address) {
    regs.eax = current();
    guest_call(creature_pan, caller_address);
    regs.edx = regs.eax;
    regs.eax = s;
    regs.ebx = full_volume;
    regs.ecx = current();
    guest_call(play_sound, caller_address);
}

bool current_tool_in_stock() {
    return mem_read32(tool_stock_table::at(current() / 4, mem_read32(ts::current_tool))) != 0;
}

bool fresh_click() {
    return mem_read32(frame_globals_block::mouse_left_button) != 0 &&
           mem_read32(frame_globals_block::mouse_left_button_before) == 0;
}

bool tool_panel_closed() { return mem_read32(game_options_block::tool_panel_open) == 0; }

// One use of the current tool from the stock, its count line rewritten and
// shown.
void take_and_show_tool(u32 caller_address) {
    guest_call(use_tool_stock, caller_address);
    regs.eax = mem_read32(ts::current_tool_line);
    guest_call(write_tool_count, caller_address);
    regs.eax = mem_read32(ts::current_tool_line);
    guest_call(show_message, caller_address);
}

}  // namespace

// is_target_blocked (0x40ba43): no arguments. EAX = 1 when one of the eight
// points (px - 2 + k, py - 2 + k) from the target cursor's pixel holds
// landscape or a creature that own_bit_mask counts; points off the map are
// free. EBX, ECX, EDX, ESI, EDI kept.
GUEST_FUNCTION(is_target_blocked) {
    push_registers({ebx, ecx, edx, esi, edi});
    // 1.
    const i32 px = read_i32(ts::target_cursor_x) / 4, py = read_i32(ts::target_cursor_y) / 4;
    // 2.
    i32 x = px - diagonal_start, y = py - diagonal_start;
    const i32 end = y + diagonal_points;
    u32 r = 0;
    // 3.
    while (y < end && r == 0) {
        if (y >= 0 && pixel_on_map(x, y)) {
            const u16 cell = mem_read16(occupancy_mask::word_at(static_cast<u32>(x), static_cast<u32>(y)));
            const u16 counted = static_cast<u16>(cell & mem_read16(occupancy_test_mask));
            const u32 ground = mem_read8(landscape_map::at(static_cast<u32>(x), static_cast<u32>(y)));
            r = counted != 0 || ground != landscape_map::empty ? 1 : 0;
        }
        ++x;
        ++y;
        back_edge();
    }
    // 4.
    regs.eax = r;
    pop_registers({ebx, ecx, edx, esi, edi});
    guest_return();
}

// update_teleport_tool (0x40bafe): no arguments; once per tick. Counts the
// departure down (sample 18 at 12, departure action 23 at 0) and the arrival
// down (at 0: arrival action 24, y speed 768, controls off, camera_hold 1600,
// sample 18); on a fresh click at a free spot with tool state 22, one left in
// stock, the tool panel closed and the turn's tool unused, starts the
// teleport: camera_to_current_creature, start_replay_recording,
// face_left_if_unset, the departure count at 75, use_tool_stock,
// write_tool_count, show_message, sample 49. EAX changed; EBX, ECX, EDX,
// ESI, EBP kept; EDI untouched.
GUEST_FUNCTION(update_teleport_tool) {
    push_registers({ebx, ecx, edx, esi, ebp});
    // 1.
    if (mem_read32(ts::teleport_depart_ticks) != 0) {
        const u32 n = mem_read32(ts::teleport_depart_ticks) - 1;
        mem_write32(ts::teleport_depart_ticks, n);
        if (n == 0) mem_write32(current_record() + cr::action_state, departure_action);
        if (n == departure_sample_tick) play_at_current(teleport_sample, update_teleport_tool_address);
    }
    // 2.
    if (mem_read32(ts::teleport_arrive_ticks) != 0) {
        const u32 n = mem_read32(ts::teleport_arrive_ticks) - 1;
        mem_write32(ts::teleport_arrive_ticks, n);
        if (n == 0) {
            const u32 c = current_record();
            mem_write32(c + cr::action_state, arrival_action);
            mem_write32(c + cr::speed_y, arrival_fall_speed);
            mem_write32(ts::controls_enabled, 0);
            mem_write32(ts::camera_hold, arrival_camera_hold);
            play_at_current(teleport_sample, update_teleport_tool_address);
        }
    }
    // 3.
    bool start = mem_read32(ts::tool_use_done) == 0 && current_tool_in_stock() && fresh_click() &&
                 tool_panel_closed() && mem_read32(current_record() + cr::tool_state) == teleport_state;
    if (start) {
        guest_call(is_target_blocked, update_teleport_tool_address);
        start = regs.eax == 0;
    }
    if (start) {
        // 4.
        mem_write32(ts::tool_use_done, 1);
        guest_call(camera_to_current_creature, update_teleport_tool_address);
        guest_call(start_replay_recording, update_teleport_tool_address);
        guest_call(face_left_if_unset, update_teleport_tool_address);
        mem_write32(ts::idle_action_ticks, idle_reset);
        mem_write32(ts::shot_power, used_at_once);
        mem_write32(ts::turn_timer_stopped, 1);
        mem_write32(ts::target_choice_active, 0);
        const u32 c = current_record();
        mem_write32(c + cr::animation_phase, 0);
        mem_write32(c + cr::action_state, 0);
        mem_write32(c + cr::marker_release, 1);
        mem_write32(c + cr::animation_phase, 0);
        mem_write32(ts::teleport_depart_ticks, teleport_ticks);
        take_and_show_tool(update_teleport_tool_address);
        play_at_current(teleport_start_sample, update_teleport_tool_address);
    }
    pop_registers({ebx, ecx, edx, esi, ebp});
    guest_return();
}

// update_strike_tool (0x40bd19): no arguments; once per tick. The tick after
// the strike's click the controls end and fragment_row starts the fragments;
// on a fresh click with tool state 38, the tool panel closed, one left in
// stock and the turn's tool unused, starts the strike: sample 66,
// face_left_if_unset, the one-tick delay, strike_launched, use_tool_stock,
// write_tool_count, show_message, start_replay_recording. EAX changed; EBX,
// ECX, EDX, ESI, EBP kept; EDI untouched.
GUEST_FUNCTION(update_strike_tool) {
    push_registers({ebx, ecx, edx, esi, ebp});
    // 1.
    if (mem_read32(ts::strike_delay_ticks) != 0) {
        const u32 n = mem_read32(ts::strike_delay_ticks) - 1;
        mem_write32(ts::strike_delay_ticks, n);
        if (n == 0) {
            mem_write32(ts::controls_enabled, 0);
            guest_call(fragment_row, update_strike_tool_address);
        }
    }
    // 2.
    if (mem_read32(ts::tool_use_done) == 0 && fresh_click() && tool_panel_closed() &&
        mem_read32(current_record() + cr::tool_state) == strike_state && current_tool_in_stock()) {
        // 3.
        mem_write32(ts::tool_use_done, 1);
        play_at_current(strike_sample, update_strike_tool_address);
        guest_call(face_left_if_unset, update_strike_tool_address);
        mem_write32(ts::turn_timer_stopped, 1);
        mem_write32(ts::strike_delay_ticks, 1);
        mem_write32(ts::strike_launched, 1);
        mem_write32(ts::shot_power, no_shot);
        mem_write32(ts::target_choice_active, 0);
        mem_write32(ts::idle_action_ticks, idle_reset);
        mem_write32(current_record() + cr::animation_phase, 0);
        take_and_show_tool(update_strike_tool_address);
        guest_call(start_replay_recording, update_strike_tool_address);
    }
    pop_registers({ebx, ecx, edx, esi, ebp});
    guest_return();
}

}  // namespace krnx
