#pragma once
// The 16 deltas of packed samples, one byte per nibble value, in ZUZI.EXE's
// initialised data.
#include "host/core/types.h"

namespace delta4_table {
constexpr u32 first = 0x422424, size = 16;
}  // namespace delta4_table
