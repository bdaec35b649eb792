#pragma once
// The round timer of the match flow.
#include "host/core/types.h"

namespace round_timer {
constexpr u32 address = 0x46206b;             // i32, game ticks left of the round; below 0 when it is over
constexpr u32 round_ticks_played = 0x46206f;  // i32, game ticks played in the current round
}  // namespace round_timer
