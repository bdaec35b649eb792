#pragma once
// Team control across machines: which player index plays each team slot of
// the match, the teams each player chose, and whose input the leader merges.
// Guest data of KRNX.EXE.
#include "host/core/types.h"

namespace team_control {
constexpr u32 team_owner_table = 0x46281c;       // 4 x u32, player index playing team slot t; 31 = none
constexpr u32 player_team_sets = 0x66efa0;       // 16 x u32, bit b: that player chose team record b
constexpr u32 last_chosen_team_mask = 0x66fcc4;  // u32, chosen_team_mask as last seen
constexpr u32 team_sets_reset = 0x462810;        // u32, non-zero: forget the sets at the next handled click
constexpr u32 link_control_mask = 0x462818;      // u32, bit i: player i's input is merged; -1 = everyone's
constexpr u32 link_click_player = 0x462814;      // u32, 0 nobody, i + 1: player i held a mouse button
constexpr u32 owner_at(u32 t) { return team_owner_table + 4 * t; }
constexpr u32 set_at(u32 i) { return player_team_sets + 4 * i; }
constexpr u32 no_owner = 31, match_set_up_page = 10;
}  // namespace team_control
