// A whole match of two teams played by the computer, as a user starts it
// from the first menu page: everything runs as the main loop runs it, with
// the real game_tick and draw_frame and all of the game's code below them
// (menus, match flow, round set-up on a generated landscape, turn control,
// physics, explosions, projectiles, object kinds, the computer player, the
// sound driver into the sample ring, the CD player over the CD-ROM
// extension); no routine is a double, some are watched (the real one runs).
// The settings are the menu scene's file (teams ALPHA and BETA, both played
// by the computer at level 0) with rounds of 5 minutes, two wins to a match,
// no films and a start health of 20, which keeps the rounds short. During
// the rounds the machine draws one frame every 10 ticks.
#include <algorithm>
#include <utility>
#include <set>
#include <string>
#include <vector>

#include "game/ai/computer_player.h"
#include "game/ai/entries.h"
#include "game/main/creature_record.h"
#include "game/main/entries.h"
#include "game/main/game_options.h"
#include "game/main/game_state_region.h"
#include "game/main/startup_files.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_a/team_record.h"
#include "game/menu_pages_b/creature_stats_record.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/match_flow_words.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/menu_pages_b/round_timer.h"
#include "game/menu_pages_b/team_stats_block.h"
#include "game/sound/entries.h"
#include "host/dos/cd_audio.h"
#include "tests/game/landscape/landscape_fixtures.h"
#include "tests/game/main/main_doubles.h"
#include "tests/game/menu_pages_b/match_pages_support.h"
#include "tests/game/menu_pages_b/menu_scene_fixture.h"
#include "tests/game/menu_pages_b/round_game_data.h"

namespace {

using namespace krnx;
using namespace menu_scene;
namespace ms = menu_state_block;
namespace ts = turn_state_block;
namespace si = settings_image;
namespace tr = team_record;
namespace cr = creature_record;
namespace cs = creature_stats_record;
namespace cp = computer_player;

constexpr i32 start_health = 20;
constexpr u32 round_ticks = 5 * 3000 + 250;

// The game data a round reads that the game's image would hold: the
// scenery sets and their files, the round's tables (both sprite sheets down
// to the menu's texts), the result pages' texts and tables.
class match_scene : public menu_scene_fixture {
protected:
    void SetUp() override {
        menu_scene_fixture::SetUp();
        if (HasFatalFailure()) return;
        landscape_fixtures::plant_scenery_game_folder([this](u32 name_address, const std::string& bytes) {
            std::string name = "F";  // appended in steps: GCC 12 warns falsely on "F" + std::string
            name += std::to_string(name_address & 0xFFFF) + ".D";
            write_guest_string(name_address, name);
            write_file(folders.game + "/" + name, bytes);
        });
        round_game_data::plant((file_name - sprite_files::sprite_sheet) / sprite_files::sprite_sheet_width);
        plant_match_awards_tables();
        plant_team_line_templates();
        // The result pages' texts.
        namespace tx = match_page_texts;
        const std::pair<u32, const char*> page_texts[] = {{tx::round_over_title, "ROUND OVER"},
                                                          {tx::time_up_line, "TIME IS UP"},
                                                          {tx::extra_time_item, "EXTRA TIME"},
                                                          {tx::next_round_item, "NEXT ROUND"},
                                                          {tx::round_title, "ROUND 00"},
                                                          {tx::time_up_round_title, "ROUND 00"},
                                                          {tx::tied_match_title, "A TIE"},
                                                          {tx::match_title, "MATCH OVER"},
                                                          {tx::awards_title, "AWARDS"},
                                                          {tx::save_item, "SAVE"},
                                                          {menu_texts::back, "BACK"}};
        for (const auto& [address, text] : page_texts) plant_text(address, text);
        const char* const headings[] = {"DAMAGE BALANCE", "BEST TURN", "MOST KILLS", "LEAST DAMAGE"};
        for (u32 k = 0; k < 4; ++k) plant_text(match_awards::heading_texts[k], headings[k]);
        // The CD player as the game's start leaves it.
        reset_cd_audio();
        ASSERT_TRUE(call_guest(cd_init));
        ASSERT_EQ(regs.eax, 1u);
        // The settings file, loaded as the game's start loads it.
        settings = default_image();
        put_team(settings, 0, alpha, 0);
        put_team(settings, 1, beta, 0);
        put_word(settings, si::team_start_health, start_health);
        put_word(settings, si::team_start_health + 4, start_health);
        put_word(settings, si::round_time_option, 5);
        put_word(settings, si::wins_option, 2);
        put_word(settings, si::movie_option, 0);
        save_bytes(saved_path(), settings);
        call(load_settings);
        ASSERT_TRUE(read_guest_bytes(si::first, si::size) == settings);
        // What the scene watches of the real routines.
        trace.pass(new_game, "new_game");
        trace.pass(copy_teams, "copy_teams");
        trace.pass(load_sound_banks, "load_sound_banks");
        trace.pass(setup_teams, "setup_teams", [this](const recorded_call&) { round_start = tick_count(); });
        trace.pass(rank_teams, "rank_teams", [this](const recorded_call&) {
            ends.push_back({tick_count(), regs.eax, tick_count() - round_start,
                            guest_sha1(game_state_region::first, game_state_region::size),
                            read_i32(round_timer::address), teams_standing()});
        });
        trace.pass(record_match_results, "record_match_results");
        trace.pass(save_settings, "save_settings", [this](const recorded_call&) { saved_at = tick_count(); });
        trace.pass(ai_tick, "ai_tick", [this](const recorded_call&) {
            if (read_i32(ts::round_in_play) == 0 || read_i32(ts::input_blocked) != 0) return;
            const u32 c = mem_read32(ts::current_creature);
            turns.insert(c);
            if (read_i32(cp::active) != 0 && mem_read32(cp::creature) == c) computer_turns.insert(c);
        });
    }

    static u32 teams_standing() {
        u32 mask = 0;
        for (u32 c = 0; c < cr::count; ++c)
            if (mem_read32(cr::at(c) + cr::x) != 0 && mem_read32(cr::at(c) + cr::out_of_play) == 0)
                mask |= 1u << (c / 4);
        return mask;
    }

    struct round_end {
        u32 tick, mask, length;
        std::string digest;
        i32 timer;
        u32 standing;
    };
    std::vector<u8> settings;
    call_trace trace;
    std::vector<round_end> ends;
    u32 round_start = 0, saved_at = 0;
    std::set<u32> turns, computer_turns;
};

TEST_F(match_scene, a_computer_match_of_two_teams_is_played_from_page_1_to_the_awards_and_saved) {
    // 1. Page 1 with two teams: item 1 (under the pointer) opens the match
    // set-up, where both teams' lines are chosen and item 10 starts.
    until_page(1);
    click();
    until_page(10);
    click_on(1);
    click_on(2);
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
