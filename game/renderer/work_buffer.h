#pragma once
// work_buffer: the 320 x 200 picture every frame is drawn into, palette
// indices in rows of 320 bytes; rows 0 to 167 are the playfield view, rows 168
// to 199 the panel. Copied to a mode-X page or the linear screen.
#include "host/core/types.h"

namespace work_buffer {
constexpr u32 first = 0x54b2f0, width = 320, height = 200, size = 64000;
constexpr u32 view_rows = 168;
constexpr u32 panel_rows = 0x5584f0;  // rows 168-199
constexpr u32 at(u32 x, u32 y) { return first + width * y + x; }
}  // namespace work_buffer
