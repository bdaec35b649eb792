// The display page (page 9): three switches, the movies between matches, the
// display (mode X or mode 13h, switched at once behind a fade) and the
// hand-over between turns, each showing " ON" or "OFF" in its label.
#include "game/creatures_text/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/menu_pages_a/display_page.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/page_entry.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/option_page_frame.h"
#include "game/menu_pages_b/page_frame.h"
#include "game/system/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace dp = display_page;

constexpr u32 back_item = 4;

// The switch of item index 0, 1 or 2.
constexpr u32 switch_words[dp::switch_items] = {
    settings_image::movie_option,
    frame_globals_block::display_flag,
    settings_image::handover_transition_option,
};

}  // namespace

// format_display_item (0x412a31): EAX = item index 0-2 (any other writes
// nothing): " ON" or "OFF" into characters 24-26 of the item's label, as its
// switch is set or clear. Keeps EDX and every other register but EAX.
GUEST_FUNCTION(format_display_item) {
    const u32 i = regs.eax;
    if (i >= dp::switch_items) {
        guest_return();
        return;
    }
    const char* state = mem_read32(switch_words[i]) != 0 ? " ON" : "OFF";
    for (u32 c = 0; c < 3; ++c)
        mem_write8(mem_read32(dp::display_item_labels + 4 * i) + dp::state_field + c, static_cast<u8>(state[c]));
    guest_return();
}

// build_page_9 (0x412aa6): the title on row 12, items 1-3 from their
// formatted labels on rows 48, 72 and 96, item 4 (back) on row 144. Calls
// clear_menu_page, draw_text_centred, format_display_item, add_menu_item.
// All registers but EAX kept.
GUEST_FUNCTION(build_page_9) {
    push_callee_saved();
    guest_call(clear_menu_page, build_page_9_address);  // 1.
    regs.eax = 12;                                      // 2.
    regs.edx = dp::title;
    guest_call(draw_text_centred, build_page_9_address);
    mem_write32(menu_items::menu_item_count, 0);  // 3.
    // 4.
    for (u32 i = 0; i < dp::switch_items; ++i) {
        back_edge();
        regs.eax = i;
        guest_call(format_display_item, build_page_9_address);
        add_item(160, 48 + 24 * i, mem_read32(dp::display_item_labels + 4 * i), build_page_9_address);
    }
    add_item(160, 144, menu_texts::back, build_page_9_address);  // 5.
    pop_callee_saved();
    guest_return();
}

// open_page_9 (0x412b0e): the pointer at (160, 150), the page built and
// entered. Calls build_page_9. EAX = the game tick count; all other
// registers kept.
GUEST_FUNCTION(open_page_9) {
    page_frame::open_shaped_page(160, 150, 9, build_page_9, open_page_9_address);
    guest_return();
}

// run_page_9 (0x412b48): page 9's handler, either button alike: items 1-3
// flip their switch every 36 ticks while held (the display with a blocking
// fade out, a new video set-up and a fade in), then rewrite the label and
// redraw the item; item 4 goes back to page 4 at once. Calls menu_hit_test,
// fade_out_blocking, setup_display, fade_in_blocking, format_display_item,
// redraw_item. All registers but EAX kept.
GUEST_FUNCTION(run_page_9) {
    // 1.
    const option_page::press press = option_page::read_press();
    if (!press.down) {
        guest_return();
        return;
    }
    push_callee_saved();
    // 2.
    if (press.repeat) {
        for (u32 i = 0; i < dp::switch_items; ++i) {
            back_edge();
            if (item_under_pointer(run_page_9_address) != i + 1) continue;  // a.
            flip_switch(switch_words[i]);                                   // b.-d.
            if (switch_words[i] == frame_globals_block::display_flag) {
                guest_call(fade_out_blocking, run_page_9_address);
                mem_write32(game_options_block::mode_set_flag, 0);
                regs.eax = mem_read32(frame_globals_block::display_flag);
                guest_call(setup_display, run_page_9_address);
                guest_call(fade_in_blocking, run_page_9_address);
            }
            // e.
            regs.eax = i;
            guest_call(format_display_item, run_page_9_address);
            regs.eax = i + 1;
            guest_call(redraw_item, run_page_9_address);
        }
    }
    // 3.
    if (item_under_pointer(run_page_9_address) == back_item) leave_page(4);
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
