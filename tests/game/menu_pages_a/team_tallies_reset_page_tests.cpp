// The team tallies reset page: its title and two answers with the pointer on
// the second, and its left-button handler: the first answer clears the
// tallies of team records 0-15 (the real clear_team_stats) and both go back
// to page 5; the right button does nothing.
#include <string>
#include <vector>

#include "game/main/frame_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/team_record.h"
#include "game/menu_pages_a/team_tallies_reset_page.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_state.h"
#include "tests/game/main/main_doubles.h"
#include "tests/game/menu_pages_a/menu_fixture.h"
#include "tests/game/menu_pages_b/menu_page_support.h"

namespace {

using namespace krnx;
namespace ms = menu_state_block;

// Checks the page in two halves: open_page_8 through a trace of its drawing calls and their
// registers, and run_page_8 through a table of item and button combinations. The handler cases
// refill the tallies before each run, so no case depends on the one before. A case then compares
// the tallies, the page number and the slide and repeat words with what its row expects.
class tallies_reset_test : public menu_fixture {
protected:
    static u32 tally(u32 t, u32 k) { return mem_read32(team_stats_record::at(t) + 4 * k); }
};

TEST_F(tallies_reset_test, the_page_asks_with_two_answers_and_the_pointer_on_the_second) {
    call_trace trace;
    // Title and items share this list, so comparing it checks the order of the calls as well as
    // their arguments.
    std::vector<std::vector<u32>> drawn;
    trace.watch(clear_menu_page, "clear_menu_page");
    trace.watch(draw_text_centred, "draw_text_centred", 0, [&](const recorded_call& c) {
        // The item count is read at the moment the title is drawn. It starts at 4 below and must
        // be 0 here, so it has to be reset before the drawing.
        drawn.push_back({c.registers.eax, c.registers.edx, mem_read32(menu_items::menu_item_count)});
    });
    trace.watch(add_menu_item, "add_menu_item", 0, [&](const recorded_call& c) {
        drawn.push_back({c.registers.eax, c.registers.edx, c.registers.ebx});
    });
    mem_write32(menu_items::menu_item_count, 4);
    mem_write32(turn_state_block::game_tick_count, 4711);
    reset_markers();
    ASSERT_TRUE(call_guest(krnx::open_page_8));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(trace.names(),
              (std::vector<std::string>{"clear_menu_page", "draw_text_centred", "add_menu_item", "add_menu_item"}));
    EXPECT_EQ(drawn, (std::vector<std::vector<u32>>{{78, team_tallies_reset_page::title, 0},
                                                    {144, 90, menu_texts::answer_yes},
                                                    {176, 90, menu_texts::answer_no}}));
    // The pointer takes the second answer's 176 from EAX, and its 90 from EDX plus 6.
    EXPECT_EQ(mem_read32(ms::pointer_x), 176u);
    EXPECT_EQ(mem_read32(ms::pointer_y), 96u);
    expect_page_opened(8, 4711);
}

TEST_F(tallies_reset_test, the_first_answer_clears_the_tallies_of_records_0_to_15_only) {
    fixed_hit_test hit;
    struct answer_case {
        const char* name;
        u32 item, left, right;
        bool cleared;
        u32 page;
    };
    // Left is 1 and right is 2 when down. Both together act like left alone, and page 8 in the
    // last column means the page stays.
    const answer_case cases[] = {
        {"item 1, left", 1, 1, 0, true, 5},         {"item 1, both buttons", 1, 1, 2, true, 5},
        {"item 2, left", 2, 1, 0, false, 5},        {"item 1, right alone", 1, 0, 2, false, 8},
        {"item 2, right alone", 2, 0, 2, false, 8}, {"no item", 0, 1, 0, false, 8},
    };
    for (const answer_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each tally gets its own non-zero value, 1 to 120: record 15 starts at 91 and record 16
        // at 97. Records 16-19 are filled too, to show a clearing that runs past 15.
        for (u32 t = 0; t < 20; ++t)
            for (u32 k = 0; k < 6; ++k) mem_write32(team_stats_record::at(t) + 4 * k, 1 + t * 6 + k);
        run_handler_on_page(krnx::run_page_8, 8, hit, c.item, c.left, c.right, 33);
        for (u32 t = 0; t < 20; ++t)
            for (u32 k = 0; k < 6; ++k)
                EXPECT_EQ(tally(t, k), c.cleared && t < 16 ? 0u : 1 + t * 6 + k) << t << " " << k;
        EXPECT_EQ(mem_read32(ms::page_id), c.page);
        // slide_in stays 1 while the page remains and is 0 once an answer leads to page 5.
        EXPECT_EQ(mem_read32(ms::slide_in), c.page == 8 ? 1u : 0u);
        // The tick 33 passed to the handler is expected in every case, even with no item hit or
        // the right button alone.
        EXPECT_EQ(mem_read32(ms::button_repeat_tick), 33u);
    }
}

}  // namespace
