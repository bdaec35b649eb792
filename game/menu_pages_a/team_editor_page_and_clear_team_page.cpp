// The openers of the team editor page and of the page that asks whether a
// team left without a name is to be cleared, and that page's handler.
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/round_globals.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/page_entry.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_state.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace ms = menu_state_block;

// open_page_3 (0x411ead): the team editor for the edited team, no line being
// typed, the pointer on the back item, the bank list to be scanned again.
// Calls build_page_3. EAX = the game tick count; all other registers kept.
GUEST_FUNCTION(open_page_3) {
    push_callee_saved();
    place_pointer(265, 150);
    mem_write32(ms::editor_state, 0);
    guest_call(build_page_3, open_page_3_address);
    enter_page(3);
    mem_write32(round_globals_block::file_list_position, static_cast<u32>(-1));
    pop_callee_saved();
    guest_return();
}

// open_page_15 (0x411f16): the pointer shown again, the page's title and two
// answers, the pointer on the second. Calls clear_menu_page,
// draw_text_centred, add_menu_item. All registers but EAX kept.
GUEST_FUNCTION(open_page_15) {
    push_callee_saved();
    mem_write32(game_options_block::pointer_hide, 0);
    open_two_choice_page(menu_texts::page_15_title, 15, open_page_15_address);
    pop_callee_saved();
    guest_return();
}

// run_page_15 (0x411fb1): with the left button down, item 1 clears the edited
// team record and item 2 keeps it; both go back to page 3. Calls
// menu_hit_test, clear_team_record. All registers but EAX kept.
GUEST_FUNCTION(run_page_15) {
    if (mem_read32(frame_globals_block::mouse_left_button) != 0) {
        push_callee_saved();
        // 1.
        if (item_under_pointer(run_page_15_address) == 1) {
            guest_call(clear_team_record, run_page_15_address);
            leave_page(3);
        }
        if (item_under_pointer(run_page_15_address) == 2) leave_page(3);  // 2.
        pop_callee_saved();
    }
    guest_return();
}

}  // namespace krnx
