#pragma once
// landscape_map: the landscape, 960 x 400 bytes in rows of 960, one byte per
// pixel, bytes 0x80 and above see-through for drawing. landscape_layer2
// follows it directly.
#include "host/core/types.h"

namespace krnx::landscape_map {
constexpr u32 first = 0x59ddb0, width = 960, height = 400, size = 384000;
constexpr u8 empty = 0x80;  // empty space for the collision tests
constexpr u32 landscape_layer2 = 0x5fb9b0;
}  // namespace krnx::landscape_map
