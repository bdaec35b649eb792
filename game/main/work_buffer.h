#pragma once
// work_buffer: the game's frame buffer, 320 x 200 palette indices in rows of
// 320 bytes; rows 0 to 167 are the playfield view, rows 168 to 199 the panel.
#include "host/core/types.h"

namespace krnx::work_buffer {
constexpr u32 first = 0x54b2f0, stride = 320, rows = 200, size = 64000;
constexpr u32 view_rows = 168;
}  // namespace krnx::work_buffer
