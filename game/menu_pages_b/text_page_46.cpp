// Text page 46, the second of the two pages of fixed text: a title, eleven
// lines from a table of the game's data and one item back to page 1. Its
// opener is part of open_page.
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/text_pages.h"

namespace krnx {

// build_page_46 (0x415fa7): the title on row 0, the eleven lines on rows 18
// to 138 and item 1 (back) on row 150. Calls clear_menu_page,
// draw_text_centred_at, draw_text_centred, add_menu_item. All registers but
// EAX kept.
GUEST_FUNCTION(build_page_46) {
    build_text_page(text_pages::page_46_title, text_pages::page_46_texts, menu_texts::back, build_page_46_address);
    guest_return();
}

// run_page_46 (0x41602b): page 46's handler, left button: item 1 goes back
// to page 1. Calls menu_hit_test. All registers but EAX kept.
GUEST_FUNCTION(run_page_46) {
    run_text_page(1, run_page_46_address);
    guest_return();
}

}  // namespace krnx
