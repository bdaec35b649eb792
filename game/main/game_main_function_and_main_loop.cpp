// The game's main function: the PC layer, sound, CD audio and link play
// brought up in a fixed order, the fixed-rate loop of game ticks and one frame
// per pass, and the shutdown in reverse order; with the key-state copy, the
// critical-error answer, the tick-counter reset and the random seed it uses.
#include "game/link/entries.h"
#include "game/link/link_play.h"
#include "game/link/link_player_record.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/main_loop_data.h"
#include "game/main/movie_table.h"
#include "game/main/palettes.h"
#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/sound/entries.h"
#include "game/system/entries.h"
#include "game/system/key_queues.h"
#include "game/system/palette_fader_state.h"
#include "game/system/palettes.h"
#include "game/system/timer_state.h"
#include "host/core/interrupts.h"
#include "host/core/saved_registers.h"
#include "runtime/entries.h"

namespace krnx {

namespace {

constexpr u32 retrace_waits_at_reset = 25;
constexpr u32 cleared_palette_bytes = 704;  // 176 colours of 4 bytes
constexpr u32 sound_output_rate = 15000;

u32 game_clock() { return mem_read32(timer_state::game_clock); }
u32 tick_count() { return mem_read32(turn_state_block::game_tick_count); }

// The tick a pass may run up to: the frame of the leader's record while link
// play is on, else the game clock.
u32 tick_limit() {
    if (mem_read32(link_play::link_play_on) != 0)
        return mem_read32(link_player_record::at(mem_read32(link_play::leader_index)) + link_player_record::frame);
    return game_clock();
}

}  // namespace

// copy_key_states (0x406054): no arguments. key_table copied into
// key_state_snapshot as 64 dwords in ascending order; then Tab held makes
// Alt and M held in the copy. EDX kept; EAX ends at 256.
GUEST_FUNCTION(copy_key_states) {
    push32(regs.edx);
    regs.eax = 0;
    while (static_cast<i32>(regs.eax) < static_cast<i32>(key_state_snapshot::size)) {
        regs.eax += 4;
        regs.edx = mem_read32(key_table::first + regs.eax - 4);
        mem_write32(key_state_snapshot::first + regs.eax - 4, regs.edx);
        back_edge();
    }
    if (mem_read8(key_state_snapshot::at(key_state_snapshot::tab)) != 0) {
        set_lo8(regs.edx, 1);
        mem_write8(key_state_snapshot::at(key_state_snapshot::alt), 1);
        mem_write8(key_state_snapshot::at(key_state_snapshot::zoom), lo8(regs.edx));
    }
    regs.edx = pop32();
    guest_return();
}

// critical_error_handler (0x40609b): EAX = the AX of the DOS critical error
// (AH its flag bits). EAX = 2 (abort) when the upper four bits of AH are all
// clear, else 0 (ignore); far return. No other register changes.
GUEST_FUNCTION(critical_error_handler) {
    regs.eax = ((regs.eax >> 8) & 0xF0) == 0 ? 2 : 0;
    far_return(0);
}

// reset_tick_counters (0x4055ee): no arguments. 25 retrace waits, the whole
// faded palette cleared byte by byte, then game_tick_count and the game clock
// set to 0. EDX kept; EAX changed.
GUEST_FUNCTION(reset_tick_counters) {
    push32(regs.edx);
    regs.edx = 0;
    do {
        ++regs.edx;
        guest_call(wait_retrace, reset_tick_counters_address);
        back_edge();
    } while (regs.edx < retrace_waits_at_reset);
    for (regs.eax = 0; regs.eax < game_palette::size; ++regs.eax) {
        mem_write8(faded_palette + regs.eax, 0);
        back_edge();
    }
    mem_write32(turn_state_block::game_tick_count, 0);
    mem_write32(timer_state::game_clock, 0);
    regs.edx = pop32();
    guest_return();
}

// seed_random_from_clock (0x405b73): no arguments. The time in seconds
// (rt_time), replaced by the link's agreed seed while link play is on
// (apply_link_seed), its low word in both halves as the random seed
// (set_random_seed), then a random landscape name. EDX kept; EAX changed.
GUEST_FUNCTION(seed_random_from_clock) {
    push32(regs.edx);
    regs.eax = 0;
    guest_call(rt_time, seed_random_from_clock_address);
    guest_call(apply_link_seed, seed_random_from_clock_address);
    regs.eax = (regs.eax & 0xFFFF) * 0x10001u;
    guest_call(set_random_seed, seed_random_from_clock_address);
    guest_call(random_landscape_name, seed_random_from_clock_address);
    regs.edx = pop32();
    guest_return();
}

// main (0x405e1e): EAX = argc, EDX = argv, not used. Start-up: the films'
// path from the environment, init_globals, the critical-error routine, the
// mouse, the timer around link_setup, the random seed, CD audio, settings,
// sound at 15000 Hz, mode 13h in black, the handlers, the round tables and
// the start-up data, the first round requested and the palettes cleared.
// Loop, until the quit fade is done or Alt+P is held: the clock raised to
// game_tick_count when behind, a wait for it to move, mouse, keys and the
// link exchange, then apply_remote_input, game_tick, game_tick_count + 1 and
// run_to_tick for every tick up to the pass's target, and one draw_frame.
// Shutdown: text mode, handlers, sound, CD fade and halt, link, final line.
// EBX, ECX, EDX, ESI, EDI kept; EAX = the result of the final rt_printf.
GUEST_FUNCTION(main) {
    push_registers({ebx, ecx, edx, esi, edi});

    // Start-up, 2.
    regs.eax = main_strings::movie_path_variable;
    guest_call(rt_getenv, main_address);
    if (regs.eax != 0) {
        regs.eax = main_strings::movie_path_variable;
        guest_call(rt_getenv, main_address);
        mem_write32(movie_table::cd_path_pointer, regs.eax);
    }
    // 3.-8.
    guest_call(init_globals, main_address);
    regs.eax = critical_error_handler_address;
    regs.edx = regs.cs;
    guest_call(rt_set_critical_error_handler, main_address);
    guest_call(init_mouse, main_address);
    guest_call(install_timer, main_address);
    guest_call(link_setup, main_address);
    guest_call(remove_timer, main_address);
    // 9.-13.
    guest_call(seed_random_from_clock, main_address);
    guest_call(cd_init, main_address);
    guest_call(load_settings, main_address);
    mem_write32(settings_image::rate_level_option, 10);
    regs.eax = sound_output_rate;
    guest_call(sound_init, main_address);
    // 14.-17.
    regs.eax = 0x13;
    guest_call(set_screen_mode, main_address);
    regs.eax = 0;
    guest_call(set_palette, main_address);
    guest_call(wait_in_retrace, main_address);
    guest_call(install_timer, main_address);
    guest_call(install_keyboard, main_address);
    // 18.
    guest_call(reset_round_tables, main_address);
    guest_call(reset_tick_counters, main_address);
    guest_call(load_startup_data, main_address);
    guest_call(reset_round_tables, main_address);
    // 19.
    regs.eax = 0;
    regs.edx = 8;
    guest_call(random_range, main_address);
    mem_write32(movie_table::movie_index, regs.eax);
    mem_write32(game_options_block::round_start_request, 1);
    mem_write32(game_options_block::mode_set_flag, 1);
    mem_write32(game_options_block::preview_countdown, 1);
    mem_write32(frame_globals_block::mouse_left_button, 1);
    mem_write32(timer_state::game_clock, 1);
    mem_write32(turn_state_block::game_tick_count, 0);
    mem_write32(game_options_block::status_strip_offset, 40);
    // 20.
    for (regs.eax = 0; regs.eax < cleared_palette_bytes; ++regs.eax) {
        mem_write8(work_palette + regs.eax, 0);
        mem_write8(faded_palette + regs.eax, 0);
        back_edge();
    }
    // 21.-22.
    mem_write32(palette_fader_state::crossfade_palette, work_palette);
    regs.eax = 0;
    guest_call(fade_run, main_address);
    mem_write32(game_options_block::mode_set_flag, 0);

    for (;;) {
        // Loop, 1.-2.
        guest_call(quit_fade_done, main_address);
        if (regs.eax != 0) break;
        if (mem_read8(key_state_snapshot::at(key_state_snapshot::alt)) != 0 &&
            mem_read8(key_state_snapshot::at(key_state_snapshot::pause)) != 0)
            break;
        // 3.-4.
        if (static_cast<i32>(game_clock()) < static_cast<i32>(tick_count()))
            mem_write32(timer_state::game_clock, tick_count());
        while (tick_count() == game_clock()) back_edge();
        // 5.
        guest_call(poll_mouse, main_address);
        guest_call(copy_key_states, main_address);
        guest_call(link_exchange_tick, main_address);
        // 6.-7.
        if (tick_limit() <= tick_count()) guest_call(link_abort, main_address);
        mem_write32(round_globals_block::loop_target_tick, tick_limit());
        // 8.
        while (tick_count() < mem_read32(round_globals_block::loop_target_tick)) {
            guest_call(apply_remote_input, main_address);
            guest_call(game_tick, main_address);
            mem_write32(turn_state_block::game_tick_count, tick_count() + 1);
            guest_call(run_to_tick, main_address);
            back_edge();
        }
        // 9.
        guest_call(draw_frame, main_address);
        back_edge();
    }

    // Shutdown, 1.-5.
    regs.eax = 3;
    guest_call(set_screen_mode, main_address);
    guest_call(remove_keyboard, main_address);
    guest_call(remove_timer, main_address);
    guest_call(sound_stop, main_address);
    guest_call(cd_get_volume, main_address);
    regs.edx = 0;
    guest_call(fade_cd_volume, main_address);
    guest_call(cd_halt, main_address);
    guest_call(link_shutdown, main_address);
    // 6.
    push32(mem_read32(frame_globals_block::display_flag));
    push32(main_strings::final_message);
    guest_call(rt_printf, main_address);
    regs.esp += 8;

    pop_registers({ebx, ecx, edx, esi, edi});
    guest_return();
}

}  // namespace krnx
