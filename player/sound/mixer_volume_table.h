#pragma once
// A mixer instance's volume table: 33 rows of 256 bytes in conventional
// memory, row r for the volumes 2r and 2r + 1, column b the contribution
// of a voice whose sample byte is b to the output byte (volume curve, the
// voice's share of the output range and the output's bias in one). Two
// singles of the image's initialised data shape it.
#include "host/core/types.h"

namespace mixer_volume_table {
constexpr u32 rows = 33, row_size = 256, size = rows * row_size;  // 8448 bytes
constexpr u32 row(u32 table, u32 volume) { return table + (volume >> 1) * row_size; }
constexpr u32 level_factor = 0x420b24;  // f32, the volume level's factor before the power
constexpr u32 addend = 0x420b28;        // f32, added to every scaled sample before the division by the voices
}  // namespace mixer_volume_table
