#pragma once
// The placement tool's words besides the shape number and the active flag of
// turn_state_block: two latches of the game's initialised data, the table of
// its four shape images and their sheet.
#include "game/main/startup_files.h"
#include "host/core/types.h"

namespace placement_latches {
constexpr u32 space = 0x462300;  // u32, 1 after a tick with Space down while the tool was active
constexpr u32 click = 0x462304;  // u32, 1 after a click stepped the shape; 0 once the button is seen up
}  // namespace placement_latches

// placement_shape_table: 4 entries of ten i32 from guest 0x46225c, game data.
namespace placement_shape_table {
constexpr u32 first = 0x46225c, size = 40, count = 4;
constexpr u32 at(u32 k) { return first + size * k; }
constexpr u32 image_column = 0x00;  // pixels in the shape sheet
constexpr u32 image_row = 0x04;     // rows in the shape sheet
constexpr u32 width = 0x08;         // pixels
constexpr u32 height = 0x0c;        // rows
constexpr u32 step_x = 0x10;        // the second copy of a double shape from the first
constexpr u32 step_y = 0x14;
constexpr u32 single_offset_x = 0x18;  // the single copy's top-left corner from the cursor pixel
constexpr u32 single_offset_y = 0x1c;
constexpr u32 double_offset_x = 0x20;  // the first copy's top-left corner from the cursor pixel
constexpr u32 double_offset_y = 0x24;
}  // namespace placement_shape_table

// The shape sheet: rows 736 on of the sprite sheet, 320 bytes a row, 0x80
// transparent.
namespace placement_shapes {
constexpr u32 sheet_row = 736;
constexpr u32 sheet = sprite_files::sprite_at(0, sheet_row);
}  // namespace placement_shapes
