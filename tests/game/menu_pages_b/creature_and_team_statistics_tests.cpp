// The match statistics booked per turn, tick by tick through track_turn_stats
// with the real record_turn_stats: the first check of a round, a turn that
// books nothing until the current creature changes, creatures gone from the
// landscape or killed as team losses and kills (once each, in the turn they
// fell, never a team's empty places), hits, damage, deaths and kills of the
// creature records (self-damage, a health gain, the best turn), a stopped
// round's turn left open until the evaluation books it, a round left through
// the menu, the tracking held after a stop and taken up again when the round
// goes on, and the reset for a new match.
#include <algorithm>
#include <vector>

#include "game/main/creature_record.h"
#include "game/main/game_options.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_b/creature_stats_record.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/team_stats_block.h"
#include "game/menu_pages_b/turn_tracking.h"
#include "game/physics/speech_globals.h"
#include "tests/game/menu_pages_b/match_flow_support.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace cr = creature_record;
namespace cs = creature_stats_record;
namespace ts = turn_state_block;
namespace tsb = team_stats_block;
namespace ttb = turn_tracking_block;

constexpr i32 px = 512;

class statistics_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        mem_write32(game_options_block::team_count, 3);
        for (u32 c = 0; c < 16; ++c) set_up_creature(c, true, c < 12);
        mem_write32(ts::game_tick_count, 500);
        start_round(1);  // creature 1 (team 0) is followed
    }
    // Creature c as a round's set-up leaves it: with 100 health, on the
    // landscape or not, playing or not.
    static void set_up_creature(u32 c, bool on_landscape, bool playing) {
        write_i32(cr::at(c) + cr::x, on_landscape ? (30 + 55 * static_cast<i32>(c)) * px : 0);
        write_i32(cr::at(c) + cr::health, 100);
        write_i32(cs::at(c) + cs::last_health, 100);
        write_i32(cs::at(c) + cs::state, playing ? cs::playing : cs::not_playing);
    }
    // A round in play from its first check, creature `first` followed.
    void start_round(u32 first) {
        mem_write32(ts::round_in_play, 1);
        write_i32(ttb::tracked_creature, ttb::first_check);
        mem_write32(ts::current_creature, first);
        track();
    }
    // One tick of the tracker, the clock moving on.
    i32 track() {
        reset_register_markers();
        EXPECT_TRUE(call_guest(track_turn_stats));
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
        mem_write32(ts::game_tick_count, mem_read32(ts::game_tick_count) + 1);
        return static_cast<i32>(regs.eax);
    }
    // The turn of the followed creature ends: the next one takes over.
    void next_turn(u32 creature) {
        mem_write32(ts::current_creature, creature);
        track();
    }
    // The stopped round's evaluation, as end_of_round begins it.
    static void evaluate() { book_turn_before_evaluation(end_of_round_address); }
    static i32 stat(u32 c, u32 field) { return read_i32(cs::at(c) + field); }
    static i32 team(u32 array, u32 t) { return read_i32(tsb::at(array, t)); }
    static void hurt(u32 c, i32 health) { write_i32(cr::at(c) + cr::health, health); }
    static void remove(u32 c) { write_i32(cr::at(c) + cr::x, 0); }
};

TEST_F(statistics_test, the_first_check_counts_who_stands_and_a_turn_books_nothing_until_the_creature_changes) {
    for (u32 t = 0; t < 4; ++t) EXPECT_EQ(team(tsb::team_present, t), 4);
    EXPECT_EQ(read_i32(ttb::tracked_creature), 1);
    EXPECT_EQ(read_i32(ttb::tracked_since_tick), 500);
    hurt(6, 60);
    write_i32(speech_words::parameter_match, 1);
    guest_memory_snapshot snapshot;
    EXPECT_EQ(track(), 1);
    EXPECT_EQ(snapshot.writes_outside({{ttb::turn_event_seen, 4}, {ts::game_tick_count, 4}, stack_below()}), "");
    EXPECT_EQ(read_i32(ttb::turn_event_seen), 1);
    write_i32(speech_words::parameter_match, 0);
    EXPECT_EQ(stat(1, cs::turns), 0);
    next_turn(5);
    EXPECT_EQ(stat(1, cs::turns), 1);
    EXPECT_EQ(stat(1, cs::event_turns), 1);
    EXPECT_EQ(stat(1, cs::damage_dealt), 40);
    EXPECT_EQ(read_i32(ttb::tracked_creature), 5);
    EXPECT_EQ(read_i32(ttb::turn_event_seen), 0);
    EXPECT_EQ(read_i32(ttb::tracked_since_tick), 502);
    next_turn(9);
    EXPECT_EQ(stat(5, cs::event_turns), 0) << "the flag is seen afresh in every turn";
    // The next round's first check counts only who stands: team 0 short of
    // one, team 1's creature 6 on the landscape without health.
    remove(2);
    hurt(6, 0);
    start_round(0);
    EXPECT_EQ(team(tsb::team_present, 0), 3);
    EXPECT_EQ(team(tsb::team_present, 1), 3);
    EXPECT_EQ(team(tsb::team_present, 2), 4);
}

TEST_F(statistics_test, creatures_gone_from_the_landscape_are_losses_of_their_teams_and_kills_of_the_turns_team) {
    // In creature 1's turn: one of team 1 and one of team 2 gone, and one of
    // team 0 itself.
    remove(5);
    remove(10);
    remove(2);
    next_turn(4);
    EXPECT_EQ(team(tsb::team_losses, 0), 1);
    EXPECT_EQ(team(tsb::team_losses, 1), 1);
    EXPECT_EQ(team(tsb::team_losses, 2), 1);
    EXPECT_EQ(team(tsb::team_kills, 0), 2);
    EXPECT_EQ(team(tsb::team_kills, 1), 0);
    EXPECT_EQ(team(tsb::team_present, 0), 3);
    EXPECT_EQ(team(tsb::team_present, 1), 3);
    EXPECT_EQ(team(tsb::team_present, 2), 3);
    EXPECT_EQ(team(tsb::team_present, 3), 4) << "a position that does not play is not booked";
}

// Rounds of a match booked turn by turn: in each step some creatures lose
// their health or leave the landscape, then the next creature's turn starts
// or the round stops.
struct turn_step {
    std::vector<u32> killed, removed;
    i32 next;  // the next turn's creature, or stop
};
constexpr i32 stop = -1;
struct booking_case {
    const char* name;
    u32 teams;
    std::vector<u32> roster;  // the creatures on the landscape at each round's start
    u32 first;                // whose turn comes first
    std::vector<std::vector<turn_step>> rounds;
    i32 losses[4], kills[4];
};

TEST_F(statistics_test, a_match_books_each_creature_that_fell_once_in_the_turn_it_fell) {
    const std::vector<u32> one_and_four = {0, 4, 5, 6, 7};
    const booking_case cases[] = {
        {"a team of one beside a team of four, nobody dying in two rounds",
         2,
         one_and_four,
         0,
         {{{{}, {}, 4}, {{}, {}, 0}, {{}, {}, 5}, {{}, {}, stop}}, {{{}, {}, 4}, {{}, {}, 0}, {{}, {}, stop}}},
         {0, 0},
         {0, 0}},
        {"killed in one turn, gone from the landscape in the next: once, for the killer's team",
         2,
         one_and_four,
         0,
         {{{{5}, {}, 4}, {{}, {5}, 0}, {{}, {}, 6}, {{}, {}, stop}}},
         {0, 1},
         {1, 0}},
        {"killed in the turn that decides the round, still on the landscape as it stops",
         2,
         one_and_four,
         0,
         {{{{}, {}, 4}, {{}, {}, 0}, {{4, 5, 6, 7}, {}, stop}}},
         {0, 4},
         {4, 0}},
        {"each round booked afresh; one fallen in its own team's turn is no kill",
         2,
         one_and_four,
         0,
         {{{{6}, {}, 4}, {{}, {7}, 0}, {{}, {}, stop}}, {{{}, {}, 4}, {{0}, {}, stop}}},
         {1, 2},
         {1, 1}},
        {"three teams: killed in team 0's turn, gone in team 1's",
         3,
         {0, 4, 8, 9},
         0,
         {{{{8}, {}, 4}, {{}, {8}, 9}, {{}, {}, stop}}},
         {0, 0, 1},
         {1, 0, 0}},
    };
    for (const booking_case& c : cases) {
        SCOPED_TRACE(c.name);
        mem_write32(game_options_block::team_count, c.teams);
        for (u32 a = tsb::first; a < tsb::first + tsb::size; a += 4) mem_write32(a, 0);
        for (const std::vector<turn_step>& round : c.rounds) {
            for (u32 n = 0; n < 16; ++n) {
                const bool on = std::find(c.roster.begin(), c.roster.end(), n) != c.roster.end();
                set_up_creature(n, on, on);
            }
            start_round(c.first);
            for (const turn_step& step : round) {
                for (u32 n : step.killed) hurt(n, 0);
                for (u32 n : step.removed) remove(n);
                if (step.next == stop) {
                    const i32 followed = read_i32(ttb::tracked_creature);
                    mem_write32(ts::round_in_play, 0);
                    EXPECT_EQ(track(), followed) << "the turn awaits the round's evaluation";
                    evaluate();
                    EXPECT_EQ(read_i32(ttb::tracked_creature), ttb::held_after(static_cast<u32>(followed)));
                } else {
                    next_turn(static_cast<u32>(step.next));
                }
            }
        }
        for (u32 t = 0; t < 4; ++t) {
            EXPECT_EQ(team(tsb::team_losses, t), c.losses[t]) << "team " << t;
            EXPECT_EQ(team(tsb::team_kills, t), c.kills[t]) << "team " << t;
        }
    }
}

TEST_F(statistics_test, hits_damage_and_deaths_of_one_turn_with_self_damage_and_a_health_gain) {
    hurt(1, 80);   // the acting creature hurts itself
    hurt(2, 0);    // and kills a team mate
    hurt(4, 0);    // an enemy killed
    hurt(9, 130);  // an enemy gains health
    hurt(13, 0);   // beyond the playing teams: never looked at
    next_turn(4);
    EXPECT_EQ(stat(1, cs::times_hit), 1);
    EXPECT_EQ(stat(1, cs::damage_taken), 20);
    EXPECT_EQ(stat(2, cs::deaths), 1);
    EXPECT_EQ(stat(2, cs::times_killed), 1);
    EXPECT_EQ(stat(2, cs::state), cs::killed);
    EXPECT_EQ(stat(4, cs::state), cs::killed);
    EXPECT_EQ(stat(4, cs::damage_taken), 100);
    EXPECT_EQ(stat(9, cs::times_hit), 1);
    EXPECT_EQ(stat(9, cs::damage_taken), -30);
    EXPECT_EQ(stat(9, cs::last_health), 130);
    EXPECT_EQ(stat(1, cs::enemies_hit), 2);
    EXPECT_EQ(stat(1, cs::damage_dealt), 100 - 30);
    EXPECT_EQ(stat(1, cs::enemy_kills), 1) << "the team mate gives no kill";
    EXPECT_EQ(stat(1, cs::best_turn_kills), 1);
    EXPECT_EQ(stat(13, cs::deaths), 0);
    EXPECT_EQ(stat(13, cs::last_health), 100);
    // A killed creature is booked once.
    next_turn(1);
    EXPECT_EQ(stat(4, cs::deaths), 1);
    EXPECT_EQ(stat(4, cs::turns), 1);
}

TEST_F(statistics_test, the_best_turn_keeps_the_most_kills_of_one_turn) {
    hurt(4, 0);
    next_turn(4);
    next_turn(1);
    for (u32 c : {5u, 8u, 9u}) hurt(c, 0);
    next_turn(6);
    next_turn(1);
    for (u32 c : {6u, 10u}) hurt(c, 0);
    next_turn(11);
    EXPECT_EQ(stat(1, cs::enemy_kills), 6);
    EXPECT_EQ(stat(1, cs::best_turn_kills), 3);
    EXPECT_EQ(stat(1, cs::turns), 3);
}

// The round stops in the middle of creature 1's turn (the turn code, or the
// clock): the turn stays open while the landscape settles, whoever becomes
// current meanwhile, and the evaluation books it once with all that
// happened; after it, nothing more is booked while the round stays stopped,
// the menu open or not.
TEST_F(statistics_test, a_stopped_round_keeps_its_turn_open_until_the_evaluation_books_it_once) {
    hurt(7, 50);
    mem_write32(ts::round_in_play, 0);
    EXPECT_EQ(track(), 1);
    EXPECT_EQ(stat(1, cs::turns), 0);
    EXPECT_EQ(stat(7, cs::times_hit), 0);
    // While it settles: creature 7 falls off the landscape, creature 9 is
    // hit and becomes current, the event flag is seen.
    remove(7);
    hurt(9, 70);
    mem_write32(ts::current_creature, 9);
    write_i32(speech_words::parameter_match, 1);
    EXPECT_EQ(track(), 1);
    EXPECT_EQ(team(tsb::team_losses, 1), 0);
    write_i32(speech_words::parameter_match, 0);
    evaluate();
    EXPECT_EQ(read_i32(ttb::tracked_creature), ttb::held_after(1));
    EXPECT_EQ(read_i32(ttb::turn_event_seen), 0);
    EXPECT_EQ(stat(1, cs::turns), 1);
    EXPECT_EQ(stat(1, cs::event_turns), 1);
    EXPECT_EQ(stat(1, cs::enemies_hit), 2);
    EXPECT_EQ(stat(1, cs::damage_dealt), 50 + 30);
    EXPECT_EQ(stat(9, cs::turns), 0);
    EXPECT_EQ(team(tsb::team_losses, 1), 1);
    EXPECT_EQ(team(tsb::team_kills, 0), 1);
    for (u32 menu : {0u, 1u}) {
        SCOPED_TRACE(menu);
        mem_write32(game_options_block::menu_open_flag, menu);
        hurt(9, 10);
        guest_memory_snapshot snapshot;
        EXPECT_EQ(track(), ttb::held_after(1));
        evaluate();
        EXPECT_EQ(snapshot.writes_outside({{ts::game_tick_count, 4}, stack_below()}), "");
    }
}

// A round left through the menu in the middle of a turn (its play stopped
// with a menu page up) is never evaluated: the tracker books the turn at
// once, and holds the tracking.
TEST_F(statistics_test, a_round_left_through_the_menu_books_its_turn_at_once) {
    hurt(6, 25);
    mem_write32(game_options_block::menu_open_flag, 1);
    mem_write32(ts::round_in_play, 0);
    EXPECT_EQ(track(), ttb::held_after(1));
    EXPECT_EQ(stat(1, cs::turns), 1);
    EXPECT_EQ(stat(1, cs::damage_dealt), 75);
    EXPECT_EQ(read_i32(ttb::turn_event_seen), 0);
}

// Held tracking after a round's stop: while the round stays stopped or a
// menu page is up nothing happens; once the round goes on with the menu
// closed, the creature the turn passes to is followed from the tick it
// became current (at once when the turn had already passed on), and the
// turn booked at the stop is not booked again. That creature's turn is then
// booked as usual, with what happened since the stop.
TEST_F(statistics_test, held_tracking_takes_up_the_turn_that_passes_once_the_round_goes_on) {
    struct hold_case {
        const char* name;
        i32 held;
        u32 current_at_stop;
    };
    const hold_case cases[] = {
        {"the turn still to pass from creature 1", ttb::held_after(1), 1},
        {"the turn already passed to creature 6", ttb::held_after(ttb::no_turn_to_pass), 6},
    };
    for (const hold_case& c : cases) {
        SCOPED_TRACE(c.name);
        write_i32(ttb::tracked_creature, c.held);
        mem_write32(ts::current_creature, c.current_at_stop);
        hurt(9, 40);  // between the stop and the pass
        struct step {
            u32 round_in_play, menu_open;
        };
        for (step s : {step{0, 0}, step{0, 1}, step{1, 1}}) {
            mem_write32(ts::round_in_play, s.round_in_play);
            mem_write32(game_options_block::menu_open_flag, s.menu_open);
            guest_memory_snapshot snapshot;
            EXPECT_EQ(track(), c.held);
            EXPECT_EQ(snapshot.writes_outside({{ts::game_tick_count, 4}, stack_below()}), "");
        }
        mem_write32(game_options_block::menu_open_flag, 0);
        if (c.current_at_stop == 1) {
            EXPECT_EQ(track(), c.held) << "waits for the turn to pass";
            mem_write32(ts::current_creature, 6);
        }
        const i32 taken_up_at = read_i32(ts::game_tick_count);
        const i32 turns_of_1 = stat(1, cs::turns);
        EXPECT_EQ(track(), 6);
        EXPECT_EQ(read_i32(ttb::tracked_since_tick), taken_up_at);
        EXPECT_EQ(read_i32(ttb::turn_event_seen), 0);
        EXPECT_EQ(stat(1, cs::turns), turns_of_1);
        EXPECT_EQ(stat(9, cs::times_hit), 0);
        remove(10);
        next_turn(2);
        EXPECT_EQ(stat(6, cs::turns), 1);
        EXPECT_EQ(stat(6, cs::damage_dealt), 60);
        EXPECT_EQ(stat(9, cs::times_hit), 1);
        EXPECT_EQ(stat(1, cs::turns), turns_of_1);
        EXPECT_EQ(team(tsb::team_kills, 1), 1);
        EXPECT_EQ(team(tsb::team_losses, 2), 1);
        // The next row from a fresh round in fresh memory.
        TearDown();
        SetUp();
    }
}

TEST_F(statistics_test, a_clock_set_back_holds_the_turn_until_it_reaches_the_turns_start_again) {
    write_i32(ttb::tracked_since_tick, 900);
    mem_write32(ts::current_creature, 6);
    EXPECT_EQ(track(), 1);
    mem_write32(ts::game_tick_count, 900);
    EXPECT_EQ(track(), 6);
}

TEST_F(statistics_test, reset_creature_stats_sets_every_record_playing_with_its_counts_cleared) {
    for (u32 c = 0; c < 16; ++c)
        for (u32 f = 0; f < cs::size; f += 4) write_i32(cs::at(c) + f, 1000 + static_cast<i32>(f));
    guest_memory_snapshot snapshot;
    reset_register_markers();
    ASSERT_TRUE(call_guest(reset_creature_stats));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(regs.eax, 768u);
    EXPECT_EQ(snapshot.writes_outside({{cs::first, cs::size * cs::count}, stack_below()}), "");
    for (u32 c = 0; c < 16; ++c) {
        EXPECT_EQ(stat(c, cs::last_health), 1000);
        EXPECT_EQ(stat(c, cs::state), cs::playing);
        for (u32 f = cs::enemy_kills; f < cs::size; f += 4)
            if (f != cs::state) {
                EXPECT_EQ(stat(c, f), 0) << c << " +" << f;
            }
    }
}

}  // namespace
