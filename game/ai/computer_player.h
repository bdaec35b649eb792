#pragma once
// Who plays each team, and whether the computer player has the current turn.
#include "host/core/types.h"

namespace computer_player {
constexpr u32 team_control_words = 0x461d4c;  // 4 x i32, teams 0-3: below 3 played by the computer player
constexpr u32 team_control(u32 team) { return team_control_words + 4 * team; }
constexpr i32 human = 3;
constexpr u32 active = 0x4626d4;  // i32, non-zero while the computer player plays the current turn
}  // namespace computer_player
