#pragma once
// The sound feed's drift control words.
#include "host/core/types.h"

namespace audio_feed {
constexpr u32 timer_current_divisor = 0x4246dc;  // u32, the PIT divisor last given to the timer
constexpr u32 sync_lag = 0x4246e0;               // i32, the last measured lag in records
}  // namespace audio_feed
