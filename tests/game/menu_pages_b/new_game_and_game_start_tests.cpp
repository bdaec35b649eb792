// The start of a match and of its rounds, with the real round timer, creature
// statistics reset and tool stock routines: the team slots from the chosen
// mask (a scenario's opponent, a demonstration's records 16 to 19, a mask
// with too few bits), the match's counters reset, and each round's tool
// stock, flags, turn length and 5 to 10 stirs of the landscape seed.
#include <deque>
#include <string>
#include <vector>

#include "game/ai/computer_player.h"
#include "game/ai/entries.h"
#include "game/main/entries.h"
#include "game/main/game_options.h"
#include "game/main/movie_table.h"
#include "game/main/round_globals.h"
#include "game/menu_pages_a/scenario_record.h"
#include "game/main/tool_stock_table.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/chosen_teams.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/creature_stats_record.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/match_flow_words.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/menu_pages_b/round_timer.h"
#include "game/menu_pages_b/team_stats_block.h"
#include "game/system/entries.h"
#include "tests/game/main/main_doubles.h"
#include "tests/game/menu_pages_b/match_flow_support.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace go = game_options_block;
namespace ts = turn_state_block;
namespace tsb = team_stats_block;
namespace ttb = turn_tracking_block;
namespace mfw = match_flow_words;
namespace ct = chosen_teams;
using names = std::vector<std::string>;

// Fixture for new_game and start_game_from_settings. Random draws are answered from queues a test
// fills, so a run is repeatable; the routines whose effects the tests check run for real and are
// just noted in the trace. SetUp gives the settings the expected numbers come from.
class game_start_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        // Keeps the slots as they stand when copy_teams is called, so a test can tell that they
        // were filled before the copy and not merely by the end of the run.
        trace.watch(copy_teams, "copy_teams", 0, [this](const recorded_call&) { slots_at_copy = slots(); });
        trace.watch(setup_scenario, "setup_scenario", 0,
                    [this](const recorded_call& c) { scenario_arguments.push_back(c.registers.eax); });
        // The two bounds arrive in eax and edx and are recorded; the answer goes back in eax. An
        // empty queue answers 0.
        trace.watch(random_range, "random_range", 0, [this](const recorded_call& c) {
            random_calls.push_back({c.registers.eax, c.registers.edx});
            regs.eax = next(random_results);
        });
        // One routine serves two kinds of draw, told apart by edx: 10 is a bound from 5 to 10,
        // anything else must be a stir from 0 to 32767. With both queues empty a round start gets
        // the bound 5 and stirs of 1000, so the seed grows by 5000.
        trace.watch(ai_random_range, "ai_random_range", 0, [this](const recorded_call& c) {
            // The bound of the stirs, or a stir.
            if (c.registers.edx == 10) {
                EXPECT_EQ(c.registers.eax, 5u);
                regs.eax = next(stir_bounds, 5);
            } else {
                EXPECT_EQ(c.registers.eax, 0u);
                EXPECT_EQ(c.registers.edx, 32767u);
                regs.eax = next(stirs, 1000);
            }
        });
        // These run for real and are noted under the short names that the expected traces and
        // trace.count use; a changed name has to change there too.
        for (auto [slot, name] : {std::pair<recompiled_fn*, const char*>{&clear_team_tool_counts, "clear"},
                                  {&set_team_tool_counts, "set"},
                                  {&add_team_tool_counts, "add"},
                                  {&reset_creature_stats, "reset_creature_stats"},
                                  {&reset_match_time, "reset_match_time"},
                                  {&round_timer_set, "round_timer_set"},
                                  {&start_game_from_settings, "start_game_from_settings"}})
            trace.pass(*slot, name);
        // The tests' timer and turn values follow from these two: 5 gives a round timer of 15250
        // (5 * 3000 + 250) and 30 a turn length of 1500 (30 * 50).
        mem_write32(settings_image::round_time_option, 5);
        mem_write32(settings_image::turn_time_option, 30);
        // Tool 0 unlimited, tool 1 three a round, tool 21 one.
        write_i32(settings_image::tool_amounts, -1);
        // The amounts are one 32-bit word a tool, so tool 1 is 4 bytes on; tool 21 has a word of
        // its own.
        write_i32(settings_image::tool_amounts + 4, 3);
        write_i32(settings_image::tool_21_count, 1);
        mem_write32(go::landscape_seed, 0x10000);
    }
    // Takes the front answer out of the queue, or gives `otherwise` once it is empty, so a test
    // queues just the draws it cares about. Answers left over stay for the next run in the same
    // test.
    static u32 next(std::deque<u32>& queue, u32 otherwise = 0) {
        if (queue.empty()) return otherwise;
        const u32 v = queue.front();
        queue.pop_front();
        return v;
    }
    // Calls a guest routine and checks that it leaves the registers other than eax as they were. A
    // failed ASSERT_TRUE returns from run alone; the test that called it goes on.
    void run(recompiled_fn fn) {
        reset_register_markers();
        ASSERT_TRUE(call_guest(fn));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    // The record number in each of the four team slots, read as signed because -1 marks an empty
    // slot.
    static std::vector<i32> slots() {
        std::vector<i32> s;
        for (u32 t = 0; t < 4; ++t) s.push_back(read_i32(menu_state_block::slot_team_table + 4 * t));
        return s;
    }

    call_trace trace;
    // Answers still to be given, front first: random_range's, then ai_random_range's bounds and
    // its stirs.
    std::deque<u32> random_results, stir_bounds, stirs;
    std::vector<std::pair<u32, u32>> random_calls;
    std::vector<u32> scenario_arguments;
    // Overwritten at each copy_teams call, so it holds the slots of the latest one.
    std::vector<i32> slots_at_copy;
};

// The match's words start out dirty, so that a reset new_game left out would show. The mask has
// bits 2, 5 and 9, which must land in slots 0, 1 and 2 in that order.
TEST_F(game_start_test, new_game_gives_the_chosen_records_in_increasing_order_and_resets_the_match) {
    mem_write32(ct::chosen_team_mask, (1u << 2) | (1u << 5) | (1u << 9));
    mem_write32(ct::chosen_team_count, 3);
    for (u32 t = 0; t < 4; ++t) {
        // A stale record in all four slots: the -1 expected in slot 3 has to be written by
        // new_game.
        mem_write32(menu_state_block::slot_team_table + 4 * t, 11);
        for (u32 a : {tsb::team_rounds_won, tsb::team_kills, tsb::team_losses}) mem_write32(tsb::at(a, t), 9);
        mem_write32(team_totals_record::at(t) + team_totals_record::rounds_won, 4);
    }
    mem_write32(creature_stats_record::at(6) + creature_stats_record::turns, 12);
    mem_write32(creature_stats_record::at(6) + creature_stats_record::state, 2);
    mem_write32(mfw::match_round_count, 7);
    mem_write32(round_timer::match_ticks_played, 4000);
    run(new_game);
    // The order matters: the statistics and match time are reset before the first round starts,
    // and the tool stock is set before the teams are copied. The eleven ai_random_range calls are
    // six bounds and five stirs. The timer is set twice, before the round start and as its last
    // traced step.
    EXPECT_EQ(trace.names(),
              (names{"clear", "reset_creature_stats", "reset_match_time", "round_timer_set", "start_game_from_settings",
                     "set", "copy_teams", "ai_random_range", "ai_random_range", "ai_random_range", "ai_random_range",
                     "ai_random_range", "ai_random_range", "ai_random_range", "ai_random_range", "ai_random_range",
                     "ai_random_range", "ai_random_range", "round_timer_set"}));
    EXPECT_EQ(slots(), (std::vector<i32>{2, 5, 9, -1}));
    EXPECT_EQ(slots_at_copy, slots());
    EXPECT_EQ(mem_read32(go::team_count), 3u);
    for (u32 t = 0; t < 4; ++t) {
        for (u32 a : {tsb::team_rounds_won, tsb::team_kills, tsb::team_losses}) EXPECT_EQ(read_i32(tsb::at(a, t)), 0);
        EXPECT_EQ(read_i32(team_totals_record::at(t) + team_totals_record::rounds_won), 0);
    }
    EXPECT_EQ(read_i32(creature_stats_record::at(6) + creature_stats_record::turns), 0);
    EXPECT_EQ(read_i32(creature_stats_record::at(6) + creature_stats_record::state), creature_stats_record::playing);
    // The old 7 is dropped to 0 and the round start then counts the first round, hence 1.
    EXPECT_EQ(read_i32(mfw::match_round_count), 1);
    EXPECT_EQ(read_i32(round_timer::match_ticks_played), 0);
    EXPECT_EQ(read_i32(round_timer::address), 15250);
    EXPECT_EQ(mem_read32(go::landscape_reuse_block), 1u);
    EXPECT_EQ(mem_read32(movie_table::movie_request), 1u);
    // The first round's stock: from the settings.
    EXPECT_EQ(read_i32(tool_stock_table::at(2, 0)), -1);
    EXPECT_EQ(read_i32(tool_stock_table::at(2, 1)), 3);
    EXPECT_EQ(read_i32(tool_stock_table::at(2, 21)), 1);
    // Outside a demonstration random_range is not drawn from at all.
    EXPECT_TRUE(random_calls.empty());
}

// The player picks one record, here 4; new_game adds bit 19 to the mask and raises the count from
// 1 to 2, so the usual search from the low bits puts the player in slot 0 and the opponent in slot
// 1.
TEST_F(game_start_test, a_scenario_plays_the_players_record_against_record_19) {
    mem_write32(round_globals_block::scenario_mode_flag, 1);
    mem_write32(scenario_record::scenario_number, 13);
    mem_write32(ct::chosen_team_mask, 1u << 4);
    mem_write32(ct::chosen_team_count, 1);
    for (u32 t = 0; t < 2; ++t) mem_write32(team_totals_record::at(t) + team_totals_record::rounds_won, 3);
    run(new_game);
    EXPECT_EQ(mem_read32(ct::chosen_team_count), 2u);
    EXPECT_EQ(mem_read32(ct::chosen_team_mask), (1u << 4) | (1u << 19));
    EXPECT_EQ(mem_read32(go::team_count), 2u);
    EXPECT_EQ(slots(), (std::vector<i32>{4, 19, -1, -1}));
    EXPECT_EQ(scenario_arguments, (std::vector<u32>{13}));
    // The next round clears the scenario's two rounds-won words again.
    write_i32(tsb::at(tsb::team_rounds_won, 0), 1);
    write_i32(tsb::at(tsb::team_rounds_won, 1), 2);
    // Team 2 is outside the scenario's pair: its 5 must outlast the clearing of teams 0 and 1.
    write_i32(tsb::at(tsb::team_rounds_won, 2), 5);
    write_i32(team_totals_record::at(1) + team_totals_record::rounds_won, 2);
    run(start_game_from_settings);
    EXPECT_EQ(read_i32(tsb::at(tsb::team_rounds_won, 0)), 0);
    EXPECT_EQ(read_i32(tsb::at(tsb::team_rounds_won, 1)), 0);
    EXPECT_EQ(read_i32(tsb::at(tsb::team_rounds_won, 2)), 5);
    EXPECT_EQ(read_i32(team_totals_record::at(1) + team_totals_record::rounds_won), 0);
    // One call for new_game's first round and one for the round started directly, both with the
    // scenario number in eax.
    EXPECT_EQ(scenario_arguments, (std::vector<u32>{13, 13}));
}

TEST_F(game_start_test, a_demonstration_draws_its_team_count_and_takes_records_16_to_19_in_turn) {
    mem_write32(menu_driver_words::quiet_flag, 1);
    mem_write32(go::long_round_flag, 1);  // no long-round draw
    // The first draw, from 2 to 4, is the team count: 3. The second, from 0 to 3, is where to
    // start among the four records: 16 + 2 = 18, then 19, then round again to 16.
    random_results = {3, 2};
    run(new_game);
    EXPECT_EQ(random_calls, (std::vector<std::pair<u32, u32>>{{2, 4}, {0, 3}}));
    EXPECT_EQ(mem_read32(ct::chosen_team_count), 3u);
    EXPECT_EQ(slots(), (std::vector<i32>{18, 19, 16, -1}));
    // The round time setting of 5 is not used here: 6250 is 2 * 3000 + 250.
    EXPECT_EQ(read_i32(round_timer::address), 6250);
}

// The search for chosen records looks at bits 0 to 19 and must stop there even when fewer bits are
// set than the count asks for.
TEST_F(game_start_test, a_mask_with_too_few_bits_ends_the_search_and_leaves_the_other_positions_empty) {
    struct mask_case {
        u32 mask, count;
        std::vector<i32> slots;
    };
    const mask_case cases[] = {
        {1, 2, {0, -1, -1, -1}},
        {0, 2, {-1, -1, -1, -1}},
        {(1u << 19) | (1u << 25), 3, {19, -1, -1, -1}},  // nothing from bit 20 up
        {(1u << 3) | (1u << 17), 4, {3, 17, -1, -1}},
    };
    // The cases share guest memory, so each starts from the slots of the one before: in the
    // second, slot 0 has to go from 0 back to -1.
    for (const mask_case& c : cases) {
        SCOPED_TRACE(c.mask);
        mem_write32(ct::chosen_team_mask, c.mask);
        mem_write32(ct::chosen_team_count, c.count);
        run(new_game);
        EXPECT_EQ(slots(), c.slots);
        // The team count stays as asked for, even when fewer records were found: mask 1 with count
        // 2 leaves one slot filled and a count of 2.
        EXPECT_EQ(mem_read32(go::team_count), c.count);
    }
}

// Values from a round before are put in first, each different from what the round start must
// leave; the tracked creature is -2, for example, as -1 is the expected reset value.
TEST_F(game_start_test, each_round_sets_its_flags_turn_length_and_timer_and_counts_itself) {
    write_i32(mfw::round_result, 3);
    write_i32(round_timer::extra_time_used, 1);
    write_i32(round_timer::time_up_flag, 1);
    write_i32(ttb::tracked_creature, -2);
    write_i32(ttb::tracked_since_tick, 800);
    write_i32(ttb::turn_event_seen, 1);
    write_i32(computer_player::creature, 5);
    write_i32(ts::turn_counter, 44);
    write_i32(mfw::match_round_count, 1);
    run(start_game_from_settings);
    EXPECT_EQ(read_i32(mfw::round_result), 0);
    EXPECT_EQ(read_i32(round_timer::extra_time_used), 0);
    EXPECT_EQ(read_i32(round_timer::time_up_flag), 0);
    EXPECT_EQ(read_i32(round_timer::address), 15250) << "set after extra time was cleared";
    EXPECT_EQ(read_i32(ts::turn_length), 1500);
    EXPECT_EQ(read_i32(ts::turn_counter), 0);
    EXPECT_EQ(read_i32(ts::round_in_play), 1);
    EXPECT_EQ(read_i32(go::round_start_request), 1);
    EXPECT_EQ(read_i32(go::landscape_source), 1);
    EXPECT_EQ(read_i32(computer_player::creature), -1);
    EXPECT_EQ(read_i32(ttb::tracked_creature), -1);
    EXPECT_EQ(read_i32(ttb::tracked_since_tick), 0);
    EXPECT_EQ(read_i32(ttb::turn_event_seen), 0);
    EXPECT_EQ(read_i32(mfw::match_round_count), 2);
    EXPECT_EQ(trace.count("copy_teams"), 1u);
    EXPECT_EQ(trace.count("setup_scenario"), 0u);
}

// Tool 1 has 2 left and the settings give 3 a round: set makes it 3, add makes it 5, and neither
// leaves 2. The restart flag changes the outcome only together with carry-over, where it stops the
// round's amount from being added a second time.
TEST_F(game_start_test, the_tool_stock_is_set_added_to_or_kept_after_a_restart) {
    struct stock_case {
        const char* name;
        u32 restart, carry_over;
        i32 tool_1_after;  // from 2 left in the round before
        // The routine expected to run, by its trace name; null when the stock is kept and neither
        // may run.
        const char* routine;
    };
    const stock_case cases[] = {
        {"afresh", 0, 0, 3, "set"},
        {"carried over", 0, 1, 5, "add"},
        {"restart, afresh", 1, 0, 3, "set"},
        {"restart, carried over: kept", 1, 1, 2, nullptr},
    };
    for (const stock_case& c : cases) {
        SCOPED_TRACE(c.name);
        for (u32 team = 0; team < 4; ++team) write_i32(tool_stock_table::at(team, 1), 2);
        mem_write32(go::fresh_match_flag, c.restart);
        mem_write32(settings_image::stock_carry_over_option, c.carry_over);
        // The trace goes on counting through all the cases, so each compares with the counts taken
        // just before its run.
        const u32 sets = trace.count("set"), adds = trace.count("add");
        const i32 rounds = read_i32(mfw::match_round_count);
        const u32 seed = mem_read32(go::landscape_seed);
        run(start_game_from_settings);
        for (u32 team = 0; team < 4; ++team) EXPECT_EQ(read_i32(tool_stock_table::at(team, 1)), c.tool_1_after);
        EXPECT_EQ(trace.count("set") - sets + trace.count("add") - adds, c.routine ? 1u : 0u);
        if (c.routine) {
            // The comparison goes through std::string because two const char pointers would
            // compare by address.
            EXPECT_EQ(trace.count(c.routine), (c.routine == std::string("set") ? sets : adds) + 1);
        }
        // The round start uses the flag up, so the round after it is handled as an ordinary one.
        EXPECT_EQ(mem_read32(go::fresh_match_flag), 0u);
        EXPECT_EQ(read_i32(mfw::match_round_count), rounds + 1) << "a restarted round counts as a further one";
        EXPECT_NE(mem_read32(go::landscape_seed), seed) << "the seed is stirred on every round start";
    }
}

// A new bound is drawn before each stir and compared with the stirs made so far, so the loop ends
// at the first bound not above that number. Bounds 9, 6, 7, 5, 8, 5 pass for n = 0 to 4 and stop
// at n = 5.
TEST_F(game_start_test, the_landscape_seed_gets_as_many_stirs_as_the_bound_drawn_before_each) {
    struct stir_case {
        std::deque<u32> bounds;
        u32 stirs;
    };
    const stir_case cases[] = {
        {{5, 5, 5, 5, 5, 5}, 5},
        {{10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10}, 10},
        {{9, 6, 7, 5, 8, 5, 10}, 5},      // n = 5 meets the sixth bound, 5
        {{5, 10, 10, 10, 10, 10, 6}, 6},  // stops at the bound 6
    };
    for (const stir_case& c : cases) {
        SCOPED_TRACE(c.stirs);
        // Both queues are filled afresh, as a case can leave answers unused: the third has a
        // seventh bound that is not drawn.
        stir_bounds = c.bounds;
        stirs.clear();
        for (u32 n = 0; n < 10; ++n) stirs.push_back(100 * (n + 1));
        // Near the top of 32 bits, so that ten stirs wrap: 100 + 200 + ... + 1000 = 5500 is more
        // than the 4096 left and the seed ends at 1404.
        mem_write32(go::landscape_seed, 0xfffff000);
        const u32 before = trace.count("ai_random_range");
        run(start_game_from_settings);
        // A bound and a value for each stir, and the last bound that ends the loop: 11 calls for 5
        // stirs, 21 for 10.
        EXPECT_EQ(trace.count("ai_random_range") - before, 2 * c.stirs + 1);
        EXPECT_EQ(mem_read32(go::landscape_seed), 0xfffff000 + 100 * c.stirs * (c.stirs + 1) / 2);
    }
}

}  // namespace
