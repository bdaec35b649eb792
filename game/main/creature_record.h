#pragma once
// creature_record: 16 records of 172 bytes (43 dwords) from guest 0x627542,
// inside game_state_region; record i belongs to team i / 4, position i mod 4.
// Every field is a 32-bit word.
#include "host/core/types.h"

namespace creature_record {
constexpr u32 first = 0x627542, size = 172, count = 16;
constexpr u32 at(u32 n) { return first + size * n; }
constexpr u32 name_length = 0x54;  // i32, name length without trailing spaces
constexpr u32 word_84 = 0x84;      // i32, turn marker and turn code
}  // namespace creature_record

// The creatures' names: 16 bytes each, padded with spaces.
namespace creature_names {
constexpr u32 first = 0x45df3a, size = 16;
constexpr u32 at(u32 n) { return first + size * n; }
}  // namespace creature_names
