#pragma once
// The round timer of the match flow and the words beside it: the ticks played
// in the round and in the match, the less-than-a-second flag and the extra
// time word. 50 game ticks are one second of the round clock.
#include "host/core/types.h"

namespace round_timer {
constexpr u32 address = 0x46206b;             // i32, game ticks left of the round; below 0 when it is over
constexpr u32 match_ticks_played = 0x462067;  // i32, game ticks played in the match
constexpr u32 round_ticks_played = 0x46206f;  // i32, game ticks played in the current round
constexpr u32 time_up_flag = 0x462073;        // i32, 1 when round_timer_seconds last found under one second left
// i32, non-zero once the round was given extra time or nobody was at the top
// at its end (overtime_flag): round_timer_set then gives 15000 ticks.
constexpr u32 extra_time_used = 0x461dbc;
constexpr i32 ticks_per_second = 50, ticks_per_minute = 3000;
constexpr i32 no_limit_minutes = 35;  // round_time_option: the timer does not count down
constexpr i32 start_margin = 250;     // ticks round_timer_set adds to every round's time
}  // namespace round_timer
