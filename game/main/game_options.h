#pragma once
// game_options_block: option words of the game's initialised data.
#include "host/core/types.h"

namespace krnx::game_options_block {
constexpr u32 round_start_request = 0x45dcbb;    // i32, set when a game is started; cleared by the preview
constexpr u32 mode_set_flag = 0x45dcbf;          // u32, 1 once setup_display has set the mode display_flag asks for
constexpr u32 menu_open_flag = 0x45dcc3;         // u32, the menu runs instead of play
constexpr u32 preview_countdown = 0x45dccb;      // i32, ticks left of the landscape preview, 0 = not running
constexpr u32 tool_panel_countdown = 0x45dcdf;   // i32, tool-panel redraw countdown
constexpr u32 landscape_source = 0x45dce3;       // i32, which kind of landscape the set-up builds
constexpr u32 fresh_match_flag = 0x45dceb;       // i32, set by the start choice of the match menu
constexpr u32 landscape_seed = 0x45dd2f;         // u32, hash_name of landscape_name
constexpr u32 new_landscape_request = 0x45dd33;  // i32, asks the preview for a new random landscape
constexpr u32 special_name_word = 0x45dd37;      // i32, set by special name 11
constexpr u32 pointer_hide = 0x45dd3f;           // i32, the menu pointer is not drawn while it is set
constexpr u32 tool_panel_closing = 0x45dd47;     // i32
constexpr u32 tool_panel_position = 0x45dd4b;    // i32, 176 hidden, 132 open
constexpr u32 tool_panel_row = 0x45dd63;         // i32, -1 = none
constexpr u32 tool_panel_state = 0x45dd67;       // i32
constexpr u32 setup_word = 0x45dd6b;             // u32, 1 while the preview or the name entry sets a landscape up
constexpr u32 long_round_flag = 0x45dd77;        // i32, demo mode's long round; then the preview countdown
constexpr u32 level_file_flag = 0x45dd7b;        // i32, level_file_name names a picture to load
constexpr u32 picture_number = 0x45dd8f;         // i32, -1 or 3..13 from a level picture
constexpr u32 tool_name_delay = 0x45dda7;        // i32, ticks until the current tool's name comes back
constexpr u32 frame_first_word = 0x45ddaf;       // i32, 0: a frame is drawn before a new landscape is set up
constexpr u32 current_music_entry = 0x45ddb7;    // u32, music_table entry last started
constexpr u32 tool_panel_hidden = 176;
}  // namespace krnx::game_options_block
