// The team tallies reset page (page 8), a two-choice page of the game
// options page: the first answer clears the tallies of team records 0-15,
// either answer goes back to page 5.
#include "game/main/frame_globals.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/page_entry.h"
#include "game/menu_pages_a/team_tallies_reset_page.h"
#include "host/core/saved_registers.h"

namespace krnx {

// open_page_8 (0x41364a): the title and the two answers, the pointer on the
// second, the page entered. Calls clear_menu_page, draw_text_centred,
// add_menu_item. EAX = the game tick count; all other registers kept.
GUEST_FUNCTION(open_page_8) {
    push_callee_saved();
    open_two_choice_page(team_tallies_reset_page::title, 8, open_page_8_address);
    pop_callee_saved();
    guest_return();
}

// run_page_8 (0x4136c3): page 8's handler, left button only: item 1 clears
// the tallies (clear_team_stats) and goes back to page 5, item 2 goes back.
// Calls menu_hit_test, clear_team_stats. All registers but EAX kept.
GUEST_FUNCTION(run_page_8) {
    push_callee_saved();
    if (mem_read32(frame_globals_block::mouse_left_button) != 0) {
        // 2.
        if (item_under_pointer(run_page_8_address) == 1) {
            guest_call(clear_team_stats, run_page_8_address);
            leave_page(5);
        }
        // 3.
        if (item_under_pointer(run_page_8_address) == 2) leave_page(5);
    }
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
