#pragma once
// The words of the end-of-round evaluation that the result pages read.
#include "host/core/types.h"

namespace round_evaluation {
// i32, 1 once the round has had its extra time (overtime_flag); round_timer_set
// then gives 15000 ticks.
constexpr u32 extra_time_used = 0x461dbc;
constexpr u32 winner_count = 0x462123;  // i32, playing teams tied at the top of the last ranking
}  // namespace round_evaluation
