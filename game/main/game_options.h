#pragma once
// game_options_block: option words of the game's initialised data.
#include "host/core/types.h"

namespace krnx::game_options_block {
constexpr u32 mode_set_flag = 0x45dcbf;       // u32, 1 once setup_display has set the
                                              // mode display_flag asks for
constexpr u32 menu_open = 0x45dcc3;           // u32, non-zero while the menu is open
constexpr u32 tool_panel_opening = 0x45dd43;  // u32, non-zero while the tool panel opens or is open
}  // namespace krnx::game_options_block
