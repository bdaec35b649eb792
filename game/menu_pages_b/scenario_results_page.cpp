// Menu page 44, the list of the ten best scenario series: one line each with
// the team's name, the score and the share of the 25 scenarios reached, and
// one item back to the first page. Opened at the end of a series, it enters
// that series first.
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/page_entry.h"
#include "game/menu_pages_a/scenario_record.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/menu_pages_b/option_page_frame.h"
#include "game/menu_pages_b/page_frame.h"
#include "game/menu_pages_b/scenario_pages.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace re = scenario_result_entry;
namespace tx = scenario_page_texts;

constexpr u32 centre = 160, first_row = 24, row_step = 12, item_row = 153;
constexpr u32 shown = 10, blanked = 20, name_bytes = 8;
constexpr u32 score_column = 12, score_width = 5, share_column = 22, share_width = 2;
constexpr u32 hundreds_column = share_column - 1;  // the line's own character, a 1 only while drawn
constexpr i32 whole_share = 100;                   // all scenarios reached: drawn with a 1 before the field
constexpr u32 first_page = 1;

u32 line(u32 i) { return mem_read32(tx::result_line_table + 4 * i); }

// The entry's scenarios reached x 100 / 25, signed, truncating.
i32 share_of(u32 entry) {
    return static_cast<i32>(mem_read32(entry + re::reached) * 100) / static_cast<i32>(scenario_record::count);
}

void number(u32 field, u32 value, u32 width) {
    regs.eax = field;
    regs.edx = value;
    regs.ebx = width;
    guest_call(int_to_text, format_scenario_results_address);
}

}  // namespace

// format_scenario_results (0x41460d): no arguments; writes result entries 0-9
// into the ten result lines: characters 0-19 blanked, then the 8 name bytes,
// the score in characters 12-16 and the scenarios reached x 100 / 25 in 22-23
// (int_to_text, the last digits where a number is too long: 00 for 100).
// Characters 20, 21 and from 24 on stay the line's own. One dword of stack
// as a local; keeps EBX, ECX, EDX, ESI, EDI, EBP.
GUEST_FUNCTION(format_scenario_results) {
    push_callee_saved();
    regs.esp -= 4;  // the line's table offset
    // 1.
    for (u32 i = 0; i < shown; ++i) {
        for (u32 k = 0; k < blanked; ++k) mem_write8(line(i) + k, ' ');
        back_edge();
    }
    // 2.
    for (u32 i = 0; i < shown; ++i) {
        mem_write32(regs.esp, 4 * i);
        const u32 entry = re::at(i);
        for (u32 k = 0; k < name_bytes; ++k) {
            mem_write8(line(i) + k, mem_read8(entry + re::name + k));
            back_edge();
        }
        number(line(i) + score_column, mem_read32(entry + re::score), score_width);
        number(line(i) + share_column, static_cast<u32>(share_of(entry)), share_width);
        back_edge();
    }
    regs.esp += 4;
    pop_callee_saved();
    guest_return();
}

// build_page_44 (0x4146b4): no arguments; clear_menu_page, the lines written
// (format_scenario_results), the title on row 0, item count 0, the ten lines
// on rows 24 to 132 and item 1 on row 153, all centred on column 160. A line
// whose entry reached all 25 scenarios (a share of 100) is drawn with a 1 in
// its character 21, so the page shows 100; the line's own character waits in
// a stack local and goes back right after that line is drawn. Keeps EBX, ECX,
// EDX; EAX changed.
GUEST_FUNCTION(build_page_44) {
    push_registers({ebx, ecx, edx});
    regs.esp -= 4;  // the own character under the 1
    guest_call(clear_menu_page, build_page_44_address);
    guest_call(format_scenario_results, build_page_44_address);
    regs.eax = centre;
    regs.edx = 0;
    regs.ebx = tx::results_title;
    guest_call(draw_text_centred_at, build_page_44_address);
    mem_write32(menu_items::menu_item_count, 0);
    for (u32 i = 0; i < shown; ++i) {
        const bool whole = share_of(re::at(i)) == whole_share;
        if (whole) {
            mem_write8(regs.esp, mem_read8(line(i) + hundreds_column));
            mem_write8(line(i) + hundreds_column, '1');
        }
        regs.eax = first_row + row_step * i;
        regs.edx = line(i);
        guest_call(draw_text_centred, build_page_44_address);
        if (whole) mem_write8(line(i) + hundreds_column, mem_read8(regs.esp));
        back_edge();
    }
    add_item(centre, item_row, menu_texts::back, build_page_44_address);
    regs.esp += 4;
    pop_registers({ebx, ecx, edx});
    guest_return();
}

// open_page_44 (0x414711): in scenario mode the series just ended enters the
// list (record_scenario_result); then the usual opener, pointer (160, 157)
// on the item, page 44, build_page_44. EAX = game_tick_count; every other
// register kept.
GUEST_FUNCTION(open_page_44) {
    guest_call(record_scenario_result, open_page_44_address);
    page_frame::open_shaped_page(centre, 157, 44, build_page_44, open_page_44_address);
    guest_return();
}

// run_page_44 (0x414750): page 44's handler, either button: item 1 leads to
// the first page (which ends a series) and ends a demonstration game. Keeps
// EDX, EDI.
GUEST_FUNCTION(run_page_44) {
    push_registers({edx, edi});
    if (option_page::either_button() && page_frame::pointer_on(1, run_page_44_address)) {
        page_frame::leave_page(first_page);
        mem_write32(menu_driver_words::quiet_flag, 0);
    }
    pop_registers({edx, edi});
    guest_return();
}

}  // namespace krnx
