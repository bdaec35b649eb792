// The two page dispatchers: open_page runs the opener of the page in page_id,
// run_page_handler moves the hover highlight and runs the page's handler
// through the game's jump table.
#include <iterator>

#include "game/main/turn_state.h"
#include "game/menu_pages_a/chosen_teams.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/menu_pages_b/page_frame.h"
#include "game/menu_pages_b/page_handler_table.h"
#include "game/main/round_globals.h"
#include "game/system/palette_fader_state.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace ms = menu_state_block;

// The handlers of the jump table's call sites, in the order of the sites.
recompiled_fn* const site_handlers[page_handler_table::call_site_count] = {
    &run_page_1,  &run_page_2,  &run_page_3,  &run_page_4,  &run_page_5,  &run_page_6,  &run_page_7,
    &run_page_8,  &run_page_9,  &run_page_10, &run_page_11, &run_page_12, &run_page_14, &run_page_15,
    &run_page_16, &run_page_20, &run_page_21, &run_page_22, &run_page_23, &run_page_30, &run_page_40,
    &run_page_41, &run_page_42, &run_page_43, &run_page_44, &run_page_45, &run_page_46,
};

// The pages open_page tests before page 46, in its order, with their openers.
struct page_opener {
    i32 id;
    recompiled_fn* opener;
};
const page_opener page_openers[] = {
    {1, &open_page_1},   {2, &open_page_2},   {3, &open_page_3},   {4, &open_page_4},   {5, &open_page_5},
    {6, &open_page_6},   {7, &open_page_7},   {8, &open_page_8},   {9, &open_page_9},   {10, &open_page_10},
    {11, &open_page_11}, {12, &open_page_12}, {14, &open_page_14}, {15, &open_page_15}, {16, &open_page_16},
    {23, &open_page_23}, {40, &open_page_40}, {41, &open_page_41}, {42, &open_page_42}, {43, &open_page_43},
    {44, &open_page_44}, {45, &open_page_45},
};
constexpr i32 text_page_46 = 46;

// The items a page highlights by itself: page 10's team choices and page 3's
// name fields; page 10's start item only once it can start.
bool hover_excepted(i32 page, i32 item) {
    if (page == 10 && item >= 1 && item <= 8) return true;
    if (page == 3 && item >= 1 && item <= 5) return true;
    if (page == 10 && item == 10) {
        const i32 chosen = read_i32(chosen_teams::chosen_team_count);
        const bool can_start = chosen > 1 || (mem_read32(round_globals_block::scenario_mode_flag) != 0 && chosen >= 1);
        return !can_start;
    }
    return false;
}

}  // namespace

// run_page_handler (0x416a11): no arguments. Unless the quit fade runs, hit
// tests the pointer, moves the hover highlight (track_hovered_item) but over
// the items their pages highlight themselves, then runs the handler of
// page_id through the jump table read from the game's code (EAX = page_id - 1
// at the call). An entry that is no call site and not the exit runs through
// the entry table in place of the rest. Keeps EBX, EDX, ESI, EDI.
GUEST_FUNCTION(run_page_handler) {
    push_registers({ebx, edx, esi, edi});
    // 2.
    if (mem_read32(palette_fader_state::quit_flag) == 0) {
        // 3.
        regs.eax = mem_read32(ms::pointer_x);
        regs.edx = mem_read32(ms::pointer_y);
        guest_call(menu_hit_test, run_page_handler_address);
        const u32 item = regs.eax;
        regs.ebx = mem_read32(ms::page_id);
        regs.edx = item;
        // 4.
        if (!hover_excepted(static_cast<i32>(regs.ebx), static_cast<i32>(item))) {
            regs.eax = item;
            guest_call(track_hovered_item, run_page_handler_address);
        }
        // 5.
        regs.eax = mem_read32(ms::page_id) - 1;
        if (regs.eax < page_handler_table::count) {
            // 6.
            const u32 target = mem_read32(page_handler_table::at(regs.eax));
            const u32 site = (target - page_handler_table::first_call_site) / page_handler_table::call_site_step;
            if (target >= page_handler_table::first_call_site && site < page_handler_table::call_site_count &&
                target == page_handler_table::call_site(site)) {
                guest_call(*site_handlers[site], target + page_handler_table::call_length);
            } else if (target != page_handler_table::exit) {
                pop_registers({ebx, edx, esi, edi});
                call_indirect(target);
                return;
            }
        }
    }
    // 7.
    pop_registers({ebx, edx, esi, edi});
    guest_return();
}

// open_page (0x416bac): no arguments. Runs the opener of page_id when it is 1
// to 12, 14 to 16, 23 or 40 to 46, testing the ids in turn; page 46's opener
// is its own tail: pointer (160, 156), build_page_46. Changes EAX when an
// opener runs, no other register.
GUEST_FUNCTION(open_page) {
    for (const page_opener& p : page_openers) {
        if (read_i32(ms::page_id) == p.id) guest_call(*p.opener, open_page_address);
    }
    if (read_i32(ms::page_id) == text_page_46)
        page_frame::open_shaped_page(160, 156, text_page_46, build_page_46, open_page_address);
    guest_return();
}

}  // namespace krnx
