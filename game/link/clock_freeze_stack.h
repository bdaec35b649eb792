#pragma once
// The game-clock freeze stack: the clock values saved by freeze_game_clock,
// entry 0 the oldest outstanding freeze. Guest data of KRNX.EXE; nothing but
// the freeze and resume pair touches it. The depth is 0 when the game starts.
#include "host/core/types.h"

namespace clock_freeze_stack {
constexpr u32 first = 0x66efe8, count = 8;  // u32 game-clock values
constexpr u32 at(u32 n) { return first + 4 * n; }
constexpr u32 depth = 0x462800;  // i32, outstanding freezes 0-8
// The game's messages (guest strings), printed with no argument.
constexpr u32 full_message = 0x451b14;
constexpr u32 empty_message = 0x451b2b;
}  // namespace clock_freeze_stack
