#pragma once
// What the menu page tests share: a hit-test double and the check of the
// words every page opener stores.
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_b/menu_state.h"
#include "tests/support/game_fixture.h"

// menu_hit_test answering `item` for the pointer, however often it is asked.
struct fixed_hit_test {
    u32 item = 0;
    recording_double calls{krnx::menu_hit_test, 0, [this](const recorded_call&) { regs.eax = regs.edx = item; }};
};

// The opener's stores: page id, 168, -168, 1 and the tick, which EAX returns.
inline void expect_page_opened(u32 page, u32 tick) {
    namespace ms = menu_state_block;
    EXPECT_EQ(regs.eax, tick);
    EXPECT_EQ(mem_read32(ms::page_id), page);
    EXPECT_EQ(mem_read32(ms::page_slide_span), 168u);
    EXPECT_EQ(static_cast<i32>(mem_read32(ms::slide_offset)), -168);
    EXPECT_EQ(mem_read32(ms::slide_in), 1u);
    EXPECT_EQ(mem_read32(ms::page_open_tick), tick);
}
