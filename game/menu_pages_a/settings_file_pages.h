#pragma once
// The settings-file pages' words (page 12 chooses the action, page 14 carries
// it out) and page 14's texts.
#include "host/core/types.h"

namespace settings_file_pages {
constexpr u32 settings_action = 0x461f77;  // i32, 0 save, 1 load, 2 reset
// i32, 0 = nothing pending; else action (1 save, 2 load) in the low half and
// the handler calls still to wait in the high half.
constexpr u32 settings_action_state = 0x461f7b;
constexpr u32 settings_return_countdown = 0x461f7f;  // i32, handler calls before page 14 goes back by itself
constexpr u32 save_title = 0x451706;
constexpr u32 load_title = 0x451713;
constexpr u32 reset_title = 0x451720;
constexpr u32 save_message = 0x451730;
constexpr u32 load_message = 0x45173e;
}  // namespace settings_file_pages
