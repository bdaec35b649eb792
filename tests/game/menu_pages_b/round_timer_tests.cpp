// The round timer: the lengths round_timer_set gives (option, demonstration
// with its one long round, extra time), a whole round counted down by
// round_timer_tick to 0 and held there, the conditions that stop all
// counting, and the whole seconds of round_timer_seconds with its flag.
#include <vector>

#include "game/main/game_options.h"
#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/menu_pages_b/round_timer.h"
#include "game/system/entries.h"
#include "tests/game/menu_pages_b/match_flow_support.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace rt = round_timer;
namespace go = game_options_block;

class round_timer_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        // Option 5 sets the timer to 5 x 3000 + 250 = 15250 ticks. At 50 ticks a second that is
        // 305 seconds, five more than the five minutes.
        mem_write32(settings_image::round_time_option, 5);
        // Without a round in play the tick counts nothing, so each test starts with this set.
        mem_write32(turn_state_block::round_in_play, 1);
    }
    // The tick returns nothing and must keep eax as well. The markers are set anew each time
    // because an earlier call to seconds() leaves its result there.
    static void tick() {
        reset_register_markers();
        ASSERT_TRUE(call_guest(round_timer_tick));
        ASSERT_TRUE(preserved({reg_eax, reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    // Reading the seconds also rewrites the time-up flag, so tests call this before they look at
    // the flag. It uses EXPECT because a failing ASSERT returns without a value, which a function
    // with a result cannot do.
    static i32 seconds() {
        reset_register_markers();
        EXPECT_TRUE(call_guest(round_timer_seconds));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        return static_cast<i32>(regs.eax);
    }
};

TEST_F(round_timer_test, a_five_minute_round_counts_down_to_zero_and_stays_there) {
    // Both counters start above zero to show the difference: setting the timer clears the round's
    // ticks but leaves the match's 1000 in place.
    mem_write32(rt::round_ticks_played, 77);
    mem_write32(rt::match_ticks_played, 1000);
    ASSERT_TRUE(call_guest(round_timer_set));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(read_i32(rt::address), 15250);
    EXPECT_EQ(read_i32(rt::round_ticks_played), 0);
    EXPECT_EQ(seconds(), 305);
    EXPECT_EQ(read_i32(rt::time_up_flag), 0);
    // 15151 ticks leave 99 on the timer, which is still one whole second.
    for (i32 n = 0; n < 15250 - 99; ++n) tick();
    EXPECT_EQ(read_i32(rt::address), 99);
    EXPECT_EQ(seconds(), 1);
    EXPECT_EQ(read_i32(rt::time_up_flag), 0);
    // Fifty more leave 49, less than a second. The time is up by the flag although the timer has
    // not reached 0 yet.
    for (i32 n = 0; n < 50; ++n) tick();
    EXPECT_EQ(seconds(), 0);
    EXPECT_EQ(read_i32(rt::time_up_flag), 1);
    // 49 ticks bring the timer to 0 and ten more try to push it below.
    for (i32 n = 0; n < 49 + 10; ++n) tick();
    EXPECT_EQ(read_i32(rt::address), 0);
    // The played counters went on with the timer at 0.
    EXPECT_EQ(read_i32(rt::round_ticks_played), 15250 + 10);
    EXPECT_EQ(read_i32(rt::match_ticks_played), 1000 + 15250 + 10);
    EXPECT_EQ(seconds(), 0);
}

TEST_F(round_timer_test, the_no_limit_option_never_counts_down_but_the_played_ticks_rise) {
    // The timer still gets a length by the usual formula, 105250 ticks, but with this option the
    // tick leaves it alone.
    mem_write32(settings_image::round_time_option, 35);
    ASSERT_TRUE(call_guest(round_timer_set));
    EXPECT_EQ(read_i32(rt::address), 35 * 3000 + 250);
    for (int n = 0; n < 500; ++n) tick();
    EXPECT_EQ(read_i32(rt::address), 35 * 3000 + 250);
    EXPECT_EQ(read_i32(rt::round_ticks_played), 500);
    EXPECT_EQ(read_i32(rt::match_ticks_played), 500);
}

TEST_F(round_timer_test, nothing_counts_with_the_menu_open_paused_in_the_preview_stopped_or_below_zero) {
    struct stop_case {
        const char* name;
        u32 address, value;
    };
    const stop_case cases[] = {
        {"menu open", go::menu_open_flag, 1},
        {"preview", go::preview_countdown, 3},
        {"paused", round_globals_block::game_pause_flag, 1},
        {"round stopped", turn_state_block::round_in_play, 0},
        {"timer below zero", rt::address, static_cast<u32>(-1)},
    };
    for (const stop_case& c : cases) {
        SCOPED_TRACE(c.name);
        mem_write32(rt::address, 400);
        mem_write32(rt::round_ticks_played, 5);
        mem_write32(rt::match_ticks_played, 6);
        const u32 before = mem_read32(c.address);
        // Written after the counters are filled, because the last case replaces the timer itself.
        // The snapshot comes after this write, so it is not reported as one of the tick's.
        mem_write32(c.address, c.value);
        guest_memory_snapshot snapshot;
        tick();
        // Neither the timer nor the played counters may move. A timer below zero stops them too,
        // unlike a timer at 0, where they go on.
        EXPECT_EQ(snapshot.writes_outside({stack_below()}), "");
        // Put back so that the next case is stopped by its own condition alone.
        mem_write32(c.address, before);
    }
    tick();  // all conditions clear again
    EXPECT_EQ(read_i32(rt::address), 399);
}

TEST_F(round_timer_test, a_demonstration_draws_its_one_long_round_once_and_extra_time_overrides_every_length) {
    std::vector<u32> draws;
    // Stands in for the random draw, asked for with 0 in eax and 5 in edx. A result of 0 grants
    // the long round; the first draw gives 3, so the first length is the ordinary one.
    recording_double draw{random_range, 0, [&](const recorded_call& c) {
                              draws.push_back(c.registers.edx);
                              EXPECT_EQ(c.registers.eax, 0u);
                              regs.eax = draws.size() == 1 ? 3 : 0;  // 3 first: no long round yet
                          }};
    mem_write32(menu_driver_words::quiet_flag, 1);
    ASSERT_TRUE(call_guest(round_timer_set));
    EXPECT_EQ(read_i32(rt::address), 6250);
    EXPECT_EQ(mem_read32(go::long_round_flag), 0u);
    ASSERT_TRUE(call_guest(round_timer_set));
    EXPECT_EQ(read_i32(rt::address), 14250);
    EXPECT_EQ(mem_read32(go::long_round_flag), 1u);
    // The flag set by the long round stops further draws, and the length falls back to 6250 ticks,
    // or 125 seconds.
    ASSERT_TRUE(call_guest(round_timer_set));
    EXPECT_EQ(read_i32(rt::address), 6250);
    EXPECT_EQ(draws, (std::vector<u32>{5, 5})) << "no draw once the long round was given";
    // Extra time: 15250 in a demonstration and in a normal game alike.
    mem_write32(rt::extra_time_used, 1);
    ASSERT_TRUE(call_guest(round_timer_set));
    EXPECT_EQ(read_i32(rt::address), 15250);
    mem_write32(menu_driver_words::quiet_flag, 0);
    // Option 20 would give 60250. Option 5 would give 15250 by itself and could not show that
    // extra time overrides it.
    mem_write32(settings_image::round_time_option, 20);
    ASSERT_TRUE(call_guest(round_timer_set));
    EXPECT_EQ(read_i32(rt::address), 15250);
}

// Unlike setting the timer alone, this also clears the ticks of the whole match.
TEST_F(round_timer_test, reset_match_time_clears_the_match_ticks_and_sets_the_timer) {
    mem_write32(rt::match_ticks_played, 12345);
    mem_write32(rt::round_ticks_played, 99);
    ASSERT_TRUE(call_guest(reset_match_time));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(read_i32(rt::match_ticks_played), 0);
    EXPECT_EQ(read_i32(rt::round_ticks_played), 0);
    EXPECT_EQ(read_i32(rt::address), 15250);
}

TEST_F(round_timer_test, seconds_truncate_toward_zero_and_flag_every_value_from_minus_49_to_49) {
    struct seconds_case {
        i32 timer, seconds;
        u32 flag;
    };
    // Division by 50 drops the fraction towards zero: -49 gives 0 and raises the flag, -50 gives
    // -1 and does not, and -120 gives -2.
    const seconds_case cases[] = {{15250, 305, 0}, {99, 1, 0},  {50, 1, 0},   {49, 0, 1},   {0, 0, 1},
                                  {-1, 0, 1},      {-49, 0, 1}, {-50, -1, 0}, {-120, -2, 0}};
    for (const seconds_case& c : cases) {
        SCOPED_TRACE(c.timer);
        mem_write32(rt::address, static_cast<u32>(c.timer));
        // Neither 0 nor 1, so the check shows that the call writes the flag in both outcomes.
        mem_write32(rt::time_up_flag, 7);
        EXPECT_EQ(seconds(), c.seconds);
        EXPECT_EQ(mem_read32(rt::time_up_flag), c.flag);
    }
}

}  // namespace
