// The end of a round with the real ranking, results and round timer: the
// ranking (creatures standing, their health, the kills however many, the last
// team standing), the time-out at a change of turn, the waits for the camera
// and a replay, the outcome and its page, rounds won, a decided match added
// to the lasting results (or not), a demonstration and the timer at -1.
#include <string>
#include <vector>

#include "game/main/creature_record.h"
#include "game/main/game_options.h"
#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_a/team_record.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/match_flow_words.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/menu_pages_b/round_timer.h"
#include "game/menu_pages_b/team_stats_block.h"
#include "game/system/entries.h"
#include "game/menu_pages_b/creature_stats_record.h"
#include "game/menu_pages_b/page_frame.h"
#include "game/system/palette_fader_state.h"
#include "tests/game/main/main_doubles.h"
#include "tests/game/menu_pages_b/match_flow_support.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace cr = creature_record;
namespace ts = turn_state_block;
namespace tsb = team_stats_block;
namespace mfw = match_flow_words;
namespace str = team_stats_record;
using names = std::vector<std::string>;

// Creature positions are written as whole multiples of this factor. Creature 0 of stand(), for
// example, gets x = 100 * 512 = 51200.
constexpr i32 px = 512;

// The tests set guest memory, call one guest function and read back the registers and memory it
// left. Creatures belong to teams by fours, 0 to 3 to team 0 and 4 to 7 to team 1, so the creature
// number given to stand() also picks the team.
class round_end_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        mem_write32(game_options_block::team_count, 2);
        // A team has two numbers here: its position in the match (0 to 3) and the number of its
        // lasting record. Position 0 uses record 3 and position 1 uses record 7, so code that took
        // one number for the other would touch the wrong record. Positions without a team hold -1.
        for (u32 t = 0; t < 4; ++t)
            mem_write32(menu_state_block::slot_team_table + 4 * t, t == 0 ? 3 : t == 1 ? 7 : static_cast<u32>(-1));
        // A match takes two won rounds unless a test sets another number, so the first round won
        // leaves the match open.
        mem_write32(settings_image::wins_option, 2);
        mem_write32(ts::game_tick_count, 4000);
        write_i32(round_timer::address, 6000);
        // No turn followed: the evaluation books nothing of its own.
        write_i32(turn_tracking_block::tracked_creature, turn_tracking_block::tracking_off);
    }
    // Creature c standing with the health given.
    static void stand(u32 c, i32 health) {
        // An x of 0 means the creature is gone, so the 100 keeps creature 0 on the landscape too.
        // The call adds one creature and leaves the others as they are: a test that sets up
        // several rows has to clear x itself between them.
        write_i32(cr::at(c) + cr::x, (100 + 40 * static_cast<i32>(c)) * px);
        write_i32(cr::at(c) + cr::health, health);
    }
    // Ranks the teams and returns the mask from eax, with bit t set for the team at position t.
    // The winner and loser counts are left in memory for the caller to read. The values of ebx,
    // ecx and edx after the call are not checked.
    u32 rank() {
        reset_register_markers();
        EXPECT_TRUE(call_guest(rank_teams));
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
        return regs.eax;
    }
    // One call; the doubles it reached.
    names end() {
        // The trace keeps growing over a test, so the length before the call marks where this
        // call's names begin. A test can then call end() several times and compare each result by
        // itself.
        const std::size_t before = trace.names().size();
        reset_register_markers();
        EXPECT_TRUE(call_guest(end_of_round));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.eax, 0u);
        return trace.names_from(before);
    }
    // The page openers and copy_teams are replaced by doubles, and each notes the eax it was
    // called with in page_masks. For the page openers that is the mask of winning teams.
    // record_match_results, centre_menu_pointer and start_fade_dim still run for real and are
    // merely traced, so their effects on memory can be checked.
    void watch_pages() {
        for (auto [slot, name] : {std::pair<recompiled_fn*, const char*>{&copy_teams, "copy_teams"},
                                  {&open_page_1, "open_page_1"},
                                  {&open_page_20, "open_page_20"},
                                  {&open_page_21, "open_page_21"},
                                  {&open_page_22, "open_page_22"}})
            trace.watch(*slot, name, 0, [this](const recorded_call& c) { page_masks.push_back(c.registers.eax); });
        // Kept because record_match_results takes its mask of match winners in eax, which the list
        // of names does not show. The pointer is null until watch_pages() has run.
        results = &trace.pass(record_match_results, "record_match_results");
        trace.pass(centre_menu_pointer, "centre_menu_pointer");
        trace.pass(start_fade_dim, "start_fade_dim");
    }

    call_trace trace;
    // In call order, one entry for each call of a watched double. A call of copy_teams adds an
    // entry as well, so the entries are page masks alone just where the teams are not copied.
    std::vector<u32> page_masks;
    pass_through* results = nullptr;
};

// ---- the ranking -----------------------------------------------------------

TEST_F(round_end_test, the_ranking_weighs_creatures_standing_then_health_then_kills_however_many) {
    // The mask is 0 when no team is set apart from the rest, and the two counts then tell the
    // cases apart: a tie of two teams gives 2 winners and 0 losers, nobody at the top gives 0
    // winners and 2 losers. Teams without an entry in kills get 0.
    struct rank_case {
        const char* name;
        u32 last_standing, teams;
        std::vector<std::pair<u32, i32>> standing;  // creature, health
        std::vector<i32> kills;
        u32 mask;
        i32 winners, losers;
    };
    // The rows with 16, 17 and 20 kills need the whole count: with its low four bits alone, 17
    // would count as 1 and lose to 2, and 20 would tie with 4. The row with 2147483647 kills, the
    // largest i32, shows that kills must not spill over into health, and the one with health 1999
    // that health must not spill over into the number of creatures.
    const rank_case cases[] = {
        {"two of 10 beat one of 150", 0, 2, {{0, 10}, {1, 10}, {4, 150}}, {0, 0}, 1, 1, 1},
        {"more health wins", 0, 2, {{0, 60}, {5, 61}}, {5, 0}, 2, 1, 1},
        {"equal: the kills decide", 0, 2, {{0, 50}, {4, 50}}, {1, 3}, 2, 1, 1},
        {"equal: 16 kills beat 1", 0, 2, {{0, 50}, {4, 50}}, {16, 1}, 1, 1, 1},
        {"equal: 20 kills beat 4", 0, 2, {{0, 50}, {4, 50}}, {4, 20}, 2, 1, 1},
        {"equal: 17 kills beat 2", 0, 2, {{0, 50}, {4, 50}}, {17, 2}, 1, 1, 1},
        {"equal: 300 kills beat 299", 0, 2, {{0, 50}, {4, 50}}, {300, 299}, 1, 1, 1},
        {"equal kills past 15: a tie", 0, 2, {{0, 50}, {4, 50}}, {33, 33}, 0, 2, 0},
        {"one more health outweighs the most kills", 0, 2, {{0, 51}, {4, 50}}, {0, 2147483647}, 1, 1, 1},
        {"one more creature outweighs health and kills", 0, 2, {{0, 1}, {1, 1}, {4, 1999}}, {0, 100000}, 1, 1, 1},
        {"a creature standing outweighs any kills", 0, 2, {{5, 1}}, {1000, 0}, 2, 1, 1},
        {"nobody standing: the kills", 0, 2, {}, {3, 1}, 1, 1, 1},
        {"nobody standing: 32 kills beat 16", 0, 2, {}, {16, 32}, 2, 1, 1},
        {"nobody standing, no kills: nobody at the top", 0, 2, {}, {0, 0}, 0, 0, 2},
        {"two at the top, a third below", 0, 3, {{0, 40}, {4, 40}, {8, 20}}, {2, 2, 0}, 3, 2, 1},
        {"last standing: one team left", 1, 2, {{5, 1}, {6, 200}}, {9, 0}, 2, 1, 1},
        {"last standing: two teams left", 1, 3, {{0, 5}, {9, 300}}, {0, 0, 0}, 0, 2, 0},
        {"last standing: nobody", 1, 2, {}, {4, 0}, 0, 0, 2},
    };
    for (const rank_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Health stays in the records from the row before, so clearing x is what takes the earlier
        // creatures off the landscape. Without it their teams would still have them standing.
        for (u32 n = 0; n < 16; ++n) write_i32(cr::at(n) + cr::x, 0);
        for (auto [n, health] : c.standing) stand(n, health);
        for (u32 t = 0; t < 4; ++t) {
            write_i32(tsb::at(tsb::team_kills, t), t < c.kills.size() ? c.kills[t] : 0);
            // Teams past the row's number get -1 as well as being left out of team_count, so the
            // table and the count agree.
            mem_write32(menu_state_block::slot_team_table + 4 * t, t < c.teams ? t + 1 : static_cast<u32>(-1));
        }
        mem_write32(game_options_block::team_count, c.teams);
        mem_write32(settings_image::extra_time_option, c.last_standing);
        EXPECT_EQ(rank(), c.mask);
        EXPECT_EQ(read_i32(mfw::winner_count), c.winners);
        EXPECT_EQ(read_i32(mfw::loser_count), c.losers);
    }
}

// Creature 0 has a place on the landscape and the greater health, 100 against 10, and would win
// with mask 1 if it counted. The flag takes it out, team 0 has nobody standing, and team 1 wins
// with mask 2.
TEST_F(round_end_test, creatures_out_of_play_do_not_stand) {
    stand(0, 100);
    stand(4, 10);
    mem_write32(cr::at(0) + cr::out_of_play, 1);
    EXPECT_EQ(rank(), 2u);
}

// ---- the end of the round --------------------------------------------------

TEST_F(round_end_test, a_round_in_play_only_has_the_turn_flag_cleared_until_the_time_is_up_at_a_change_of_turn) {
    watch_pages();
    mem_write32(ts::round_in_play, 1);
    mem_write32(ts::turn_passed_flag, 1);
    EXPECT_EQ(end(), names{});
    EXPECT_EQ(mem_read32(ts::turn_passed_flag), 0u);
    EXPECT_EQ(mem_read32(ts::round_in_play), 1u);
    // Time up in the middle of a turn: nothing yet.
    write_i32(round_timer::address, 49);
    // The hold is set while the round is still in play. It does not keep the time-up flag from
    // being raised, and the later stop has to clear it, or the evaluation would have to wait for
    // the camera.
    mem_write32(ts::camera_hold, 30);
    EXPECT_EQ(end(), names{});
    EXPECT_EQ(mem_read32(round_timer::time_up_flag), 1u);
    EXPECT_EQ(mem_read32(ts::round_in_play), 1u);
    // The next turn starts: the round stops, the camera is let go, and the
    // evaluation follows at once.
    mem_write32(ts::turn_passed_flag, 1);
    // Gives the round a winner, so that the evaluation opens page 21 with mask 1. With nobody
    // standing and no kills it would be undecided and open page 20.
    stand(0, 30);
    EXPECT_EQ(end(), (names{"centre_menu_pointer", "open_page_21", "start_fade_dim"}));
    EXPECT_EQ(mem_read32(ts::round_in_play), 0u);
    EXPECT_EQ(mem_read32(ts::camera_hold), 0u);
    EXPECT_EQ(page_masks, (std::vector<u32>{1}));
}

TEST_F(round_end_test, the_evaluation_waits_for_the_camera_and_a_replay_playing_back) {
    watch_pages();
    struct wait_case {
        i32 camera, replay;
        bool evaluated;
    };
    // A camera hold above 0 delays the evaluation, and so do the replay states 2 and 3, while
    // state 1 lets it go on. Nobody stands in these rows, so a round that is evaluated ends as
    // undecided.
    const wait_case cases[] = {{12, 0, false}, {0, 2, false}, {0, 3, false}, {0, 1, true}};
    for (const wait_case& c : cases) {
        SCOPED_TRACE(c.camera * 10 + c.replay);
        write_i32(ts::camera_hold, c.camera);
        write_i32(round_globals_block::replay_state, c.replay);
        // Cleared for each row, so that a 0 after the call shows that no evaluation took place and
        // not a result left by another row.
        write_i32(mfw::round_result, 0);
        end();
        EXPECT_EQ(read_i32(mfw::round_result), c.evaluated ? mfw::undecided : 0);
    }
}

TEST_F(round_end_test, an_undecided_round_with_nobody_at_the_top_opens_page_20_with_extra_time_used) {
    watch_pages();
    // With this option on, an evaluation that finds nobody standing marks extra time as used.
    mem_write32(settings_image::extra_time_option, 1);
    mem_write32(ts::input_blocked, 0);
    write_i32(ts::turn_start_delay, 33);
    write_i32(palette_fader_state::target, 255);
    EXPECT_EQ(end(), (names{"centre_menu_pointer", "open_page_20", "start_fade_dim"}));
    EXPECT_EQ(page_masks, (std::vector<u32>{0}));
    EXPECT_EQ(read_i32(mfw::round_result), mfw::undecided);
    EXPECT_EQ(mem_read32(round_timer::extra_time_used), 1u);
    EXPECT_EQ(mem_read32(game_options_block::menu_open_flag), 1u);
    EXPECT_EQ(mem_read32(menu_driver_words::saved_turn_ended), 0u);
    EXPECT_EQ(mem_read32(ts::input_blocked), 1u);
    EXPECT_EQ(read_i32(ts::turn_start_delay), 0);
    // The evaluation turns the running fade around to dim the picture: the target goes from 255 to
    // 80, and the start tick is the present clock, 4000.
    EXPECT_EQ(read_i32(palette_fader_state::target), 80);
    EXPECT_EQ(read_i32(palette_fader_state::start_tick), 4000);
    // Two teams standing at the top: undecided, extra time left as it was.
    mem_write32(round_timer::extra_time_used, 0);
    // Creatures 0 and 6 belong to different teams, so one creature of each team stands and the
    // mask is again 0. The flag was cleared just before, so if this evaluation used up extra time
    // it would show.
    stand(0, 5);
    stand(6, 5);
    end();
    EXPECT_EQ(page_masks.back(), 0u);
    EXPECT_EQ(mem_read32(round_timer::extra_time_used), 0u);
    EXPECT_EQ(read_i32(mfw::round_result), mfw::undecided);
}

TEST_F(round_end_test, a_won_round_counts_and_the_match_ends_with_the_rounds_to_win) {
    watch_pages();
    // Creature 5 is the one creature standing, so team 1 wins the round with mask 2. Nothing is
    // changed before the second end(), which therefore evaluates the same position again and
    // counts another round for team 1.
    stand(5, 70);
    write_i32(tsb::at(tsb::team_kills, 1), 2);
    write_i32(tsb::at(tsb::team_losses, 1), 1);
    write_i32(tsb::at(tsb::team_losses, 0), 4);
    EXPECT_EQ(end(), (names{"centre_menu_pointer", "open_page_21", "start_fade_dim"}));
    EXPECT_EQ(read_i32(mfw::round_result), mfw::round_won);
    EXPECT_EQ(read_i32(tsb::at(tsb::team_rounds_won, 1)), 1);
    EXPECT_EQ(read_i32(team_totals_record::at(1) + team_totals_record::rounds_won), 1);
    EXPECT_EQ(read_i32(team_totals_record::at(0) + team_totals_record::rounds_won), 0);
    EXPECT_EQ(trace.count("record_match_results"), 0u);
    // A round that does not decide the match leaves the lasting record alone. The kills and losses
    // go into it once, when the match is over, which is why record 7 later has 2 kills and not 4.
    EXPECT_EQ(read_i32(str::at(7) + str::played), 0);
    // The second round won decides the match.
    EXPECT_EQ(end(), (names{"record_match_results", "centre_menu_pointer", "open_page_22", "start_fade_dim"}));
    EXPECT_EQ(read_i32(mfw::round_result), mfw::match_over);
    EXPECT_EQ(page_masks, (std::vector<u32>{2, 2}));
    EXPECT_EQ(read_i32(team_totals_record::at(1) + team_totals_record::rounds_won), 2);
    EXPECT_EQ(read_i32(str::at(7) + str::played), 1);
    EXPECT_EQ(read_i32(str::at(7) + str::won), 1);
    EXPECT_EQ(read_i32(str::at(7) + str::kills), 2);
    EXPECT_EQ(read_i32(str::at(7) + str::losses), 1);
    // The score is 65536 for each match won, plus kills, minus losses: here 65536 + 2 - 1. A won
    // match therefore outweighs ordinary numbers of kills, and a team without a win can fall below
    // zero, as record 3 does with 0 + 0 - 4 = -4.
    EXPECT_EQ(read_i32(str::at(7) + str::score), 65536 + 1);
    EXPECT_EQ(read_i32(str::at(3) + str::played), 1);
    EXPECT_EQ(read_i32(str::at(3) + str::lost), 1);
    EXPECT_EQ(read_i32(str::at(3) + str::score), -4);
}

// Three teams, teams 0 and 1 sharing the deciding round's top and team 2
// below: both win the round, only those that reach the rounds to win win the
// match, are booked as its winners and are given to the results page.
TEST_F(round_end_test, a_shared_deciding_round_makes_match_winners_only_of_the_teams_that_reach_the_rounds_to_win) {
    // won_before_0 and won_before_1 are the rounds that teams 0 and 1 had won before this one.
    // With two rounds to win, a team that starts at 1 reaches the number through the shared round
    // and one that starts at 0 does not.
    struct share_case {
        const char* name;
        i32 won_before_0, won_before_1;
        u32 match_winners;
    };
    const share_case cases[] = {
        {"team 1 short of the rounds to win", 1, 0, 0b001},
        {"team 0 short of the rounds to win", 0, 1, 0b010},
        {"both reach them", 1, 1, 0b011},
    };
    const u32 slots[] = {3, 7, 11};
    for (const share_case& c : cases) {
        SCOPED_TRACE(c.name);
        watch_pages();
        // The third team is needed for a shared win. With two teams a tie at the top gives mask 0
        // and an undecided round; with team 2 below them, teams 0 and 1 come out as mask 3.
        mem_write32(game_options_block::team_count, 3);
        for (u32 t = 0; t < 3; ++t) {
            mem_write32(menu_state_block::slot_team_table + 4 * t, slots[t]);
            // Both sharing teams start with 1 here in every row, whatever they had won in this
            // match. If the match were decided by these totals, both would reach 2 each time and
            // the first two rows would name a winner too many.
            write_i32(team_totals_record::at(t) + team_totals_record::rounds_won, t == 2 ? 0 : 1);
            // The lasting records add up from match to match, so they are zeroed to make the
            // numbers checked below those of this row's match alone.
            for (u32 field = 0; field < str::size; field += 4) write_i32(str::at(slots[t]) + field, 0);
            write_i32(tsb::at(tsb::team_kills, t), 2);
        }
        write_i32(tsb::at(tsb::team_rounds_won, 0), c.won_before_0);
        write_i32(tsb::at(tsb::team_rounds_won, 1), c.won_before_1);
        write_i32(tsb::at(tsb::team_rounds_won, 2), 0);
        for (u32 n = 0; n < 16; ++n) write_i32(cr::at(n) + cr::x, 0);
        stand(0, 40);
        stand(4, 40);
        stand(8, 20);
        EXPECT_EQ(end(), (names{"record_match_results", "centre_menu_pointer", "open_page_22", "start_fade_dim"}));
        EXPECT_EQ(read_i32(mfw::round_result), mfw::match_over);
        // This count is still that of the round's top, 2 in each row, even where the match has a
        // single winner. The match winners have to be taken from the mask passed on.
        EXPECT_EQ(read_i32(mfw::winner_count), 2);
        ASSERT_EQ(results->count(), 1u);
        EXPECT_EQ(results->calls()[0].registers.eax, c.match_winners);
        EXPECT_EQ(page_masks, (std::vector<u32>{c.match_winners})) << "the results page names the match's winners";
        // Every team of the round's top has its round won.
        EXPECT_EQ(read_i32(tsb::at(tsb::team_rounds_won, 0)), c.won_before_0 + 1);
        EXPECT_EQ(read_i32(tsb::at(tsb::team_rounds_won, 1)), c.won_before_1 + 1);
        EXPECT_EQ(read_i32(tsb::at(tsb::team_rounds_won, 2)), 0);
        for (u32 t = 0; t < 3; ++t) {
            SCOPED_TRACE(t);
            EXPECT_EQ(read_i32(team_totals_record::at(t) + team_totals_record::rounds_won), t == 2 ? 0 : 2);
            // A team that shared the round but is short of the match counts as a loser in its
            // lasting record, the same as team 2. In the first row team 1 gets a lost match and
            // the score 0 + 2.
            const bool won = (c.match_winners >> t) & 1;
            EXPECT_EQ(read_i32(str::at(slots[t]) + str::played), 1);
            EXPECT_EQ(read_i32(str::at(slots[t]) + str::won), won ? 1 : 0);
            EXPECT_EQ(read_i32(str::at(slots[t]) + str::lost), won ? 0 : 1);
            EXPECT_EQ(read_i32(str::at(slots[t]) + str::score), (won ? 65536 : 0) + 2);
        }
        // Both lists are emptied so that the next row's checks, which expect a single page mask
        // and a single call with results, see that row's calls alone.
        trace.clear();
        page_masks.clear();
    }
}

TEST_F(round_end_test, with_one_win_needed_the_results_are_recorded_once_unless_the_option_says_not) {
    watch_pages();
    mem_write32(settings_image::wins_option, 1);
    stand(1, 70);
    // The record starts with 2 wins, 10 kills and 3 losses but a score of 0. After the match the
    // score must be 3 * 65536 + 10 - 3 = 196615, which shows that it is worked out from the whole
    // record and not raised by this match's share.
    write_i32(str::at(3) + str::won, 2);
    write_i32(str::at(3) + str::kills, 10);
    write_i32(str::at(3) + str::losses, 3);
    EXPECT_EQ(end(), (names{"record_match_results", "centre_menu_pointer", "open_page_22", "start_fade_dim"}));
    EXPECT_EQ(read_i32(str::at(3) + str::won), 3);
    EXPECT_EQ(read_i32(str::at(3) + str::score), 3 * 65536 + 10 - 3);
    // The results-not-recorded option leaves the settings image as it is.
    mem_write32(settings_image::record_off_option, 1);
    // Taken after the option is written, so that the write does not count as a change.
    // record_match_results is still called, as the count of 2 below shows; the option makes a
    // difference to what is written, not to whether the call is made.
    guest_memory_snapshot image(settings_image::first, settings_image::first + settings_image::size);
    end();
    EXPECT_EQ(read_i32(mfw::round_result), mfw::match_over);
    EXPECT_EQ(image.writes_outside({}), "");
    EXPECT_EQ(trace.count("record_match_results"), 2u);
}

TEST_F(round_end_test, a_demonstration_ends_its_match_at_the_first_round_won_and_goes_back_to_page_1) {
    watch_pages();
    mem_write32(menu_driver_words::quiet_flag, 1);
    // Nine rounds to win would keep an ordinary match going after this one. For a demonstration
    // the number is not heeded: one won round gives match_over, and page 1 opens in place of the
    // results page.
    mem_write32(settings_image::wins_option, 9);
    stand(2, 70);
    guest_memory_snapshot image(settings_image::first, settings_image::first + settings_image::size);
    EXPECT_EQ(end(), (names{"record_match_results", "centre_menu_pointer", "open_page_1", "start_fade_dim"}));
    EXPECT_EQ(read_i32(mfw::round_result), mfw::match_over);
    EXPECT_EQ(read_i32(menu_driver_words::demo_idle_seconds), 5);
    EXPECT_EQ(image.writes_outside({}), "") << "a demonstration records nothing";
}

TEST_F(round_end_test, the_round_timer_at_minus_1_copies_the_teams_stops_the_round_and_opens_page_1) {
    watch_pages();
    // At -1 the round stops in the same call, without a turn having passed. The camera hold of 40
    // is cleared on the way, so the evaluation does not wait for it.
    write_i32(round_timer::address, -1);
    mem_write32(ts::round_in_play, 1);
    write_i32(ts::camera_hold, 40);
    stand(4, 70);
    write_i32(menu_driver_words::demo_idle_seconds, 30);
    EXPECT_EQ(end(), (names{"copy_teams", "centre_menu_pointer", "open_page_1", "start_fade_dim"}));
    EXPECT_EQ(mem_read32(ts::round_in_play), 0u);
    EXPECT_EQ(mem_read32(ts::camera_hold), 0u);
    EXPECT_EQ(read_i32(mfw::round_result), mfw::round_won);
    // Still the value set above: the 5 seconds belong to the end of a demonstration, not to this
    // way back to page 1.
    EXPECT_EQ(read_i32(menu_driver_words::demo_idle_seconds), 30);
    EXPECT_EQ(mem_read32(round_timer::time_up_flag), 1u);
}

TEST_F(round_end_test, record_match_results_skips_positions_without_a_team_record) {
    mem_write32(game_options_block::team_count, 3);
    write_i32(tsb::at(tsb::team_kills, 2), 5);
    guest_memory_snapshot snapshot;
    reset_register_markers();
    // The mask names position 2 as the winner, but its table entry is -1, so its win and its 5
    // kills must not be written anywhere. The other two positions are still booked, both as
    // losers.
    regs.eax = 0b100;
    ASSERT_TRUE(call_guest(record_match_results));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(snapshot.writes_outside({{str::at(3), str::size}, {str::at(7), str::size}, stack_below()}), "");
    EXPECT_EQ(read_i32(str::at(3) + str::lost), 1);
    EXPECT_EQ(read_i32(str::at(7) + str::lost), 1);
}

TEST_F(round_end_test, count_absent_creatures_counts_a_teams_creatures_off_the_landscape) {
    stand(9, 10);
    stand(11, 10);
    // A team has four creatures. None of team 0 stands, which gives 4; creatures 9 and 11 stand
    // for team 2 (8 to 11), which leaves 2.
    for (auto [team, absent] : {std::pair<u32, u32>{0, 4}, {2, 2}}) {
        reset_register_markers();
        regs.eax = team;
        ASSERT_TRUE(call_guest(count_absent_creatures));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.eax, absent);
    }
}

// menu_tick with the real statistics and end of round: the round's last turn
// is booked before the round is ranked on the same tick, so the kills of the
// deciding turn reach the lasting results.
TEST_F(round_end_test, menu_tick_books_the_deciding_turn_before_the_round_is_evaluated) {
    recording_double options{poll_option_keys};
    // The double stands in for the page opener but still enters page 22, so page_id can be checked
    // at the end as after a real opening.
    recording_double page{open_page_22, 0, [](const recorded_call&) { page_frame::enter_page(22); }};
    mem_write32(settings_image::wins_option, 1);
    mem_write32(menu_state_block::slide_offset, 168);
    write_i32(palette_fader_state::level, 255);
    // The idle time starts at the present tick and is set to 1000 seconds, so it cannot run out
    // during the test and open a demonstration page in place of the one expected.
    write_i32(menu_driver_words::demo_idle_seconds, 1000);
    mem_write32(menu_driver_words::idle_since_tick, 4000);
    for (u32 c = 0; c < 8; ++c) {
        stand(c, 100);
        write_i32(creature_stats_record::at(c) + creature_stats_record::last_health, 100);
        write_i32(creature_stats_record::at(c) + creature_stats_record::state, creature_stats_record::playing);
    }
    // Replaces the tracking_off of SetUp(). With a creature followed, the evaluation has an open
    // turn to book.
    write_i32(turn_tracking_block::tracked_creature, 2);
    write_i32(tsb::at(tsb::team_present, 0), 4);
    write_i32(tsb::at(tsb::team_present, 1), 4);
    // Creature 2's turn takes team 1 off the landscape; the turn code stops
    // the round.
    for (u32 c = 4; c < 8; ++c) {
        write_i32(cr::at(c) + cr::x, 0);
        write_i32(cr::at(c) + cr::health, 0);
    }
    mem_write32(ts::current_creature, 2);
    mem_write32(ts::round_in_play, 0);
    reset_register_markers();
    ASSERT_TRUE(call_guest(menu_tick));
    EXPECT_EQ(page.count(), 1u);
    EXPECT_EQ(page.calls()[0].registers.eax, 1u);
    EXPECT_EQ(read_i32(turn_tracking_block::tracked_creature), turn_tracking_block::held_after(2));
    EXPECT_EQ(read_i32(creature_stats_record::at(2) + creature_stats_record::enemy_kills), 4);
    EXPECT_EQ(read_i32(creature_stats_record::at(2) + creature_stats_record::best_turn_kills), 4);
    EXPECT_EQ(read_i32(str::at(3) + str::won), 1);
    // These 4 kills exist only once the turn has been booked. If the round were ranked first, team
    // 0 would still win as the last one standing, but its record would have 0 kills.
    EXPECT_EQ(read_i32(str::at(3) + str::kills), 4);
    EXPECT_EQ(read_i32(str::at(7) + str::lost), 1);
    EXPECT_EQ(read_i32(str::at(7) + str::losses), 4);
    EXPECT_EQ(read_i32(mfw::round_result), mfw::match_over);
    EXPECT_EQ(read_i32(menu_state_block::page_id), 22);
}

// menu_tick over two ticks as the round's time runs out at a change of turn:
// the turn that ended (creature 2's, which hit creature 5) is booked once; the
// turn passed to creature 5 as the round stopped is not played and not
// booked, whether the tracker had already taken it up (the turn passed at
// once) or not (the turn still to pass, after the camera's zoom); the
// tracking is held, to take that turn up only if the round goes on.
TEST_F(round_end_test, a_round_stopped_by_the_clock_at_a_change_of_turn_books_the_turn_that_ended_only) {
    // current_after_pass is the current creature as the tick begins: 5 when the turn has already
    // gone on, 2 when it has not. held is what tracked_creature must be after the stop, which
    // tells later ticks whether a change of creature is still to come.
    struct stop_case {
        const char* name;
        u32 current_after_pass;
        i32 held;
    };
    const stop_case cases[] = {
        {"passed at once", 5, turn_tracking_block::held_after(turn_tracking_block::no_turn_to_pass)},
        {"still to pass", 2, turn_tracking_block::held_after(2)},
    };
    for (const stop_case& c : cases) {
        SCOPED_TRACE(c.name);
        recording_double options{poll_option_keys};
        recording_double page{open_page_21, 0, [](const recorded_call&) { page_frame::enter_page(21); }};
        namespace cs = creature_stats_record;
        for (u32 n = 0; n < 8; ++n) {
            stand(n, 100);
            for (u32 field = 0; field < cs::size; field += 4) write_i32(cs::at(n) + field, 0);
            write_i32(cs::at(n) + cs::last_health, 100);
            write_i32(cs::at(n) + cs::state, cs::playing);
        }
        // Team 0 wins the round in both rows, with 400 health against 360. Without this reset the
        // second row would give it a second won round, the match would be over and page 22 would
        // open, which the double for page 21 would not see.
        write_i32(tsb::at(tsb::team_rounds_won, 0), 0);
        mem_write32(menu_state_block::page_id, 0);
        mem_write32(menu_state_block::slide_offset, 168);
        write_i32(palette_fader_state::level, 255);
        write_i32(menu_driver_words::demo_idle_seconds, 1000);
        mem_write32(menu_driver_words::idle_since_tick, 4000);
        mem_write32(ts::game_tick_count, 4000);
        write_i32(turn_tracking_block::tracked_creature, 2);
        // The turn has to start before the clock's 4000, since the tracker holds a turn whose
        // start lies ahead of the clock.
        write_i32(turn_tracking_block::tracked_since_tick, 3900);
        write_i32(tsb::at(tsb::team_present, 0), 4);
        write_i32(tsb::at(tsb::team_present, 1), 4);
        // Creature 2's turn ends with creature 5 hit; the turn passes with
        // less than a second of round time left.
        write_i32(cr::at(5) + cr::health, 60);
        mem_write32(ts::current_creature, c.current_after_pass);
        mem_write32(ts::turn_passed_flag, 1);
        mem_write32(ts::round_in_play, 1);
        write_i32(round_timer::address, 30);
        // The second tick runs with the round already stopped and evaluated. It would show a turn
        // booked twice, or a page opened twice, in the counts below.
        for (int tick = 0; tick < 2; ++tick) {
            reset_register_markers();
            ASSERT_TRUE(call_guest(menu_tick));
            mem_write32(ts::game_tick_count, mem_read32(ts::game_tick_count) + 1);
        }
        EXPECT_EQ(mem_read32(ts::round_in_play), 0u);
        EXPECT_EQ(page.count(), 1u);
        EXPECT_EQ(read_i32(turn_tracking_block::tracked_creature), c.held);
        EXPECT_EQ(read_i32(cs::at(2) + cs::turns), 1);
        EXPECT_EQ(read_i32(cs::at(2) + cs::enemies_hit), 1);
        // Creature 5 went from 100 to 60 health, so the turn of creature 2 is worth 40 damage
        // whichever way it was booked.
        EXPECT_EQ(read_i32(cs::at(2) + cs::damage_dealt), 40);
        EXPECT_EQ(read_i32(cs::at(5) + cs::times_hit), 1);
        EXPECT_EQ(read_i32(cs::at(5) + cs::turns), 0) << "the turn passed as the round stopped is never booked";
        for (u32 n = 0; n < 8; ++n) {
            if (n != 2) {
                EXPECT_EQ(read_i32(cs::at(n) + cs::turns), 0) << n;
            }
        }
    }
}

}  // namespace
