#pragma once
// Words of the menu driver that play reads.
#include "host/core/types.h"

namespace menu_driver_words {
// i32, 1 while a demonstration game plays: the menu started it after the first
// page was left alone. Messages and sound effects stay silent meanwhile
// (demo_mode_flag or demo_game_flag elsewhere), the preview lasts 99 ticks and
// the name entry and the film cycle take their demonstration branches. Code
// that only rewrites tool lines sets it around its calls to keep them quiet.
constexpr u32 quiet_flag = 0x46278c;
}  // namespace menu_driver_words
