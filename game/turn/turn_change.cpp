// The turn change: the end of a creature's turn (the replay of the last shot,
// the turn's speech, the second shot of tool 4, the teams out, the end of the
// round, the crate and the choice of an immediate or a zoomed hand-over), the
// start of the next creature's turn, and the creature switch that hands the
// turn to another creature without the start-of-turn effects.
//
// Both hand-overs share one core: the ending creature is stilled, its tool and
// settings are kept in its record, the next creature is made current and gets
// back what it had at the end of its own last turn.
#include "game/ai/entries.h"
#include "game/creatures_text/entries.h"
#include "game/landscape/entries.h"
#include "game/link/entries.h"
#include "game/main/creature_record.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/round_globals.h"
#include "game/main/text_line_table.h"
#include "game/main/tool_slot_table.h"
#include "game/main/tool_stock_table.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/objects/entries.h"
#include "game/physics/entries.h"
#include "game/sound/entries.h"
#include "game/turn/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace cr = creature_record;
namespace ts = turn_state_block;
namespace rg = round_globals_block;
namespace go = game_options_block;

constexpr u32 unlock_message_ticks = 75, turn_start_message_ticks = 50;
constexpr u32 unlock_sample = 66, unlock_volume = 64;
constexpr u32 second_shot_camera_hold = 50;
constexpr u32 panel_refresh_ticks = 75;
constexpr u32 handover_camera_mode = 3;
constexpr u32 stored_tool_state = 4;
constexpr u32 zoom_one_to_one = 0x10000;
// Half the 320 x 168 view: the distance is taken from the view's centre.
constexpr i32 view_centre_x = 160, view_centre_y = 84;
// 256 pixels, squared: a next creature farther away than that is zoomed to.
constexpr i32 zoom_distance_squared = 65536;
constexpr u32 recording_playback = 2, playing_back = 3;

// Signed divisions truncated toward zero, as the guest's idiv does them.
i32 pixels_of(i32 position) { return position / 512; }
i32 quarters_to_pixels(i32 quarters) { return quarters / 4; }

// The tool states whose tool is not kept for the creature's next turn
// (compared unsigned, so no value above 52 is among them).
bool state_drops_tool(u32 state) {
    switch (state) {
        case 11:
        case 22:
        case 31:
        case 38:
        case 43:
        case 51:
        case 52: return true;
        default: return false;
    }
}

// Hand-over steps 1-10: O (the creature whose turn ends) is stilled and keeps
// its tool and settings; the next creature is chosen, gets its own back, the
// tool slot variants of its option flags and the target cursor on it, and
// its turn view starts.
void hand_over_to_next_creature(u32 ending, u32 from) {
    // 1.
    const u32 o = cr::at(ending);
    mem_write32(o + cr::speed_x, 0);
    mem_write32(o + cr::speed_y, 0);
    mem_write32(o + cr::slippery, 0);
    mem_write32(o + cr::box_offset_x, 0);
    mem_write32(o + cr::box_offset_y, 0);
    mem_write32(o + cr::motion_word, 0);
    mem_write32(o + cr::walking, 0);
    mem_write32(o + cr::action_state, 0);
    mem_write32(o + cr::animation_phase, 0);
    mem_write32(o + cr::action_word, 0);
    mem_write32(o + cr::pending_damage, 0);
    mem_write32(o + cr::marker_release, 0);
    mem_write32(o + cr::update_request, 1);
    // 2. The variants the option flags give go back to the tool they stand for.
    if (mem_read32(ts::current_tool) == 18) mem_write32(ts::current_tool, 5);
    if (mem_read32(ts::current_tool) == 19) mem_write32(ts::current_tool, 9);
    if (mem_read32(ts::current_tool) == 20) mem_write32(ts::current_tool, 3);
    // 3.
    const u32 stock = mem_read32(tool_stock_table::at(mem_read32(ts::current_team), mem_read32(ts::current_tool)));
    if (stock == 0 || state_drops_tool(mem_read32(o + cr::tool_state)) || mem_read32(ts::tool_reset_pending) != 0) {
        mem_write32(ts::tool_reset_pending, 0);
        mem_write32(o + cr::tool_state, 0);
        mem_write32(ts::current_tool, 0);
    }
    // 4.
    mem_write32(o + cr::kept_tool, mem_read32(ts::current_tool));
    mem_write32(o + cr::tool_state, stored_tool_state);
    mem_write32(o + cr::update_request, 1);
    mem_write32(o + cr::kept_aim_angle, mem_read32(ts::aim_angle));
    mem_write32(o + cr::saved_timer_setting, mem_read32(ts::tool_timer_setting));
    mem_write32(o + cr::saved_switch_setting, mem_read32(ts::tool_switch_setting));
    // 5.
    guest_call(select_next_creature, from);
    const u32 n = cr::at(mem_read32(ts::current_creature));
    // 6.
    mem_write32(ts::aim_angle, mem_read32(n + cr::kept_aim_angle));
    mem_write32(ts::tool_timer_setting, mem_read32(n + cr::saved_timer_setting));
    mem_write32(ts::tool_switch_setting, mem_read32(n + cr::saved_switch_setting));
    // 7.
    guest_call(refresh_tool_setting_lines, from);
    guest_call(select_tool_slot_5, from);
    guest_call(select_tool_slot_3, from);
    guest_call(select_tool_slot_9, from);
    // 8.
    mem_write32(ts::target_cursor_x, static_cast<u32>(pixels_of(read_i32(n + cr::x)) * 4));
    mem_write32(ts::target_cursor_y, static_cast<u32>(pixels_of(read_i32(n + cr::y)) * 4));
    // 9.
    guest_call(begin_turn, from);
    // 10.
    mem_write32(ts::camera_follow_mode, handover_camera_mode);
}

// Hand-over steps 12-14: the next creature's kept tool taken quietly through
// its selector, and a computer-played team given no start delay and no keys.
// EAX is left as is_computer_turn returns it.
void take_kept_tool(u32 from) {
    // 12.
    mem_write32(ts::tool_message_queued, 1);
    const u32 tool = mem_read32(cr::at(mem_read32(ts::current_creature)) + cr::kept_tool);
    guest_call_indirect(mem_read32(tool_slot_entry::at(tool) + tool_slot_entry::selector), from);
    mem_write32(ts::tool_message_queued, 0);
    mem_write32(go::tool_panel_refresh_ticks, panel_refresh_ticks);
    // 13.
    guest_call(is_computer_turn, from);
    if (regs.eax == 1) {
        mem_write32(ts::turn_start_delay, 0);
        mem_write32(ts::input_blocked, 1);
    }
    // 14.
    mem_write32(ts::tool_choice_flag, 0);
}

// The delay of a tool is reached on the turn at which turn_counter equals it
// times the number of teams (a signed 32-bit product); team 0 must have the
// tool.
bool tool_unlocked_now(u32 delay, u32 tool) {
    const u32 turns = mem_read32(delay) * mem_read32(go::team_count);
    return mem_read32(ts::turn_counter) == turns && mem_read32(tool_stock_table::at(0, tool)) != 0;
}

// The creature the look-ahead of end_turn finds: the one that
// select_next_creature would choose now. When none qualifies, the member
// number the search ended on (that of the current team's last creature, 0..3)
// is returned and taken as a creature index. The two stack dwords hold the
// team being tried (at ESP) and the creature found (at ESP + 4).
u32 look_ahead() {
    constexpr u32 none = static_cast<u32>(-1);
    mem_write32(regs.esp + 4, none);
    mem_write32(regs.esp, mem_read32(ts::current_team));
    u32 member = 0;
    for (i32 teams = 0; teams < 4; ++teams) {
        back_edge();
        const u32 team = (mem_read32(regs.esp) + 1) & 3;
        mem_write32(regs.esp, team);
        member = mem_read32(ts::team_last_index + 4 * team);
        for (i32 members = 0; members < 4; ++members) {
            back_edge();
            member = (member + 1) & 3;
            const u32 c = 4 * team + member;
            if (mem_read32(cr::at(c) + cr::x) != 0 && mem_read32(cr::at(c) + cr::out_of_play) == 0) {
                mem_write32(regs.esp + 4, c);
                teams = members = 4;
            }
        }
    }
    const u32 found = mem_read32(regs.esp + 4);
    return found != none ? found : member;
}

// The squared distance in pixels of a creature from the view's centre, in
// signed 32-bit arithmetic.
i32 distance_from_view_centre_squared(u32 creature) {
    const u32 record = cr::at(creature);
    const i32 dx = pixels_of(read_i32(record + cr::x)) - (quarters_to_pixels(read_i32(ts::camera_x)) + view_centre_x);
    const i32 dy = pixels_of(read_i32(record + cr::y)) - (quarters_to_pixels(read_i32(ts::camera_y)) + view_centre_y);
    const u32 ux = static_cast<u32>(dx), uy = static_cast<u32>(dy);
    return static_cast<i32>(ux * ux + uy * uy);
}

}  // namespace

// start_next_turn (0x408e53): no arguments, no result. The music restarted
// when it has run out (freeze_game_clock, restart_music, resume_game_clock);
// reset_turn_state; the turn counted and a tool its delay unlocks announced
// (post_message, peek_next_creature, creature_pan, play_sound); the hand-over
// (select_next_creature, refresh_tool_setting_lines, select_tool_slot_5, _3,
// _9, begin_turn), the turn-start message (post_message), the kept tool's
// selector through the entry table, is_computer_turn. Keeps EBX, ECX, EDX,
// ESI, EBP; EDI untouched; EAX as is_computer_turn returns it.
GUEST_FUNCTION(start_next_turn) {
    // 1.
    push_registers({ebx, ecx, edx, esi, ebp});
    regs.esi = mem_read32(ts::current_creature);
    // 2.
    if (read_i32(frame_globals_block::music_ticks_left) <= 0) {
        guest_call(freeze_game_clock, start_next_turn_address);
        guest_call(restart_music, start_next_turn_address);
        guest_call(resume_game_clock, start_next_turn_address);
    }
    // 3.
    guest_call(reset_turn_state, start_next_turn_address);
    // 4.
    mem_write32(ts::turn_counter, mem_read32(ts::turn_counter) + 1);
    const bool unlocked = tool_unlocked_now(settings_image::tool_10_delay, 10) ||
                          tool_unlocked_now(settings_image::tool_11_delay, 11) ||
                          tool_unlocked_now(settings_image::tool_1_delay, 1);
    // 5.
    if (unlocked) {
        regs.eax = text_line_table::tool_unlock_text;
        regs.edx = regs.esi;
        regs.ebx = unlock_message_ticks;
        guest_call(post_message, start_next_turn_address);
        guest_call(peek_next_creature, start_next_turn_address);
        regs.ecx = regs.eax;
        regs.eax = regs.esi;
        guest_call(creature_pan, start_next_turn_address);
        regs.edx = regs.eax;
        regs.eax = unlock_sample;
        regs.ebx = unlock_volume;
        guest_call(play_sound, start_next_turn_address);
    }
    // 6.
    mem_write32(ts::round_turn_count, mem_read32(ts::round_turn_count) + 1);
    // 7.
    hand_over_to_next_creature(regs.esi, start_next_turn_address);
    regs.eax = text_line_table::round_start_line;
    regs.edx = mem_read32(ts::current_creature);
    regs.ebx = turn_start_message_ticks;
    guest_call(post_message, start_next_turn_address);
    take_kept_tool(start_next_turn_address);
    // 8.
    pop_registers({ebx, ecx, edx, esi, ebp});
    guest_return();
}

// switch_to_next_creature (0x408bed): no arguments, no result. The hand-over
// of start_next_turn without its music check, turn count, unlock message,
// turn-start message and new wind: reset_turn_state, select_next_creature,
// refresh_tool_setting_lines, select_tool_slot_5, _3, _9, begin_turn, the
// kept tool's selector through the entry table, is_computer_turn. Keeps EBX,
// ECX, EDX, ESI, EDI, EBP; EAX as is_computer_turn returns it.
GUEST_FUNCTION(switch_to_next_creature) {
    // 1.
    push_callee_saved();
    regs.esi = mem_read32(ts::current_creature);
    // 2.
    guest_call(reset_turn_state, switch_to_next_creature_address);
    // 3.
    mem_write32(ts::new_wind_flag, 0);
    // 4. and 5.
    hand_over_to_next_creature(regs.esi, switch_to_next_creature_address);
    take_kept_tool(switch_to_next_creature_address);
    // 6.
    back_edge();
    pop_callee_saved();
    guest_return();
}

// end_turn (0x409182): no arguments, no result. Runs once the current
// creature's turn is over and camera_hold is 0; every step that sets
// camera_hold again defers the hand-over to a later call. Calls, each under
// its own conditions: check_round_end_replay, request_replay_playback,
// speech_events, sum_team_health, replay_reset and camera_to_current_creature
// (the second shot), announce_eliminated_teams, check_round_over, drop_crate,
// round_timer_seconds, start_next_turn. Keeps EBX, ECX, EDX, ESI, EDI, EBP;
// EAX changed.
GUEST_FUNCTION(end_turn) {
    // 1.
    push_callee_saved();
    regs.esp -= 8;
    // 2.
    const u32 next = look_ahead();
    // 3.
    mem_write32(ts::target_choice_active, 0);
    const u32 replay_requested_before = mem_read32(rg::round_end_replay_requested);
    // 4.
    if (replay_requested_before == 0 && mem_read32(rg::replay_recording) != 0 && mem_read32(ts::damage_phase) == 0)
        guest_call(check_round_end_replay, end_turn_address);
    // 5.
    if (mem_read32(go::instant_replay_option) != 0 && read_i32(rg::replay_event_count) >= 2 &&
        mem_read32(rg::replay_recording) != 0 && read_i32(rg::replay_state) < static_cast<i32>(playing_back) &&
        mem_read32(ts::damage_phase) == 0 && mem_read32(go::menu_open_flag) == 0 &&
        mem_read32(rg::round_end_replay_requested) == 0)
        guest_call(request_replay_playback, end_turn_address);
    // 6.
    if (mem_read32(ts::camera_hold) == 0) {
        mem_write32(go::undo_saving_on, 0);
        guest_call(speech_events, end_turn_address);
    }
    // 7.
    if (mem_read32(ts::camera_hold) == 0) guest_call(sum_team_health, end_turn_address);
    // 8. After the first use of tool 4 the creature shoots again.
    if (mem_read32(ts::camera_hold) == 0 && mem_read32(ts::repeat_shot_count) == 1 &&
        mem_read32(ts::turn_countdown) != 0 && mem_read32(cr::at(mem_read32(ts::current_creature)) + cr::x) != 0) {
        regs.ebx = 0;
        guest_call(replay_reset, end_turn_address);
        mem_write32(rg::replay_event_count, 0);
        mem_write32(ts::turn_timer_stopped, 0);
        mem_write32(ts::damage_phase, 0);
        mem_write32(ts::controls_enabled, 1);
        mem_write32(ts::camera_hold, second_shot_camera_hold);
        guest_call(camera_to_current_creature, end_turn_address);
    }
    // 9.
    if (mem_read32(ts::camera_hold) == 0) guest_call(announce_eliminated_teams, end_turn_address);
    bool pass = false;
    // 10.
    if (mem_read32(ts::round_in_play) != 0 && mem_read32(go::menu_open_flag) == 0) {
        // 11.
        if (mem_read32(rg::replay_state) != recording_playback) guest_call(check_round_over, end_turn_address);
        // 12.
        if (mem_read32(ts::round_in_play) != 0 && mem_read32(ts::camera_hold) == 0) {
            mem_write32(ts::turn_passed_flag, 1);
            regs.eax = mem_read32(ts::round_turn_count);
            guest_call(drop_crate, end_turn_address);
        }
        // 13.
        pass = mem_read32(ts::camera_hold) == 0;
        // 14. Once the round time is out, the match flow ends the round.
        if (pass && mem_read32(menu_driver_words::quiet_flag) != 0) {
            guest_call(round_timer_seconds, end_turn_address);
            pass = static_cast<i32>(regs.eax) > 0;
        }
    }
    // 15.
    if (pass) {
        if (distance_from_view_centre_squared(next) > zoom_distance_squared &&
            mem_read32(ts::zoom) == zoom_one_to_one && mem_read32(settings_image::handover_transition_option) != 0)
            mem_write32(ts::handover_zoom_active, 1);
        else
            guest_call(start_next_turn, end_turn_address);
        mem_write32(ts::handover_step, 1);
        mem_write32(ts::turn_countdown, mem_read32(ts::turn_length));
    }
    // 16.
    regs.esp += 8;
    back_edge();
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
