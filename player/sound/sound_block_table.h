#pragma once
// The block loader's blocks by index of name_table_b: 48 dwords of
// ZUZI.EXE's BSS, the guest address of each block (the chunk kept whole).
#include "host/core/types.h"

namespace sound_block_table {
constexpr u32 first = 0x43004c, entry_size = 4, count = 48;
}  // namespace sound_block_table
