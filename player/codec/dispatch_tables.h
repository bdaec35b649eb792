#pragma once
// The two frame-type tables of decode_frame in ZUZI.EXE's code: four u32
// guest code addresses each, indexed by type - 1, each naming one of the
// eight case blocks of decode_frame (or, in altered data, anything else).
#include "host/core/types.h"

namespace frame_dispatch {
constexpr u32 fast_table = 0x4039dc;     // block size 8 with row length 320
constexpr u32 generic_table = 0x4039ec;  // every other block size
constexpr u32 entry_count = 4;

// The case blocks, and the decoder each one calls.
constexpr u32 fast_fill_case = 0x403af2;              // decode_fast_fill
constexpr u32 fast_fill_flagged_case = 0x403b1a;      // decode_fast_fill_flagged
constexpr u32 fast_copy_current_case = 0x403b42;      // decode_fast_copy_current
constexpr u32 fast_copy_previous_case = 0x403b6a;     // decode_fast_copy_previous
constexpr u32 generic_fill_case = 0x403bb2;           // decode_blocks_fill
constexpr u32 generic_fill_or_keep_case = 0x403bd7;   // decode_blocks_fill_or_keep
constexpr u32 generic_copy_current_case = 0x403bfc;   // decode_blocks_copy_current (or the 320 form)
constexpr u32 generic_copy_previous_case = 0x403c54;  // decode_blocks_copy_previous (or the 320 form)
}  // namespace frame_dispatch
