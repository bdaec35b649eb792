// Page 20 after a round without a winner: its four states (time up or not,
// extra time offered or not), its opener holding the round in play, and its
// item giving the round its extra time once or going on to the next round.
#include <string>
#include <vector>

#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/match_pages.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/menu_pages_b/round_timer.h"
#include "game/system/entries.h"
#include "game/turn/entries.h"
#include "tests/game/menu_pages_b/match_pages_support.h"
#include "tests/game/menu_pages_b/menu_page_support.h"

namespace {

using namespace krnx;
namespace ms = menu_state_block;
namespace ts = turn_state_block;
namespace tx = match_page_texts;
using names = std::vector<std::string>;

// Shared ground for the page 20 tests: known strings at the page's four text addresses, and a
// trace of the routines the page calls, so that a test can check both what is shown and what is
// called, in order.
class end_of_round_page_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        plant_text(tx::round_over_title, "ROUND OVER");
        plant_text(tx::time_up_line, "TIME UP");
        plant_text(tx::extra_time_item, "EXTRA TIME");
        plant_text(tx::next_round_item, "NEXT ROUND");
        trace.watch(draw_round_time_line, "draw_round_time_line");
        trace.watch(round_timer_set, "round_timer_set", 0, answer_round_timer_set);
        trace.watch(camera_to_current_creature, "camera_to_current_creature");
        trace.watch(start_fade_in, "start_fade_in");
        trace.watch(start_fade_out, "start_fade_out");
    }

    // Plants the three words the page decides on. Extra time is offered only with option set and
    // used clear; time_up just adds the second text line. A run of the page can change these
    // words, so a test that loops plants them anew on every pass.
    void set_state(bool time_up, bool option, bool used) {
        mem_write32(round_timer::time_up_flag, time_up ? 1 : 0);
        mem_write32(settings_image::extra_time_option, option ? 1 : 0);
        mem_write32(round_timer::extra_time_used, used ? 1 : 0);
    }

    // Grows through a whole test and is not emptied between calls, so tests that call the page
    // repeatedly compare from a remembered position.
    call_trace trace;
    text_recorder texts;
};

TEST_F(end_of_round_page_test, build_page_20_shows_the_time_up_line_and_the_offered_item) {
    struct state {
        const char* name;
        bool time_up, option, used;
        u32 item;
    };
    // The last row differs from the first only in used, which alone turns the item from extra time
    // to the next round.
    const state states[] = {
        {"time up, extra time offered", true, true, false, tx::extra_time_item},
        {"time up, no extra time option", true, false, false, tx::next_round_item},
        {"ended otherwise, extra time offered", false, true, false, tx::extra_time_item},
        {"ended otherwise, no extra time option", false, false, false, tx::next_round_item},
        {"the extra time already taken", true, true, true, tx::next_round_item},
    };
    for (const state& s : states) {
        SCOPED_TRACE(s.name);
        set_state(s.time_up, s.option, s.used);
        texts.lines.clear();
        // A leftover count from another page: the list must still come out with exactly one item.
        mem_write32(menu_items::menu_item_count, 7);
        watched_items items;
        const std::size_t first = trace.names().size();
        ASSERT_TRUE(call_guest(build_page_20));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        // The title stands in every state; the line at y 60 is expected only when time is up, so a
        // round ended otherwise must draw one text and no more.
        std::vector<drawn_text> expected{{160, 48, "ROUND OVER"}};
        if (s.time_up) expected.push_back({160, 60, "TIME UP"});
        EXPECT_EQ(texts.lines, expected);
        EXPECT_EQ(trace.names_from(first), names{"draw_round_time_line"});
        EXPECT_EQ(registered_items(), (std::vector<registered_item>{{160, 144, s.item}}));
        // The same single return address holds for all five rows: both items are registered from
        // one call site, with a different text.
        EXPECT_EQ(items.return_addresses(), std::vector<u32>{0x414de7});
    }
}

TEST_F(end_of_round_page_test, open_page_20_holds_the_round_in_play_for_the_page) {
    // Keeps the registers of the call, needed for the check of eax below; the trace is compared by
    // name only.
    recording_double time_line{draw_round_time_line};
    set_state(true, true, false);
    mem_write32(ts::game_tick_count, 4242);
    // This word and the delay below start at the opposite of what the opener must leave (0 becomes
    // 1, 50 becomes 0), so an opener that wrote neither would fail.
    mem_write32(ts::input_blocked, 0);
    mem_write32(ts::turn_start_delay, 50);
    ASSERT_TRUE(call_guest(open_page_20));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(time_line.count(), 1u);
    EXPECT_EQ(time_line.calls()[0].registers.eax, 84u);
    EXPECT_EQ(mem_read32(ms::pointer_x), 160u);
    EXPECT_EQ(mem_read32(ms::pointer_y), 150u);
    expect_page_opened(20, 4242);
    EXPECT_EQ(mem_read32(ts::round_in_play), 1u);
    EXPECT_EQ(mem_read32(ts::input_blocked), 1u);
    EXPECT_EQ(mem_read32(ts::turn_start_delay), 0u);
}

// Two runs on the same memory: the first takes the extra time, the second finds it used and goes
// on. No state is planted between them, as the second half rests on what the first run left.
TEST_F(end_of_round_page_test, run_page_20_gives_the_round_its_extra_time_once) {
    // The hit test answers item 1, the page's only item, wherever the pointer is.
    fixed_hit_test hit{1};
    set_state(true, true, false);
    mem_write32(round_timer::round_ticks_played, 4321);
    mem_write32(ts::round_in_play, 0);
    // Set so that the two ways out can be told apart: extra time leaves it at 1, going on to the
    // next round clears it.
    mem_write32(menu_driver_words::quiet_flag, 1);
    mem_write32(frame_globals_block::mouse_left_button, 1);
    mem_write32(ms::slide_in, 1);
    ASSERT_TRUE(call_guest(run_page_20));
    EXPECT_TRUE(preserved({reg_ecx, reg_edx, reg_esi}));
    EXPECT_EQ(trace.names(), (names{"round_timer_set", "camera_to_current_creature", "start_fade_in"}));
    EXPECT_EQ(mem_read32(round_timer::address), 15250u);
    EXPECT_EQ(mem_read32(round_timer::round_ticks_played), 4321u);  // goes on from where it was
    EXPECT_EQ(mem_read32(round_timer::time_up_flag), 0u);
    EXPECT_EQ(mem_read32(round_timer::extra_time_used), 1u);
    EXPECT_EQ(mem_read32(game_options_block::one_health_request), 1u);
    EXPECT_EQ(mem_read32(ts::round_in_play), 1u);
    // Page ids below zero are stored in an unsigned word, hence the cast. The extra time leaves
    // -3, the next round -2.
    EXPECT_EQ(static_cast<i32>(mem_read32(ms::page_id)), -3);
    EXPECT_EQ(mem_read32(ms::slide_in), 0u);
    EXPECT_EQ(mem_read32(menu_driver_words::quiet_flag), 1u);

    // The round ends again without a winner: the page now leads to the next round.
    texts.lines.clear();
    // The option is still on, but extra_time_used is now 1, so the build must choose the other
    // item.
    ASSERT_TRUE(call_guest(build_page_20));
    EXPECT_EQ(registered_items(), (std::vector<registered_item>{{160, 144, tx::next_round_item}}));
    // Planted again because the first run left it at 0.
    mem_write32(ms::slide_in, 1);
    ASSERT_TRUE(call_guest(run_page_20));
    // Entries 0 to 2 are the first run's three calls; the build then adds the time line and the
    // second run the fade out.
    EXPECT_EQ(trace.names_from(3), (names{"draw_round_time_line", "start_fade_out"}));
    EXPECT_EQ(static_cast<i32>(mem_read32(ms::page_id)), -2);
    EXPECT_EQ(mem_read32(ts::round_in_play), 0u);
    EXPECT_EQ(mem_read32(menu_driver_words::quiet_flag), 0u);  // a demonstration ends here
}

TEST_F(end_of_round_page_test, run_page_20_goes_on_to_the_next_round_without_the_option) {
    fixed_hit_test hit{1};
    // With the option off, both values of time_up must end alike: the flag has no say in where the
    // click leads.
    for (bool time_up : {false, true}) {
        SCOPED_TRACE(time_up);
        set_state(time_up, false, false);
        mem_write32(ts::round_in_play, 1);
        mem_write32(menu_driver_words::quiet_flag, 1);
        mem_write32(round_timer::round_ticks_played, 777);
        mem_write32(frame_globals_block::mouse_left_button, 1);
        mem_write32(ms::slide_in, 1);
        const std::size_t first = trace.names().size();
        ASSERT_TRUE(call_guest(run_page_20));
        EXPECT_EQ(trace.names_from(first), names{"start_fade_out"});
        EXPECT_EQ(static_cast<i32>(mem_read32(ms::page_id)), -2);
        EXPECT_EQ(mem_read32(ms::slide_in), 0u);
        EXPECT_EQ(mem_read32(ts::round_in_play), 0u);
        EXPECT_EQ(mem_read32(menu_driver_words::quiet_flag), 0u);
        // Going on must not mark the extra time as taken, nor touch the ticks played.
        EXPECT_EQ(mem_read32(round_timer::extra_time_used), 0u);
        EXPECT_EQ(mem_read32(round_timer::round_ticks_played), 777u);
    }
}

TEST_F(end_of_round_page_test, run_page_20_waits_for_a_left_click_on_its_item) {
    fixed_hit_test hit;
    set_state(true, true, false);
    mem_write32(ms::page_id, 20);
    mem_write32(ms::slide_in, 1);
    struct click {
        u32 left, right, item;
    };
    // Each case misses one condition: a right click on the item, a left click on no item, and a
    // left click (with the right button down too) on an item other than 1.
    for (const click& c : {click{0, 1, 1}, click{1, 0, 0}, click{1, 1, 2}}) {
        SCOPED_TRACE(c.item);
        mem_write32(frame_globals_block::mouse_left_button, c.left);
        mem_write32(frame_globals_block::mouse_right, c.right);
        hit.item = c.item;
        const u32 tests_before = hit.calls.count();
        // Taken after the words above are planted, so that only the page's own writes count as
        // changes.
        guest_memory_snapshot snapshot;
        ASSERT_TRUE(call_guest(run_page_20));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        // The 64 bytes below the stack pointer are the call's own stack use; a write anywhere else
        // means the idle page changed state.
        EXPECT_EQ(snapshot.writes_outside({{regs.esp - 64, 64}}), "");
        // c.left doubles as the expected number of hit tests: 0 without the left button, so the
        // pointer is not even tested, and 1 with it.
        EXPECT_EQ(hit.calls.count() - tests_before, c.left);
    }
    // Over all three cases no watched routine ran: no fade, no timer, no camera move.
    EXPECT_TRUE(trace.names().empty());
}

}  // namespace
