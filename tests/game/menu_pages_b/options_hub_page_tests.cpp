// The options hub: its builder's title and six items, its opener's pointer and
// page words, and its handler's six items.
#include <vector>

#include "game/main/frame_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_page_texts.h"
#include "game/menu_pages_b/menu_state.h"
#include "tests/game/menu_pages_b/menu_page_support.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace ms = menu_state_block;

struct drawn {
    u32 column, row, text, return_address;
    bool operator==(const drawn&) const = default;
};

class options_hub_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        for (u32 k = 0; k < 5; ++k) mem_write32(options_hub_texts::item_texts + 4 * k, 0x452000 + 16 * k);
        mem_write32(menu_items::menu_item_count, 13);
    }
    std::vector<drawn> items, titles;
    recording_double clear{clear_menu_page, 0, [](const recorded_call&) {
                               EXPECT_EQ(mem_read32(menu_items::menu_item_count), 13u) << "cleared after the page";
                           }};
    recording_double title{draw_text_centred_at, 0, [this](const recorded_call& c) {
                               titles.push_back({c.registers.eax, c.registers.edx, c.registers.ebx, c.return_address});
                               EXPECT_EQ(mem_read32(menu_items::menu_item_count), 0u);
                           }};
    recording_double item{add_menu_item, 0, [this](const recorded_call& c) {
                              items.push_back({c.registers.eax, c.registers.edx, c.registers.ebx, c.return_address});
                              regs.eax = 0x77;
                          }};
};

TEST_F(options_hub_test, build_page_4_draws_the_title_and_registers_six_items) {
    ASSERT_TRUE(call_guest(build_page_4));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(clear.count(), 1u);
    EXPECT_EQ(titles, (std::vector<drawn>{{160, 12, options_hub_texts::title, build_page_4_address}}));
    const std::vector<drawn> expected = {
        {160, 48, 0x452000, build_page_4_address}, {160, 60, 0x452010, build_page_4_address},
        {160, 72, 0x452020, build_page_4_address}, {160, 84, 0x452030, build_page_4_address},
        {160, 96, 0x452040, build_page_4_address}, {160, 144, menu_texts::back, 0x41211d},
    };
    EXPECT_EQ(items, expected);
}

TEST_F(options_hub_test, open_page_4_places_the_pointer_on_the_back_item) {
    mem_write32(turn_state_block::game_tick_count, 777);
    ASSERT_TRUE(call_guest(open_page_4));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(items.size(), 6u);
    EXPECT_EQ(mem_read32(ms::pointer_x), 160u);
    EXPECT_EQ(mem_read32(ms::pointer_y), 150u);
    expect_page_opened(4, 777);
}

TEST_F(options_hub_test, run_page_4_items_lead_to_their_pages) {
    fixed_hit_test hit;
    const i32 next[] = {4, 5, 6, 12, 7, 9, 1};  // by item; item 0 stays on 4
    for (u32 k = 0; k <= 6; ++k) {
        SCOPED_TRACE(k);
        mem_write32(ms::page_id, 4);
        mem_write32(ms::slide_in, 1);
        mem_write32(frame_globals_block::mouse_left_button, 1);
        hit.item = k;
        const u32 before = hit.calls.count();
        ASSERT_TRUE(call_guest(run_page_4));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(hit.calls.count() - before, 6u);
        EXPECT_EQ(static_cast<i32>(mem_read32(ms::page_id)), next[k]);
        EXPECT_EQ(mem_read32(ms::slide_in), k == 0 ? 1u : 0u);
    }
    // The right button alone does nothing, and changes no register.
    mem_write32(ms::page_id, 4);
    mem_write32(frame_globals_block::mouse_left_button, 0);
    mem_write32(frame_globals_block::mouse_right, 2);
    hit.item = 6;
    const u32 before = hit.calls.count();
    regs.eax = register_marker(reg_eax);
    ASSERT_TRUE(call_guest(run_page_4));
    EXPECT_TRUE(preserved({reg_eax, reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(hit.calls.count(), before);
    EXPECT_EQ(mem_read32(ms::page_id), 4u);
}

}  // namespace
