// The landscape preview before each round: its countdown, the keys that open
// the name entry, build another landscape or start the round at once, the
// set-up retried with new names until every creature is placed, and the
// round start with its music, fade and messages.
#include "game/creatures_text/entries.h"
#include "game/link/entries.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/landscape_name.h"
#include "game/main/landscape_name_moves.h"
#include "game/main/palettes.h"
#include "game/main/round_globals.h"
#include "host/core/saved_registers.h"
#include "game/main/text_line_table.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/round_timer.h"
#include "game/sound/entries.h"
#include "game/system/entries.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/system/palettes.h"
#include "game/turn/entries.h"

namespace krnx {

namespace {

constexpr u32 preview_ticks = 549, demo_preview_ticks = 99;
constexpr u32 right_button_ticks = 10, panel_lock = 25, round_start_tool_name_ticks = 350;
constexpr u32 round_start_end_of_turn = 100, quip_ticks = 200, round_start_message_value = 50;
constexpr u32 attempt_limit = 128, random_name_attempts = 64;
constexpr u32 demo_music = 16, long_demo_music = 17, picture_music = 18, full_volume = 255;
constexpr u32 zoom_back_in = 2;

u32 preview_length() { return mem_read32(menu_driver_words::quiet_flag) != 0 ? demo_preview_ticks : preview_ticks; }

bool key_down(u32 scancode) { return mem_read8(key_state_snapshot::at(scancode)) != 0; }

// c := 48 + (c - base) rem 10, signed.
void rotate_digit(u32 position, i32 base) {
    const i32 c = static_cast<i32>(mem_read8(landscape_name::first + position));
    mem_write8(landscape_name::first + position, static_cast<u32>(48 + (c - base) % 10));
}

// 2. The round start request stops the CD music.
void take_round_start_request() {
    mem_write32(game_options_block::round_start_request, 0);
    mem_write32(game_options_block::tool_panel_closing, 0);
    mem_write32(game_options_block::tool_panel_open, 0);
    mem_write32(game_options_block::tool_panel_position, game_options_block::tool_panel_hidden);
    guest_call(freeze_game_clock, run_landscape_preview_address);
    mem_write32(game_options_block::current_music_entry, static_cast<u32>(-1));
    guest_call(cd_get_volume, run_landscape_preview_address);
    regs.edx = 0;
    guest_call(fade_cd_volume, run_landscape_preview_address);
    guest_call(cd_halt, run_landscape_preview_address);
    guest_call(resume_game_clock, run_landscape_preview_address);
}

// 4.3 The name entry opens with "?" in the name's first column.
void open_name_entry() {
    guest_call(flush_key_queues, run_landscape_preview_address);
    mem_write32(game_options_block::landscape_source, 0);
    mem_write32(game_options_block::pointer_hide, 1);
    mem_write32(turn_state_block::name_entry_active, 1);
    for (u32 p = 0; p < landscape_name::size; ++p) {
        mem_write8(landscape_name::first + p, ' ');
        back_edge();
    }
    mem_write8(landscape_name::first, '?');
    regs.eax = text_line_table::name_prompt;
    regs.edx = message_line_buffer::first;
    guest_call(draw_text_line, run_landscape_preview_address);
    mem_write32(turn_state_block::name_cursor, 0);
}

void hold_preview() {
    mem_write32(turn_state_block::turn_countdown, preview_length());
    mem_write32(game_options_block::preview_countdown, preview_length());
}

// 6. Another landscape from a new random name.
void build_new_landscape() {
    // 6.1
    mem_write32(round_globals_block::right_button_lock, right_button_ticks);
    if (mem_read32(frame_globals_block::mouse_right) != 0 && mem_read32(settings_image::same_landscape_option) != 0 &&
        mem_read32(game_options_block::landscape_source) == 2)
        mem_write32(game_options_block::landscape_source, 0);
    copy_landscape_name(landscape_name::first, landscape_name::previous);  // 6.2
    // 6.3
    mem_write32(game_options_block::new_landscape_request, 0);
    guest_call(random_landscape_name, run_landscape_preview_address);
    hash_landscape_name(run_landscape_preview_address);
    copy_landscape_name(landscape_name::first, landscape_name::copy);
    // 6.4
    mem_write32(game_options_block::setup_word, 1);
    if (mem_read32(game_options_block::frame_first_word) == 0) guest_call(draw_frame, run_landscape_preview_address);
    // 6.5
    bool placed = false;
    if (static_cast<i32>(mem_read32(round_globals_block::special_landscape)) < 0) {
        regs.eax = mem_read32(game_options_block::landscape_seed);
        guest_call(setup_round, run_landscape_preview_address);
        placed = mem_read32(round_globals_block::placement_failed) == 0;
    }
    if (!placed) guest_call(setup_round_with_retries, run_landscape_preview_address);
    // 6.6
    mem_write32(game_options_block::setup_word, 0);
    if (mem_read32(round_globals_block::scenario_mode_flag) != 0)
        mem_write32(round_globals_block::new_landscape_lock, 1);
    hold_preview();
    mem_write32(turn_state_block::input_blocked, 1);
    mem_write32(turn_state_block::turn_start_delay, mem_read32(game_options_block::landscape_seed));
    restart_turn_tracking();
}

// 7.1-7.5 The round start; r is what the countdown fell to.
void start_round(u32 r) {
    // 7.1
    guest_call(freeze_game_clock, run_landscape_preview_address);
    if (mem_read32(menu_driver_words::quiet_flag) != 0) {
        regs.eax = mem_read32(game_options_block::long_round_flag) != 0 ? long_demo_music : demo_music;
    } else if (static_cast<i32>(mem_read32(game_options_block::picture_number)) != -1) {
        mem_write32(game_options_block::picture_number, static_cast<u32>(-1));
        regs.eax = picture_music;
    } else {
        regs.eax = mem_read32(frame_globals_block::scenery_set);
    }
    regs.edx = full_volume;
    guest_call(play_music, run_landscape_preview_address);
    guest_call(resume_game_clock, run_landscape_preview_address);
    // 7.2
    mem_write32(round_globals_block::new_landscape_lock, 0);
    mem_write32(game_options_block::long_round_flag, r);
    mem_write32(turn_state_block::new_wind_flag, 1);
    mem_write32(game_options_block::preview_countdown, r);
    mem_write32(turn_state_block::turn_countdown, mem_read32(turn_state_block::turn_length));
    mem_write32(turn_state_block::turn_start_delay, round_start_end_of_turn);
    mem_write32(turn_state_block::zoom_transition, zoom_back_in);
    // 7.3
    regs.eax = undimmed_palette;
    guest_call(start_crossfade, run_landscape_preview_address);
    mem_write32(frame_globals_block::message_time, 1);
    mem_write32(frame_globals_block::message_bar_state, 1);
    // 7.4
    guest_call(post_random_quip, run_landscape_preview_address);
    regs.eax = text_line_table::round_start_line;
    regs.edx = mem_read32(turn_state_block::current_creature);
    regs.ebx = round_start_message_value;
    guest_call(post_message, run_landscape_preview_address);
    // 7.5
    for (u32 p = 0; p < play_screen_words::saved_name_size; ++p) {
        mem_write8(play_screen_words::saved_landscape_name + p, mem_read8(landscape_name::first + p));
        back_edge();
    }
    mem_write32(play_screen_words::panel_lock_ticks, panel_lock);
    mem_write32(game_options_block::tool_name_delay, round_start_tool_name_ticks);
}

}  // namespace

// setup_round_with_retries (0x403f98): setup_round with new names until
// every creature is placed or 128 tries were made, the first 64 with random
// names, the rest with rotated digits. Calls random_landscape_name,
// hash_name, setup_round. ECX, EDX and EDI kept; EAX changed.
//
// A scenery set of 10 to 13 asked for by a name typed before the scenery rule
// was switched on can no longer be generated: it is dropped, so that the
// set-up does not fail all its tries.
GUEST_FUNCTION(setup_round_with_retries) {
    push_registers({ecx, edx, edi});
    if (mem_read32(settings_image::scenery_rule) != 0 &&
        static_cast<i32>(mem_read32(round_globals_block::special_landscape)) > 9)
        mem_write32(round_globals_block::special_landscape, static_cast<u32>(-1));
    // 1.
    mem_write32(round_globals_block::placement_failed, 1);
    mem_write32(round_globals_block::setup_attempts, 0);
    // 2.
    while (mem_read32(round_globals_block::placement_failed) != 0 &&
           static_cast<i32>(mem_read32(round_globals_block::setup_attempts)) < static_cast<i32>(attempt_limit)) {
        // 2.1
        if (static_cast<i32>(mem_read32(round_globals_block::setup_attempts)) <
            static_cast<i32>(random_name_attempts)) {
            guest_call(random_landscape_name, setup_round_with_retries_address);
        } else {
            rotate_digit(0, 45);
            rotate_digit(1, 41);
            rotate_digit(2, 45);
        }
        // 2.2
        hash_landscape_name(setup_round_with_retries_address);
        copy_landscape_name(landscape_name::first, landscape_name::copy);
        // 2.3
        regs.eax = mem_read32(game_options_block::landscape_seed);
        guest_call(setup_round, setup_round_with_retries_address);
        mem_write32(round_globals_block::setup_attempts, mem_read32(round_globals_block::setup_attempts) + 1);
        back_edge();
    }
    // 3.
    if (mem_read32(game_options_block::special_name_word) != 0) {
        mem_write32(round_globals_block::special_landscape, 0);
        mem_write32(game_options_block::special_name_word, 0);
    }
    pop_registers({ecx, edx, edi});
    guest_return();
}

// post_random_quip (0x404080): one of the 46 quips, centred in quip_line,
// posted to the message bar. Calls random_range, post_message. EBX, ECX and
// EDX kept; EAX changed.
//
// A text longer than the line's 40 columns starts at column 0 and is cut at
// 40 characters, so that nothing is written before or after the line.
GUEST_FUNCTION(post_random_quip) {
    push_registers({ebx, ecx, edx});
    // 1.
    regs.eax = 0;
    regs.edx = quip_table::count - 1;
    guest_call(random_range, post_random_quip_address);
    const u32 text = mem_read32(quip_table::first + 4 * regs.eax);
    // 2.
    for (u32 c = 0; c < text_line_table::columns; ++c) {
        mem_write8(text_line_table::quip_line + c, ' ');
        back_edge();
    }
    // 3.
    u32 length = 0;
    while (mem_read8(text + length) != 0 && length < text_line_table::columns) {
        ++length;
        back_edge();
    }
    const u32 column = (text_line_table::columns - length) / 2;
    for (u32 c = 0; c < length; ++c) {
        mem_write8(text_line_table::quip_line + column + c, mem_read8(text + c));
        back_edge();
    }
    // 4.
    regs.eax = text_line_table::quip_line;
    regs.edx = 0;
    regs.ebx = quip_ticks;
    guest_call(post_message, post_random_quip_address);
    pop_registers({ebx, ecx, edx});
    guest_return();
}

// run_landscape_preview (0x4040ee): one tick. The round start request, then
// while the preview runs and the menu is closed: the name entry key, the
// prompt, a new landscape, and the countdown with the round start. EBX, ECX,
// EDX, ESI, EDI and EBP kept; EAX changed.
GUEST_FUNCTION(run_landscape_preview) {
    push_callee_saved();
    // 1.
    regs.eax = mem_read32(round_globals_block::right_button_lock);
    if (regs.eax != 0) {
        mem_write32(frame_globals_block::mouse_right, 0);
        mem_write32(round_globals_block::right_button_lock, regs.eax - 1);
    }
    // 2.
    if (mem_read32(game_options_block::round_start_request) != 0) take_round_start_request();
    // 3.
    if (mem_read32(game_options_block::preview_countdown) != 0 && mem_read32(game_options_block::menu_open_flag) == 0) {
        const bool unlocked = mem_read32(round_globals_block::new_landscape_lock) == 0;
        // 4.
        bool opened = false;
        bool hold = false;
        if (unlocked && key_down(key_state_snapshot::space)) {
            if (mem_read32(turn_state_block::name_entry_active) != 0) {
                hold = true;  // 4.1
            } else if (mem_read32(menu_driver_words::quiet_flag) == 0) {
                open_name_entry();  // 4.3
                opened = true;
            }
        }
        if (!opened) {
            // 5.
            if (!hold && (mem_read32(turn_state_block::name_entry_active) != 0 ||
                          static_cast<i32>(mem_read32(round_timer::address)) < 0))
                hold = true;
            if (hold) {
                hold_preview();  // 5.3
            } else {
                regs.eax = text_line_table::preview_prompt;  // 5.2
                guest_call(show_message_at_once, run_landscape_preview_address);
                mem_write32(frame_globals_block::message_time, 1);
            }
        }
        // 6.
        if (unlocked &&
            (key_down(key_state_snapshot::cursor_right) || mem_read32(frame_globals_block::mouse_right) != 0 ||
             mem_read32(game_options_block::new_landscape_request) != 0) &&
            mem_read32(turn_state_block::name_entry_active) == 0)
            build_new_landscape();
        // 7.
        if (mem_read32(turn_state_block::name_entry_active) == 0) {
            const u32 r = mem_read32(game_options_block::preview_countdown) - 1;
            mem_write32(game_options_block::preview_countdown, r);
            if (r == 0 || mem_read32(frame_globals_block::mouse_left_button) != 0 ||
                key_down(key_state_snapshot::cursor_left))
                start_round(r);
        }
    }
    pop_callee_saved();  // 8.
    guest_return();
}

}  // namespace krnx
