// The landscape name typed during the preview: one character a tick, erase
// and confirm; a confirmed name seeds the landscape, or is one of the
// special names that choose a scenery set, a new random name or the previous
// round's name.
#include "game/creatures_text/entries.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/landscape_name.h"
#include "game/main/landscape_name_moves.h"
#include "game/main/round_globals.h"
#include "host/core/saved_registers.h"
#include "game/main/text_line_table.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/system/entries.h"
#include "runtime/entries.h"

namespace krnx {

namespace {

constexpr u8 redraw_key = 1, erase_key = 8, confirm_key = 10;
constexpr u32 bar_out_position = 5120, bar_message_ticks = 100;
constexpr u32 preview_ticks = 549;

bool is_name_character(u8 c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == ' '; }

void redraw_prompt() {
    regs.eax = text_line_table::name_prompt;
    regs.edx = message_line_buffer::first;
    guest_call(draw_text_line, name_entry_address);
}

// Special name n (1-17) equal to the typed name.
bool typed_special_name(u32 n) {
    regs.eax = special_names::address[n - 1];
    regs.edx = landscape_name::first;
    guest_call(rt_strcmp, name_entry_address);
    return regs.eax == 0;
}

// The special names 1 to 15 that choose a scenery set; true when one was
// typed.
bool apply_scenery_name() {
    for (u32 n = 1; n < special_names::first_ruled; ++n) {  // 5.
        if (typed_special_name(n)) {
            mem_write32(round_globals_block::special_landscape, static_cast<u32>(special_names::scenery_set[n - 1]));
            if (n == special_names::with_special_word) mem_write32(game_options_block::special_name_word, 1);
            return true;
        }
        back_edge();
    }
    if (mem_read32(settings_image::scenery_rule) != 0) return false;  // 6.
    for (u32 n = special_names::first_ruled; n <= special_names::last_ruled; ++n) {
        if (typed_special_name(n)) {
            mem_write32(round_globals_block::special_landscape, static_cast<u32>(special_names::scenery_set[n - 1]));
            return true;
        }
        back_edge();
    }
    return false;
}

void confirm_name() {
    // 1.
    mem_write32(game_options_block::pointer_hide, 0);
    mem_write32(round_globals_block::special_landscape, static_cast<u32>(-1));
    mem_write32(turn_state_block::name_entry_active, 0);
    mem_write32(game_options_block::setup_word, 1);
    // 2.
    const u32 cursor = mem_read32(turn_state_block::name_cursor);
    mem_write8(landscape_name::first + cursor, 0);
    mem_write8(landscape_name::copy + cursor, 0);
    guest_call(reset_round_tables, name_entry_address);                                   // 3.
    hash_landscape_name(name_entry_address);                                              // 4.
    if (apply_scenery_name()) guest_call(clear_landscape_name_copy, name_entry_address);  // 5.-7.
    bool rehash = true;
    if (typed_special_name(special_names::new_random)) {  // 8.
        mem_write32(round_globals_block::special_landscape, static_cast<u32>(-1));
        guest_call(random_landscape_name, name_entry_address);
    } else if (typed_special_name(special_names::previous_round)) {  // 9.
        copy_landscape_name(play_screen_words::saved_landscape_name, landscape_name::first);
        copy_landscape_name(play_screen_words::saved_landscape_name, landscape_name::copy);
    } else {  // 10.
        if (mem_read32(settings_image::scenery_rule) == 0) {
            regs.eax = landscape_name::first;
            guest_call(check_level_file, name_entry_address);
        }
        rehash = false;
    }
    if (rehash) hash_landscape_name(name_entry_address);                               // 11.
    if (static_cast<i32>(mem_read32(round_globals_block::special_landscape)) == -1) {  // 12.
        for (u32 p = 0; p < landscape_name::size; ++p) {
            mem_write8(landscape_name::copy + p, ' ');
            back_edge();
        }
        copy_landscape_name(landscape_name::first, landscape_name::copy);
        regs.eax = mem_read32(game_options_block::landscape_seed);
        guest_call(setup_round, name_entry_address);
        if (mem_read32(round_globals_block::placement_failed) != 0)
            guest_call(setup_round_with_retries, name_entry_address);
        mem_write32(turn_state_block::turn_countdown, preview_ticks);
        mem_write32(turn_state_block::input_blocked, 1);
        mem_write32(turn_state_block::turn_start_delay, 0);
        restart_turn_tracking();
    } else {  // 13.
        mem_write32(game_options_block::new_landscape_request, 1);
    }
    mem_write32(game_options_block::setup_word, 0);  // 14.
}

}  // namespace

// clear_landscape_name_copy (0x40319f): 14 spaces in landscape_name_copy.
// EDX kept; EAX changed.
GUEST_FUNCTION(clear_landscape_name_copy) {
    push32(regs.edx);
    for (regs.eax = 0; regs.eax < landscape_name::size; ++regs.eax) {
        mem_write8(landscape_name::copy + regs.eax, ' ');
        back_edge();
    }
    regs.edx = pop32();
    guest_return();
}

// name_entry (0x403216): one tick of the name entry while it is open: at
// most one character from the key queue, erase, or the confirmation, and the
// message bar held out. Calls get_key, draw_text_line and on confirmation
// reset_round_tables, hash_name, rt_strcmp, clear_landscape_name_copy,
// random_landscape_name, check_level_file, setup_round and
// setup_round_with_retries. EBX, ECX, EDX, ESI, EDI and EBP kept; EAX changed.
GUEST_FUNCTION(name_entry) {
    push_callee_saved();  // 1.
    if (mem_read32(turn_state_block::name_entry_active) == 0) {
        back_edge();
        pop_callee_saved();
        guest_return();
        return;
    }
    guest_call(get_key, name_entry_address);  // 2.
    const u8 c = static_cast<u8>(regs.eax);
    u32 cursor = mem_read32(turn_state_block::name_cursor);
    if (is_name_character(c)) {  // 3.
        if (static_cast<i32>(cursor) >= static_cast<i32>(landscape_name::typed_limit)) {
            cursor = landscape_name::typed_limit - 1;
            mem_write32(turn_state_block::name_cursor, cursor);
        }
        mem_write8(landscape_name::first + cursor, c);
        if (static_cast<i32>(cursor) < static_cast<i32>(landscape_name::typed_limit))
            mem_write32(turn_state_block::name_cursor, cursor + 1);
        redraw_prompt();
    } else if (c == redraw_key) {  // 4.
        redraw_prompt();
    } else if (c == erase_key) {  // 5.
        if (cursor != 0) {
            if (cursor != landscape_name::typed_limit - 1 ||
                mem_read8(landscape_name::first + landscape_name::typed_limit - 1) == ' ') {
                --cursor;
                mem_write32(turn_state_block::name_cursor, cursor);
            }
            mem_write8(landscape_name::first + cursor, ' ');
            redraw_prompt();
        }
    } else if (c == confirm_key) {  // 6.
        confirm_name();
    }
    // 8.
    mem_write32(frame_globals_block::message_bar_position, bar_out_position);
    mem_write32(frame_globals_block::message_time, bar_message_ticks);
    mem_write32(frame_globals_block::message_bar_state, 1);
    pop_callee_saved();  // 9.
    guest_return();
}

}  // namespace krnx
