// A round's last moments, tick by tick through menu_tick with the real turn
// booking, end of round, ranking, result pages' handlers and one-health
// request (as game_tick runs it once the menu has closed): the turns of the
// extra time that page 20 gives a round stopped by the clock, whether the
// turn passed at once or after the camera's zoom; a round stopped with the
// turn still to pass and decided on that tick; a round decided by the turn
// code whose landscape settles during the camera's hold; and extra time
// taken from the in-game menu in the middle of a turn. Each turn is booked
// once, with everything that happened in it, and the health the extra time
// takes is nobody's damage.
#include <array>

#include "game/main/creature_record.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_a/team_record.h"
#include "game/menu_pages_b/creature_stats_record.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/match_flow_words.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/menu_pages_b/page_frame.h"
#include "game/menu_pages_b/round_timer.h"
#include "game/menu_pages_b/team_stats_block.h"
#include "game/sound/entries.h"
#include "tests/game/menu_pages_b/menu_page_support.h"
#include "tests/game/menu_pages_b/menu_scene_fixture.h"
#include "tests/game/menu_pages_b/round_in_play.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace cr = creature_record;
namespace cs = creature_stats_record;
namespace go = game_options_block;
namespace ms = menu_state_block;
namespace ts = turn_state_block;
namespace tsb = team_stats_block;
namespace ttb = turn_tracking_block;
namespace mfw = match_flow_words;
namespace str = team_stats_record;

constexpr i32 px = 512;
constexpr u32 team_0_slot = 3, team_1_slot = 7;
constexpr u32 esc_key = 1;

class round_stop_test : public game_fixture {
protected:
    // Two teams of four at 100 health, creature 2's turn followed since the
    // round's first check; `absent` creatures are not on the landscape.
    void start(bool last_team_standing, i32 wins, std::initializer_list<u32> absent = {}) {
        mem_write32(go::team_count, 2);
        for (u32 t = 0; t < 4; ++t)
            mem_write32(ms::slot_team_table + 4 * t, t == 0   ? team_0_slot
                                                     : t == 1 ? team_1_slot
                                                              : static_cast<u32>(-1));
        mem_write32(settings_image::extra_time_option, last_team_standing ? 1 : 0);
        mem_write32(settings_image::wins_option, static_cast<u32>(wins));
        for (u32 c = 0; c < 8; ++c) {
            write_i32(cr::at(c) + cr::x, (100 + 40 * static_cast<i32>(c)) * px);
            write_i32(cr::at(c) + cr::health, 100);
        }
        for (u32 c : absent) write_i32(cr::at(c) + cr::x, 0);
        round_in_play::put_round_in_play();
        menu_scene::write_page_handler_table();
        mem_write32(menu_driver_words::demo_idle_seconds, 1000);
        mem_write32(ts::game_tick_count, 4000);
        mem_write32(ts::current_creature, 2);
        tick();
        ASSERT_EQ(read_i32(ttb::tracked_creature), 2);
    }
    // One game tick's menu driver, then the one-health request as game_tick
    // serves it once the menu is closed.
    void tick() {
        reset_register_markers();
        ASSERT_TRUE(call_guest(menu_tick));
        if (mem_read32(go::one_health_request) != 0 && mem_read32(go::menu_open_flag) == 0)
            ASSERT_TRUE(call_guest(reduce_health_to_one));
        mem_write32(ts::game_tick_count, mem_read32(ts::game_tick_count) + 1);
    }
    // The turn passes to `next` (at once, or later after the camera's zoom
    // when `next` is still the current creature) with less than a second of
    // round time left.
    void time_runs_out_as_the_turn_passes_to(u32 next) {
        write_i32(round_timer::address, 30);
        mem_write32(ts::turn_passed_flag, 1);
        mem_write32(ts::current_creature, next);
        tick();
    }
    // The open page's item 1 clicked once it has slid in; then the ticks
    // until the menu has closed.
    void click_item_1_and_close_the_menu() {
        fixed_hit_test hit{1};
        mem_write32(frame_globals_block::mouse_left_button, 1);
        for (int n = 0; n < 400 && mem_read32(go::menu_open_flag) != 0; ++n) {
            if (read_i32(ms::page_id) < 0) mem_write32(frame_globals_block::mouse_left_button, 0);
            tick();
        }
        ASSERT_EQ(mem_read32(go::menu_open_flag), 0u);
        ASSERT_EQ(mem_read32(ts::round_in_play), 1u);
    }
    static void hurt(u32 c, i32 health) { write_i32(cr::at(c) + cr::health, health); }
    static void remove(u32 c) { write_i32(cr::at(c) + cr::x, 0); }
    static i32 stat(u32 c, u32 field) { return read_i32(cs::at(c) + field); }
    static i32 team(u32 array, u32 t) { return read_i32(tsb::at(array, t)); }
    static i32 result(u32 slot, u32 field) { return read_i32(str::at(slot) + field); }
    // The next row of a table starts from fresh guest memory (the doubles
    // stay on their slots).
    void fresh_memory() {
        TearDown();
        SetUp();
    }
    // The match's lasting results: team 0 won it, team 1 lost it.
    static void expect_match_recorded(i32 kills_0, i32 losses_0, i32 losses_1) {
        EXPECT_EQ(result(team_0_slot, str::won), 1);
        EXPECT_EQ(result(team_0_slot, str::kills), kills_0);
        EXPECT_EQ(result(team_0_slot, str::losses), losses_0);
        EXPECT_EQ(result(team_1_slot, str::lost), 1);
        EXPECT_EQ(result(team_1_slot, str::losses), losses_1);
    }
    // Creature c's hits and damage taken over the match.
    static void expect_hurt(u32 c, i32 hits, i32 damage) {
        EXPECT_EQ(stat(c, cs::times_hit), hits) << "creature " << c;
        EXPECT_EQ(stat(c, cs::damage_taken), damage) << "creature " << c;
    }

    recording_double options{poll_option_keys};
    recording_double cd{cd_resume};
    recording_double music{fade_music_in};
};

// The round's time runs out as creature 2's turn, which took creature 5 to
// 60, passes with both teams standing in the last-team-standing mode: page 20
// gives the round its extra time, every creature standing is brought down to
// one point of health, and creature 5, to whom the turn passed as the round
// stopped, plays it: it kills creature 1, and the turn passes on to creature
// 3. Creature 2's turn was booked before the round was ranked, and not again
// as it passed; creature 5's turn is booked as usual; the one point creature
// 1 had is the only damage of the extra time.
TEST_F(round_stop_test, the_extra_time_books_every_turn_played_in_it_and_none_of_the_health_it_takes) {
    struct pass_case {
        const char* name;
        bool zoom;
    };
    for (const pass_case& c : {pass_case{"the turn passed at once", false}, pass_case{"after the zoom", true}}) {
        SCOPED_TRACE(c.name);
        start(true, 2);
        hurt(5, 60);
        time_runs_out_as_the_turn_passes_to(c.zoom ? 2 : 5);
        ASSERT_EQ(read_i32(ms::page_id), 20);
        EXPECT_EQ(read_i32(mfw::round_result), mfw::undecided);
        EXPECT_EQ(stat(2, cs::turns), 1);
        EXPECT_EQ(stat(2, cs::damage_dealt), 40);

        click_item_1_and_close_the_menu();
        for (u32 n = 0; n < 8; ++n) EXPECT_EQ(read_i32(cr::at(n) + cr::health), 1) << n;
        if (c.zoom) {
            tick();
            mem_write32(ts::current_creature, 5);  // the zoom hands the turn over
        }
        tick();
        EXPECT_EQ(read_i32(ttb::tracked_creature), 5);
        hurt(1, 0);
        tick();
        mem_write32(ts::current_creature, 3);
        tick();

        EXPECT_EQ(read_i32(ttb::tracked_creature), 3);
        EXPECT_EQ(stat(2, cs::turns), 1);
        EXPECT_EQ(stat(2, cs::enemies_hit), 1);
        EXPECT_EQ(stat(2, cs::damage_dealt), 40);
        EXPECT_EQ(stat(5, cs::turns), 1);
        EXPECT_EQ(stat(5, cs::enemy_kills), 1);
        EXPECT_EQ(stat(5, cs::enemies_hit), 1);
        EXPECT_EQ(stat(5, cs::damage_dealt), 1);
        EXPECT_EQ(stat(1, cs::deaths), 1);
        EXPECT_EQ(stat(1, cs::state), cs::killed);
        expect_hurt(1, 1, 1);
        expect_hurt(5, 1, 40);
        for (u32 n : {0u, 2u, 3u, 4u, 6u, 7u}) expect_hurt(n, 0, 0);
        EXPECT_EQ(team(tsb::team_losses, 0), 1);
        EXPECT_EQ(team(tsb::team_kills, 1), 1);
        EXPECT_EQ(team(tsb::team_losses, 1), 0);
        EXPECT_EQ(team(tsb::team_kills, 0), 0);
        fresh_memory();
    }
}

// The round's time runs out as creature 2's turn ends with the turn still
// to pass (the camera's zoom to run) and the round is ranked and decided on
// that tick: the turn's kill counts in the ranking and in the match's
// lasting results.
TEST_F(round_stop_test, a_round_stopped_with_the_turn_still_to_pass_is_ranked_and_recorded_with_that_turn) {
    struct decided_case {
        const char* name;
        i32 wins;
        std::array<u32, 2> removed;  // in creature 2's turn
        i32 page, losses_0;
    };
    const decided_case cases[] = {
        // Team 0 with four standing against three: the match is decided, and
        // the kill reaches the teams' records.
        {"the match decided", 1, {5, 5}, 22, 0},
        // One creature of each team off the landscape leaves both with three
        // at full health: the turn's kill wins the round.
        {"equal survivors", 2, {5, 3}, 21, 1},
    };
    for (const decided_case& c : cases) {
        SCOPED_TRACE(c.name);
        recording_double page_21{open_page_21, 0, [](const recorded_call&) { page_frame::enter_page(21); }};
        recording_double page_22{open_page_22, 0, [](const recorded_call&) { page_frame::enter_page(22); }};
        start(false, c.wins);
        for (u32 n : c.removed) remove(n);
        time_runs_out_as_the_turn_passes_to(2);
        ASSERT_EQ(read_i32(ms::page_id), c.page);
        const recording_double& page = c.page == 21 ? page_21 : page_22;
        ASSERT_EQ(page.count(), 1u);
        EXPECT_EQ(page.calls()[0].registers.eax, 1u) << "team 0 wins";
        EXPECT_EQ(team(tsb::team_rounds_won, 0), 1);
        EXPECT_EQ(team(tsb::team_rounds_won, 1), 0);
        EXPECT_EQ(team(tsb::team_kills, 0), 1);
        EXPECT_EQ(team(tsb::team_losses, 0), c.losses_0);
        EXPECT_EQ(team(tsb::team_losses, 1), 1);
        EXPECT_EQ(stat(2, cs::turns), 1);
        EXPECT_EQ(read_i32(ttb::tracked_creature), ttb::held_after(2));
        if (c.page == 22) expect_match_recorded(1, 0, 1);
        tick();
        EXPECT_EQ(stat(2, cs::turns), 1) << "booked once";
        fresh_memory();
    }
}

// Creature 2's turn takes team 1's last creature to 0 health and the turn
// code stops the round; during the camera's hold the creature's blast takes
// a creature of the winning team, killed or pushed off the landscape. That
// counts to the deciding turn, booked once at the evaluation: team 0's loss
// (and the creature's death when it was killed) is in the match's record.
TEST_F(round_stop_test, what_settles_during_the_hold_after_a_decided_round_counts_to_the_deciding_turn) {
    struct settle_case {
        const char* name;
        bool killed;
    };
    for (const settle_case& c : {settle_case{"killed by the blast", true}, settle_case{"pushed off", false}}) {
        SCOPED_TRACE(c.name);
        recording_double page_22{open_page_22, 0, [](const recorded_call&) { page_frame::enter_page(22); }};
        start(false, 1, {4, 6, 7});
        hurt(5, 0);
        mem_write32(ts::round_in_play, 0);
        mem_write32(ts::camera_hold, 50);
        tick();
        tick();
        EXPECT_EQ(stat(2, cs::turns), 0) << "the round awaits its evaluation";
        if (c.killed)
            hurt(1, 0);
        else
            remove(1);
        tick();
        mem_write32(ts::camera_hold, 0);
        tick();
        ASSERT_EQ(page_22.count(), 1u);
        EXPECT_EQ(page_22.calls()[0].registers.eax, 1u);
        EXPECT_EQ(stat(2, cs::turns), 1);
        EXPECT_EQ(stat(2, cs::enemy_kills), 1);
        EXPECT_EQ(stat(5, cs::deaths), 1);
        EXPECT_EQ(stat(1, cs::deaths), c.killed ? 1 : 0);
        expect_hurt(1, c.killed ? 1 : 0, c.killed ? 100 : 0);
        EXPECT_EQ(team(tsb::team_losses, 0), 1);
        EXPECT_EQ(team(tsb::team_losses, 1), 1);
        EXPECT_EQ(team(tsb::team_kills, 0), 1);
        expect_match_recorded(1, 1, 1);
        tick();
        EXPECT_EQ(stat(2, cs::turns), 1) << "booked once";
        fresh_memory();
    }
}

// In the middle of creature 2's turn, which has taken creature 5 to 60 and
// left creature 6 with 30 damage still pending, the in-game menu gives the
// round its extra time: every creature standing comes down to one point.
// Creature 7 then falls in the rest of the turn. The turn's booking holds
// what the turn did (40, 30 and that one point) and nothing of the rest.
TEST_F(round_stop_test, extra_time_from_the_in_game_menu_books_only_what_the_turn_does) {
    start(false, 2);
    hurt(5, 60);
    write_i32(cr::at(6) + cr::pending_damage, 30);
    mem_write8(key_state_snapshot::at(esc_key), 1);
    tick();
    mem_write8(key_state_snapshot::at(esc_key), 0);
    ASSERT_EQ(read_i32(ms::page_id), 30);
    click_item_1_and_close_the_menu();
    EXPECT_EQ(mem_read32(round_timer::extra_time_used), 1u);
    for (u32 n = 0; n < 8; ++n) EXPECT_EQ(read_i32(cr::at(n) + cr::health), 1) << n;
    tick();
    hurt(7, 0);
    tick();
    mem_write32(ts::current_creature, 4);
    tick();
    EXPECT_EQ(stat(2, cs::turns), 1);
    EXPECT_EQ(stat(2, cs::enemies_hit), 3);
    EXPECT_EQ(stat(2, cs::damage_dealt), 40 + 30 + 1);
    EXPECT_EQ(stat(2, cs::enemy_kills), 1);
    expect_hurt(5, 1, 40);
    expect_hurt(6, 1, 30);
    expect_hurt(7, 1, 1);
    for (u32 n : {0u, 1u, 2u, 3u, 4u}) expect_hurt(n, 0, 0);
    EXPECT_EQ(team(tsb::team_losses, 1), 1);
    EXPECT_EQ(team(tsb::team_kills, 0), 1);
}

}  // namespace
