// The creature ranking page (page 16): every creature of the 20 team records
// ranked by 100 x its running total / its tallied matches, capped at 9999;
// the best eight shown with their team's name.
#include "game/menu_pages_a/button_gate.h"
#include "game/menu_pages_a/creature_ranking_page.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/page_entry.h"
#include "game/menu_pages_a/team_record.h"
#include "game/menu_pages_b/entries.h"
#include "host/core/guest_arithmetic.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace rt = creature_ranking_table;
namespace fr = figure_row_texts;

constexpr u32 locals_size = 20;  // the swap buffer, the record offset, the team counter, the line offset
constexpr u32 creatures_per_team = 4;
constexpr u32 figure_cap = 9999u << 16;

i32 value_of(u32 n) { return static_cast<i32>(mem_read32(rt::at(n) + rt::value)); }

// The sort value of a creature with total t and n tallied matches: the
// quotient 100 t / n in the high half ORed with the whole total, the high
// half capped at 9999. Both tallies come from the settings file, so the
// division never faults: 100 t = 0x80000000 over n = -1 wraps to 0x80000000.
u32 sort_value(i32 t, i32 n) {
    if (n == 0) return rt::no_figure;
    const i32 product = mul_wrapping(t, 100);
    const i32 q = settings_tally_idiv(product, n);
    u32 value = static_cast<u32>(q) << 16 | static_cast<u32>(t);
    if (static_cast<i32>(value) > static_cast<i32>(figure_cap)) value = figure_cap | static_cast<u32>(t);
    return value;
}

// Entries n and n + 1 exchanged through the swap buffer.
void swap_entries(u32 n, u32 buffer) {
    mem_write32(buffer, mem_read32(rt::at(n)));
    mem_write32(buffer + 4, mem_read32(rt::at(n) + 4));
    mem_write32(rt::at(n), mem_read32(rt::at(n + 1)));
    mem_write32(rt::at(n) + 4, mem_read32(rt::at(n + 1) + 4));
    mem_write32(rt::at(n + 1), mem_read32(buffer));
    mem_write32(rt::at(n + 1) + 4, mem_read32(buffer + 4));
}

void fill(u32 line, u32 from, u32 count, u8 c) {
    for (u32 j = 0; j < count; ++j) mem_write8(line + from + j, c);
}

void figure_into(u32 line, i32 figure) {
    regs.eax = line + fr::figure;
    regs.edx = static_cast<u32>(figure);
    regs.ebx = fr::figure_width;
    guest_call(int_to_text, rank_creature_figures_address);
}

void draw_at_centre(u32 row, u32 text) {
    regs.eax = 160;
    regs.edx = row;
    regs.ebx = text;
    guest_call(draw_text_centred_at, build_page_16_address);
}

}  // namespace

// rank_creature_figures (0x41334b): no arguments. Fills
// creature_ranking_table with the 80 creature slots and their sort values,
// sorts it by value, highest first, in passes of neighbour exchanges until
// one exchanges nothing (equal values keep their order), and writes the
// first eight into the lines of figure_row_texts: name, team name and
// figure, or dashes and 0 for a slot without a figure. Takes 20 bytes of
// guest stack. Calls int_to_text. All registers but EAX kept.
GUEST_FUNCTION(rank_creature_figures) {
    push_callee_saved();
    regs.esp -= locals_size;
    const u32 swap_buffer = regs.esp;
    // 1.
    for (u32 t = 0; t < team_record::count; ++t) {
        back_edge();
        for (u32 c = 1; c <= creatures_per_team; ++c) {
            const u32 n = creatures_per_team * t + c - 1;
            const i32 total = static_cast<i32>(mem_read32(team_record::at(t) + team_record::sum_a + 4 * c));
            const i32 matches = static_cast<i32>(mem_read32(team_record::at(t) + team_record::rounds + 4 * c));
            mem_write32(rt::at(n) + rt::key, t << 16 | c);
            mem_write32(rt::at(n) + rt::value, sort_value(total, matches));
        }
    }
    // 2.
    for (bool swapped = true; swapped;) {
        back_edge();
        swapped = false;
        for (u32 n = 0; n + 1 < rt::count; ++n) {
            back_edge();
            if (value_of(n) < value_of(n + 1)) {
                swap_entries(n, swap_buffer);
                swapped = true;
            }
        }
    }
    // 3.
    for (u32 r = 0; r < fr::count; ++r) {
        back_edge();
        const u32 line = mem_read32(fr::at(r));
        const u32 value = mem_read32(rt::at(r) + rt::value);
        if (value == rt::no_figure) {
            fill(line, fr::creature_name, team_record::creature_name_length, '-');
            fill(line, fr::team_name, team_record::team_name_length, '-');
            figure_into(line, 0);
            continue;
        }
        const u32 key = mem_read32(rt::at(r) + rt::key);
        const u32 record = team_record::at(static_cast<u32>(static_cast<i32>(key) >> 16));
        const u32 c = key & 0xffff;
        for (u32 j = 0; j < team_record::creature_name_length; ++j) {
            mem_write8(line + fr::creature_name + j, mem_read8(record + team_record::entry(c) + j));
            if (j < team_record::team_name_length) mem_write8(line + fr::team_name + j, mem_read8(record + j));
        }
        figure_into(line, static_cast<i32>(value) >> 16);
        u32 k = fr::figure;
        while (k < fr::end && mem_read8(line + k) == ' ') ++k;
        if (static_cast<i32>(value) < 0) mem_write8(line + k - 1, '-');
    }
    // 4.
    regs.esp += locals_size;
    pop_callee_saved();
    guest_return();
}

// build_page_16 (0x41356b): the title on row 0, the heading on row 24, the
// eight ranking lines on rows 42 to 126 and item 1 (back) on row 144. Calls
// clear_menu_page, draw_text_centred_at, add_menu_item. All registers but EAX
// kept.
GUEST_FUNCTION(build_page_16) {
    push_callee_saved();
    // 1.
    guest_call(clear_menu_page, build_page_16_address);
    mem_write32(menu_items::menu_item_count, 0);
    draw_at_centre(0, creature_ranking_texts::title);     // 2.
    draw_at_centre(24, creature_ranking_texts::heading);  // 3.
    // 4.
    for (u32 r = 0; r < fr::count; ++r) {
        back_edge();
        draw_at_centre(42 + 12 * r, mem_read32(fr::at(r)));
    }
    add_item(160, 144, menu_texts::back, build_page_16_address);  // 5.
    pop_callee_saved();
    guest_return();
}

// open_page_16 (0x4135c8): the pointer at (160, 150), the ranking worked out
// and the page built and entered. Calls rank_creature_figures, build_page_16.
// EAX = the game tick count; all other registers kept.
GUEST_FUNCTION(open_page_16) {
    push_callee_saved();
    place_pointer(160, 150);
    guest_call(rank_creature_figures, open_page_16_address);
    guest_call(build_page_16, open_page_16_address);
    enter_page(16);
    pop_callee_saved();
    guest_return();
}

// run_page_16 (0x413607): page 16's handler, either button: item 1 goes back
// to page 1. Calls menu_hit_test. All registers but EAX kept.
GUEST_FUNCTION(run_page_16) {
    push_callee_saved();
    if (!both_buttons_up() && item_under_pointer(run_page_16_address) == 1) leave_page(1);
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
