#pragma once
// game_options_block: option words of the game's initialised data.
#include "host/core/types.h"

namespace krnx::game_options_block {
constexpr u32 mode_set_flag = 0x45dcbf;  // u32, 1 once setup_display has set the mode display_flag asks for
}  // namespace krnx::game_options_block
