// The options hub: its builder's title and six items (through the real page
// start, title and item routines), its opener's pointer and
// page words, and its handler's six items.
#include <string>
#include <vector>

#include "game/main/frame_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/menu_pictures.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_page_texts.h"
#include "game/menu_pages_b/menu_state.h"
#include "tests/game/menu_pages_b/menu_page_support.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace ms = menu_state_block;

// The fixture plants item texts of known lengths and a single marked glyph pixel, so item
// positions follow from plain arithmetic and the title can be found in the menu buffer by one
// byte. The builder is checked through the item records it leaves. The opener is checked through
// the pointer and page words, and the handler is driven by a hit test double whose answer each
// pass chooses.
class options_hub_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        // Item k's text is k + 1 letters long; the title is "T".
        for (u32 k = 0; k < 5; ++k) {
            // The table holds 4-byte text addresses. The texts lie 16 bytes apart, enough for the
            // longest one, five letters and its ending zero.
            mem_write32(options_hub_texts::item_texts + 4 * k, 0x452000 + 16 * k);
            write_guest_string(0x452000 + 16 * k, std::string(k + 1, 'A'));
        }
        write_guest_string(menu_texts::back, "BACK");
        write_guest_string(options_hub_texts::title, "T");
        mem_write8(menu_font::glyph(0, 20), 0x99);  // the first pixel of 'T'
        // A stale count: a builder that added to it would end at 19 instead of 6.
        mem_write32(menu_items::menu_item_count, 13);
    }
};

TEST_F(options_hub_test, build_page_4_draws_the_title_and_registers_six_items) {
    ASSERT_TRUE(call_guest(build_page_4));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    // A glyph is 10 pixels wide, so one letter centred on 160 starts at 160 - 5 = 155.
    EXPECT_EQ(mem_read8(menu_buffer::at(155, 12)), 0x99);    // "T" centred on column 160, row 12
    ASSERT_EQ(mem_read32(menu_items::menu_item_count), 6u);  // counted afresh after the page start
    struct item {
        u32 text, length, top;
    };
    // The five table items stand 12 rows apart and the back item is set off below them. "BACK" has
    // four letters, so its left edge is 160 - 20 = 140 and its width 40.
    const item expected[] = {{0x452000, 1, 48}, {0x452010, 2, 60}, {0x452020, 3, 72},
                             {0x452030, 4, 84}, {0x452040, 5, 96}, {menu_texts::back, 4, 144}};
    for (u32 n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        const item& e = expected[n - 1];
        // Item records are numbered from 1, while the expected array starts at 0.
        const u32 record = menu_item_entry::at(n);
        EXPECT_EQ(mem_read32(record + menu_item_entry::text), e.text);
        EXPECT_EQ(mem_read32(record + menu_item_entry::left), 160 - 5 * e.length);
        EXPECT_EQ(mem_read32(record + menu_item_entry::top), e.top);
        EXPECT_EQ(mem_read32(record + menu_item_entry::width), 10 * e.length);
    }
}

TEST_F(options_hub_test, open_page_4_places_the_pointer_on_the_back_item) {
    mem_write32(turn_state_block::game_tick_count, 777);
    ASSERT_TRUE(call_guest(open_page_4));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(mem_read32(menu_items::menu_item_count), 6u);
    EXPECT_EQ(mem_read32(ms::pointer_x), 160u);
    // Six rows below the back item's top of 144, and on its middle column.
    EXPECT_EQ(mem_read32(ms::pointer_y), 150u);
    expect_page_opened(4, 777);
}

TEST_F(options_hub_test, run_page_4_items_lead_to_their_pages) {
    fixed_hit_test hit;
    const i32 next[] = {4, 5, 6, 12, 7, 9, 1};  // by item; item 0 stays on 4
    for (u32 k = 0; k <= 6; ++k) {
        SCOPED_TRACE(k);
        // Set again on each pass, because a chosen item changes the page and clears slide_in.
        mem_write32(ms::page_id, 4);
        mem_write32(ms::slide_in, 1);
        mem_write32(frame_globals_block::mouse_left_button, 1);
        hit.item = k;
        const u32 before = hit.calls.count();
        ASSERT_TRUE(call_guest(run_page_4));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        // The double's count runs on over the passes, hence the difference. All six items are
        // tested on every pass, even when the first one already matches.
        EXPECT_EQ(hit.calls.count() - before, 6u);
        EXPECT_EQ(static_cast<i32>(mem_read32(ms::page_id)), next[k]);
        EXPECT_EQ(mem_read32(ms::slide_in), k == 0 ? 1u : 0u);
    }
    // The right button alone does nothing, and changes no register.
    mem_write32(ms::page_id, 4);
    mem_write32(frame_globals_block::mouse_left_button, 0);
    mem_write32(frame_globals_block::mouse_right, 2);
    // Item 6 would lead to page 1, so an unchanged page and no new hit test show that the left
    // button is checked before any item.
    hit.item = 6;
    const u32 before = hit.calls.count();
    // EAX gets its marker by hand, since this call must leave even that register alone; the passes
    // above do not check it.
    regs.eax = register_marker(reg_eax);
    ASSERT_TRUE(call_guest(run_page_4));
    EXPECT_TRUE(preserved({reg_eax, reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(hit.calls.count(), before);
    EXPECT_EQ(mem_read32(ms::page_id), 4u);
}

}  // namespace
