#pragma once
// Guest data of the fast decoders in ZUZI.EXE's initialised data: their two
// motion offset tables (256 i32 byte offsets each, indexed by the copy byte,
// read from guest memory) and the block-row counter of the previous-frame
// decoder, the dword behind its table.
#include "host/core/types.h"

namespace fast_decoder_data {
constexpr u32 entry_count = 256;
constexpr u32 copy_current_offsets = 0x421b7c;   // i32 x 256: source offset from the leaf, same buffer
constexpr u32 copy_previous_offsets = 0x421f7c;  // i32 x 256: source offset from the leaf, previous buffer
constexpr u32 block_row_counter = 0x42237c;      // u32, block rows still to decode; 0 after a call
}  // namespace fast_decoder_data
