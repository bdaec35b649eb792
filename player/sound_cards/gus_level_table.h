#pragma once
// The 12-bit card volume of each level 0-511 (a value above 4095 is used as
// 4095): 512 dwords of ZUZI.EXE's initialised data.
#include "host/core/types.h"

namespace gus_level_table {
constexpr u32 first = 0x422794, count = 512;
constexpr u32 at(u32 level) { return first + 4 * level; }
}  // namespace gus_level_table
