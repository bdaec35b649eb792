// Menu page 10, the match set-up: the league table of the team records, eight
// lines at a time, the choice of the teams of the match and its start.
#include "game/main/frame_globals.h"
#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/chosen_teams.h"
#include "game/menu_pages_a/button_gate.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/page_entry.h"
#include "game/menu_pages_a/team_record.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/sound/entries.h"
#include "game/system/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace ct = chosen_teams;
namespace ms = menu_state_block;
namespace tx = menu_texts;

constexpr u32 line_items = 8, back_item = 9, start_item = 10, record_item = 11, half_item = 12;
constexpr i32 repeat_limit = 35;
constexpr u32 start_sample = 26, centre = 128, full_volume = 255;
constexpr i32 person = 3;

bool scenario() { return mem_read32(round_globals_block::scenario_mode_flag) != 0; }

u32 listed_team(u32 k) { return mem_read32(team_order_table::first + 4 * (8 * mem_read32(ct::team_list_half) + k)); }

void add_line(u32 centre_column, u32 row, u32 text) { add_item(centre_column, row, text, build_page_10_address); }

// Enough teams for the start item: two, or one in scenario mode.
bool start_allowed() {
    const i32 count = read_i32(ct::chosen_team_count);
    return count > 1 || (scenario() && count >= 1);
}

void call_item(recompiled_fn fn, u32 n, u32 edx = 0) {
    regs.eax = n;
    regs.edx = edx;
    guest_call(fn, run_page_10_address);
}

// The choice step of line item k (1..8).
void choose_line(u32 k) {
    const u32 t = listed_team(k - 1);  // 1.
    if (mem_read32(team_record::at(t) + team_record::in_use) == 0) return;
    if (mem_read32(ct::chosen_team_mask) == 0) mem_write32(ms::sound_bank_team, t);  // 2.
    // 3.
    if (scenario() && read_i32(settings_image::team_control + 4 * mem_read32(ms::sound_bank_team)) != person) return;
    // 4.
    const u32 b = 1u << (t & 31);
    const u32 mask = mem_read32(ct::chosen_team_mask);
    if ((mask & b) != 0) {
        mem_write32(ct::chosen_team_mask, mask & ~b);
        mem_write32(ct::chosen_team_count, mem_read32(ct::chosen_team_count) - 1);
        call_item(set_item_highlight, k, 0);
    } else if (read_i32(ct::chosen_team_count) < read_i32(settings_image::team_limit_option)) {
        mem_write32(ct::chosen_team_count, mem_read32(ct::chosen_team_count) + 1);
        mem_write32(ct::chosen_team_mask, mask | b);
        call_item(set_item_highlight, k, 1);
    }
    // 5.
    call_item(start_allowed() ? draw_item_text : clear_item_background, start_item);
}

}  // namespace

// build_page_10 (0x41128d): draws page 10 and registers its items: eight team
// lines (highlighted while chosen), back, start (hidden while too few teams
// are chosen), the statistics switch and the list half. Calls
// clear_menu_page, draw_text_centred, add_menu_item, set_item_highlight,
// clear_item_background. EBX, ECX, EDX, ESI, EDI kept.
GUEST_FUNCTION(build_page_10) {
    push_registers({ebx, ecx, edx, esi, edi});
    // 1.
    guest_call(clear_menu_page, build_page_10_address);
    mem_write32(menu_items::menu_item_count, 0);
    // 2.
    regs.eax = 0, regs.edx = scenario() ? tx::page_10_scenario_title : tx::page_10_title;
    guest_call(draw_text_centred, build_page_10_address);
    regs.eax = 24, regs.edx = tx::page_10_heading;  // 3.
    guest_call(draw_text_centred, build_page_10_address);
    // 4.
    for (u32 k = 0; k < line_items; ++k) {
        back_edge();
        const u32 t = listed_team(k);
        const u32 text = mem_read32(team_record::at(t) + team_record::in_use) != 0
                             ? mem_read32(ms::team_line_table + 4 * t)
                             : tx::placeholder;
        add_line(160, 42 + 12 * k, text);
        if ((mem_read32(ct::chosen_team_mask) >> (t & 31) & 1) != 0) {
            regs.eax = k + 1;
            regs.edx = 1;
            guest_call(set_item_highlight, build_page_10_address);
        }
    }
    add_line(280, 150, tx::back);  // 5.
    // 6.
    add_line(200, 150, tx::page_10_start);
    if (!start_allowed()) {
        regs.eax = start_item;
        guest_call(clear_item_background, build_page_10_address);
    }
    // 7.
    if (scenario()) {
        add_line(120, 150, tx::placeholder);
    } else if (mem_read32(settings_image::record_off_option) == 0) {
        add_line(120, 150, tx::page_10_record_on);
    } else if (mem_read32(settings_image::record_off_option) == 1) {
        add_line(120, 150, tx::page_10_record_off);
    }
    add_line(40, 150, mem_read32(ct::team_list_half) != 0 ? tx::page_10_first_half : tx::other_half);  // 8.
    pop_registers({ebx, ecx, edx, esi, edi});
    guest_return();
}

// open_page_10 (0x4113e0): no team chosen, the first half of the list in the
// order sort_team_order gives now, the pointer on item 9. Calls
// sort_team_order, build_team_lines, build_page_10, clear_item_highlights.
// EBX, EDX, ESI, EDI, EBP kept.
GUEST_FUNCTION(open_page_10) {
    push_registers({ebx, edx, esi, edi, ebp});
    // 1.
    mem_write32(ct::team_list_half, 0);
    mem_write32(ct::chosen_team_mask, 0);
    mem_write32(ct::chosen_team_count, 0);
    place_pointer(280, 156);
    // 2.
    guest_call(sort_team_order, open_page_10_address);
    guest_call(build_team_lines, open_page_10_address);
    guest_call(build_page_10, open_page_10_address);
    guest_call(clear_item_highlights, open_page_10_address);
    enter_page(10);  // 3.
    pop_registers({ebx, edx, esi, edi, ebp});
    guest_return();
}

// run_page_10 (0x41145d): page 10's handler, once per tick. Line items, the
// statistics switch and the list half repeat every 36 ticks while a button
// is held; back and start act at once. Calls menu_hit_test,
// set_item_highlight, draw_item_text, clear_item_background, redraw_item,
// build_page_10, start_fade_out, play_sound. All registers but EAX kept.
GUEST_FUNCTION(run_page_10) {
    push_callee_saved();
    mem_write32(settings_image::team_limit_option, scenario() ? 1 : 4);  // 1.
    // 2.
    if (both_buttons_up()) {
        pop_callee_saved();
        guest_return();
        return;
    }
    const u32 d = mem_read32(frame_globals_block::mouse_left_button) != 0 ? 1 : static_cast<u32>(-1);  // 3.
    const u32 now = mem_read32(turn_state_block::game_tick_count);
    const bool repeat = static_cast<i32>(now - mem_read32(ms::button_repeat_tick)) > repeat_limit;  // 4.
    // 5.
    if (repeat) {
        mem_write32(ms::button_repeat_tick, now);
        const u32 k = item_under_pointer(run_page_10_address);
        if (k >= 1 && k <= line_items) choose_line(k);
    }
    // 6.
    if (item_under_pointer(run_page_10_address) == back_item) {
        leave_page(1);
        mem_write32(round_globals_block::scenario_mode_flag, 0);
    }
    // 7.
    if (item_under_pointer(run_page_10_address) == start_item) {
        const i32 count = read_i32(ct::chosen_team_count);
        const bool go = scenario() ? count >= 1 : count >= 2;
        if (go) {
            if (scenario()) {
                leave_page(43);
            } else {
                mem_write32(menu_driver_words::quiet_flag, 0);
                leave_page(static_cast<u32>(-1));
                guest_call(start_fade_out, run_page_10_address);
            }
            regs.eax = start_sample, regs.edx = centre, regs.ebx = full_volume, regs.ecx = 0;
            guest_call(play_sound, run_page_10_address);
        }
    }
    // 8.
    if (repeat && item_under_pointer(run_page_10_address) == record_item && !scenario()) {
        u32 option = mem_read32(settings_image::record_off_option) + d;
        if (static_cast<i32>(option) > 1) option = 0;
        if (static_cast<i32>(option) < 0) option = 1;
        mem_write32(settings_image::record_off_option, option);
        mem_write32(menu_item_entry::at(record_item) + menu_item_entry::text,
                    option == 0 ? tx::page_10_record_on : tx::page_10_record_off);
        regs.eax = record_item;
        guest_call(redraw_item, run_page_10_address);
    }
    // 9.
    if (repeat && item_under_pointer(run_page_10_address) == half_item) {
        flip_switch(ct::team_list_half);
        guest_call(build_page_10, run_page_10_address);
    }
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
