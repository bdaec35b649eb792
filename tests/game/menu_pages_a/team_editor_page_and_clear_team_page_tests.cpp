// The team editor's opener, and the clear-team page with its handler: only
// the left button acts, item 1 clears the edited team, both items go back to
// the editor.
#include <string>

#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/team_record.h"
#include "game/menu_pages_b/menu_state.h"
#include "tests/game/menu_pages_a/menu_fixture.h"

namespace {

using namespace krnx;
namespace ms = menu_state_block;

// Tests how the team editor is opened and how the clear-team page leads back to it. The openers
// run with a fixed tick count, and the checks read the menu state words they leave behind. run_15
// plants the buttons, the pointer and an open page 15 and then runs the handler once, so a page
// left by one run does not affect the next. The routines that build the editor and clear the
// record are doubles, which show when and by whom they are called.
class team_editor_page_test : public menu_fixture {
protected:
    void SetUp() override {
        menu_fixture::SetUp();
        mem_write32(turn_state_block::game_tick_count, 777);
    }
    void open_15() {
        reset_markers();
        ASSERT_TRUE(call_guest(krnx::open_page_15));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    void run_15(u32 left, u32 right, u32 x, u32 y) {
        mem_write32(frame_globals_block::mouse_left_button, left);
        mem_write32(frame_globals_block::mouse_right, right);
        mem_write32(ms::pointer_x, x);
        mem_write32(ms::pointer_y, y);
        // An open page has slide_in at 1. A handler that leaves sets it to 0 and changes the page
        // number, so both are planted for each run.
        mem_write32(ms::slide_in, 1);
        mem_write32(ms::page_id, 15);
        reset_markers();
        ASSERT_TRUE(call_guest(krnx::run_page_15));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
};

TEST_F(team_editor_page_test, the_editor_opens_with_no_line_typed_and_the_bank_list_to_scan) {
    mem_write32(ms::editor_state, 4);
    u32 state_at_build = 99;
    // The double notes the state at the moment of the call. Reading it after the opener would not
    // show whether the old 4 was cleared before the build or after it.
    recording_double build(krnx::build_page_3, 0,
                           [&](const recorded_call&) { state_at_build = mem_read32(ms::editor_state); });
    reset_markers();
    ASSERT_TRUE(call_guest(krnx::open_page_3));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    // The opener ends with the tick count in eax, the same 777 it stores as the opening tick.
    EXPECT_EQ(regs.eax, 777u);
    EXPECT_EQ(build.count(), 1u);
    EXPECT_EQ(state_at_build, 0u);
    EXPECT_EQ(static_cast<i32>(mem_read32(round_globals_block::file_list_position)), -1);
    EXPECT_EQ(mem_read32(ms::pointer_x), 265u);
    EXPECT_EQ(mem_read32(ms::pointer_y), 150u);
    EXPECT_EQ(mem_read32(ms::page_id), 3u);
    EXPECT_EQ(static_cast<i32>(mem_read32(ms::slide_offset)), -168);
    EXPECT_EQ(mem_read32(ms::slide_in), 1u);
    EXPECT_EQ(mem_read32(ms::page_open_tick), 777u);
}

TEST_F(team_editor_page_test, the_clear_team_page_shows_the_pointer_again) {
    mem_write32(game_options_block::pointer_hide, 1);
    open_15();
    EXPECT_EQ(mem_read32(game_options_block::pointer_hide), 0u);
    EXPECT_EQ(mem_read32(menu_items::menu_item_count), 2u);
    EXPECT_EQ(item_text(1), menu_texts::answer_yes);
    EXPECT_EQ(item_text(2), menu_texts::answer_no);
    // The pointer starts on item 2, the answer no: the next test clicks at this very point and
    // nothing is cleared.
    EXPECT_EQ(mem_read32(ms::pointer_x), 176u);
    EXPECT_EQ(mem_read32(ms::pointer_y), 96u);
    EXPECT_EQ(mem_read32(ms::page_id), 15u);
    // Eleven characters of ten pixels, half of them left of column 160, give 160 - 55 = 105. Glyph
    // 3 is the C.
    EXPECT_TRUE(shows_glyph(105, 78, 0, 3));  // "CLEAR TEAM?" centred on row 78
}

TEST_F(team_editor_page_test, only_the_left_button_on_an_item_leaves_the_page) {
    open_15();
    mem_write32(ms::edited_team, 5);
    mem_write32(team_record::at(5) + team_record::in_use, 1);
    recording_double clear(krnx::clear_team_record);
    // The pointer is on item 2 here, so it is the button that makes this run do nothing.
    run_15(0, 2, 176, 96);  // the right button alone
    run_15(1, 0, 10, 10);   // outside both items
    EXPECT_EQ(clear.count(), 0u);
    EXPECT_EQ(mem_read32(ms::slide_in), 1u);

    run_15(1, 0, 176, 96);  // item 2: back, unchanged
    EXPECT_EQ(clear.count(), 0u);
    EXPECT_EQ(mem_read32(ms::slide_in), 0u);
    EXPECT_EQ(mem_read32(ms::page_id), 3u);

    run_15(1, 0, 144, 95);  // item 1: cleared, back
    EXPECT_EQ(clear.count(), 1u);
    // The return address names the page's handler as the caller.
    EXPECT_EQ(clear.calls()[0].return_address, run_page_15_address);
    EXPECT_EQ(mem_read32(ms::slide_in), 0u);
    EXPECT_EQ(mem_read32(ms::page_id), 3u);
}

}  // namespace
