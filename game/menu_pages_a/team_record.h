#pragma once
// team_record: 20 records of 170 bytes at the start of settings_image, and
// team_stats_record: the six match statistics of each team record.
#include "game/menu_pages_a/settings_image.h"
#include "host/core/types.h"

// Entry k (0 the team, 1-4 its creatures) is the 18 bytes at 18 x k: 16 name
// characters padded with spaces (only 8 for the team), 2 bytes unused.
namespace team_record {
constexpr u32 first = settings_image::team_records, size = 170, count = 20;
constexpr u32 at(u32 t) { return first + size * t; }
constexpr u32 entry_size = 18, entries = 5;
constexpr u32 entry(u32 k) { return entry_size * k; }
constexpr u32 team_name_length = 8, creature_name_length = 16;
constexpr u32 sum_a = 90;    // 5 x i32, a running end-of-round figure per entry
constexpr u32 sum_b = 110;   // 5 x i32, a second one
constexpr u32 in_use = 130;  // 5 x i32, 0 or 1: [0] the team can be chosen, [1..4] the creature plays
constexpr u32 rounds = 150;  // 5 x i32, rounds added into sum_a and sum_b
}  // namespace team_record

namespace team_stats_record {
constexpr u32 first = settings_image::team_stats_records, size = 24, count = 20;
constexpr u32 at(u32 t) { return first + size * t; }
constexpr u32 played = 0;   // i32, matches played
constexpr u32 won = 4;      // i32
constexpr u32 lost = 8;     // i32
constexpr u32 kills = 12;   // i32, other teams' creatures that died in this team's turns
constexpr u32 losses = 16;  // i32, own creatures that died
constexpr u32 score = 20;   // i32, won x 65536 + (kills - losses)
}  // namespace team_stats_record
