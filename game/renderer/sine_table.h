#pragma once
// sine_table: signed dwords of the game's constant data indexed by an angle
// in 1/256 turn; 65536 stands for a factor of 1.
#include "host/core/types.h"

namespace krnx::sine_table {
constexpr u32 first = 0x4558af, count = 256;
constexpr u32 at(u32 angle) { return first + 4 * angle; }
}  // namespace krnx::sine_table
