#pragma once
// Who plays each team, and whether the computer player has the current turn.
#include "game/menu_pages_b/menu_state.h"
#include "host/core/types.h"

namespace computer_player {
// The slot's control word: below 3 the computer player plays the team at that level.
constexpr u32 team_control(u32 team) { return menu_state_block::slot_control_table + 4 * team; }
constexpr i32 human = 3;
constexpr u32 active = 0x4626d4;  // i32, non-zero while the computer player plays the current turn
}  // namespace computer_player
