// The use of the tool in the current creature's hand when a shot is released:
// by its tool state the creature's use action is started or the tool's object
// launched (the thrown projectile, a mine, the walker, the rope's
// projectile), the tool taken from the team's stock, the instant replay asked
// to record the shot, the turn words that end or hold the turn set, and the
// use sample played. With the head-room test of the rope and the request
// that starts a replay recording.
#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/creature_record.h"
#include "game/main/game_options.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/round_globals.h"
#include "game/main/round_tables.h"
#include "game/main/tool_stock_table.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/explosions/entries.h"
#include "game/objects/entries.h"
#include "game/physics/animation_table.h"
#include "game/projectiles/entries.h"
#include "game/sound/entries.h"
#include "game/turn/entries.h"
#include "game/turn/turn_event_block.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace cr = creature_record;
namespace ts = turn_state_block;

constexpr u32 no_shot = 16, used_at_once = 17, full_volume = 255;
constexpr u32 tool_move_length = 21, mine_close_ticks = 250, rope_camera_hold = 50;
constexpr u32 steer_aim_lock = 84, second_steer_aim_lock = 72, idle_reset = 500;
constexpr i32 tilt = 16, one_pixel = 512, rope_rise = 2048;
constexpr u32 start_recording = 1;
constexpr u32 bouncing_launch_code = 11, rope_launch_code = 56;

u32 current() { return mem_read32(ts::current_creature); }
u32 current_record() { return cr::at(current()); }

bool steered_record_free() { return mem_read32(round_tables::steered_projectile_records.first) == 0; }
bool bouncing_record_free() { return mem_read32(round_tables::bouncing_projectile_record.first) == 0; }

void consume_and_record() {
    guest_call(consume_current_tool, use_tool_address);
    guest_call(start_replay_recording, use_tool_address);
}

// Sample s at the current creature's stereo position, from its team's bank.
void play_use_sample(u32 s) {
    regs.eax = current();
    regs.ecx = regs.eax;
    guest_call(creature_pan, use_tool_address);
    regs.edx = regs.eax;
    regs.ebx = full_volume;
    regs.eax = s;
    guest_call(play_sound, use_tool_address);
}

// The action a (and its phase) the creature starts.
void start_action(u32 record, u32 a, u32 phase) {
    mem_write32(record + cr::action_state, a);
    mem_write32(record + cr::animation_phase, phase);
}

// The aim pose as the use action, its phase one frame into its animation.
void start_aimed_launch(u32 record, u32 aim_lock) {
    mem_write32(ts::shot_power, no_shot);
    const u32 a = mem_read32(record + cr::action_word);
    mem_write32(record + cr::action_state, a);
    mem_write32(record + cr::animation_phase,
                (mem_read32(animation_table::at(a) + animation_table::first_frame) + 1) * 16);
    mem_write32(ts::aim_locked, aim_lock);
    mem_write32(ts::idle_action_ticks, idle_reset);
    consume_and_record();
}

// With the team's stock of the current tool used up, the option flag at
// offset flag is cleared for the four creatures of the current creature's
// team.
void clear_team_flag_when_used_up(u32 flag) {
    const u32 team = mem_read32(ts::current_team);
    if (mem_read32(tool_stock_table::first +
                   4 * (team * tool_stock_table::tool_count + mem_read32(ts::current_tool))) != 0)
        return;
    const u32 first = current() & ~3u;
    for (u32 t = first; t < first + 4; ++t) mem_write32(cr::at(t) + flag, 0);
}

// The tool move of tool states 16 and 20 begins with Space taken as held.
void start_tool_move() {
    mem_write8(key_state_snapshot::at(key_state_snapshot::space), 1);
    mem_write32(ts::tool_move_ticks, tool_move_length);
}

void use_rope(u32 record) {
    // 1.
    if (mem_read32(turn_event_block::rope_retry_delay) != 0) {
        mem_write32(ts::shot_power, no_shot);
        mem_write32(ts::turn_timer_stopped, 0);
        return;
    }
    guest_call(check_head_room, use_tool_address);
    if (regs.eax != 0) {
        mem_write32(ts::shot_power, no_shot);
        mem_write32(ts::turn_timer_stopped, 0);
        return;
    }
    // 2.
    mem_write32(ts::rope_state, 1);
    mem_write32(ts::shot_power, no_shot);
    regs.eax = rope_launch_code;
    regs.ebx = 1;
    regs.ecx = no_shot;
    guest_call(launch_steered_projectile, use_tool_address);
    // 3.
    mem_write32(ts::camera_hold, rope_camera_hold);
    // 4.
    const u32 x = mem_read32(record + cr::x);
    mem_write32(ts::rope_near_x, x);
    mem_write32(ts::rope_far_x, x);
    const u32 y = static_cast<u32>(read_i32(record + cr::y) - rope_rise);
    mem_write32(ts::rope_near_y, y);
    mem_write32(ts::rope_far_y, y);
}

void use_tool_of_state(u32 state, u32 record) {
    switch (state) {
        case 0:
            if (!steered_record_free()) return;
            start_action(record, mem_read32(record + cr::action_word), 0);
            consume_and_record();
            play_use_sample(43);
            return;
        case 4:
            regs.edi = mem_read32(round_tables::bouncing_projectile_record.first);
            if (regs.edi != 0) return;
            start_action(record, 5, 0);
            consume_and_record();
            return;
        case 6: {
            if (!steered_record_free()) return;
            mem_write32(ts::shot_power, used_at_once);
            start_action(record, mem_read32(record + cr::action_word), 0);
            const u32 waived = mem_read32(ts::stock_check_waived);
            mem_write32(round_globals_block::replay_event_count, 0);
            if (waived == 0) {
                mem_write32(ts::stock_check_waived, 1);
                guest_call(consume_current_tool, use_tool_address);
            }
            guest_call(start_replay_recording, use_tool_address);
            mem_write32(ts::tool_locked, 1);
            mem_write32(ts::repeat_shot_count, mem_read32(ts::repeat_shot_count) + 1);
            play_use_sample(12);
            return;
        }
        case 11:
            if (!bouncing_record_free()) return;
            regs.eax = bouncing_launch_code;
            guest_call(launch_bouncing_projectile, use_tool_address);
            mem_write32(ts::shot_power, no_shot);
            mem_write32(ts::tool_locked, 1);
            consume_and_record();
            mem_write32(ts::tool_use_done, 1);
            mem_write32(turn_event_block::after_use_flag, 1);
            return;
        case 16: {
            consume_and_record();
            mem_write32(ts::shot_charging, 1);
            start_tool_move();
            mem_write32(ts::tool_move_stop_request, 0);
            mem_write32(ts::shot_power, used_at_once);
            mem_write32(record + cr::animation_phase, 0);
            const i32 aim = read_i32(ts::aim_angle);
            mem_write32(record + cr::action_state, aim > tilt ? 19 : aim < -tilt ? 18 : 17);
            return;
        }
        case 20:
            consume_and_record();
            start_tool_move();
            mem_write32(ts::shot_power, used_at_once);
            mem_write32(ts::tool_move_stop_request, 0);
            mem_write32(ts::shot_charging, 1);
            start_action(record, 21, 0);
            return;
        case 25:
            mem_write32(ts::tool_6_flag, 1);
            consume_and_record();
            mem_write32(ts::shot_power, used_at_once);
            mem_write32(record + cr::animation_phase, 0);
            mem_write32(record + cr::action_state, 26);
            return;
        case 31:
            consume_and_record();
            mem_write32(ts::shot_power, used_at_once);
            mem_write32(record + cr::animation_phase, 0);
            mem_write32(record + cr::action_state, 32);
            mem_write32(ts::tool_17_flag, 0);
            mem_write32(ts::tool_17_ticks, 0);
            return;
        case 34:
            consume_and_record();
            mem_write32(ts::shot_power, used_at_once);
            mem_write32(record + cr::animation_phase, 0);
            mem_write32(record + cr::action_state, 35);
            play_use_sample(22);
            return;
        case 36:
            regs.ebp = mem_read32(round_tables::bouncing_projectile_record.first);
            if (regs.ebp != 0) return;
            start_action(record, 37, 0);
            consume_and_record();
            return;
        case 39:
            if (!steered_record_free()) return;
            start_aimed_launch(record, steer_aim_lock);
            return;
        case 43:
            if (!steered_record_free()) return;
            consume_and_record();
            start_action(record, mem_read32(record + cr::action_word), 0);
            mem_write32(ts::steer_ticks, static_cast<u32>(read_i32(ts::shot_power) / 3));
            play_use_sample(43);
            return;
        case 47:
            if (!steered_record_free()) return;
            start_aimed_launch(record, second_steer_aim_lock);
            return;
        case 51:
            if (mem_read32(ts::shot_power) == no_shot) return;
            play_use_sample(38);
            mem_write32(ts::tool_close_countdown, mine_close_ticks);
            regs.eax = mem_read32(record + cr::box_x);
            regs.edx = static_cast<u32>(read_i32(record + cr::y) - one_pixel);
            guest_call(add_mine, use_tool_address);
            mem_write32(ts::shot_power, no_shot);
            mem_write32(ts::tool_locked, 1);
            consume_and_record();
            mem_write32(ts::tool_use_done, 1);
            return;
        case 52:
            guest_call(start_replay_recording, use_tool_address);
            mem_write32(ts::shot_power, used_at_once);
            mem_write32(record + cr::animation_phase, 0);
            mem_write32(record + cr::action_state, 53);
            return;
        case 54:
            start_action(record, 55, 0);
            guest_call(consume_current_tool, use_tool_address);
            clear_team_flag_when_used_up(cr::option_slot_3);
            guest_call(start_replay_recording, use_tool_address);
            return;
        case 56: use_rope(record); return;
        case 62:
            play_use_sample(38);
            guest_call(launch_walker, use_tool_address);
            mem_write32(ts::controls_enabled, 0);
            mem_write32(ts::turn_start_delay, 0);
            mem_write32(ts::input_blocked, 1);
            mem_write32(ts::shot_power, no_shot);
            mem_write32(ts::tool_use_done, 1);
            mem_write32(ts::turn_timer_stopped, 1);
            guest_call(consume_current_tool, use_tool_address);
            clear_team_flag_when_used_up(cr::option_slot_9);
            guest_call(start_replay_recording, use_tool_address);
            return;
        case 67:
            start_action(record, 68, 0);
            consume_and_record();
            return;
        default: return;
    }
}

}  // namespace

// use_tool (0x40994a): no arguments. The use of the current creature's tool
// by its tool state (consume_current_tool, start_replay_recording,
// creature_pan and play_sound, launch_bouncing_projectile,
// launch_steered_projectile, add_mine, launch_walker, check_head_room as each
// state needs); a state whose projectile record is busy waits, a state
// without a use does nothing. EAX changed; EBX, ECX, EDX, ESI, EDI, EBP kept.
GUEST_FUNCTION(use_tool) {
    // 1.
    push_callee_saved();
    // 2.
    regs.edx = current() * cr::size;
    const u32 record = cr::first + regs.edx;
    regs.eax = mem_read32(record + cr::tool_state);
    // 3.
    use_tool_of_state(regs.eax, record);
    // 4.
    back_edge();  // the cases meet at the shared return
    pop_callee_saved();
    guest_return();
}

// check_head_room (0x4097ed): no arguments. EAX = 1 when landscape lies on
// either of two crossing diagonals of 9 points in the rows 13 to 5 pixels
// above the current creature, a little ahead of it; points off the map are
// free. own_bit_mask is left at 0. EBX, ECX, EDX, ESI, EDI, EBP kept.
GUEST_FUNCTION(check_head_room) {
    // 1.
    push_callee_saved();
    regs.esp -= 4;
    // 2.
    mem_write16(occupancy_test_mask, 0);
    // 3.
    const u32 record = current_record();
    const i32 px = read_i32(record + cr::x) / 512, py = read_i32(record + cr::y) / 512;
    // 4.
    const i32 facing = read_i32(record + cr::facing);
    const i32 x0 = px - 4 + 2 * facing - (facing < 0 ? 1 : 0);
    // 5.-6.
    u32 result = 0;
    for (i32 k = 0; k < 9; ++k) {
        const i32 y = py - 13 + k;
        if (blocked_pixel(x0 + k, y)) result = 1;
        if (blocked_pixel(x0 + 9 - k, y)) result = 1;
        mem_write32(regs.esp, result);
        back_edge();
    }
    // 7.
    regs.eax = result;
    regs.esp += 4;
    pop_callee_saved();
    guest_return();
}

// start_replay_recording (0x408323): no arguments. With the instant replay
// option on and the game not quiet: the event count cleared, the recording
// asked to start at the replay's next tick (replay_state 1, replay_recording
// 1) and the undo area emptied (undo_start). EBX, ESI kept; no other register
// changed.
GUEST_FUNCTION(start_replay_recording) {
    // 1.
    push_registers({ebx, esi});
    // 2.
    if (mem_read32(game_options_block::instant_replay_option) != 0 && mem_read32(menu_driver_words::quiet_flag) == 0) {
        // 3.
        mem_write32(round_globals_block::replay_event_count, 0);
        mem_write32(round_globals_block::replay_state, start_recording);
        mem_write32(round_globals_block::replay_recording, 1);
        guest_call(undo_start, start_replay_recording_address);
    }
    // 4.
    pop_registers({ebx, esi});
    guest_return();
}

}  // namespace krnx
