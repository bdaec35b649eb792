#pragma once
// demo_mode_flag: set by the menu's idle timer, cleared by the menu pages.
// While it is set the game plays by itself: messages and the name entry are
// suppressed, the preview lasts 99 ticks and the round set-up may take a
// random level picture.
#include "host/core/types.h"

namespace demo_mode {
constexpr u32 flag = 0x46278c;  // i32, demo_mode_flag
}
