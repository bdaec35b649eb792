// A computer match of two teams played to the last team standing, through
// the main loop as the match scene runs it (match_scene_fixture.h), with
// rounds of one minute, a start health of 125 and one round won to a match:
// the first round's time runs out at a change of turn with both teams
// standing, page 20 offers extra time and the scene takes it, so the same
// round goes on with every creature standing brought down to one point of
// health; the match is then played to its end and the awards page.
//
// The scene follows the turns itself (the current creature as each tick's
// statistics check finds it) and the creatures that fall in them, and holds
// the statistics to that: every turn played is booked once, also the turn
// the round passed to as it stopped, which is played in the extra time; each
// team's losses and kills at every booking are what fell up to then; the
// health the extra time takes is nobody's damage, so each creature's hits and
// damage are its turns' health changes without it; the awards page and the
// teams' lasting results hold the match's kills and deaths.
#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "game/main/creature_record.h"
#include "game/main/entries.h"
#include "game/main/game_options.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_a/team_record.h"
#include "game/menu_pages_b/creature_stats_record.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/menu_pages_b/round_timer.h"
#include "game/menu_pages_b/team_stats_block.h"
#include "tests/game/menu_pages_b/match_scene_fixture.h"

namespace {

using namespace krnx;
using namespace menu_scene;
namespace cr = creature_record;
namespace cs = creature_stats_record;
namespace ms = menu_state_block;
namespace si = settings_image;
namespace str = team_stats_record;
namespace tr = team_record;
namespace ts = turn_state_block;
namespace tsb = team_stats_block;

constexpr u32 teams = 2, creatures = 4 * teams;
using healths = std::array<i32, cr::count>;

bool standing(u32 c) { return mem_read32(cr::at(c) + cr::x) != 0 && read_i32(cr::at(c) + cr::health) > 0; }
i32 health_of(u32 c) { return read_i32(cr::at(c) + cr::health); }
healths all_healths() {
    healths h{};
    for (u32 c = 0; c < cr::count; ++c) h[c] = health_of(c);
    return h;
}

// A turn as the scene saw it played, and as a booking names it.
struct turn_seen {
    u32 round, creature;
    bool extra;
    bool operator==(const turn_seen&) const = default;
};
std::ostream& operator<<(std::ostream& out, const turn_seen& t) {
    return out << "(round " << t.round << ", creature " << t.creature << (t.extra ? ", extra time)" : ")");
}

// A creature's statistics as what happened makes them.
struct creature_tally {
    i32 enemy_kills = 0, times_hit = 0, enemies_hit = 0, deaths = 0, best_turn_kills = 0, damage_taken = 0,
        damage_dealt = 0, turns = 0;
};

class extra_time_scene : public match_scene_fixture {
protected:
    static constexpr i32 health = 125;

    void change_settings(std::vector<u8>& image) override {
        for (u32 t = 0; t < teams; ++t) put_word(image, si::team_start_health + 4 * t, health);
        put_word(image, si::round_time_option, 1);
        put_word(image, si::extra_time_option, 1);
        put_word(image, si::wins_option, 1);
    }

    // The turn followed: its creature, the tick it began, the healths it
    // began with, what the extra time's reduction took in it, the enemies
    // that fell in it.
    struct followed_turn {
        u32 creature, from;
        bool extra;
        healths start, reduced;
        i32 kills;
    };
    // One booking: the creature, the tick, the teams' figures as the tracker
    // has just booked them, beside what had fallen up to then.
    struct booking {
        u32 round, creature, tick;
        figures losses, kills, fallen, fallen_in_turns;
    };

    void watch() {
        on_set_up.emplace(setup_teams, recording_double::behaviour{}, [this](const recorded_call&) {
            // A set-up tried again on the same tick is the same round's.
            if (round == 0 || tick_count() != set_up_tick) ++round;
            set_up_tick = tick_count();
            followed.reset();
            first_check = true;
            set_up_healths = all_healths();
            for (u32 c = 0; c < cr::count; ++c) {
                stood[c] = standing(c);
                dead[c] = false;
            }
        });
        on_check.emplace(track_turn_stats, [this](const recorded_call&) { follow(); });
        on_booking.emplace(record_turn_stats, [this](const recorded_call& call) {
            if (round == 0) return;
            bookings.push_back({round, call.registers.eax, tick_count(), team_figures(tsb::team_losses),
                                team_figures(tsb::team_kills), fallen, fallen_in_turns});
        });
        on_evaluation.emplace(rank_teams, [this](const recorded_call&) {
            // A turn passed to on this very tick, as the round stopped, is
            // not played unless the round goes on.
            held_at_evaluation.push_back(followed && followed->from == tick_count());
            if (followed && !held_at_evaluation.back()) end_turn();
        });
        on_page_20.emplace(
            run_page_20, [this](const recorded_call&) { extra_before = mem_read32(round_timer::extra_time_used); },
            [this](const recorded_call&) {
                if (extra_before != 0 || mem_read32(round_timer::extra_time_used) == 0) return;
                extra_round = round;
                extra_from = tick_count();
                if (followed) followed->extra = true;
            });
        on_reduction.emplace(
            reduce_health_to_one,
            [this](const recorded_call&) {
                before_reduction = all_healths();
                for (u32 c = 0; c < cr::count; ++c) stood_at_reduction[c] = standing(c);
            },
            [this](const recorded_call&) {
                ++reductions;
                for (u32 c = 0; c < cr::count; ++c) {
                    if (followed) followed->reduced[c] += before_reduction[c] - health_of(c);
                    if (stood_at_reduction[c] && health_of(c) != 1) not_brought_to_one.push_back(c);
                }
            });
        on_match_end.emplace(record_match_results, [this](const recorded_call&) {
            match_losses = team_figures(tsb::team_losses);
            match_kills = team_figures(tsb::team_kills);
        });
    }

    // Each tick, before the statistics check: the creatures that fell since
    // the last tick fell in the followed turn (a loss of their team, a kill of
    // the turn's team when it is another's); then a new current creature in a
    // round in play ends the followed turn and begins its own.
    void follow() {
        if (round == 0) return;
        const u32 current = mem_read32(ts::current_creature);
        if (first_check) {
            first_check = false;
            begin_turn(current);
            followed->start = set_up_healths;
        }
        const u32 turn_team = in_turn / 4;
        for (u32 c = 0; c < cr::count; ++c) {
            if (!stood[c] || standing(c)) continue;
            stood[c] = false;
            ++fallen[c / 4];
            ++tally[c].deaths;
            if (followed && followed->extra) ++fallen_in_extra_time;
            if (c / 4 == turn_team) continue;
            ++fallen_in_turns[turn_team];
            ++tally[in_turn].enemy_kills;
            if (followed) ++followed->kills;
        }
        if (followed && mem_read32(ts::round_in_play) != 0 && current != followed->creature) {
            end_turn();
            begin_turn(current);
        }
    }
    void begin_turn(u32 creature) {
        followed = followed_turn{creature, tick_count(), extra_round == round, all_healths(), {}, 0};
        in_turn = creature;
    }
    // The followed turn's booking as what happened in it makes it: every
    // playing creature not yet found dead whose health changed in the turn,
    // but for what the extra time's reduction took, is hit by that much (an
    // enemy's by the turn's creature), and dead at 0.
    void end_turn() {
        const followed_turn& t = *followed;
        const u32 k = t.creature;
        for (u32 j = 0; j < creatures; ++j) {
            const i32 lost = t.start[j] - health_of(j) - t.reduced[j];
            if (dead[j] || lost == 0) continue;
            ++tally[j].times_hit;
            tally[j].damage_taken += lost;
            if (j / 4 != k / 4) {
                ++tally[k].enemies_hit;
                tally[k].damage_dealt += lost;
            }
            if (health_of(j) == 0) dead[j] = true;
        }
        tally[k].best_turn_kills = std::max(tally[k].best_turn_kills, t.kills);
        ++tally[k].turns;
        played.push_back({round, k, t.extra});
        followed.reset();
    }

    std::optional<pass_through> on_set_up, on_check, on_booking, on_evaluation, on_page_20, on_reduction, on_match_end;
    u32 round = 0, set_up_tick = 0, extra_round = 0, extra_from = 0, extra_before = 0, reductions = 0, in_turn = 0;
    bool first_check = false;
    bool stood[cr::count] = {}, dead[cr::count] = {}, stood_at_reduction[cr::count] = {};
    healths set_up_healths{}, before_reduction{};
    std::optional<followed_turn> followed;
    figures fallen{}, fallen_in_turns{}, match_losses{}, match_kills{};
    creature_tally tally[cr::count];
    u32 fallen_in_extra_time = 0;
    std::vector<turn_seen> played;
    std::vector<booking> bookings;
    std::vector<bool> held_at_evaluation;
    std::vector<u32> not_brought_to_one;
};

TEST_F(extra_time_scene, the_extra_time_of_a_round_is_booked_and_its_health_taken_is_nobodys_damage) {
    watch();
    // Page 1, the match set-up with both teams' lines, the start item.
    choose_both_teams();
    click_on(10);
    passes_until([this] { return trace.count("new_game") == 1; }, 200, "new_game");

    // 1. The match to page 22: the result pages clicked on (page 20's item
    // under the pointer: extra time the first time).
    frame_ticks = 10;
    wait_slice = 1000;
    std::vector<i32> pages;
    for (u32 p = 0; p < 20000 && !page_in_place(22); ++p) {
        if (page_in_place(20) || page_in_place(21)) {
            pages.push_back(read_i32(ms::page_id));
            click();
            continue;
        }
        pass();
        if (HasFatalFailure()) return;
    }
    ASSERT_TRUE(page_in_place(22));

    // The first round's time ran out at a change of turn that passed at once,
    // both teams standing: page 20, whose item gave the extra time; every
    // creature standing was brought down to 1 health once the menu closed.
    // The round then ended with one team left, which won the match.
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_LT(ends[0].timer, 50) << "the time up";
    EXPECT_EQ(ends[0].standing, 3u);
    EXPECT_EQ(ends[0].mask, 0u);
    EXPECT_TRUE(held_at_evaluation[0]) << "the round stopped as its turn passed";
    EXPECT_EQ(pages, std::vector<i32>{20});
    ASSERT_EQ(extra_round, 1u) << "the extra time taken";
    EXPECT_EQ(reductions, 1u);
    EXPECT_EQ(not_brought_to_one, std::vector<u32>{}) << "creatures standing left above 1 health";
    EXPECT_GT(ends[1].timer, 0);
    EXPECT_NE(ends[1].mask, 0u);
    EXPECT_EQ(ends[1].mask, ends[1].standing);

    // 2. Every turn played is booked once, in order, the extra time's too:
    // the turn passed to as the round stopped and those after it; in the
    // extra time at least one turn is played and one creature falls.
    const auto extra_played = std::count_if(played.begin(), played.end(), [](const turn_seen& t) { return t.extra; });
    const auto extra_booked = std::count_if(bookings.begin(), bookings.end(),
                                            [this](const booking& b) { return b.round == 1 && b.tick > extra_from; });
    EXPECT_GE(extra_played, 1);
    EXPECT_GE(fallen_in_extra_time, 1u);
    EXPECT_EQ(extra_booked, extra_played) << "turns of the extra time booked";
    std::vector<turn_seen> booked;
    for (const booking& b : bookings)
        booked.push_back({b.round, b.creature, b.round == extra_round && b.tick > extra_from});
    EXPECT_EQ(booked, played);
    // At every booking each team's losses are its creatures fallen since the
    // match started, its kills the other teams' that fell in its turns.
    for (std::size_t n = 0; n < bookings.size(); ++n) {
        const booking& b = bookings[n];
        SCOPED_TRACE("booking " + std::to_string(n) + " at tick " + std::to_string(b.tick) + ", round " +
                     std::to_string(b.round) + ", creature " + std::to_string(b.creature));
        EXPECT_EQ(b.losses, b.fallen);
        EXPECT_EQ(b.kills, b.fallen_in_turns);
    }
    // The match's figures as it was decided, and in the teams' lasting
    // results: all that fell, the extra time included.
    EXPECT_EQ(match_losses, fallen);
    EXPECT_EQ(match_kills, fallen_in_turns);
    const u32 winners = ends[1].mask;
    for (u32 t = 0; t < teams; ++t) {
        SCOPED_TRACE("team " + std::to_string(t));
        const u32 r = str::at(t);
        EXPECT_EQ(read_i32(r + str::played), 1);
        EXPECT_EQ(read_i32(r + str::won), static_cast<i32>((winners >> t) & 1));
        EXPECT_EQ(read_i32(r + str::kills), fallen_in_turns[t]);
        EXPECT_EQ(read_i32(r + str::losses), fallen[t]);
    }

    // 3. Each creature's statistics over the match: kills and deaths as they
    // fell; hits and damage its turns' health changes, without what the extra
    // time's reduction took; its turns played.
    const struct {
        const char* name;
        u32 field;
        i32 creature_tally::*expected;
    } fields[] = {{"enemy_kills", cs::enemy_kills, &creature_tally::enemy_kills},
                  {"times_hit", cs::times_hit, &creature_tally::times_hit},
                  {"enemies_hit", cs::enemies_hit, &creature_tally::enemies_hit},
                  {"deaths", cs::deaths, &creature_tally::deaths},
                  {"times_killed", cs::times_killed, &creature_tally::deaths},
                  {"best_turn_kills", cs::best_turn_kills, &creature_tally::best_turn_kills},
                  {"damage_taken", cs::damage_taken, &creature_tally::damage_taken},
                  {"damage_dealt", cs::damage_dealt, &creature_tally::damage_dealt},
                  {"turns", cs::turns, &creature_tally::turns}};
    for (u32 c = 0; c < creatures; ++c) {
        for (const auto& f : fields) {
            EXPECT_EQ(read_i32(cs::at(c) + f.field), tally[c].*f.expected) << "creature " << c << ", " << f.name;
        }
    }

    // 4. The awards: every creature that played adds its kills, its deaths
    // and one match to its entry of its team record.
    click();
    until_page(23);
    frame_ticks = 1;
    for (u32 i = 0; i < 20; ++i) pass();
    const std::vector<match_tally> tallies = playing_creatures();
    ASSERT_EQ(tallies.size(), creatures) << "both teams' four creatures";
    for (const match_tally& t : tallies) {
        SCOPED_TRACE("creature " + std::to_string(t.creature));
        const u32 entry = tr::at(t.record) + 4 * (t.creature % 4 + 1);
        EXPECT_EQ(t.record, t.creature / 4);
        EXPECT_EQ(read_i32(entry + tr::sum_a), tally[t.creature].enemy_kills);
        EXPECT_EQ(read_i32(entry + tr::sum_b), tally[t.creature].deaths);
        EXPECT_EQ(read_i32(entry + tr::rounds), 1);
    }
}

}  // namespace
