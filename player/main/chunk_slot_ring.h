#pragma once
// The slot ring of movie records read ahead into conventional memory, and
// its counters.
#include "host/core/types.h"

namespace chunk_slot_ring {
constexpr u32 slot_count = 0x4241cc;     // i32, slots obtained, 0..256
constexpr u32 slot_flags = 0x4245d4;     // u8 x 256: 2 frame not yet taken, 1 sound not yet taken
constexpr u32 frame_counter = 0x4246f8;  // u32, number of the next frame to show
}  // namespace chunk_slot_ring
