#pragma once
// directory_names: 256 entries of 8 bytes in the game's BSS, the base names of
// the files scan_directory found, padded with spaces and not terminated.
#include "host/core/types.h"

namespace krnx::directory_names {
constexpr u32 first = 0x632dd8, entry_size = 8, count = 256, size = entry_size * count;
constexpr u32 at(u32 n) { return first + entry_size * n; }
// The number of entries filled, 0..256 (u32 in round_globals_block).
constexpr u32 directory_count = 0x45f692;
}  // namespace krnx::directory_names
