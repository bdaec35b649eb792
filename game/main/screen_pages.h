#pragma once
// The screen pages in the VGA window: one linear 320 x 200 screen in mode 13h,
// or four mode-X pages of 16 KiB each.
#include "host/core/types.h"

namespace screen_pages {
constexpr u32 linear_screen = 0xA0000;
constexpr u32 count = 4;
constexpr u32 pages[count] = {0xA0000, 0xA4000, 0xA8000, 0xAC000};
}  // namespace screen_pages
