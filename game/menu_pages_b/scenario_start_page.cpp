// Menu page 43, shown before each scenario of a series: the scenario's
// heading and lines, item 1 with its code behind a prompt, where another
// scenario's code can be typed, and item 2, which starts the game.
#include "game/main/game_options.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/page_entry.h"
#include "game/menu_pages_a/scenario_record.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/menu_pages_b/option_page_frame.h"
#include "game/menu_pages_b/page_frame.h"
#include "game/menu_pages_b/scenario_pages.h"
#include "game/system/entries.h"
#include "host/core/saved_registers.h"
#include "runtime/entries.h"

namespace krnx {

namespace {

namespace sr = scenario_record;
namespace ce = code_entry;
namespace tx = scenario_page_texts;

constexpr u32 centre = 160, heading_row = 24, first_row = 42, row_step = 12, item_row = 153;
constexpr u32 code_column = 100, start_column = 265;
constexpr u32 this_page = 43;
constexpr u8 backspace = 8, enter = 10;
// Item 2 is registered through the tail the page builders share.
constexpr u32 shared_tail_return = 0x412b09;

// rt_sprintf(item 1's text, format), no further arguments; the caller
// removes both.
void format_item_text(u32 format, u32 return_address) {
    push32(format);
    push32(ce::item_text);
    guest_call(rt_sprintf, return_address);
    regs.esp += 8;
}

u32 current_record() { return sr::at(mem_read32(sr::scenario_number)); }

bool accepted(u8 c) { return static_cast<u8>(c - 'A') <= 25 || (c >= '0' && c <= '9') || c == ' '; }

}  // namespace

// build_page_43 (0x414300): no arguments; clear_menu_page, the title on row
// 0, the current scenario's eight lines on rows 42 to 126 and its heading on
// row 24, item 1 (column 100, row 153) sized by its first text and repainted
// with the prompt and the scenario's code, item 2 (column 265, row 153).
// Calls clear_menu_page, draw_text_centred_at, draw_text_centred, rt_sprintf,
// add_menu_item, redraw_item. Keeps EBX, ECX, EDX, ESI, EDI.
GUEST_FUNCTION(build_page_43) {
    push_registers({ebx, ecx, edx, esi, edi});
    // 2.-3.
    guest_call(clear_menu_page, build_page_43_address);
    regs.eax = centre;
    regs.edx = 0;
    regs.ebx = menu_texts::page_1_scenario;
    guest_call(draw_text_centred_at, build_page_43_address);
    regs.ecx = first_row;
    // 4.-5.
    regs.ebx = regs.edx = 0;
    mem_write32(menu_items::menu_item_count, 0);
    for (u32 k = 0; k < sr::line_count; ++k) {
        regs.ebx = 4 * k;
        regs.eax = regs.ecx;
        regs.edx = mem_read32(current_record() + sr::lines + regs.ebx);
        guest_call(draw_text_centred, build_page_43_address);
        regs.ecx += row_step;
        back_edge();
    }
    // 6.
    regs.eax = heading_row;
    regs.edx = mem_read32(current_record() + sr::heading);
    guest_call(draw_text_centred, build_page_43_address);
    // 7.
    regs.ebx = ce::item_text;
    format_item_text(tx::code_sizing_text, build_page_43_address);
    regs.eax = code_column;
    regs.edx = item_row;
    guest_call(add_menu_item, build_page_43_address);
    // 8.
    format_item_text(tx::code_prompt, build_page_43_address);
    // 9.
    u32 from = mem_read32(current_record() + sr::code);
    u32 to = ce::item_text;
    while (mem_read8(to) != 0) {
        ++to;
        back_edge();
    }
    for (u8 c = 1; c != 0; ++from, ++to) {
        c = mem_read8(from);
        mem_write8(to, c);
        back_edge();
    }
    // 10.
    regs.eax = 1;
    guest_call(redraw_item, build_page_43_address);
    // 11.
    add_item(start_column, item_row, tx::start_item, shared_tail_return);
    pop_registers({ebx, ecx, edx, esi, edi});
    guest_return();
}

// open_page_43 (0x4143ec): the usual opener, pointer (265, 157) on item 2,
// page 43, build_page_43. EAX = game_tick_count; every other register kept.
GUEST_FUNCTION(open_page_43) {
    page_frame::open_shaped_page(start_column, 157, this_page, build_page_43, open_page_43_address);
    guest_return();
}

// start_code_entry (0x414426): no arguments; item 1's text becomes the prompt
// alone, the typing starts with no character and the pointer held. EAX =
// rt_sprintf's result; keeps ECX, EDX.
GUEST_FUNCTION(start_code_entry) {
    push_registers({ecx, edx});
    format_item_text(tx::code_prompt, start_code_entry_address);
    mem_write32(ce::entry_flag, 1);
    mem_write32(game_options_block::pointer_hide, 1);
    mem_write32(ce::entry_length, 0);
    pop_registers({ecx, edx});
    guest_return();
}

// find_scenario_by_code (0x414456): no arguments; compares the typed text
// with the code of scenarios 0 to 24 in turn (rt_strcmp) up to the first that
// equals it, which becomes the current scenario. EAX = 0 on a match, else the
// last comparison's non-zero result. Keeps EBX, ECX, EDX.
GUEST_FUNCTION(find_scenario_by_code) {
    push_registers({ebx, ecx, edx});
    regs.eax = 1;
    regs.ecx = 0;
    regs.ebx = 0;
    while (regs.eax != 0 && regs.ecx < sr::count) {
        regs.eax = ce::typed;
        regs.edx = mem_read32(sr::at(0) + sr::code + regs.ebx);
        guest_call(rt_strcmp, find_scenario_by_code_address);
        regs.ebx += sr::size;
        regs.ecx += 1;
        if (regs.eax == 0) mem_write32(sr::scenario_number, regs.ecx - 1);
        back_edge();
    }
    pop_registers({ebx, ecx, edx});
    guest_return();
}

// step_code_entry (0x414499): no arguments; takes one key (get_key). 'A'-'Z',
// '0'-'9' and space are added while fewer than 8 are typed; backspace turns
// the last into a space and counts one fewer (the text keeps its length until
// the next character); Enter ends the typing and, when the text is a
// scenario's code (find_scenario_by_code), opens page 43 again for it. Any
// key repaints item 1. Keeps EBX, ECX, EDX, ESI, EDI.
GUEST_FUNCTION(step_code_entry) {
    push_registers({ebx, ecx, edx, esi, edi});
    // 2.
    guest_call(get_key, step_code_entry_address);
    const u8 c = static_cast<u8>(regs.eax);
    if (c != 0) {
        const i32 n = static_cast<i32>(mem_read32(ce::entry_length));
        if (accepted(c) && n < static_cast<i32>(ce::most_typed)) {
            // 3.
            mem_write8(ce::typed + n, c);
            mem_write8(ce::typed + n + 1, 0);
            mem_write32(ce::entry_length, static_cast<u32>(n + 1));
        } else if (c == backspace && n != 0) {
            // 4.
            mem_write8(ce::typed + n - 1, ' ');
            mem_write32(ce::entry_length, static_cast<u32>(n - 1));
            mem_write8(ce::typed + n, 0);
        } else if (c == enter) {
            // 5.
            mem_write32(ce::entry_flag, 0);
            mem_write32(game_options_block::pointer_hide, 0);
            guest_call(find_scenario_by_code, step_code_entry_address);
            if (regs.eax == 0) page_frame::leave_page(this_page);
        }
        // 6.
        regs.eax = 1;
        guest_call(redraw_item, step_code_entry_address);
    }
    pop_registers({ebx, ecx, edx, esi, edi});
    guest_return();
}

// run_page_43 (0x41456b): page 43's handler, either button: item 1 starts
// typing a code, item 2 starts the game (menu result -1, fade to black, a
// demonstration game ended); then, while a code is typed, one step of the
// typing. Keeps EDX, EDI.
GUEST_FUNCTION(run_page_43) {
    push_registers({edx, edi});
    if (option_page::either_button()) {
        // 4.
        if (page_frame::pointer_on(1, run_page_43_address)) {
            guest_call(start_code_entry, run_page_43_address);
            regs.eax = 1;
            guest_call(redraw_item, run_page_43_address);
        }
        // 5.
        if (page_frame::pointer_on(2, run_page_43_address)) {
            regs.edi = 0;
            regs.eax = static_cast<u32>(-1);
            mem_write32(menu_driver_words::quiet_flag, 0);
            page_frame::leave_page(-1);
            guest_call(start_fade_out, run_page_43_address);
        }
    }
    // 6.
    if (mem_read32(ce::entry_flag) != 0) guest_call(step_code_entry, run_page_43_address);
    pop_registers({edx, edi});
    guest_return();
}

}  // namespace krnx
