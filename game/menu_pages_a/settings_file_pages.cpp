// The settings-file pages: page 12's handler chooses save, load or reset, and
// page 14 asks for it and carries it out, a save or a load three handler
// calls after the click with a message meanwhile.
#include "game/main/frame_globals.h"
#include "game/menu_pages_a/button_gate.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/settings_file_pages.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/menu_pages_b/page_frame.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace sf = settings_file_pages;
namespace fg = frame_globals_block;
using page_frame::leave_page;

constexpr u32 title_row = 78, item_row = 90, message_row = 114;
constexpr u32 yes_column = 144, no_column = 176;
constexpr u32 save_action = 0, load_action = 1, reset_action = 2;
// A pending action: the action in the low half, the calls to wait in the high.
constexpr u32 pending_save = 0x20001, pending_load = 0x20002, one_call = 0x10000;
constexpr i32 saving = 1, loading = 2;

bool on_item(u32 item, u32 return_address) { return page_frame::pointer_on(item, return_address); }

void draw_centred(u32 row, u32 text, u32 return_address) {
    regs.eax = row;
    regs.edx = text;
    guest_call(draw_text_centred, return_address);
}

}  // namespace

// run_page_12 (0x413099): page 12's handler, either button, nothing repeating:
// items 1-3 choose save, load or reset and open page 14, item 5 page 40,
// item 6 page 4. Keeps EBX, ECX, EDX, ESI, EDI, EBP.
GUEST_FUNCTION(run_page_12) {
    push_callee_saved();
    // 1.
    if (!both_buttons_up()) {
        // 2.
        for (u32 action = save_action; action <= reset_action; ++action) {
            if (on_item(action + 1, run_page_12_address)) {
                mem_write32(sf::settings_action, action);
                leave_page(14);
            }
        }
        // 3., 4.
        if (on_item(5, run_page_12_address)) leave_page(40);
        if (on_item(6, run_page_12_address)) leave_page(4);
    }
    pop_callee_saved();
    guest_return();
}

// build_page_14 (0x413146): no arguments; clear_menu_page, item count 0, the
// title of settings_action on row 78 (draw_text_centred; none for another
// value), items 1 and 2 on row 90 at columns 144 and 176 (add_menu_item).
// Keeps EBX, EDX, and ECX, ESI, EDI, EBP untouched.
GUEST_FUNCTION(build_page_14) {
    push_registers({ebx, edx});
    guest_call(clear_menu_page, build_page_14_address);
    mem_write32(menu_items::menu_item_count, 0);
    constexpr u32 titles[] = {sf::save_title, sf::load_title, sf::reset_title};
    const u32 action = mem_read32(sf::settings_action);
    if (action <= reset_action) draw_centred(title_row, titles[action], build_page_14_address);
    regs.eax = yes_column;
    regs.edx = item_row;
    regs.ebx = menu_texts::answer_yes;
    guest_call(add_menu_item, build_page_14_address);
    regs.eax = no_column;
    regs.edx = item_row;
    regs.ebx = menu_texts::answer_no;
    guest_call(add_menu_item, build_page_14_address);
    pop_registers({ebx, edx});
    guest_return();
}

// open_page_14 (0x4131b4): the opener of page 14: build_page_14, pointer
// (176, 96) on item 2, nothing pending, then the page's words. EAX =
// game_tick_count; every other register kept.
GUEST_FUNCTION(open_page_14) {
    push_callee_saved();
    guest_call(build_page_14, open_page_14_address);
    mem_write32(menu_state_block::pointer_x, no_column);
    mem_write32(menu_state_block::pointer_y, 96);
    mem_write32(sf::settings_action_state, 0);
    page_frame::enter_page(14);
    pop_callee_saved();
    guest_return();
}

// run_page_14 (0x413212): page 14's handler, left button, after two tests:
// the return countdown, and a pending save or load, which waits two calls and
// then runs (save_settings or load_settings) and goes back to page 12. Item 1
// sets a save or load pending with its message on row 114, or resets at once
// (reset_settings); item 2 goes back. Keeps EBX, EDX, ESI, EDI, EBP.
GUEST_FUNCTION(run_page_14) {
    push_registers({ebx, edx, esi, edi, ebp});
    const u32 countdown = mem_read32(sf::settings_return_countdown);
    const u32 state = mem_read32(sf::settings_action_state);
    if (countdown != 0) {
        // 1.
        mem_write32(sf::settings_return_countdown, countdown - 1);
        if (countdown - 1 == 0) leave_page(12);
    } else if (state != 0) {
        // 2.
        if (static_cast<i32>(state) > loading) {
            mem_write32(sf::settings_action_state, state - one_call);
        } else {
            if (static_cast<i32>(state) == saving) guest_call(save_settings, run_page_14_address);
            if (static_cast<i32>(mem_read32(sf::settings_action_state)) == loading)
                guest_call(load_settings, run_page_14_address);
            leave_page(12);
        }
    } else if (mem_read32(fg::mouse_left_button) != 0) {  // 3.
        // 4.
        if (on_item(1, run_page_14_address)) {
            switch (mem_read32(sf::settings_action)) {
                case save_action:
                    mem_write32(sf::settings_action_state, pending_save);
                    draw_centred(message_row, sf::save_message, run_page_14_address);
                    break;
                case load_action:
                    mem_write32(sf::settings_action_state, pending_load);
                    draw_centred(message_row, sf::load_message, run_page_14_address);
                    break;
                case reset_action:
                    guest_call(reset_settings, run_page_14_address);
                    leave_page(12);
                    break;
                default: break;
            }
        }
        // 5.
        if (on_item(2, run_page_14_address)) leave_page(12);
    }
    pop_registers({ebx, edx, esi, edi, ebp});
    guest_return();
}

}  // namespace krnx
