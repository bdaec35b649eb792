#pragma once
// The tool panel's state: dwords of game_options_block (0x45dd43-0x45dd67),
// of round_globals_block (0x45f60c-0x45f618) and of the zero-initialised data
// (0x6254b0-0x6254b8). Words that other routines named first keep their
// names there and are given the panel's names here.
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/startup_files.h"
#include "host/core/types.h"

namespace tool_panel {
constexpr u32 open_flag = game_options_block::tool_panel_opening;    // i32, 1 from opening until closed
constexpr u32 velocity = game_options_block::tool_panel_closing;     // i32, rows a tick: -2 up, 2 down, 0 at rest
constexpr u32 position = game_options_block::tool_panel_position;    // i32, top row: 176 hidden, 132 open
constexpr u32 page = 0x45dd4f;                                       // i32, 0: slots 0-11, 1: slots 12-23
constexpr u32 flip_request = 0x45dd53;                               // i32, reopen with the other page at row 176
constexpr u32 pointer_x = game_options_block::pointer_x;             // i32, quarter pixels, 64..1184
constexpr u32 pointer_y = game_options_block::pointer_y;             // i32, quarter pixels below the top edge, 0..72
constexpr u32 pointer_column = 0x45dd5f;                             // i32, slot column under the pointer, 0..11
constexpr u32 shown_column = game_options_block::tool_panel_row;     // i32, column last named; -1 forces a refresh
constexpr u32 pointer_active = game_options_block::tool_panel_open;  // i32, mouse motion moves the pointer
constexpr u32 refresh_countdown = game_options_block::tool_panel_refresh_ticks;  // i32, ticks of naming on every tick
constexpr u32 last_tick = 0x45f60c;         // u32, game tick count at the last slide step
constexpr u32 blink_phase = 0x45f610;       // i32, 0..15; the slot under the pointer is highlighted below 8
constexpr u32 redraw_flag = 0x45f614;       // i32, set by a slide step, cleared when the icons are drawn
constexpr u32 pointer_flag = 0x45f618;      // i32, set when the open panel places the pointer, cleared when it is drawn
constexpr u32 pointer_screen_y = 0x6254b0;  // i32, row of the pointer picture
constexpr u32 pointer_screen_x = 0x6254b4;  // i32, column of the pointer picture
constexpr u32 right_button_holdoff = krnx::play_screen_words::panel_lock_ticks;  // i32, ticks without toggling

constexpr i32 hidden_row = game_options_block::tool_panel_hidden, open_row = 132;
constexpr i32 slide_speed = 2;

// The tool icon sheet: 24 x 24 icons in the panel sprites, rows of 320; an
// icon's highlighted variant lies 48 rows below it.
constexpr u32 icon_sheet = sprite_files::panel_sprites;
constexpr u32 icon_size = 24, highlight_offset = 48 * 320;
}  // namespace tool_panel
