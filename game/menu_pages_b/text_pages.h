#pragma once
// The two pages of fixed text (pages 11 and 46): their titles and their
// tables of eleven line texts (page 46's right after page 11's), the page
// drawn from a title, a table and the text of its one item, and the handler
// that leaves for the next page on item 1.
#include "game/main/frame_globals.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/page_entry.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/page_frame.h"
#include "host/core/saved_registers.h"
#include "host/core/types.h"

namespace text_pages {
constexpr u32 line_count = 11;
constexpr u32 page_11_title = 0x451953;
constexpr u32 page_11_texts = 0x462158;  // 11 x u32, texts of page 11's lines
constexpr u32 page_46_title = 0x451961;
constexpr u32 page_46_texts = 0x462184;  // 11 x u32, texts of page 46's lines
}  // namespace text_pages

namespace krnx {

// 1.-5. of both builders. All registers but EAX kept.
inline void build_text_page(u32 title, u32 texts, u32 item_text, u32 return_address) {
    push_callee_saved();
    guest_call(clear_menu_page, return_address);
    regs.eax = 160;
    regs.edx = 0;
    regs.ebx = title;
    guest_call(draw_text_centred_at, return_address);
    mem_write32(menu_items::menu_item_count, 0);
    for (u32 k = 0; k < text_pages::line_count; ++k) {
        back_edge();
        regs.eax = 18 + 12 * k;
        regs.edx = mem_read32(texts + 4 * k);
        guest_call(draw_text_centred, return_address);
    }
    add_item(160, 150, item_text, return_address);
    pop_callee_saved();
}

// A left-button handler whose item 1 leaves for the next page. All registers
// but EAX kept.
inline void run_text_page(i32 next, u32 return_address) {
    push_callee_saved();
    if (mem_read32(frame_globals_block::mouse_left_button) != 0 && page_frame::pointer_on(1, return_address))
        page_frame::leave_page(next);
    pop_callee_saved();
}

}  // namespace krnx
