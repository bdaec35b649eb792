#pragma once
// tool_stock_table: 4 teams x 22 i32 inside game_state_region, teams in team
// order. -1 unlimited, 0 none left, n > 0 uses left.
#include "host/core/types.h"

namespace tool_stock_table {
constexpr u32 first = 0x628272, team_count = 4, tool_count = 22;
constexpr u32 row_size = 4 * tool_count;
constexpr u32 at(u32 team, u32 tool) { return first + row_size * team + 4 * tool; }
constexpr i32 unlimited = -1;
}  // namespace tool_stock_table
