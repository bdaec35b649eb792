#pragma once
// The emptiness test that the surface searches and the mine placement share:
// a pixel above row 1 or outside columns 0-959 is empty without a read;
// another is empty when its landscape_map byte is 0x80 and its occupancy word
// ANDed with the occupancy test mask is 0.
#include "host/core/types.h"

namespace krnx {
bool ground_pixel_empty(i32 x, i32 y);
}  // namespace krnx
