// The first page's and the quit page's handlers: every item with and without
// two teams in use and link play, the buttons, and the quit fade through the
// real fader start.
#include "game/link/link_play.h"
#include "game/main/frame_globals.h"
#include "game/main/round_globals.h"
#include "game/main/round_setup_data.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/team_record.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/system/palette_fader_state.h"
#include "tests/game/menu_pages_b/menu_page_support.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace ms = menu_state_block;
namespace rg = round_globals_block;

// Signed, like the expected pages it stands among in the case table; a case with this page means
// that the click was ignored.
constexpr i32 stays = 1;  // page_id before the handler runs

// Starts each test on page 1 with the left button down. The item under the pointer is chosen
// through `hit`, so no page has to be built first.
class first_page_handlers_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        mem_write32(ms::page_id, stays);
        mem_write32(ms::slide_in, 1);
        mem_write32(frame_globals_block::mouse_left_button, 1);
    }
    fixed_hit_test hit;
    // The first `count` of team records 0-15 in use, the others not.
    static void use_teams(u32 count) {
        // All sixteen records are written each time, so a case with one team is not helped by
        // teams left from the case before.
        for (u32 t = 0; t < 16; ++t) mem_write32(team_record::at(t) + team_record::in_use, t < count ? 1 : 0);
    }
};

TEST_F(first_page_handlers_test, page_1_items_lead_to_their_pages) {
    struct item_case {
        const char* name;
        u32 item, teams, link;
        i32 page;
        u32 scenario;  // scenario_mode_flag afterwards (it starts at 7)
    };
    // Items 1 and 7 need two teams, and items 7 and 8 are refused during link play. The refused
    // cases differ from an accepted one in the team count or the link flag, which shows which
    // condition stops them.
    const item_case cases[] = {
        {"item 1, two teams: a match", 1, 2, 0, 10, 0},
        {"item 1, one team: nothing", 1, 1, 0, stays, 7},
        {"item 2, one team: the team editor", 2, 1, 0, 3, 7},
        {"item 3: the quit page", 3, 2, 0, 2, 7},
        {"item 4: the options", 4, 2, 0, 4, 7},
        {"item 5: page 11", 5, 2, 1, 11, 7},
        {"item 6: page 16", 6, 1, 1, 16, 7},
        {"item 7, two teams: a scenario series", 7, 2, 0, 10, 1},
        {"item 7 during link play: nothing", 7, 2, 1, stays, 7},
        {"item 7, one team: nothing", 7, 1, 0, stays, 7},
        {"item 8: the scenario results", 8, 3, 0, 44, 7},
        {"item 8 during link play: nothing", 8, 2, 1, stays, 7},
        {"no item: nothing", 0, 2, 0, stays, 7},
    };
    for (const item_case& c : cases) {
        SCOPED_TRACE(c.name);
        mem_write32(ms::page_id, stays);
        // Set again for each case because a page change clears it; a value still 1 afterwards
        // proves that nothing was left.
        mem_write32(ms::slide_in, 1);
        mem_write32(rg::scenario_mode_flag, 7);
        // The 9 is a marker: only an accepted item 7 may reset the scenario number to 0, while
        // item 1 clears the mode flag and leaves the number alone.
        mem_write32(scenario_record::scenario_number, 9);
        mem_write32(link_play::link_play_on, c.link);
        use_teams(c.teams);
        hit.item = c.item;
        ASSERT_TRUE(call_guest(run_page_1));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(static_cast<i32>(mem_read32(ms::page_id)), c.page);
        EXPECT_EQ(mem_read32(ms::slide_in), c.page == stays ? 1u : 0u);
        EXPECT_EQ(mem_read32(rg::scenario_mode_flag), c.scenario);
        EXPECT_EQ(mem_read32(scenario_record::scenario_number), c.item == 7 && c.page == 10 ? 0u : 9u);
    }
}

TEST_F(first_page_handlers_test, page_1_does_nothing_without_the_left_button) {
    mem_write32(frame_globals_block::mouse_left_button, 0);
    // The right button is down over a valid item, so a handler that took either button would go to
    // page 3 here.
    mem_write32(frame_globals_block::mouse_right, 2);
    hit.item = 2;
    // The button is checked before the items: no hit test may run at all.
    ASSERT_TRUE(call_guest(run_page_1));
    EXPECT_EQ(hit.calls.count(), 0u);
    EXPECT_EQ(mem_read32(ms::page_id), 1u);
}

TEST_F(first_page_handlers_test, page_2_quits_with_the_fade_or_goes_back) {
    mem_write32(ms::page_id, 2);
    hit.item = 1;
    ASSERT_TRUE(call_guest(run_page_2));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx}));
    // Quitting sets the flag and a fade target of 0 but does not change the page itself.
    EXPECT_EQ(mem_read32(palette_fader_state::quit_flag), 1u);
    EXPECT_EQ(mem_read32(palette_fader_state::target), 0u);
    EXPECT_EQ(mem_read32(ms::page_id), 2u) << "the page stays while it fades";
    EXPECT_EQ(mem_read32(ms::slide_in), 1u);
    // The left button is still down from SetUp and the fade has already been asked for; item 2
    // must still lead back to page 1.
    hit.item = 2;
    ASSERT_TRUE(call_guest(run_page_2));
    EXPECT_EQ(mem_read32(ms::page_id), 1u);
    EXPECT_EQ(mem_read32(ms::slide_in), 0u);
    // The left button up: no hit test at all.
    mem_write32(frame_globals_block::mouse_left_button, 0);
    // The two calls above have already made hit tests, so the count is compared with its value
    // here and not with zero.
    const u32 tests = hit.calls.count();
    ASSERT_TRUE(call_guest(run_page_2));
    EXPECT_EQ(hit.calls.count(), tests);
}

}  // namespace
