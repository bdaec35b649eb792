#pragma once
// The sound feed's state and the frame timer's divisors, between the ring
// counters and 0x424720.
#include "host/core/types.h"

namespace audio_feed {
constexpr u32 timer_base_divisor = 0x4246d8;     // i32, PIT divisor of one frame period at the movie's rate
constexpr u32 timer_current_divisor = 0x4246dc;  // i32, the divisor last given to the timer
constexpr u32 refill_count = 0x4246e4;           // i32, sound refills so far, counted up to 2
constexpr u32 sound_heard_position = 0x424704;   // i32, records: where the sound now playing began
constexpr u32 sound_last_position = 0x424708;    // i32, sound_read_counter at the end of the previous refill
constexpr u32 audio_chunk_offset = 0x42470c;     // i32, bytes of the current sound chunk copied
constexpr u32 audio_chunk_size = 0x424710;       // i32, bytes of the current sound chunk
constexpr u32 audio_chunk_data = 0x424714;       // u32, guest address of the current sound chunk's data
constexpr u32 drift_control = 0x42471c;          // i32, nonzero: the timer is corrected at every refill
}  // namespace audio_feed
