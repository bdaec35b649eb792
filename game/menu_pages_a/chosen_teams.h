#pragma once
// The teams chosen on the match set-up page for the coming round, and the
// league order the page lists them in.
#include "host/core/types.h"

namespace chosen_teams {
constexpr u32 chosen_team_count = 0x6490a0;  // i32, 0 to 4
constexpr u32 chosen_team_mask = 0x6490a4;   // u32, bit n: team record n chosen
constexpr u32 team_list_half = 0x6490a8;     // i32, 0: lines show team_order_table 0-7, 1: 8-15
}  // namespace chosen_teams

// 16 x i32 team record indices, best ranking first.
namespace team_order_table {
constexpr u32 first = 0x633c3c, count = 16;
}  // namespace team_order_table
