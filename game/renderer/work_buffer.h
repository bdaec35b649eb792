#pragma once
// work_buffer: the 320 x 200 picture every frame is drawn into, the playfield
// view being its top 320 x 168; copied to a mode-X page or the linear screen.
#include "host/core/types.h"

namespace work_buffer {
constexpr u32 first = 0x54b2f0, width = 320, height = 200, size = 64000;
constexpr u32 panel_rows = 0x5584f0;  // rows 168-199
constexpr u32 at(u32 x, u32 y) { return first + width * y + x; }
}  // namespace work_buffer
