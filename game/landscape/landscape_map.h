#pragma once
// landscape_map: the landscape, 960 x 400 bytes in rows of 960, one byte per
// pixel, bytes 0x80 and above see-through for drawing. surface_heights
// follows it directly.
#include "host/core/types.h"

namespace krnx::landscape_map {
constexpr u32 first = 0x59ddb0, width = 960, height = 400, size = 384000;
// Pixel (x, y) of the map; collisions take exactly 0x80 as empty, every other
// value as ground.
constexpr u32 at(u32 x, u32 y) { return first + width * y + x; }
constexpr u32 empty = 0x80;
// Values of a landscape being made: an outline pixel, and the first pixel of a
// solid run and the pixel where it ends.
constexpr u32 outline = 0x01, run_start = 0x81, run_end = 0x82;
}  // namespace krnx::landscape_map
