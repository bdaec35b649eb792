#pragma once
// For scenes that run the real menu driver through game_tick: its words and
// the creatures' statistics as a round in play leaves them, and the booking
// of a turn the driver makes once the next turn has begun.
#include <gtest/gtest.h>

#include "game/main/creature_record.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_b/creature_stats_record.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/menu_pages_b/team_stats_block.h"
#include "game/system/palette_fader_state.h"
#include "tests/support/game_fixture.h"

namespace round_in_play {

// No page up, the palette faded in, the first turn's booking to come; every
// creature in play for the statistics with the health of 100 that the round
// starts with, as setup_teams leaves them.
inline void put_menu_driver_in_play() {
    using namespace krnx;
    namespace st = creature_stats_record;
    write_i32(menu_state_block::slide_offset, 168);
    write_i32(palette_fader_state::level, 255);
    write_i32(palette_fader_state::target, 255);
    write_i32(turn_tracking_block::tracked_creature, turn_tracking_block::first_check);
    for (u32 n = 0; n < creature_record::count; ++n) {
        write_i32(st::at(n) + st::state, st::playing);
        write_i32(st::at(n) + st::last_health, 100);
    }
}

// The booking of the one turn `played` has had, once the next turn has
// begun: each creature hit once for the health it lost from 100, and what
// `played` dealt to the other teams. Gives the number of enemies it hit.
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
