#pragma once
// The creature sprite sheet: 320 x 784 bytes loaded at start-up; besides the
// creatures it holds the pause banners and the replay marker.
#include "host/core/types.h"

namespace creature_sprite_sheet {
constexpr u32 first = 0x4f1db0, width = 320;
constexpr u32 at(u32 x, u32 y) { return first + width * y + x; }
}  // namespace creature_sprite_sheet
