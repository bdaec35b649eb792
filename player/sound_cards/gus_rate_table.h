#pragma once
// The card's output rate in Hz for n = 14-32 active voices: one dword per
// count of ZUZI.EXE's initialised data, the first that of n = 14.
#include "host/core/types.h"

namespace gus_rate_table {
constexpr u32 first = 0x422748, lowest = 14, count = 19;
constexpr u32 at(u32 voices) { return first + 4 * (voices - lowest); }
}  // namespace gus_rate_table
