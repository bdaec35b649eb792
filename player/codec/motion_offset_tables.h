#pragma once
// The motion offset tables of the two unrolled 320-row copy decoders: 256
// i32 byte offsets each, indexed by the vector byte, in ZUZI.EXE's
// initialised data (read from guest memory, never held by the host).
#include "host/core/types.h"

namespace motion_offsets_320 {
constexpr u32 entry_count = 256;
constexpr u32 copy_current = 0x421370;   // i32 x 256: source offset from the square, current frame
constexpr u32 copy_previous = 0x421770;  // i32 x 256: source offset from the square, previous frame
}  // namespace motion_offsets_320
