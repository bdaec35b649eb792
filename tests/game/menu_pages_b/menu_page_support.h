#pragma once
// What the menu page tests share: a hit-test double, the check of the words
// every page opener stores, and a page handler placed on its page and run.
#include "game/main/frame_globals.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_b/menu_state.h"
#include "tests/support/game_fixture.h"

// menu_hit_test answering `item` for the pointer, however often it is asked.
struct fixed_hit_test {
    u32 item = 0;
    recording_double calls{krnx::menu_hit_test, 0, [this](const recorded_call&) { regs.eax = regs.edx = item; }};
};

// The opener's stores: page id, 168, -168, 1 and the tick.
inline void expect_page_words(u32 page, u32 tick) {
    namespace ms = menu_state_block;
    EXPECT_EQ(mem_read32(ms::page_id), page);
    EXPECT_EQ(mem_read32(ms::page_slide_span), 168u);
    EXPECT_EQ(static_cast<i32>(mem_read32(ms::slide_offset)), -168);
    EXPECT_EQ(mem_read32(ms::slide_in), 1u);
    EXPECT_EQ(mem_read32(ms::page_open_tick), tick);
}

// The same, with the tick in EAX as the usual opener returns it.
inline void expect_page_opened(u32 page, u32 tick) {
    EXPECT_EQ(regs.eax, tick);
    expect_page_words(page, tick);
}

// A page handler's page in place (page id, slide_in 1), the buttons and the
// repeat tick as given, the hit test answering `item`, every register at its
// marker.
inline void place_handler_on_page(u32 page, fixed_hit_test& hit, u32 item, u32 left, u32 right, u32 repeat_tick) {
    namespace ms = menu_state_block;
    mem_write32(ms::page_id, page);
    mem_write32(ms::slide_in, 1);
    mem_write32(ms::button_repeat_tick, repeat_tick);
    mem_write32(frame_globals_block::mouse_left_button, left);
    mem_write32(frame_globals_block::mouse_right, right);
    hit.item = item;
    reset_register_markers();
}

// One call of a page handler so placed; checked to keep every register but
// EAX.
inline void run_handler_on_page(recompiled_fn handler, u32 page, fixed_hit_test& hit, u32 item, u32 left, u32 right,
                                u32 repeat_tick) {
    place_handler_on_page(page, hit, item, left, right, repeat_tick);
    ASSERT_TRUE(call_guest(handler));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
}
