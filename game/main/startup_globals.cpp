// Start-up globals: the start values of the play state that the game holds
// until the settings, the start-up data and the first round set-up run.
#include "game/landscape/occupancy_mask.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/game_state_region.h"
#include "game/main/turn_state.h"
#include "game/system/random_stream.h"

namespace krnx {

// clear_team_crate_flags (0x400456): no arguments; the three flags of each of
// the four teams := 0, team offsets 0, 12, 24 and 36. EAX changed, EDX kept.
GUEST_FUNCTION(clear_team_crate_flags) {
    // EAX is a byte offset into the flags, not a team number, so it advances by the size of one
    // team's record and is added straight to the base address.
    regs.eax = 0;
    for (;;) {
        mem_write32(team_crate_flags::first + regs.eax, 0);
        mem_write32(team_crate_flags::first + regs.eax + 4, 0);
        mem_write32(team_crate_flags::first + regs.eax + 8, 0);
        regs.eax += team_crate_flags::size;
        // The test comes after the step and checks for equality, so the body runs at least once
        // and the offset must land exactly on the end. With 12 bytes a team it goes 12, 24, 36, 48
        // and stops at 48, which is what EAX holds on return.
        if (regs.eax == team_crate_flags::size * team_crate_flags::count) break;
        // Reached only when another pass follows, so three times for the four teams.
        back_edge();
    }
    guest_return();
}

// init_globals (0x400477): no arguments; clear_team_crate_flags, then the
// start values of frame_globals_block (but for the menu hit flag, the message
// bar's words, 0x6254d4 and music_ticks_left) and turn_state_block (but for
// the four dwords after 0x628b48), and the undo-saving flag := 0. Plain
// stores of constants. EBX, ECX, EDX, ESI, EDI and EBP kept; EAX changed.
GUEST_FUNCTION(init_globals) {
    // The callee overwrites EAX. That does no harm here, because each store below writes a
    // constant to a fixed address and none depends on a register.
    guest_call(clear_team_crate_flags, init_globals_address);
    mem_write32(frame_globals_block::scenery_set_loaded, 0);
    mem_write32(frame_globals_block::scenery_set, 0);
    mem_write32(frame_globals_block::sprite_queue_count, 0);
    mem_write32(frame_globals_block::mouse_right, 0);
    // Both left-button words start at 0, the opposite of what choose_panel_tool does when it sets
    // both to 1 so that a click counts as already held.
    mem_write32(frame_globals_block::mouse_left_button, 0);
    mem_write32(frame_globals_block::mouse_left_button_before, 0);
    // Position and previous position start at the same 512 on both axes, so the difference between
    // them is 0 until the first new mouse reading. Change all four together.
    mem_write32(frame_globals_block::mouse_y, 512);
    mem_write32(frame_globals_block::mouse_x, 512);
    mem_write32(frame_globals_block::mouse_prev_right, 0);
    mem_write32(frame_globals_block::mouse_prev_x, 512);
    mem_write32(frame_globals_block::mouse_prev_y, 512);
    mem_write32(frame_globals_block::display_flag, 0);
    mem_write32(frame_globals_block::display_page_offset, 0);
    mem_write32(turn_state_block::zoom_transition, 0);
    mem_write32(turn_state_block::new_wind_flag, 0);
    mem_write32(turn_state_block::blast_hit_flag, 0);
    // The one 16-bit store in this routine. A 32-bit write would also overwrite the two bytes
    // after the mask.
    mem_write16(occupancy_test_mask, 0xFFFF);
    // With seed and addend both fixed, the random stream starts from the same state each time this
    // runs, until something else writes them.
    mem_write32(random_stream::seed, 0);
    mem_write32(random_stream::addend, 0);
    mem_write32(turn_state_block::word_6288d8, 0);
    // Must not be 0: update_tool_panel closes an open panel when this count is 0, and
    // slide_tool_panel then takes the turn as timed out. The value is set separately from
    // turn_length below, which starts at 1299.
    mem_write32(turn_state_block::turn_countdown, 4950);
    // Creature and team have to agree, since update_tool_panel works out the team as creature / 4
    // while choose_panel_tool reads current_team. Creature 0 gives team 0; creature 5 would need
    // team 1.
    mem_write32(turn_state_block::current_creature, 0);
    mem_write32(turn_state_block::current_team, 0);
    mem_write32(turn_state_block::turn_marker_flag, 150);
    mem_write32(turn_state_block::turn_marker_speed, 0);
    mem_write32(turn_state_block::turn_marker_height, 0);
    // may_toggle lets the right button open the tool panel only while this equals
    // opening_shot_power, also 16. A different start value here would keep the panel shut until
    // something puts the power back to 16.
    mem_write32(turn_state_block::shot_power, 16);
    mem_write32(turn_state_block::aim_offset_x, 0);
    mem_write32(turn_state_block::aim_offset_y, 0);
    mem_write32(turn_state_block::aim_angle, 0);
    mem_write32(turn_state_block::tool_timer_setting, 150);
    mem_write32(turn_state_block::idle_action_ticks, 500);
    mem_write32(turn_state_block::name_entry_active, 0);
    mem_write32(turn_state_block::name_cursor, 0);
    mem_write32(turn_state_block::wind, 0);
    mem_write32(turn_state_block::shown_wind, 0);
    mem_write32(turn_state_block::word_62891c, 0);
    mem_write32(turn_state_block::shown_power, 16);
    mem_write32(turn_state_block::word_628924, 16);
    mem_write32(turn_state_block::box_test_creature, 0);
    mem_write32(turn_state_block::acted_this_tick, 0);
    mem_write32(turn_state_block::last_drawn_power, 16);
    // The wind and shown_wind start at 0, so this 16 differs from them from the outset, whereas
    // the power words all start equal at 16.
    mem_write32(turn_state_block::last_drawn_wind, 16);
    // While this is 0, update_tool_panel does nothing but count down the right-button holdoff; the
    // panel neither opens, slides nor takes a tool.
    mem_write32(turn_state_block::controls_enabled, 0);
    mem_write32(turn_state_block::turn_length, 1299);
    mem_write32(turn_state_block::round_in_play, 1);
    mem_write32(turn_state_block::tool_move_ticks, 0);
    mem_write32(turn_state_block::target_choice_active, 0);
    mem_write32(turn_state_block::target_cursor_x, 0);
    mem_write32(turn_state_block::target_cursor_y, 0);
    mem_write32(turn_state_block::impact_marker_x, 0);
    mem_write32(turn_state_block::impact_marker_y, 0);
    mem_write32(turn_state_block::impact_marker_frame, 0);
    mem_write32(turn_state_block::impact_marker_sprite, 0);
    mem_write32(turn_state_block::tool_motion_flag, 0);
    mem_write32(turn_state_block::tool_move_step_x, 0);
    mem_write32(turn_state_block::tool_move_step_y, 0);
    mem_write32(turn_state_block::aim_key_delay, 0);
    mem_write32(turn_state_block::slope_frame_offset, 0);
    mem_write32(turn_state_block::tool_17_flag, 0);
    mem_write32(turn_state_block::tool_17_ticks, 0);
    mem_write32(turn_state_block::death_hold, 0);
    // Both teleport counts must be 0 before may_toggle accepts the right button, and so must
    // aim_locked below.
    mem_write32(turn_state_block::teleport_depart_ticks, 0);
    mem_write32(turn_state_block::teleport_arrive_ticks, 0);
    mem_write32(turn_state_block::strike_delay_ticks, 0);
    mem_write32(turn_state_block::aim_locked, 0);
    mem_write32(turn_state_block::target_point_x, 0);
    mem_write32(turn_state_block::target_point_y, 0);
    mem_write32(turn_state_block::target_marked, 0);
    mem_write32(turn_state_block::rope_length, 150);
    // Of the rope states, may_toggle refuses only 2, so 0 leaves the panel available.
    mem_write32(turn_state_block::rope_state, 0);
    mem_write32(turn_state_block::cord_state, 0);
    mem_write32(turn_state_block::cord_limit, 0);
    mem_write32(turn_state_block::word_6289b0, 4);
    mem_write32(turn_state_block::steer_ticks, 64);
    mem_write32(turn_state_block::word_6289b8, 0);
    mem_write32(turn_state_block::gravity, 61);
    mem_write32(turn_state_block::speed_damping, 230);
    mem_write32(turn_state_block::wind_maximum, 16);
    mem_write32(turn_state_block::word_6289c8, 0);
    mem_write32(turn_state_block::word_6289cc, 0);
    mem_write32(turn_state_block::shake_amplitude, 0);
    mem_write32(turn_state_block::shake_y, 0);
    mem_write32(turn_state_block::shake_x, 0);
    mem_write32(turn_state_block::shake_angle, 0);
    mem_write32(turn_state_block::placement_shape, 0);
    mem_write32(turn_state_block::placement_tool_active, 0);
    // refresh_tool_names also leaves the current tool at 0, because it uses this word to tell
    // write_tool_count which tool to count.
    mem_write32(turn_state_block::current_tool, 0);
    mem_write32(turn_state_block::current_tool_line, 0);
    mem_write32(turn_state_block::round_turn_count, 0);
    mem_write32(turn_state_block::handover_step, 0);
    mem_write32(turn_state_block::handover_zoom_active, 0);
    mem_write32(turn_state_block::target_cursor_kind, 0);
    mem_write32(turn_state_block::mine_blasted_flag, 0);
    mem_write32(turn_state_block::tool_switch_setting, 0);
    // slide_tool_panel sets this to 1 when time runs out, together with time_up_posted, so both
    // have to start clear.
    mem_write32(turn_state_block::turn_timer_stopped, 0);
    mem_write32(turn_state_block::rope_near_x, 0);
    mem_write32(turn_state_block::rope_near_y, 0);
    mem_write32(turn_state_block::rope_far_x, 0);
    mem_write32(turn_state_block::rope_far_y, 0);
    // Six consecutive dwords, at byte offsets 0 to 20.
    mem_write32(turn_state_block::rope_swing_values, 0);
    mem_write32(turn_state_block::rope_swing_values + 4, 0);
    mem_write32(turn_state_block::rope_swing_values + 8, 0);
    mem_write32(turn_state_block::rope_swing_values + 12, 0);
    mem_write32(turn_state_block::rope_swing_values + 16, 0);
    mem_write32(turn_state_block::rope_swing_values + 20, 0);
    mem_write32(turn_state_block::current_creature_hurt, 0);
    mem_write32(turn_state_block::tool_reset_pending, 0);
    mem_write32(turn_state_block::rising_dig_flag, 0);
    mem_write32(turn_state_block::strike_launched, 0);
    mem_write32(turn_state_block::tool_use_done, 0);
    mem_write32(turn_state_block::tool_6_flag, 0);
    // One dword a team. With four creatures to a team, indexes run from 0 to 3, so 3 marks a full
    // team: creature 7 is team 7 / 4 = 1, index 7 - 4 = 3.
    mem_write32(turn_state_block::team_last_index, 3);
    mem_write32(turn_state_block::team_last_index + 4, 3);
    mem_write32(turn_state_block::team_last_index + 8, 3);
    mem_write32(turn_state_block::team_last_index + 12, 3);
    mem_write32(turn_state_block::ground_check_counter, 0);
    mem_write32(turn_state_block::turn_around_countdown, 0);
    mem_write32(turn_state_block::crosshair_hidden, 0);
    mem_write32(turn_state_block::jump_tick_counter, 0);
    mem_write32(turn_state_block::shot_charging, 1);
    mem_write32(turn_state_block::tool_key_this_tick, 0);
    mem_write32(turn_state_block::tool_key_last_tick, 0);
    mem_write32(turn_state_block::last_tool_key, 0);
    mem_write32(turn_state_block::squash_offset_x, 0);
    mem_write32(turn_state_block::squash_offset_y, 0);
    mem_write32(turn_state_block::squash_counter, 0);
    mem_write32(turn_state_block::playfield_exit_flag, 0);
    mem_write32(turn_state_block::death_cry_creature, 0);
    // Eleven consecutive dwords, at byte offsets 0 to 40.
    mem_write32(turn_state_block::tool_key_toggles, 0);
    mem_write32(turn_state_block::tool_key_toggles + 4, 0);
    mem_write32(turn_state_block::tool_key_toggles + 8, 0);
    mem_write32(turn_state_block::tool_key_toggles + 12, 0);
    mem_write32(turn_state_block::tool_key_toggles + 16, 0);
    mem_write32(turn_state_block::tool_key_toggles + 20, 0);
    mem_write32(turn_state_block::tool_key_toggles + 24, 0);
    mem_write32(turn_state_block::tool_key_toggles + 28, 0);
    mem_write32(turn_state_block::tool_key_toggles + 32, 0);
    mem_write32(turn_state_block::tool_key_toggles + 36, 0);
    mem_write32(turn_state_block::tool_key_toggles + 40, 0);
    mem_write32(turn_state_block::word_628abc, 0);
    mem_write32(turn_state_block::word_628ac0, 0);
    mem_write32(turn_state_block::word_628ac4, 0);
    mem_write32(turn_state_block::word_628ac8, 0);
    mem_write32(turn_state_block::death_cry_countdown, 0);
    mem_write32(turn_state_block::tool_move_stop_request, 0);
    mem_write32(turn_state_block::line_release_flag, 0);
    mem_write32(turn_state_block::turn_passed_flag, 0);
    mem_write32(turn_state_block::rising_dig_counter, 0);
    mem_write32(turn_state_block::sink_counter, 0);
    mem_write32(turn_state_block::label_mode, 0);
    mem_write32(turn_state_block::time_up_posted, 0);
    mem_write32(turn_state_block::word_628aec, 0);
    mem_write32(turn_state_block::space_action_mode, 0);
    mem_write32(turn_state_block::tool_message_queued, 0);
    mem_write32(turn_state_block::turn_start_delay, 0);
    mem_write32(turn_state_block::tool_close_countdown, 0);
    mem_write32(turn_state_block::repeat_shot_count, 0);
    mem_write32(turn_state_block::stock_check_waived, 0);
    // This word is separate from the function tool_locked in the tool panel code, which tests a
    // tool's turn delay. may_toggle needs both this and repeat_shot_count to be 0.
    mem_write32(turn_state_block::tool_locked, 0);
    mem_write32(turn_state_block::creature_event_flags, 0);
    // The second of the seven dwords starts with all bits set, -1 when read as signed, while its
    // neighbours start at 0. Folding the run into a zeroing loop would lose that.
    mem_write32(turn_state_block::creature_event_flags + 4, 0xFFFFFFFFu);
    mem_write32(turn_state_block::creature_event_flags + 8, 0);
    mem_write32(turn_state_block::creature_event_flags + 12, 0);
    mem_write32(turn_state_block::creature_event_flags + 16, 0);
    mem_write32(turn_state_block::creature_event_flags + 20, 0);
    mem_write32(turn_state_block::creature_event_flags + 24, 0);
    mem_write32(turn_state_block::creature_damage_mode, 0);
    mem_write32(turn_state_block::creature_event_flags_b, 0);
    mem_write32(turn_state_block::creature_event_flags_b + 4, 0);
    mem_write32(turn_state_block::creature_event_flags_b + 8, 0);
    mem_write32(turn_state_block::creature_event_flags_b + 12, 0);
    mem_write32(turn_state_block::creature_event_flags_b + 16, 0);
    mem_write32(turn_state_block::creature_event_flags_b + 20, 0);
    // Creatures are numbered 0 to 15, four for each of four teams, so 16 is one past the last and
    // matches none of them. A 0 here would point at a real creature.
    mem_write32(turn_state_block::last_hit_creature, 16);
    mem_write32(turn_state_block::teams_in_play, 0);
    mem_write32(turn_state_block::team_out_announced, 0);
    mem_write32(turn_state_block::team_out_announced + 4, 0);
    mem_write32(turn_state_block::team_out_announced + 8, 0);
    mem_write32(turn_state_block::team_out_announced + 12, 0);
    mem_write32(turn_state_block::walker_bounce_lock, 0);
    mem_write32(turn_state_block::walker_sound_cooldown, 0);
    mem_write32(turn_state_block::walker_relaunch_count, 0);
    mem_write32(turn_state_block::damage_phase, 0);
    mem_write32(turn_state_block::camera_hold, 0);
    mem_write32(turn_state_block::input_blocked, 0);
    // slide_tool_panel subtracts its stored last_tick from this count without sign. Going back to
    // 0 while last_tick holds 100 would give 0xFFFFFF9C elapsed ticks; toggle_tool_panel avoids
    // that by copying the count when it opens the panel.
    mem_write32(turn_state_block::game_tick_count, 0);
    mem_write32(turn_state_block::zoom, 0x10000);
    mem_write32(turn_state_block::view_origin_x, 0);
    mem_write32(turn_state_block::view_origin_y, 0);
    mem_write32(turn_state_block::camera_target_x, 0);
    mem_write32(turn_state_block::camera_target_y, 0);
    mem_write32(turn_state_block::camera_x, 0);
    mem_write32(turn_state_block::camera_y, 0);
    mem_write32(turn_state_block::camera_follow_mode, 0);
    mem_write32(turn_state_block::fall_damage_taken, 0);
    // The panel's delay check compares this with delay times team count. With a delay of 2 and 4
    // teams, 8 > 0 keeps the tool locked until the counter reaches 8.
    mem_write32(turn_state_block::turn_counter, 0);
    // may_toggle refuses only when this and tool_choice_flag are both nonzero, so either one at 0
    // is enough to let the panel open.
    mem_write32(turn_state_block::after_use_countdown, 0);
    mem_write32(turn_state_block::tool_choice_flag, 0);
    // The only word of game_options_block set here; its other words, such as preview_countdown and
    // menu_open_flag, are left as they are.
    mem_write32(game_options_block::undo_saving_on, 0);
    guest_return();
}

}  // namespace krnx
