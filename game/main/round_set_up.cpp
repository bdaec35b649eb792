// Round set-up: with the game clock frozen and the screen black, the per-round
// state cleared, the creatures set up, the landscape chosen (a level picture,
// else generated from the landscape seed), the sound banks, teams, totals,
// panels, display and camera prepared and the picture faded in.
#include "game/creatures_text/entries.h"
#include "game/landscape/entries.h"
#include "game/link/entries.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/landscape_name.h"
#include "game/main/round_globals.h"
#include "game/main/round_setup_data.h"
#include "host/core/saved_registers.h"
#include "game/main/startup_files.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_b/entries.h"
#include "game/objects/entries.h"
#include "game/sound/entries.h"
#include "game/system/entries.h"
#include "game/turn/entries.h"
#include "host/core/string_ops.h"
#include "runtime/entries.h"

namespace krnx {

namespace {

// Speed damping of the slippery scenery sets 1, 6 and 9, and of all others.
constexpr u32 slippery_damping = 248, normal_damping = 230;

// Each call made through here carries setup_round's own address as its return address, so this
// helper only suits code that belongs to setup_round.
void call(recompiled_fn callee) { guest_call(callee, setup_round_address); }

// rt_sprintf(buffer, format) without further arguments; the caller removes
// them.
void format_without_arguments(u32 buffer, u32 format) {
    // The arguments go on the stack last one first, which leaves the buffer on top, where
    // rt_sprintf takes its first argument.
    push32(format);
    push32(buffer);
    call(rt_sprintf);
    // Two words of 4 bytes were pushed. If they stayed, pop_callee_saved at the end of setup_round
    // would restore the wrong values.
    regs.esp += 8;
}

}  // namespace

// setup_round (0x402e3c): EAX = landscape seed. Sets a round up in a fixed
// order: freeze_game_clock, set_border_colour, fade_run(0),
// restore_under_crates, reset_round_tables, reset_turn_state, setup_creatures,
// for a scenario check_level_file, pick_random_level_file,
// load_landscape_picture or generate_landscape, load_sound_banks, setup_teams,
// count_creatures_in_play, refresh_tool_names, update_team_bars,
// draw_status_strip, draw_panel_background, reset_power_and_wind,
// setup_display, sum_team_health, the option mode and tool slots 5, 3 and 9,
// for a scenario apply_creature_options, start_fade_in, resume_game_clock.
// EBX, ECX, EDX, ESI, EDI, EBP kept; EAX changed.
GUEST_FUNCTION(setup_round) {
    // 1.
    push_callee_saved();
    // Kept in a local because EAX is reused for arguments and results long before the landscape
    // generator needs the seed.
    const u32 seed = regs.eax;
    regs.ebx = seed;
    // 2.-5.
    call(freeze_game_clock);
    call(set_border_colour);
    regs.eax = 0;
    call(fade_run);
    call(restore_under_crates);
    // 6.
    mem_write32(turn_state_block::aim_locked, 0);
    mem_write32(turn_state_block::tool_move_ticks, 0);
    mem_write32(turn_state_block::rising_dig_flag, 0);
    mem_write32(turn_state_block::teleport_arrive_ticks, 0);
    mem_write32(turn_state_block::impact_marker_frame, 0);
    mem_write32(turn_state_block::tool_close_countdown, 0);
    mem_write32(turn_state_block::death_hold, 0);
    mem_write32(turn_state_block::shake_amplitude, 0);
    mem_write32(turn_state_block::tool_motion_flag, 0);
    // 7.-8.
    call(reset_round_tables);
    call(reset_turn_state);
    // 9.
    const u32 turn_length = mem_read32(turn_state_block::turn_length);
    mem_write32(round_globals_block::replay_marker_phase, 0);
    mem_write32(frame_globals_block::menu_hit_flag, 0);
    mem_write32(round_globals_block::round_end_replay_requested, 0);
    mem_write32(turn_state_block::aim_angle, 0);
    // update_pause_state looks at the pause key only while this word is non-zero.
    mem_write32(turn_state_block::round_in_play, 1);
    mem_write32(turn_state_block::controls_enabled, 1);
    mem_write32(turn_state_block::acted_this_tick, 0);
    mem_write32(turn_state_block::camera_hold, 0);
    mem_write32(turn_state_block::camera_follow_mode, 0);
    mem_write32(turn_state_block::current_creature, 0);
    mem_write32(turn_state_block::current_team, 0);
    mem_write32(turn_state_block::handover_zoom_active, 0);
    mem_write32(turn_state_block::handover_step, 0);
    mem_write32(turn_state_block::zoom, 0x20000);
    mem_write32(turn_state_block::zoom_transition, 0);
    // The turn length was read after reset_turn_state, so a change made to it there counts for the
    // first turn.
    mem_write32(turn_state_block::turn_countdown, turn_length);
    mem_write32(game_options_block::pointer_x, 640);
    mem_write32(game_options_block::pointer_y, 16);
    // 10.-11.
    call(setup_creatures);
    mem_write32(game_options_block::picture_number, 0xFFFFFFFFu);
    // 12.
    if (mem_read32(round_globals_block::scenario_mode_flag) != 0) {
        const u32 number = mem_read32(scenario_record::scenario_number);
        // The record holds the guest address of the name's text, not the text itself.
        const u32 name = mem_read32(scenario_record::at(number) + scenario_record::landscape_name);
        regs.eax = name;
        call(check_level_file);
        // The outcome of check_level_file is taken from this flag, not from EAX. When it is 0 the
        // landscape name and its copy are left alone here.
        if (mem_read32(game_options_block::level_file_flag) != 0) {
            format_without_arguments(landscape_name::first, round_setup_data::name_reset_format);
            // Written over the reset text from the same start. A name of 3 characters changes
            // bytes 0 to 3, its closing zero included, and whatever the reset text put beyond them
            // stays.
            format_without_arguments(landscape_name::first, name);
            regs.esi = landscape_name::first;
            regs.edi = landscape_name::copy;
            regs.ecx = landscape_name::size;
            // Copies the whole buffer byte by byte, not just up to the closing zero.
            // fill_pause_line takes ten bytes from the copy without looking for an end, so the
            // bytes behind a short name matter too.
            movs(1, 1, 0);
        }
    }
    // 13.
    call(pick_random_level_file);
    // 14.
    bool picture = false;
    // Read again after pick_random_level_file, which runs with or without a scenario, so the value
    // that call leaves decides.
    if (mem_read32(game_options_block::level_file_flag) != 0) {
        regs.edx = 1;
        call(load_landscape_picture);
        picture = mem_read32(round_globals_block::placement_failed) == 0;
    }
    // Reached without a picture in two cases: there was no level file, or its picture could not be
    // used. Both fall back to the generator with the caller's seed.
    if (!picture) {
        // 15.
        regs.eax = seed;
        call(generate_landscape);
        // 16.
        const u32 set = mem_read32(frame_globals_block::scenery_set);
        // Set 6 gives 248 and set 2 gives 230. With a level picture this step is skipped and the
        // damping already in the word stands.
        mem_write32(turn_state_block::speed_damping,
                    set == 1 || set == 6 || set == 9 ? slippery_damping : normal_damping);
    }
    // 17.-18.
    call(load_sound_banks);
    // Derived from the damping, so it covers pictures and generated landscapes alike. The test is
    // for exactly 248; another damping value gives 0.
    mem_write32(game_options_block::slippery_ground_flag,
                mem_read32(turn_state_block::speed_damping) == slippery_damping ? 1 : 0);
    // 19.
    call(setup_teams);
    call(count_creatures_in_play);
    // 20.
    for (regs.ecx = 0;; ++regs.ecx) {
        const u32 totals = team_totals_record::at(regs.ecx);
        // The displayed total starts at four times the team's start health, so 100 gives 400. The
        // real total is cleared here, ahead of sum_team_health further down.
        mem_write32(totals + team_totals_record::displayed,
                    4 * mem_read32(game_options_block::start_health + 4 * regs.ecx));
        mem_write32(totals + team_totals_record::health, 0);
        // Leaving before the increment covers teams 0 to 3 and makes back_edge run three times,
        // not four.
        if (regs.ecx == 3) break;
        back_edge();
    }
    // 21.
    regs.esi = sprite_files::team_bar_images;
    regs.edi = round_setup_data::team_bar_image;
    // Counted in 4-byte units to match the movs below. The copy must come before update_team_bars,
    // which is handed the address of this image.
    regs.ecx = round_setup_data::team_bar_size / 4;
    movs(4, 1, 0);
    // 22.-23.
    call(refresh_tool_names);
    regs.eax = round_setup_data::team_bar_image;
    regs.edx = round_setup_data::team_bar_width;
    call(update_team_bars);
    regs.ebx = 928;
    regs.ebp = 0x20000;
    // 24.
    call(draw_status_strip);
    call(draw_panel_background);
    call(reset_power_and_wind);
    // 25.
    mem_write32(turn_state_block::camera_target_y, 928);
    mem_write32(turn_state_block::camera_y, 928);
    mem_write32(turn_state_block::camera_target_x, 1280);
    mem_write32(turn_state_block::camera_x, 1280);
    // 26.
    call(setup_display);
    call(sum_team_health);
    // 27.
    mem_write32(turn_state_block::zoom_transition, 0);
    // Set a second time, so the round starts at this zoom whatever the calls since the first
    // setting left there.
    mem_write32(turn_state_block::zoom, 0x20000);
    mem_write32(turn_state_block::turn_marker_flag, 1);
    mem_write32(turn_state_block::turn_marker_height, static_cast<u32>(-40960));
    // 28.-30.
    call(mem_read32(game_options_block::option_mode_flag) != 0 ? enable_option_mode : disable_option_mode);
    call(select_tool_slot_5);
    call(select_tool_slot_3);
    call(select_tool_slot_9);
    if (mem_read32(round_globals_block::scenario_mode_flag) != 0) call(apply_creature_options);
    // 31.
    call(start_fade_in);
    // Pairs with the freeze at the top. An early return added in between would leave the clock
    // frozen and the saved registers on the stack.
    call(resume_game_clock);
    // 32.
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
