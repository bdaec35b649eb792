// The handlers of the first menu page, which leads to the match set-up, the
// team editor, the options and the other pages, and of the quit page.
#include "game/link/link_play.h"
#include "game/main/frame_globals.h"
#include "game/main/round_globals.h"
#include "game/main/round_setup_data.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/page_frame.h"
#include "game/system/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

using page_frame::leave_page;

bool on_item(u32 item) { return page_frame::pointer_on(item, run_page_1_address); }
bool two_teams() {
    guest_call(have_two_teams, run_page_1_address);
    return regs.eax != 0;
}

// Items 2 to 6 and the pages they lead to.
struct item_page {
    u32 item;
    i32 page;
};
constexpr item_page plain_items[] = {{2, 3}, {3, 2}, {4, 4}, {5, 11}, {6, 16}};

}  // namespace

// run_page_1 (0x416783): page 1's handler, left button. Item 1 (with two teams
// in use) page 10 for a match; 2 the team editor, 3 the quit page, 4 the
// options, 5 page 11, 6 page 16; without link play and with two teams item 7
// page 10 for a scenario series from the first, item 8 page 44. Calls
// have_two_teams and menu_hit_test. Keeps EBX, ECX, EDX, ESI, EDI, EBP.
GUEST_FUNCTION(run_page_1) {
    push_callee_saved();
    // 1.
    if (mem_read32(frame_globals_block::mouse_left_button) != 0) {
        // 2.
        if (two_teams() && on_item(1)) {
            leave_page(10);
            mem_write32(round_globals_block::scenario_mode_flag, 0);
        }
        // 3.-7.
        for (const item_page& p : plain_items) {
            if (on_item(p.item)) leave_page(p.page);
        }
        // 8.
        if (mem_read32(link_play::link_play_on) == 0 && two_teams()) {
            // 9.
            if (on_item(7)) {
                leave_page(10);
                mem_write32(round_globals_block::scenario_mode_flag, 1);
                mem_write32(scenario_record::scenario_number, 0);
            }
            // 10.
            if (on_item(8)) leave_page(44);
        }
    }
    pop_callee_saved();
    guest_return();
}

// run_page_2 (0x416905): the quit page's handler, left button. Item 1 starts
// the quit fade (start_quit_fade), the page staying while it fades; item 2
// goes back to page 1. Keeps EBX, ECX, EDX.
GUEST_FUNCTION(run_page_2) {
    push_registers({ebx, ecx, edx});
    if (mem_read32(frame_globals_block::mouse_left_button) != 0) {
        if (page_frame::pointer_on(1, run_page_2_address)) guest_call(start_quit_fade, run_page_2_address);
        if (page_frame::pointer_on(2, run_page_2_address)) leave_page(1);
    }
    pop_registers({ebx, ecx, edx});
    guest_return();
}

}  // namespace krnx
