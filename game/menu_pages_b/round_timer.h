#pragma once
// The round timer of the match flow.
#include "host/core/types.h"

namespace round_timer {
constexpr u32 address = 0x46206b;             // i32, game ticks left of the round; below 0 when it is over
constexpr u32 round_ticks_played = 0x46206f;  // i32, game ticks played in the current round
constexpr u32 time_up_flag = 0x462073;        // i32, 1 when less than a whole second of round time is left
constexpr u32 rounds_played = 0x4620ef;       // i32, rounds started in the match (match_round_count)
}  // namespace round_timer
