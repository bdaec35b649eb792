#pragma once
// occupancy_mask: 200 rows of 480 u16 words, one per 2 x 2 pixels of the
// landscape; bit n is set where creature n stands. Rows 960 bytes apart.
#include "host/core/types.h"

namespace occupancy_mask {
constexpr u32 first = 0x486350, size = 192000, stride = 960;
constexpr u32 at(u32 x, u32 y) { return first + stride * (y / 2) + 2 * (x / 2); }
}  // namespace occupancy_mask
