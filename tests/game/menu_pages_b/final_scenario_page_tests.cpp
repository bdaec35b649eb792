// Page 45 after the last scenario: its title, ten lines and item through the
// real text and item routines, its opener's pointer and music with the game
// clock frozen around it, and its handler's one item.
#include <string>
#include <vector>

#include "game/link/entries.h"
#include "game/main/entries.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/menu_pictures.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/scenario_pages.h"
#include "game/system/timer_state.h"
#include "tests/game/main/main_doubles.h"
#include "tests/game/menu_pages_a/menu_fixture.h"
#include "tests/game/menu_pages_b/scenario_support.h"

namespace {

using namespace krnx;
namespace ms = menu_state_block;
namespace tx = scenario_page_texts;

// A text drawn or registered: column, row, text, return address.
struct drawn_text {
    u32 column, row;
    std::string text;
    u32 return_address;
    bool operator==(const drawn_text&) const = default;
};

// Runs the page's real text and item routines and records each call on the way, so the tests can
// check both the calls and the picture they leave.
class final_scenario_page_test : public menu_fixture {
protected:
    void SetUp() override {
        menu_fixture::SetUp();
        for (u32 k = 0; k < 10; ++k) {
            mem_write32(tx::final_lines + 4 * k, 0x4a0000 + 32 * k);
            write_guest_string(0x4a0000 + 32 * k, "LINE " + std::to_string(k));
        }
        write_guest_string(tx::final_item, "RESULTS");
        // A stale count of 9 shows that the builder starts the item list afresh; the test expects
        // exactly 1 afterwards.
        mem_write32(menu_items::menu_item_count, 9);
        for (auto [slot, name] : {std::pair{&draw_text_centred_at, "text"}, {&add_menu_item, "item"}})
            trace.pass(*slot, name, [this](const recorded_call& c) {
                // Both routines take the column in EAX, the row in EDX and the text's address in
                // EBX, so one recorder serves titles, lines and items in call order.
                drawn.push_back(
                    {c.registers.eax, c.registers.edx, read_guest_string(c.registers.ebx), c.return_address});
            });
    }
    call_trace trace;
    std::vector<drawn_text> drawn;
};

TEST_F(final_scenario_page_test, build_page_45_draws_the_title_ten_lines_and_one_item) {
    ASSERT_TRUE(call_guest(build_page_45));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    std::vector<drawn_text> expected = {{160, 0, "SCENARIO", build_page_45_address}};
    // Lines are 12 rows apart from row 24, so the tenth (k = 9) stands at 24 + 108 = 132.
    for (u32 k = 0; k < 10; ++k)
        expected.push_back({160, 24 + 12 * k, "LINE " + std::to_string(k), build_page_45_address});
    // The item must come last, and its call returns to a different address from the eleven text
    // calls before it.
    expected.push_back({160, 147, "RESULTS", 0x41211d});
    EXPECT_EQ(drawn, expected);
    ASSERT_EQ(mem_read32(menu_items::menu_item_count), 1u);
    // The item is registered by its centre column 160 but stored by its left edge, 35 pixels
    // further left for the seven letters of RESULTS. Another planted text would change this
    // number.
    EXPECT_EQ(item_left(1), 160 - 35);
    EXPECT_EQ(item_top(1), 147);
    EXPECT_EQ(item_text(1), tx::final_item);
    // The title's first glyph over the cleared background; rows 142-146 clear.
    EXPECT_FALSE(shows_background(120, 0, 10, 10));
    // The last line starts at row 132 and the item at row 147, so a glyph taller than ten rows
    // would show up in this strip.
    EXPECT_TRUE(shows_background(0, 142, 320, 5));
}

TEST_F(final_scenario_page_test, open_page_45_plays_its_music_with_the_clock_frozen) {
    clock_freeze_model clock;
    watch_clock_freeze(trace, clock);
    std::vector<std::pair<u32, u32>> music;  // EAX, EDX of play_music
    trace.watch(play_music, "play_music", 0, [&](const recorded_call& c) {
        music.push_back({c.registers.eax, c.registers.edx});
        // Exactly one freeze must be open while the music starts; a call before the freeze or
        // after the resume would find the stack empty.
        EXPECT_EQ(clock.stack.size(), 1u);
        // Both registers are spoiled on return, so the opener passes the EDX check below only if
        // it saves the register itself.
        regs.eax = regs.edx = 0x5555;
    });
    mem_write32(tx::final_music, 13);
    // The volume is the setting times 255 / 10, rounded down: 5 gives 127 and 3 gives 76.
    for (auto [setting, volume] : {std::pair{0u, 0u}, {10u, 255u}, {5u, 127u}, {3u, 76u}}) {
        SCOPED_TRACE(setting);
        mem_write32(settings_image::music_volume_option, setting);
        mem_write32(turn_state_block::game_tick_count, 4000 + setting);
        mem_write32(timer_state::game_clock, 4000 + setting);  // what the resume gives back in EAX
        music.clear();
        // The trace keeps growing through the loop, so each round compares only the names added
        // after this point.
        const std::size_t before = trace.names().size();
        reset_markers();
        ASSERT_TRUE(call_guest(open_page_45));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(music, (std::vector<std::pair<u32, u32>>{{13, volume}}));
        std::vector<std::string> calls = trace.names_from(before);
        // The fixture also records the texts and items drawn by the builder; they are dropped to
        // leave the clock and music calls.
        std::erase_if(calls, [](const std::string& n) { return n == "text" || n == "item"; });
        EXPECT_EQ(calls, (std::vector<std::string>{"freeze_game_clock", "play_music", "resume_game_clock"}));
        EXPECT_TRUE(clock.stack.empty());
        EXPECT_EQ(mem_read32(ms::pointer_x), 160u);
        EXPECT_EQ(mem_read32(ms::pointer_y), 151u);
        expect_page_opened(45, 4000 + setting);
    }
    // The pointer stands on the item: a click without moving opens page 44.
    mem_write32(frame_globals_block::mouse_left_button, 1);
    // This uses the pointer, item and page left by the last round of the loop, so it must follow
    // an opening of page 45.
    ASSERT_TRUE(call_guest(run_page_45));
    EXPECT_EQ(mem_read32(ms::page_id), 44u);
    EXPECT_EQ(mem_read32(ms::slide_in), 0u);
}

TEST_F(final_scenario_page_test, run_page_45_leads_to_the_results_with_either_button) {
    scenario_support::expect_one_item_handler(run_page_45, 45, 44);
}

}  // namespace
