#pragma once
// The GUS driver's channel records: 16 of 12 bytes from guest 0x4275d4 in
// gus_driver_state, up to the working level table. Volume and period are
// indexed by hardware voice, the toggle by channel (a pair of voices 2c and
// 2c + 1); voices 16 and up keep no record.
#include "host/core/types.h"
#include "player/sound_cards/gus_driver_state.h"

namespace gus_channel_record {
constexpr u32 first = gus_driver_state::channel_records, size = 12, count = 16;
constexpr u32 at(u32 n) { return first + size * n; }
constexpr u32 volume = 0;  // i32, 0-64: the volume last given to voice n
constexpr u32 period = 4;  // i32, 113-856: the period last given to voice n
constexpr u32 toggle = 8;  // i32, 0 or 1: the voice of channel n's pair that sounds now (its low byte flipped)
}  // namespace gus_channel_record
