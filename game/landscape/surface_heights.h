#pragma once
// surface_heights: 960 signed dwords directly behind landscape_map, ending
// where the scenery buffers begin. Entry x is the row of the top of the ground
// in column x; 0 reads as a column without ground.
#include "host/core/types.h"

namespace krnx::surface_heights {
constexpr u32 first = 0x5fb9b0, count = 960, size = 3840;
constexpr u32 at(u32 x) { return first + 4 * x; }  // i32, row 0..399
}  // namespace krnx::surface_heights
