// The first menu page, the quit page, the test for two usable teams and the
// reset of the team statistics.
#include "game/creatures_text/entries.h"
#include "game/link/entries.h"
#include "game/link/link_play.h"
#include "game/main/entries.h"
#include "game/main/game_options.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/page_entry.h"
#include "game/menu_pages_a/team_record.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/system/key_queues.h"
#include "host/core/guest_arithmetic.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace ms = menu_state_block;
namespace tx = menu_texts;

constexpr u32 menu_music_entry = 16, full_volume = 255;
constexpr u32 edited_teams = 16;

void add_centred(u32 row, u32 text) {
    regs.eax = row;
    regs.edx = text;
    guest_call(add_menu_item_centred, open_page_1_address);
}

}  // namespace

void enter_page(u32 page) {
    const u32 now = mem_read32(turn_state_block::game_tick_count);
    mem_write32(ms::page_id, page);
    mem_write32(ms::page_slide_span, 168);
    mem_write32(ms::slide_offset, static_cast<u32>(-168));
    mem_write32(ms::slide_in, 1);
    mem_write32(ms::page_open_tick, now);
    regs.eax = now;
}

void place_pointer(u32 x, u32 y) {
    mem_write32(ms::pointer_x, x);
    mem_write32(ms::pointer_y, y);
}

void leave_page(u32 page) {
    mem_write32(ms::slide_in, 0);
    mem_write32(ms::page_id, page);
}

void add_item(u32 centre, u32 row, u32 text, u32 return_address) {
    regs.eax = centre;
    regs.edx = row;
    regs.ebx = text;
    guest_call(add_menu_item, return_address);
}

u32 item_under_pointer(u32 return_address) {
    regs.eax = mem_read32(ms::pointer_x);
    regs.edx = mem_read32(ms::pointer_y);
    guest_call(menu_hit_test, return_address);
    return regs.eax;
}

i32 step_wrapped(u32 word, i32 delta, i32 lowest, i32 highest) {
    i32 v = add_wrapping(static_cast<i32>(mem_read32(word)), delta);
    if (v < lowest) v = highest;
    if (v > highest) v = lowest;
    mem_write32(word, static_cast<u32>(v));
    return v;
}

void flip_switch(u32 word) { mem_write8(word, mem_read8(word) ^ 1); }

void open_two_choice_page(u32 title, u32 page, u32 return_address) {
    // 1.
    guest_call(clear_menu_page, return_address);
    mem_write32(menu_items::menu_item_count, 0);
    regs.eax = 78, regs.edx = title;  // 2.
    guest_call(draw_text_centred, return_address);
    // 3.
    add_item(144, 90, tx::answer_yes, return_address);
    add_item(176, 90, tx::answer_no, return_address);
    // 4.
    place_pointer(176, 96);
    enter_page(page);
}

// have_two_teams (0x410d4b): EAX = 1 when two or more of team records 0..15
// are in use, else 0. All other registers kept.
GUEST_FUNCTION(have_two_teams) {
    u32 in_use = 0;
    for (u32 t = 0; t < edited_teams; ++t) {
        back_edge();
        if (mem_read32(team_record::at(t) + team_record::in_use) != 0) ++in_use;
    }
    regs.eax = in_use >= 2 ? 1 : 0;
    guest_return();
}

// open_page_1 (0x410d73): ends a scenario series' hold on the team data, puts
// play into the menu's state (name entry off, meters reset, Space released,
// self-play off), draws page 1 with its six or eight items and starts the
// menu music. Calls restore_team_data, reset_power_and_wind, clear_menu_page,
// draw_text_centred_at, have_two_teams, add_menu_item_centred,
// freeze_game_clock, play_music, resume_game_clock. EBX, EDX, ESI, EDI, EBP
// kept.
GUEST_FUNCTION(open_page_1) {
    push_registers({ebx, edx, esi, edi, ebp});
    // 1.
    if (mem_read32(round_globals_block::scenario_mode_flag) != 0) {
        guest_call(restore_team_data, open_page_1_address);
        mem_write32(round_globals_block::scenario_mode_flag, 0);
        mem_write32(menu_page_words::scenario_backup_done, 0);
    }
    // 2.
    mem_write32(menu_page_words::bank_chosen_flag, 0);
    mem_write32(round_globals_block::game_pause_flag, 0);
    mem_write32(game_options_block::pointer_hide, 0);
    mem_write32(turn_state_block::name_entry_active, 0);
    mem_write32(turn_state_block::zoom_transition, 1);
    mem_write8(key_table::first + key_state_snapshot::space, 0);
    mem_write8(key_state_snapshot::at(key_state_snapshot::space), 0);
    // 3.
    guest_call(reset_power_and_wind, open_page_1_address);
    mem_write32(turn_state_block::new_wind_flag, 1);
    mem_write32(turn_state_block::round_in_play, 0);
    mem_write32(menu_driver_words::quiet_flag, 0);
    // 4.
    guest_call(clear_menu_page, open_page_1_address);
    mem_write32(menu_items::menu_item_count, 0);
    // 5.
    regs.eax = 160, regs.edx = 0, regs.ebx = tx::page_1_title_0;
    guest_call(draw_text_centred_at, open_page_1_address);
    regs.eax = 160, regs.edx = 12, regs.ebx = tx::page_1_title_12;
    guest_call(draw_text_centred_at, open_page_1_address);
    // 6.
    guest_call(have_two_teams, open_page_1_address);
    const bool two = regs.eax == 1;
    place_pointer(160, two ? 54 : 66);
    // 7.
    const bool link = mem_read32(link_play::link_play_on) != 0;
    add_centred(48, two ? tx::page_1_play : tx::placeholder);
    add_centred(60, tx::page_1_teams);
    add_centred(150, tx::page_1_quit);
    add_centred(72, tx::page_1_options);
    add_centred(link ? 96 : 120, tx::page_1_item_5);
    add_centred(84, tx::page_1_item_6);
    if (!link) {
        add_centred(96, tx::page_1_scenario);
        add_centred(108, tx::page_1_item_8);
    }
    // 8.
    regs.eax = 160, regs.edx = 24, regs.ebx = tx::page_1_title_24;
    guest_call(draw_text_centred_at, open_page_1_address);
    enter_page(1);  // 9.
    // 10.
    guest_call(freeze_game_clock, open_page_1_address);
    regs.eax = menu_music_entry;
    regs.edx = full_volume;
    guest_call(play_music, open_page_1_address);
    guest_call(resume_game_clock, open_page_1_address);
    pop_registers({ebx, edx, esi, edi, ebp});
    guest_return();
}

// open_page_2 (0x410f49): the quit page: its title and the two answers, the
// pointer on the second. Calls clear_menu_page, draw_text_centred,
// add_menu_item. EBX, ECX, EDX, ESI, EDI, EBP kept.
GUEST_FUNCTION(open_page_2) {
    push_callee_saved();
    open_two_choice_page(tx::page_2_title, 2, open_page_2_address);
    pop_callee_saved();
    guest_return();
}

// clear_team_stats (0x410fde): the six statistics of team records 0..15 to
// 0; those of records 16..19 stay. EAX = 384; all other registers kept.
GUEST_FUNCTION(clear_team_stats) {
    for (regs.eax = 0; regs.eax < team_stats_record::size * edited_teams; regs.eax += 4) {
        back_edge();
        mem_write32(team_stats_record::first + regs.eax, 0);
    }
    guest_return();
}

}  // namespace krnx
