#pragma once
// The teams chosen on the match set-up page for the coming round.
#include "host/core/types.h"

namespace chosen_teams {
constexpr u32 chosen_team_count = 0x6490a0;  // i32, 0 to 4
constexpr u32 chosen_team_mask = 0x6490a4;   // u32, bit b: team record b chosen
}  // namespace chosen_teams
