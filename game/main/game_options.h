#pragma once
// game_options_block: the game's initialised dwords at odd addresses from
// guest 0x45dcb3 to 0x45ddbb, options and state of the play screen, the round
// set-up, the name entry, the scenery loader and the music.
#include "host/core/types.h"

namespace game_options_block {
constexpr u32 status_strip_offset = 0x45dcb3;      // i32, 40 = strip slid fully away
constexpr u32 status_strip_tick = 0x45dcb7;        // u32, game tick count at the last status strip draw
constexpr u32 mode_set_flag = 0x45dcbf;            // u32, the video mode has been set
constexpr u32 menu_open_flag = 0x45dcc3;           // u32, the menu runs instead of play
constexpr u32 instant_replay_option = 0x45dcc7;    // u32, 0: no recording is started, no replay requested
constexpr u32 preview_countdown = 0x45dccb;        // i32, ticks left of the landscape preview
constexpr u32 creatures_in_play_count = 0x45dccf;  // i32, creature records whose x is not 0
constexpr u32 team_count = 0x45dcd3;               // i32, teams in the match, 2 to 4
constexpr u32 one_health_request = 0x45dcd7;       // i32, 1: bring every creature in play down to 1 health
constexpr u32 word_45dcdb = 0x45dcdb;              // i32, non-zero: the quiet sign is not drawn
constexpr u32 start_health = 0x45dcef;             // 4 x i32, start health of teams 0-3
constexpr u32 team_totals = 0x45dcff;              // 4 x team_totals_record
constexpr u32 landscape_seed = 0x45dd2f;           // u32
constexpr u32 first_movie_flag = 0x45dd3b;         // u32, set by play_first_movie
constexpr u32 tool_panel_opening = 0x45dd43;       // u32, non-zero while the tool panel opens or is open
constexpr u32 pointer_x = 0x45dd57;                // i32, on-screen pointer of the play screen
constexpr u32 pointer_y = 0x45dd5b;                // i32
constexpr u32 option_mode_flag = 0x45dd73;         // i32, the per-creature option words are on
constexpr u32 undo_saving_on = 0x45dd6f;           // u32, 1: landscape changes saved for the replay
constexpr u32 level_file_flag = 0x45dd7b;          // i32, level_file_name names a picture to load
constexpr u32 scenery_extra_loaded = 0x45dd7f;     // i32, extra file in the scenery buffers
constexpr u32 scenery_pair_loaded = 0x45dd83;      // i32, background pair in the scenery buffers
constexpr u32 picture_pair = 0x45dd87;             // i32, pair number of a level picture; 0x8888 = none
constexpr u32 picture_extra = 0x45dd8b;            // i32, extra number of a level picture
constexpr u32 picture_number = 0x45dd8f;           // i32, -1 or 3..13 from a level picture
constexpr u32 slippery_ground_flag = 0x45ddb3;     // i32, 1 when speed_damping is 248
constexpr u32 current_music_entry = 0x45ddb7;      // u32, music_table entry last started
constexpr u32 no_picture_pair = 0x8888;
constexpr u32 round_start_request = 0x45dcbb;       // i32, set when a game is started; cleared by the preview
constexpr u32 tool_panel_refresh_ticks = 0x45dcdf;  // i32, ticks the tool panel rewrites the hovered tool's line
constexpr u32 landscape_source = 0x45dce3;          // i32, which kind of landscape the set-up builds
constexpr u32 fresh_match_flag = 0x45dceb;          // i32, set by the start choice of the match menu
constexpr u32 new_landscape_request = 0x45dd33;     // i32, asks the preview for a new random landscape
constexpr u32 special_name_word = 0x45dd37;         // i32, set by special name 11
constexpr u32 pointer_hide = 0x45dd3f;              // i32, the menu pointer is not drawn while it is set
constexpr u32 tool_panel_closing = 0x45dd47;        // i32
constexpr u32 tool_panel_position = 0x45dd4b;       // i32, 176 hidden, 132 open
constexpr u32 tool_panel_row = 0x45dd63;            // i32, -1 = none
constexpr u32 tool_panel_open = 0x45dd67;           // i32, 1 while the tool panel is open
constexpr u32 setup_word = 0x45dd6b;                // u32, 1 while the preview or the name entry sets a landscape up
constexpr u32 long_round_flag = 0x45dd77;           // i32, demo mode's long round; then the preview countdown
constexpr u32 tool_name_delay = 0x45dda7;           // i32, ticks until the current tool's name comes back
constexpr u32 frame_first_word = 0x45ddaf;          // i32, 0: a frame is drawn before a new landscape is set up
constexpr u32 tool_panel_hidden = 176;
constexpr u32 landscape_reuse_block = 0x45dce7;  // i32, non-zero: the next generated landscape is a new one
}  // namespace game_options_block

// 12 bytes per team from game_options_block::team_totals.
namespace team_totals_record {
constexpr u32 size = 12;
constexpr u32 at(u32 team) { return game_options_block::team_totals + size * team; }
constexpr u32 displayed = 0;   // i32, displayed total health
constexpr u32 health = 4;      // i32, total health of the team's creatures
constexpr u32 rounds_won = 8;  // i32
}  // namespace team_totals_record
