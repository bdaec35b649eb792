#pragma once
// menu_buffer: the picture of the current menu page, 320 x 168 bytes, rows of
// 320; byte 0 is see-through where it is laid over the play view.
#include "host/core/types.h"

namespace menu_buffer {
constexpr u32 first = 0x63a3bc, width = 320, height = 168, size = width * height;
constexpr u32 at(u32 x, u32 y) { return first + width * y + x; }
}  // namespace menu_buffer
