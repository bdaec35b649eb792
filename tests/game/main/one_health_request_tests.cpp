// The request that brings every creature still in play down to one point of
// health, through the pending damage that speech_events applies, and keeps
// what it takes out of the turn statistics' next booking.
#include <vector>

#include "game/creatures_text/entries.h"
#include "game/main/creature_record.h"
#include "game/main/entries.h"
#include "game/main/game_options.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_b/creature_stats_record.h"
#include "game/physics/entries.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;

using one_health_test = game_fixture;

TEST_F(one_health_test, every_creature_in_play_ends_with_one_point_of_health) {
    struct creature {
        i32 x, out_of_play, health, pending;
        i32 pending_seen, health_after;
    };
    const creature cases[16] = {
        {512, 0, 80, 0, 79, 1},    // no pending damage
        {512, 0, 30, 10, 29, 1},   // pending damage raised to 29
        {512, 0, 20, 20, 20, 0},   // pending damage equal to the health: not touched, all lost
        {512, 0, 20, 25, 25, 0},   // more than the health
        {512, 0, 1, 0, 0, 1},      // already at 1: pending damage 0 written
        {512, 7, 50, 0, 0, 50},    // out of play
        {0, 0, 50, 0, 0, 50},      // absent
        {-512, 0, 100, 0, 99, 1},  // any non-zero x is present
        {512, 0, 0, 0, 0, 0},      // no health left
        {512, 0, 300, -5, 299, 1},
    };
    for (u32 n = 0; n < 16; ++n) {
        const u32 at = creature_record::at(n);
        write_i32(at + creature_record::x, cases[n].x);
        write_i32(at + creature_record::out_of_play, cases[n].out_of_play);
        write_i32(at + creature_record::health, cases[n].health);
        write_i32(at + creature_record::pending_damage, cases[n].pending);
        write_i32(creature_stats_record::at(n) + creature_stats_record::last_health, 100);
    }
    mem_write32(game_options_block::one_health_request, 1);
    mem_write32(turn_state_block::damage_phase, 1);

    // speech_events as relied on: pending damage applied and cleared, the
    // flag set at its end; sum_team_health sums each team's creatures in play.
    std::vector<i32> pending_seen;
    recording_double speech(speech_events, 0, [&](const recorded_call&) {
        for (u32 n = 0; n < 16; ++n) {
            const u32 at = creature_record::at(n);
            const i32 health = read_i32(at + creature_record::health),
                      pending = read_i32(at + creature_record::pending_damage);
            pending_seen.push_back(pending);
            if (pending != 0) {
                write_i32(at + creature_record::health, pending < health ? health - pending : 0);
                write_i32(at + creature_record::pending_damage, 0);
            }
        }
        mem_write32(turn_state_block::damage_phase, 1);
    });
    recording_double sum(sum_team_health, 0, [](const recorded_call&) {
        for (u32 team = 0; team < 4; ++team) {
            i32 total = 0;
            for (u32 n = 4 * team; n < 4 * team + 4; ++n) {
                const u32 at = creature_record::at(n);
                if (read_i32(at + creature_record::x) != 0 && read_i32(at + creature_record::out_of_play) == 0)
                    total += read_i32(at + creature_record::health);
            }
            write_i32(team_totals_record::at(team) + team_totals_record::health, total);
        }
    });
    ASSERT_TRUE(call_guest(reduce_health_to_one));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    ASSERT_EQ(speech.count(), 1u);
    ASSERT_EQ(sum.count(), 1u);
    EXPECT_EQ(sum.calls()[0].registers.esi, 0u);
    for (u32 n = 0; n < 16; ++n) {
        EXPECT_EQ(pending_seen[n], cases[n].pending_seen) << n;
        EXPECT_EQ(read_i32(creature_record::at(n) + creature_record::health), cases[n].health_after) << n;
        // What the pending damage already held is a turn's; only the rest
        // is taken off the health last booked.
        EXPECT_EQ(read_i32(creature_stats_record::at(n) + creature_stats_record::last_health),
                  100 - (cases[n].pending_seen - cases[n].pending))
            << n;
    }
    // Teams: 1 + 1 + 0 + 0; 1 + 50 (out of play not counted) ...
    EXPECT_EQ(read_i32(team_totals_record::at(0) + team_totals_record::health), 2);
    EXPECT_EQ(read_i32(team_totals_record::at(1) + team_totals_record::health), 2);
    EXPECT_EQ(read_i32(team_totals_record::at(2) + team_totals_record::health), 1);
    EXPECT_EQ(read_i32(game_options_block::one_health_request), 0);
    EXPECT_EQ(read_i32(turn_state_block::damage_phase), 0) << "cleared after speech_events set it";
}

TEST_F(one_health_test, the_request_is_cleared_even_when_no_creature_changes) {
    recording_double speech(speech_events);
    recording_double sum(sum_team_health);
    mem_write32(game_options_block::one_health_request, 1);
    guest_memory_snapshot snapshot;
    ASSERT_TRUE(call_guest(reduce_health_to_one));
    EXPECT_EQ(read_i32(game_options_block::one_health_request), 0);
    EXPECT_EQ(speech.count(), 1u);
    EXPECT_EQ(speech.calls()[0].return_address, reduce_health_to_one_address);
    EXPECT_EQ(
        snapshot.writes_outside(
            {{game_options_block::one_health_request, 4}, {turn_state_block::damage_phase, 4}, {regs.esp - 16, 16}}),
        "");
}

}  // namespace
