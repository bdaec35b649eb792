// One game tick: the per-tick updaters of every part of the game in one
// fixed order, on the play path or, while the game is paused or the menu is
// open, on the pause/menu path, with the countdowns the tick keeps itself;
// and the catch-up after the instant replay has moved the game state back,
// which replays up to the main loop's target at the pace of the game clock.
#include "game/ai/entries.h"
#include "game/creatures_text/entries.h"
#include "game/explosions/entries.h"
#include "game/landscape/entries.h"
#include "game/link/entries.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/entries.h"
#include "game/objects/entries.h"
#include "game/physics/entries.h"
#include "game/projectiles/entries.h"
#include "game/renderer/entries.h"
#include "game/system/entries.h"
#include "game/system/timer_state.h"
#include "game/turn/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

constexpr i32 countdown_in_pre_round = 70;  // turn-time option: the countdown also runs before play
constexpr u32 right_button_hold_ticks = 25;
// The guest has clear_mouse_motion's body inline here; its call pushes the
// address of the instruction after the inlined body.
constexpr u32 clear_mouse_motion_return = 0x405d78;

// A countdown word lowered by 1 while it is not 0.
void count_down(u32 address) {
    const u32 value = mem_read32(address);
    if (value != 0) mem_write32(address, value - 1);
}

u32 tick_count() { return mem_read32(turn_state_block::game_tick_count); }
u32 game_clock() { return mem_read32(timer_state::game_clock); }

void play_path() {
    // 5.1-5.4
    count_down(turn_state_block::camera_hold);
    const bool menu_open = mem_read32(game_options_block::menu_open_flag) != 0;
    const i32 option = read_i32(settings_image::turn_time_option);
    if (mem_read32(turn_state_block::turn_countdown) != 0 && mem_read32(turn_state_block::turn_timer_stopped) == 0 &&
        mem_read32(turn_state_block::handover_step) == 0 && mem_read32(turn_state_block::turn_start_delay) == 0 &&
        option != countdown_in_pre_round && !menu_open)
        mem_write32(turn_state_block::turn_countdown, mem_read32(turn_state_block::turn_countdown) - 1);
    if (option == countdown_in_pre_round && mem_read32(game_options_block::preview_countdown) != 0 && !menu_open)
        mem_write32(turn_state_block::turn_countdown, mem_read32(turn_state_block::turn_countdown) - 1);
    count_down(turn_state_block::turn_marker_flag);
    // 5.5
    guest_call(round_timer_tick, game_tick_address);
    guest_call(update_screen_shake, game_tick_address);
    guest_call(ai_tick, game_tick_address);
    guest_call(replay_control, game_tick_address);
    guest_call(frame_moving_objects, game_tick_address);
    guest_call(camera_control, game_tick_address);
    guest_call(update_message_bar, game_tick_address);
    // 5.6
    if (mem_read32(turn_state_block::name_entry_active) == 0) guest_call(turn_update, game_tick_address);
    // 5.7
    guest_call(creature_update, game_tick_address);
    guest_call(physics_update, game_tick_address);
    guest_call(mine_tick, game_tick_address);
    guest_call(explosion_tick, game_tick_address);
    guest_call(update_turn_marker, game_tick_address);
    guest_call(steered_projectile_tick, game_tick_address);
    guest_call(placement_tool_tick, game_tick_address);
    guest_call(impact_marker_tick, game_tick_address);
    guest_call(bouncing_projectile_tick, game_tick_address);
    guest_call(chunk_tick, game_tick_address);
    guest_call(fragment_tick, game_tick_address);
    guest_call(crate_tick, game_tick_address);
    guest_call(step_shown_power_and_wind, game_tick_address);
    guest_call(rope_tick, game_tick_address);
    guest_call(cord_tick, game_tick_address);
    guest_call(walker_tick, game_tick_address);
    // 5.8-5.12
    if (mem_read32(turn_state_block::name_entry_active) == 0) guest_call(update_zoom, game_tick_address);
    guest_call(turn_sequence_tick, game_tick_address);
    guest_call(run_landscape_preview, game_tick_address);
    guest_call(apply_pointer_motion, game_tick_address);
    count_down(frame_globals_block::music_ticks_left);
}

void pause_path() {
    count_down(frame_globals_block::music_ticks_left);
    guest_call(update_zoom, game_tick_address);
    guest_call(update_message_bar, game_tick_address);
}

}  // namespace

// game_tick (0x405b99): no arguments, no result. update_pause_state; a new
// round request taken by run_landscape_preview; the play path or the
// pause/menu path; then the music restart while the menu is open, the menu
// driver, the fader, clear_mouse_motion, the one-health request, the name
// entry, the film request and update_play_screen. EBX, ECX, EDX, ESI, EDI,
// EBP kept; EAX changed. game_tick_count is raised by the caller.
GUEST_FUNCTION(game_tick) {
    push_callee_saved();
    // 2.-3.
    guest_call(update_pause_state, game_tick_address);
    if (mem_read32(game_options_block::round_start_request) != 0) {
        mem_write32(game_options_block::preview_countdown, 1);
        mem_write32(frame_globals_block::mouse_right, 1);
        mem_write32(play_screen_words::panel_lock_ticks, right_button_hold_ticks);
        guest_call(run_landscape_preview, game_tick_address);
    }
    // 4.-6.
    if (mem_read32(round_globals_block::game_pause_flag) != 0 || mem_read32(game_options_block::menu_open_flag) != 0)
        pause_path();
    else
        play_path();
    // 7.1
    if (read_i32(frame_globals_block::music_ticks_left) <= 0 && mem_read32(game_options_block::menu_open_flag) != 0) {
        guest_call(freeze_game_clock, game_tick_address);
        guest_call(restart_music, game_tick_address);
        guest_call(resume_game_clock, game_tick_address);
    }
    // 7.2-7.5
    guest_call(menu_tick, game_tick_address);
    guest_call(fade_step, game_tick_address);
    guest_call(clear_mouse_motion, clear_mouse_motion_return);
    if (mem_read32(game_options_block::one_health_request) != 0 && mem_read32(game_options_block::menu_open_flag) == 0)
        guest_call(reduce_health_to_one, game_tick_address);
    guest_call(name_entry, game_tick_address);
    guest_call(play_next_movie, game_tick_address);
    guest_call(update_play_screen, game_tick_address);
    pop_callee_saved();
    guest_return();
}

// run_to_tick (0x405da3): no arguments, no result. Called after every tick
// of the main loop. While game_tick_count is at or above the highest count
// seen, it records the count. Below it the instant replay has restored an
// earlier state: the game clock restarts from the restored count and the
// ticks up to loop_target_tick run in batches as the clock gains them, with
// a draw_frame after each batch. EBX, ECX, EDX kept; EAX changed.
GUEST_FUNCTION(run_to_tick) {
    push_registers({ebx, ecx, edx});
    if (tick_count() >= mem_read32(round_globals_block::highest_tick_count)) {
        mem_write32(round_globals_block::highest_tick_count, tick_count());
    } else {
        mem_write32(timer_state::game_clock, tick_count());
        while (mem_read32(round_globals_block::loop_target_tick) > tick_count()) {
            if (static_cast<i32>(game_clock()) < static_cast<i32>(tick_count()))
                mem_write32(timer_state::game_clock, tick_count());
            while (tick_count() == game_clock()) back_edge();
            const u32 target = mem_read32(round_globals_block::loop_target_tick);
            const u32 batch_end = game_clock() < target ? game_clock() : target;
            while (tick_count() < batch_end) {
                guest_call(game_tick, run_to_tick_address);
                mem_write32(turn_state_block::game_tick_count, tick_count() + 1);
                back_edge();
            }
            guest_call(draw_frame, run_to_tick_address);
            back_edge();
        }
        mem_write32(timer_state::game_clock, tick_count());
    }
    pop_registers({ebx, ecx, edx});
    guest_return();
}

}  // namespace krnx
