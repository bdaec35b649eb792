// The file list page (page 40), which shows eight names of a directory scan
// and scrolls them, and the builder and opener of the settings-file page
// (page 12).
#include "game/main/frame_globals.h"
#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/button_gate.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/page_entry.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/system/directory_names.h"
#include "game/system/entries.h"
#include "host/core/saved_registers.h"
#include "runtime/entries.h"

namespace krnx {

namespace {

namespace ms = menu_state_block;
namespace tx = menu_texts;
namespace words = menu_page_words;

constexpr u32 name_buffer_size = 12, shown_names = 8;
constexpr i32 scroll_limit = 5, kind_limit = 25;

// rt_sprintf(file_list_label, format); the caller removes both.
void format_label(u32 format, u32 return_address) {
    push32(format);
    push32(words::file_list_label);
    guest_call(rt_sprintf, return_address);
    regs.esp += 8;
}

void scan(u32 pattern, u32 return_address) {
    regs.eax = pattern;
    guest_call(scan_directory, return_address);
}

}  // namespace

// build_page_40 (0x412c34): the title, eight names of directory_names from
// file_list_position on (through a 12-byte name buffer on the guest stack)
// and the four items. Calls clear_menu_page, draw_text_centred,
// draw_text_centred_at, add_menu_item. EBX, ECX, EDX, ESI kept.
GUEST_FUNCTION(build_page_40) {
    push_registers({ebx, ecx, edx, esi});
    // 1.
    regs.esp -= name_buffer_size;
    const u32 buffer = regs.esp;
    guest_call(clear_menu_page, build_page_40_address);
    regs.eax = 12, regs.edx = tx::page_40_title;
    guest_call(draw_text_centred, build_page_40_address);
    // 2.
    u32 n = mem_read32(round_globals_block::file_list_position);
    mem_write32(menu_items::menu_item_count, 0);
    mem_write8(buffer + 8, 0);
    // 3.
    for (u32 k = 0; k < shown_names; ++k, ++n) {
        back_edge();
        for (u32 i = 0; i < directory_names::entry_size; ++i)
            mem_write8(buffer + i, mem_read8(directory_names::at(n) + i));
        regs.eax = 160, regs.edx = 48 + 12 * k, regs.ebx = buffer;
        guest_call(draw_text_centred_at, build_page_40_address);
    }
    // 4.
    add_item(55, 36, tx::page_40_back_one, build_page_40_address);
    add_item(55, 144, tx::other_half, build_page_40_address);
    add_item(265, 144, tx::back, build_page_40_address);
    add_item(265, 36, words::file_list_label, build_page_40_address);
    regs.esp += name_buffer_size;  // 5.
    pop_registers({ebx, ecx, edx, esi});
    guest_return();
}

// open_page_40 (0x412cf0): a fresh scan of the first kind of files from the
// first name, its label, the pointer on the back item. Calls scan_directory,
// rt_sprintf, build_page_40. All registers but EAX kept.
GUEST_FUNCTION(open_page_40) {
    push_callee_saved();
    // 1.
    mem_write32(round_globals_block::file_list_position, 0);
    scan(tx::page_40_pattern, open_page_40_address);
    // 2.
    mem_write32(words::file_list_kind, 1);
    format_label(tx::page_40_kind_1_label, open_page_40_address);
    place_pointer(265, 150);                          // 3.
    guest_call(build_page_40, open_page_40_address);  // 4.
    enter_page(40);                                   // 5.
    pop_callee_saved();
    guest_return();
}

// run_page_40 (0x412d5e): with either button down, items 1 and 2 scroll the
// names one back or on (every 6 ticks while held), item 4 switches the kind
// of files and scans again (every 26 ticks), item 3 goes back to page 12.
// Calls menu_hit_test, build_page_40, rt_sprintf, scan_directory. All
// registers but EAX kept.
GUEST_FUNCTION(run_page_40) {
    push_callee_saved();
    // 1.
    if (both_buttons_up()) {
        pop_callee_saved();
        guest_return();
        return;
    }
    const u32 now = mem_read32(turn_state_block::game_tick_count);
    const i32 d = static_cast<i32>(now - mem_read32(ms::button_repeat_tick));  // 2.
    // 3.
    if (d > scroll_limit) {
        if (item_under_pointer(run_page_40_address) == 1) {
            i32 position = static_cast<i32>(mem_read32(round_globals_block::file_list_position)) - 1;
            if (position < 0) position = 0;
            mem_write32(round_globals_block::file_list_position, static_cast<u32>(position));
            guest_call(build_page_40, run_page_40_address);
            mem_write32(ms::button_repeat_tick, mem_read32(turn_state_block::game_tick_count));
        }
        if (item_under_pointer(run_page_40_address) == 2) {
            const u32 position = mem_read32(round_globals_block::file_list_position);
            const u32 last = mem_read32(directory_names::directory_count) - shown_names;
            if (static_cast<i32>(position) < static_cast<i32>(last))
                mem_write32(round_globals_block::file_list_position, position + 1);
            guest_call(build_page_40, run_page_40_address);
            mem_write32(ms::button_repeat_tick, mem_read32(turn_state_block::game_tick_count));
        }
    }
    // 4.
    if (d > kind_limit && item_under_pointer(run_page_40_address) == 4) {
        flip_switch(words::file_list_kind);
        u32 pattern = tx::bank_pattern;
        if (mem_read32(words::file_list_kind) != 0) {
            format_label(tx::page_40_kind_1_label, run_page_40_address);
            pattern = tx::page_40_pattern;
        } else {
            format_label(tx::page_40_kind_0_label, run_page_40_address);
        }
        mem_write32(round_globals_block::file_list_position, 0);
        scan(pattern, run_page_40_address);
        guest_call(build_page_40, run_page_40_address);
        mem_write32(ms::button_repeat_tick, mem_read32(turn_state_block::game_tick_count));
    }
    if (item_under_pointer(run_page_40_address) == 3) leave_page(12);  // 5.
    pop_callee_saved();
    guest_return();
}

// build_page_12 (0x412ebd): the title, the five labels of settings_item_labels
// and the back item. Calls clear_menu_page, draw_text_centred, add_menu_item.
// EBX, ECX, EDX, ESI kept.
GUEST_FUNCTION(build_page_12) {
    push_registers({ebx, ecx, edx, esi});
    // 1.
    guest_call(clear_menu_page, build_page_12_address);
    regs.eax = 12, regs.edx = tx::page_12_title;
    guest_call(draw_text_centred, build_page_12_address);
    mem_write32(menu_items::menu_item_count, 0);
    // 2.
    for (u32 i = 0; i < 5; ++i)
        add_item(160, 60 + 12 * i, mem_read32(words::settings_item_labels + 4 * i), build_page_12_address);
    add_item(160, 144, tx::back, build_page_12_address);  // 3.
    pop_registers({ebx, ecx, edx, esi});
    guest_return();
}

// open_page_12 (0x412f06): the pointer at (160, 150), the page built and
// entered. Calls build_page_12. EAX = the game tick count; all other
// registers kept.
GUEST_FUNCTION(open_page_12) {
    push_callee_saved();
    place_pointer(160, 150);
    guest_call(build_page_12, open_page_12_address);
    enter_page(12);
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
