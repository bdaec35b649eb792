#pragma once
// The sound feed of the movie's playback: where the refill callback stands
// in the sound chunks of the ring, and the drift control that keeps the
// frame timer in step with the sound heard.
#include "host/core/types.h"

namespace sound_feed {
constexpr u32 timer_base_divisor = 0x4246d8;     // i32, PIT divisor of one frame period
constexpr u32 timer_current_divisor = 0x4246dc;  // i32, the divisor last given to the timer
constexpr u32 sync_lag = 0x4246e0;               // i32, last measured lag of the picture, in records
constexpr u32 refill_count = 0x4246e4;           // i32, refills so far, counted up to 2
constexpr u32 sound_heard_position = 0x424704;   // i32, sound_read_counter two refills ago
constexpr u32 sound_last_position = 0x424708;    // i32, sound_read_counter at the last refill
constexpr u32 audio_chunk_offset = 0x42470c;     // i32, bytes of the current chunk copied
constexpr u32 audio_chunk_size = 0x424710;       // i32, bytes of the current chunk
constexpr u32 audio_chunk_data = 0x424714;       // u32, guest address of the current chunk's data
constexpr u32 audio_slot = 0x424718;             // i32, slot of the current chunk, -1 none
constexpr u32 drift_control = 0x42471c;          // u32, nonzero: correct the timer at each refill
constexpr u32 sync_frame_offset = 0x4240c8;      // i32, subtracted from the lag (written by no code)
}  // namespace sound_feed
