// A whole match of two teams played by the computer, as a user starts it
// from the first menu page: everything runs as the main loop runs it, with
// the real game_tick and draw_frame and all of the game's code below them
// (menus, match flow, round set-up on a generated landscape, turn control,
// physics, explosions, projectiles, object kinds, the computer player, the
// sound driver into the sample ring, the CD player over the CD-ROM
// extension); no routine is a double, some are watched (the real one runs).
// The settings are the shared match scene's (match_scene_fixture.h). During
// the rounds the machine draws one frame every 10 ticks.
#include <algorithm>
#include <string>
#include <vector>

#include "game/main/creature_record.h"
#include "game/main/game_options.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_a/team_record.h"
#include "game/menu_pages_b/creature_stats_record.h"
#include "game/menu_pages_b/menu_state.h"
#include "tests/game/menu_pages_b/match_scene_fixture.h"

namespace {

using namespace menu_scene;
namespace ms = menu_state_block;
namespace si = settings_image;
namespace tr = team_record;
namespace cr = creature_record;
namespace cs = creature_stats_record;

using match_scene = match_scene_fixture;

TEST_F(match_scene, a_computer_match_of_two_teams_is_played_from_page_1_to_the_awards_and_saved) {
    // 1. Page 1 with two teams: item 1 (under the pointer) opens the match
    // set-up, where both teams' lines are chosen and item 10 starts.
    choose_both_teams();
    click_on(10);
    passes_until([this] { return trace.count("new_game") == 1; }, 200, "new_game");
    EXPECT_EQ(mem_read32(game_options_block::team_count), 2u);
    for (u32 t = 0; t < 4; ++t) EXPECT_EQ(read_i32(ms::slot_team_table + 4 * t), t < 2 ? static_cast<i32>(t) : -1) << t;
    EXPECT_EQ(trace.count("copy_teams"), 1u);
    for (u32 t = 0; t < 2; ++t) {
        EXPECT_EQ(read_i32(ms::slot_control_table + 4 * t), 0) << t;
        EXPECT_EQ(read_i32(ms::slot_health_table + 4 * t), start_health) << t;
    }

    // 2. The rounds, each from its set-up to its result page; the pages
    // between them clicked on.
    frame_ticks = 10;
    wait_slice = 1000;
    u32 rounds = 0;
    std::vector<i32> pages;
    for (u32 p = 0; p < 40000 && !page_in_place(22); ++p) {
        if (page_in_place(20) || page_in_place(21)) {
            pages.push_back(read_i32(ms::page_id));
            click();
            continue;
        }
        const u32 set_ups = trace.count("setup_teams");
        pass();
        if (HasFatalFailure()) return;
        if (trace.count("setup_teams") != set_ups) {
            ++rounds;
            SCOPED_TRACE(rounds);
            // The round's teams: creatures 0-7 in play with the start
            // health, 8-15 off the landscape; the banks loaded with them.
            const std::vector<std::string>& names = trace.names();
            const auto set_up = std::find(names.rbegin(), names.rend(), "setup_teams");
            ASSERT_NE(set_up + 1, names.rend());
            EXPECT_EQ(*(set_up + 1), "load_sound_banks");
            for (u32 c = 0; c < cr::count; ++c) {
                EXPECT_EQ(mem_read32(cs::at(c) + cs::state), c < 8 ? 1u : 0u) << c;
                if (c < 8)
                    EXPECT_EQ(read_i32(cs::at(c) + cs::last_health), start_health) << c;
                else
                    EXPECT_EQ(mem_read32(cr::at(c) + cr::x), 0u) << c;
            }
        }
    }
    ASSERT_TRUE(page_in_place(22));
    ASSERT_EQ(ends.size(), rounds);
    ASSERT_EQ(pages.size() + 1, rounds);
    // Every turn of the rounds was the computer's.
    EXPECT_FALSE(turns.empty());
    EXPECT_EQ(computer_turns, turns);
    // Each round ended with its winners: the last team standing, or the
    // ranking once the time was up (within the round's ticks and the turn's
    // end); page 21 after a decision, 20 after none.
    u32 wins[2] = {0, 0};
    for (std::size_t r = 0; r < ends.size(); ++r) {
        SCOPED_TRACE(r);
        const round_end& e = ends[r];
        if (e.timer > 0) {
            EXPECT_EQ(e.mask, e.standing);
        } else {
            EXPECT_LE(e.length, round_ticks + 1500 + 600);
        }
        for (u32 t = 0; t < 2; ++t) wins[t] += (e.mask >> t) & 1;
        if (r + 1 < ends.size()) {
            EXPECT_EQ(pages[r], e.mask != 0 ? 21 : 20);
        }
    }
    // The game state at each round's end, the same natively and on Windows.
    std::vector<std::string> digests;
    for (const round_end& e : ends) digests.push_back(e.digest);
    EXPECT_EQ(digests, (std::vector<std::string>{"0781bfb6ce7678a28e8f2cd7ced77b796b7034c2",
                                                 "323b746dea838ea46e2a1d098dd92771c47ed327"}));
    const u32 final_mask = ends.back().mask;
    EXPECT_NE(final_mask, 0u);
    EXPECT_EQ(std::max(wins[0], wins[1]), 2u);
    EXPECT_EQ(trace.count("record_match_results"), 1u);
    // The match in the teams' lasting results.
    for (u32 t = 0; t < 2; ++t) {
        SCOPED_TRACE(t);
        const u32 won = (final_mask >> t) & 1;
        EXPECT_EQ(mem_read32(team_stats_record::at(t) + team_stats_record::played), 1u);
        EXPECT_EQ(mem_read32(team_stats_record::at(t) + team_stats_record::won), won);
        EXPECT_EQ(mem_read32(team_stats_record::at(t) + team_stats_record::lost), 1 - won);
    }

    // 3. Page 22, then the awards: the match tallied once into the team
    // records, however long the page stays: every creature that played,
    // also one killed before its first turn in every round, adds its kills,
    // its deaths and one match to its entry; nothing else of the image
    // changes.
    const std::vector<u8> before_awards = read_guest_bytes(si::first, si::size);
    click();
    until_page(23);
    frame_ticks = 1;
    for (u32 i = 0; i < 20; ++i) pass();
    const std::vector<match_tally> tallies = playing_creatures();
    ASSERT_EQ(tallies.size(), 8u) << "both teams' four creatures";
    const auto without_turn =
        std::count_if(tallies.begin(), tallies.end(), [](const match_tally& t) { return t.turns == 0; });
    EXPECT_GT(without_turn, 0) << "a creature that fell before its first turn in both rounds";
    std::vector<u8> tallied = before_awards;
    add_match_tallies(tallied, tallies);
    for (const match_tally& t : tallies) {
        SCOPED_TRACE(t.creature);
        const u32 entry = tr::at(t.record) + 4 * (t.creature % 4 + 1);
        EXPECT_EQ(t.record, t.creature / 4);
        EXPECT_EQ(read_i32(entry + tr::sum_a), t.kills);
        EXPECT_EQ(read_i32(entry + tr::sum_b), t.deaths);
        EXPECT_EQ(read_i32(entry + tr::rounds), 1);
    }
    EXPECT_TRUE(read_guest_bytes(si::first, si::size) == tallied) << "the image but for the tallies";
    // Item 2 saves the file 4 ticks later, equal to the image; page 1 next.
    const u32 clicked = click_on(2);
    passes_until([this] { return saved_at != 0; }, 20, "the save");
    EXPECT_EQ(saved_at, clicked + 4);
    expect_saved_file(read_guest_bytes(si::first, si::size));
    until_page(1);
}

}  // namespace
