#pragma once
// creature_stats_record: the statistics of the current match, 16 records of
// 48 bytes (twelve signed dwords) from guest 0x63369c, creature n's at
// 0x63369c + 48 x n; creatures 4t to 4t + 3 belong to playing team t.
#include "host/core/types.h"

namespace creature_stats_record {
constexpr u32 first = 0x63369c, size = 48, count = 16;
constexpr u32 at(u32 n) { return first + size * n; }
constexpr u32 last_health = 0x00;      // i32, health when last booked
constexpr u32 enemy_kills = 0x04;      // i32, enemy creatures killed in this creature's turns
constexpr u32 times_hit = 0x08;        // i32, booked turns after which its health had changed
constexpr u32 enemies_hit = 0x0c;      // i32, enemy creatures whose health changed in its turns
constexpr u32 deaths = 0x10;           // i32, times its health was found at 0
constexpr u32 event_turns = 0x14;      // i32, its turns in which the creature event flag was seen
constexpr u32 state = 0x18;            // i32, 0 not in the round, 1 in play, 2 killed in this round
constexpr u32 best_turn_kills = 0x1c;  // i32, most enemy kills in one of its turns
constexpr u32 damage_taken = 0x20;     // i32, its health decreases summed (a gain counts negative)
constexpr u32 damage_dealt = 0x24;     // i32, enemies' health decreases in its turns, summed
constexpr u32 times_killed = 0x28;     // i32, a second death counter, booked with deaths
constexpr u32 turns = 0x2c;            // i32, its turns that were booked
constexpr i32 not_playing = 0, playing = 1, killed = 2;
}  // namespace creature_stats_record
