#pragma once
// For scenes that run the real menu driver or a whole round through
// game_tick: the words a round in play leaves (the round's, the menu
// driver's and the creatures' statistics as the game start and the round
// set-up leave them), and the booking of a turn the driver makes once the
// next turn has begun.
#include <gtest/gtest.h>

#include "game/main/creature_record.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/creature_stats_record.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/menu_pages_b/round_timer.h"
#include "game/menu_pages_b/team_stats_block.h"
#include "game/system/palette_fader_state.h"
#include "tests/support/game_fixture.h"

namespace round_in_play {

// No page up, the palette faded in, the first turn not booked yet; the
// creatures of the playing teams that stand on the landscape in play for the
// statistics with the health they have, the others out of the round, as
// setup_teams leaves them.
inline void put_menu_driver_in_play() {
    using namespace krnx;
    namespace st = creature_stats_record;
    write_i32(menu_state_block::slide_offset, 168);
    write_i32(palette_fader_state::level, 255);
    write_i32(palette_fader_state::target, 255);
    write_i32(turn_tracking_block::tracked_creature, turn_tracking_block::first_check);
    const u32 playing = 4 * mem_read32(game_options_block::team_count);
    for (u32 n = 0; n < creature_record::count; ++n) {
        const bool in_play = n < playing && mem_read32(creature_record::at(n) + creature_record::x) != 0;
        write_i32(st::at(n) + st::state, in_play ? st::playing : st::not_playing);
        write_i32(st::at(n) + st::last_health,
                  in_play ? read_i32(creature_record::at(n) + creature_record::health) : 0);
    }
}

// What differs between the scenes' rounds.
struct round_words {
    i32 turn_seconds = 30;   // the turn time option; a turn lasts 50 ticks a second
    i32 gravity = 40;        // the landscape's: a generated one brings its own
    i32 turns_started = 20;  // turns since the game began: the tools' delays long past
    i32 round_minutes = 10;  // the round time option; round_timer::no_limit_minutes: no time-out
};

// A round in play as the game start and the round set-up leave it: the turn
// length and a full turn countdown, the round time option and the round
// timer as round_timer_set leaves it in a game the user started, the view at
// 1:1, the physics' gravity and damping, the idle action's countdown, music
// playing, every team's last member 3 (its first turn goes to member 0), the
// round-end countdown idle; and the menu driver in play. Call it after the
// creatures are placed and their health set.
inline void put_round_in_play(const round_words& words = {}) {
    using namespace krnx;
    namespace ts = turn_state_block;
    mem_write32(settings_image::turn_time_option, static_cast<u32>(words.turn_seconds));
    write_i32(ts::turn_length, round_timer::ticks_per_second * words.turn_seconds);
    write_i32(ts::turn_countdown, round_timer::ticks_per_second * words.turn_seconds);
    write_i32(ts::turn_counter, words.turns_started);
    mem_write32(ts::round_in_play, 1);
    write_i32(settings_image::round_time_option, words.round_minutes);
    write_i32(round_timer::address, words.round_minutes * round_timer::ticks_per_minute + round_timer::start_margin);
    write_i32(ts::zoom, 0x10000);
    write_i32(ts::gravity, words.gravity);
    write_i32(ts::speed_damping, 230);
    write_i32(ts::idle_action_ticks, 500);
    write_i32(frame_globals_block::music_ticks_left, 100000);
    for (u32 team = 0; team < 4; ++team) write_i32(ts::team_last_index + 4 * team, 3);
    write_i32(round_globals_block::round_end_countdown, -1);
    put_menu_driver_in_play();
}

// The booking of the one turn `played` has had, once the next turn has
// begun: each creature in play hit once for the health it lost from 100 (one
// out of the round not booked), and what `played` dealt to the other teams.
// Gives the number of enemies it hit.
inline i32 expect_turn_booked(u32 played) {
    using namespace krnx;
    namespace st = creature_stats_record;
    namespace cr = creature_record;
    EXPECT_EQ(read_i32(turn_tracking_block::tracked_creature),
              static_cast<i32>(mem_read32(turn_state_block::current_creature)));
    EXPECT_EQ(read_i32(st::at(played) + st::turns), 1);
    i32 dealt = 0, hit = 0;
    for (u32 n = 0; n < cr::count; ++n) {
        SCOPED_TRACE(n);
        if (read_i32(st::at(n) + st::state) == st::not_playing) {
            EXPECT_EQ(read_i32(st::at(n) + st::times_hit), 0);
            EXPECT_EQ(read_i32(st::at(n) + st::damage_taken), 0);
            continue;
        }
        const i32 lost = 100 - read_i32(cr::at(n) + cr::health);
        EXPECT_EQ(read_i32(st::at(n) + st::times_hit), lost != 0 ? 1 : 0);
        EXPECT_EQ(read_i32(st::at(n) + st::damage_taken), lost);
        if (n / 4 != played / 4 && lost != 0) dealt += lost, ++hit;
    }
    EXPECT_EQ(read_i32(st::at(played) + st::enemies_hit), hit);
    EXPECT_EQ(read_i32(st::at(played) + st::damage_dealt), dealt);
    return hit;
}

}  // namespace round_in_play
