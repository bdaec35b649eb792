// Menu page 4, the options hub: five items to the option, tool amount,
// settings-file, sound and display pages and one back to the first page.
#include <iterator>

#include "game/main/frame_globals.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/page_entry.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_page_texts.h"
#include "game/menu_pages_b/page_frame.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

constexpr u32 centre = 160, title_row = 12, first_row = 48, row_step = 12, back_row = 144;
constexpr u32 table_items = 5;
// The next page of items 1 to 6.
constexpr i32 next_pages[] = {5, 6, 12, 7, 9, 1};
// Item 6 is registered through the tail the page builders share.
constexpr u32 shared_tail_return = 0x41211d;

}  // namespace

// build_page_4 (0x4148fe): no arguments; clear_menu_page, item count 0, the
// title centred on row 12 (draw_text_centred_at), items 1-5 from the text
// table on rows 48 to 96 and the back item on row 144 (add_menu_item), all
// centred on column 160. Keeps EBX, ECX, EDX, ESI.
GUEST_FUNCTION(build_page_4) {
    push_registers({ebx, ecx, edx, esi});
    guest_call(clear_menu_page, build_page_4_address);
    mem_write32(menu_items::menu_item_count, 0);
    regs.eax = centre;
    regs.edx = title_row;
    regs.ebx = options_hub_texts::title;
    guest_call(draw_text_centred_at, build_page_4_address);
    page_frame::table_column(options_hub_texts::item_texts, table_items, first_row, row_step, add_menu_item,
                             build_page_4_address);
    add_item(centre, back_row, menu_texts::back, shared_tail_return);
    pop_registers({ebx, ecx, edx, esi});
    guest_return();
}

// open_page_4 (0x41494c): the usual opener, pointer (160, 150) on item 6,
// page 4, build_page_4. EAX = game_tick_count; every other register kept.
GUEST_FUNCTION(open_page_4) {
    page_frame::open_shaped_page(160, 150, 4, build_page_4, open_page_4_address);
    guest_return();
}

// run_page_4 (0x414986): page 4's handler, left button: items 1-6 lead to
// pages 5, 6, 12, 7, 9 and 1, each with its own hit test. Keeps EBX, ECX, EDX,
// ESI, EDI, EBP.
GUEST_FUNCTION(run_page_4) {
    push_callee_saved();
    if (mem_read32(frame_globals_block::mouse_left_button) != 0) {
        for (u32 item = 1; item <= std::size(next_pages); ++item) {
            if (page_frame::pointer_on(item, run_page_4_address)) page_frame::leave_page(next_pages[item - 1]);
        }
    }
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
