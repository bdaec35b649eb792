#pragma once
// team_stats_block: the match's figures of the four playing teams, 64 bytes
// from guest 0x63365c, four arrays of four i32 indexed by the playing team;
// and turn_tracking_block, the words that follow the turn being booked.
#include "host/core/types.h"

namespace team_stats_block {
constexpr u32 first = 0x63365c, size = 64;
constexpr u32 team_losses = 0x63365c;      // 4 x i32, own creatures fallen in the match
constexpr u32 team_rounds_won = 0x63366c;  // 4 x i32, rounds won in the match
constexpr u32 team_kills = 0x63367c;       // 4 x i32, other teams' creatures fallen in this team's turns
constexpr u32 team_present = 0x63368c;     // 4 x i32, creatures standing at the last check
constexpr u32 at(u32 array, u32 team) { return array + 4 * team; }
}  // namespace team_stats_block

namespace turn_tracking_block {
// i32, creature whose turn is followed; -1 first check, -2 off, -3 - k held
constexpr u32 tracked_creature = 0x4621c0;
constexpr u32 tracked_since_tick = 0x4621c4;  // i32, game tick count at which the followed turn began
constexpr u32 turn_event_seen = 0x4621cc;     // i32, 1 once the creature event flag was seen in the turn
constexpr i32 first_check = -1, tracking_off = -2;
// Held: the round stopped once the turn of creature k was booked (k =
// no_turn_to_pass when the turn had already passed on). While the round goes
// on after all (its extra time, or back to play from the menu), the tracker
// takes up the creature the turn passes to from k, booking nothing for k.
constexpr u32 no_turn_to_pass = 16;
constexpr i32 held_after(u32 k) { return -3 - static_cast<i32>(k); }
constexpr bool is_held(i32 tracked) { return tracked <= held_after(0) && tracked >= held_after(no_turn_to_pass); }
constexpr u32 held_creature(i32 tracked) { return static_cast<u32>(held_after(0) - tracked); }
}  // namespace turn_tracking_block
