// The test copy's demonstration and what ends it, from the host's start-up
// on the fake clock: its first page left alone starts a demonstration after
// the copy's own wait, and a key or a click goes through the keyboard
// controller (or the mouse driver) at a chosen moment of the demonstration.
// A key that the copy's key table gives a character ends it once its round is
// in play on the full colours and sets the first page's next wait to 30
// seconds; Esc held ends it too and leaves the wait as it stood; the arrow
// keys, F1 and the mouse do not end it. A typed key during the demonstration's
// film is lost; one while its landscape is shown or while its round's colours
// come up is taken and lost (the wait is set all the same), and the
// demonstration goes on.
#include <gtest/gtest.h>

#include <ostream>

#include "game/main/entries.h"
#include "game/main/game_options.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/system/palette_fader_state.h"
#include "host/core/guest.h"
#include "host/core/process.h"
#include "host/devices/keyboard.h"
#include "host/devices/mouse.h"
#include "tests/game/whole_game/game_image.h"
#include "tests/game/whole_game/user_script.h"
#include "tests/game/whole_match/copy_run.h"
#include "tests/support/game_fixture.h"

namespace {

namespace md = menu_driver_words;
namespace go = game_options_block;

constexpr u32 key_esc = 0x01, key_k = 0x25, key_f1 = 0x3b, key_space = 0x39;
// The arrow key of its own block, as the window passes it.
constexpr u32 key_up_arrow = 0xe048;
constexpr u32 left_button = 0;  // in place of a key: a click of the left button
constexpr u32 ticks_per_second = 50;
constexpr u32 done_stop = 0x61, limit_stop = 0x62;
// Past every case's end (the longest, a letter's, ends near tick 1850).
constexpr u32 tick_limit = 4000;

// The moment of the demonstration at which the key goes down.
enum class moment {
    film,               // as the film of its new game starts
    landscape_shown,    // 30 ticks into its landscape's showing
    colours_coming_up,  // 10 ticks after its round started, the colours fading in
    in_play,            // 50 ticks after the colours are full
};

struct demonstration_case {
    const char* name;
    moment when;
    u32 key;         // a scancode, or left_button
    u32 held_ticks;  // 0: let go at once
    bool ends;
    u32 wait_after;  // the first page's wait, in seconds, after it
    bool time_next;  // run on until the next demonstration starts
};
void PrintTo(const demonstration_case& c, std::ostream* os) { *os << c.name; }

constexpr u32 copy_wait = game_image::demo_idle_seconds;
const demonstration_case cases[] = {
    {"a_letter", moment::in_play, key_k, 0, true, 30, true},
    {"space", moment::in_play, key_space, 0, true, 30, false},
    {"esc_held", moment::in_play, key_esc, 10, true, copy_wait, true},
    {"an_arrow_key", moment::in_play, key_up_arrow, 10, false, copy_wait, false},
    {"f1", moment::in_play, key_f1, 0, false, copy_wait, false},
    {"a_click", moment::in_play, left_button, 5, false, copy_wait, false},
    // Taken from the key queue all the same: the wait is set, nothing else.
    {"a_letter_while_the_landscape_is_shown", moment::landscape_shown, key_k, 0, false, 30, false},
    {"a_letter_while_the_colours_come_up", moment::colours_coming_up, key_k, 0, false, 30, false},
    // The key goes to the video player; the game empties its queues after
    // the film.
    {"a_letter_during_the_film", moment::film, key_k, 0, false, copy_wait, false},
};

class test_copy_demonstration : public copy_run, public ::testing::WithParamInterface<demonstration_case> {
protected:
    void SetUp() override {
        copy_run::SetUp();
        configuration.no_intro = 1;
    }
};

TEST_P(test_copy_demonstration, a_key_ends_it_or_not) {
    const demonstration_case& c = GetParam();
    user_script user;
    // The tick the key went down, the tick the game opened its first page
    // over the demonstration, the tick the page was in place, the tick the
    // next demonstration started.
    u32 key_tick = 0, opened_tick = 0, page_1_tick = 0, next_start_tick = 0;
    u32 wait_seen = 0;
    bool still_playing = false;
    const auto set = [&c](int down) {
        if (c.key == left_button)
            mouse_set_buttons(down ? 1 : 0);
        else
            queue_key_event(c.key, down);
    };
    const auto press = [&] {
        key_tick = game_tick_count();
        set(1);
        if (c.held_ticks == 0) set(0);
    };
    pass_through on_film(krnx::play_movie, [&](const recorded_call&) {
        if (c.when == moment::film && key_tick == 0) press();
    });
    switch (c.when) {
        case moment::film: break;
        case moment::landscape_shown:
            user.then("the landscape shown",
                      [] { return demonstration_round_started() && read_i32(go::preview_countdown) > 1; });
            user.wait_ticks(30);
            break;
        case moment::colours_coming_up:
            user.then("the round's start", [] {
                return demonstration_round_started() && read_i32(go::preview_countdown) == 0 &&
                       read_i32(krnx::palette_fader_state::level) < 255;
            });
            user.wait_ticks(10);
            break;
        case moment::in_play:
            user.then("the round in play", demonstration_round_in_play);
            user.wait_ticks(50);
            break;
    }
    if (c.when == moment::film)
        user.then("the film", [&] { return key_tick != 0; });
    else
        user.then("the key", [&] {
            press();
            return true;
        });
    if (c.held_ticks != 0) {
        user.wait_ticks(c.held_ticks);
        user.then([&] {
            set(0);
            return true;
        });
    }
    if (c.ends) {
        user.wait_for_page(1);
        user.then([&] {
            page_1_tick = game_tick_count();
            wait_seen = mem_read32(md::demo_idle_seconds);
            if (!c.time_next) exit_process(done_stop);
            return true;
        });
        // The menu driver's watch below ends the run there.
        user.then("the next demonstration", [] { return false; });
    } else {
        user.wait_ticks(150);
        user.then([&] {
            still_playing = mem_read32(md::quiet_flag) != 0 && mem_read32(go::menu_open_flag) == 0;
            wait_seen = mem_read32(md::demo_idle_seconds);
            exit_process(done_stop);
            return true;
        });
    }
    pass_through on_menu_tick(krnx::menu_tick, {}, [&](const recorded_call&) {
        const u32 now = game_tick_count();
        if (key_tick != 0 && opened_tick == 0 && mem_read32(go::menu_open_flag) != 0) opened_tick = now;
        if (opened_tick != 0 && now > opened_tick && mem_read32(md::quiet_flag) != 0) {
            next_start_tick = now;
            exit_process(done_stop);
        }
        user.tick();
        if (now > tick_limit) exit_process(limit_stop);
    });
    ASSERT_EQ(game_main(configuration), done_stop) << "waiting for " << user.waiting_for();
    EXPECT_EQ(wait_seen, c.wait_after);
    if (!c.ends) {
        EXPECT_TRUE(still_playing);
        EXPECT_EQ(opened_tick, 0u);
        return;
    }
    // The key's tick is the last before the game sees it: the page opens on
    // the next and slides in over 34 more.
    EXPECT_EQ(opened_tick, key_tick + 1);
    EXPECT_EQ(page_1_tick, opened_tick + 34);
    // The wait counts from the tick before the page opened, the last with
    // the menu closed, and the next demonstration starts on the first tick
    // past it: the wait after the page's opening.
    if (c.time_next) {
        EXPECT_EQ(next_start_tick - opened_tick, c.wait_after * ticks_per_second);
    }
}

INSTANTIATE_TEST_SUITE_P(cases, test_copy_demonstration, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<demonstration_case>& info) { return info.param.name; });

}  // namespace
