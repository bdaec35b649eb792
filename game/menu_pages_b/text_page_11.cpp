// Text page 11, the first of the two pages of fixed text: a title, eleven
// lines from a table of the game's data and one item on to page 46; and a
// routine, called by nothing, that shifts the characters of one of its lines.
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/page_frame.h"
#include "game/menu_pages_b/text_pages.h"

namespace krnx {

namespace {

constexpr u32 longest_offset_text = 32;

// The amount every character of line k moves by.
u8 line_offset(u32 k) { return static_cast<u8>(k + 1); }

}  // namespace

// offset_page_11_text (0x415e33): EAX = line number k (0..10). Adds an amount
// of the line's own to each character of line k of page 11, up to its zero
// (kept) and at most 32 characters. All registers but EAX kept.
GUEST_FUNCTION(offset_page_11_text) {
    const u32 k = regs.eax;
    const u32 text = mem_read32(text_pages::page_11_texts + 4 * k);
    for (u32 j = 0; j < longest_offset_text; ++j) {
        back_edge();
        const u8 c = mem_read8(text + j);
        if (c == 0) break;
        mem_write8(text + j, static_cast<u8>(c + line_offset(k)));
    }
    guest_return();
}

// build_page_11 (0x415edd): the title on row 0, the eleven lines on rows 18
// to 138 and item 1 on row 150. Calls clear_menu_page, draw_text_centred_at,
// draw_text_centred, add_menu_item. All registers but EAX kept.
GUEST_FUNCTION(build_page_11) {
    build_text_page(text_pages::page_11_title, text_pages::page_11_texts, menu_texts::editor_next,
                    build_page_11_address);
    guest_return();
}

// open_page_11 (0x415f35): the usual opener, pointer (160, 156) on item 1,
// page 11, build_page_11. EAX = the game tick count; all other registers
// kept.
GUEST_FUNCTION(open_page_11) {
    page_frame::open_shaped_page(160, 156, 11, build_page_11, open_page_11_address);
    guest_return();
}

// run_page_11 (0x415f6f): page 11's handler, left button: item 1 goes on to
// page 46. Calls menu_hit_test. All registers but EAX kept.
GUEST_FUNCTION(run_page_11) {
    run_text_page(46, run_page_11_address);
    guest_return();
}

}  // namespace krnx
