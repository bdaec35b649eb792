#pragma once
// The start-up files and the fixed buffers they fill once at start, in the
// order of loading; the names are strings of the game's data. A buffer's room
// runs to the next buffer in guest memory.
#include "host/core/types.h"

struct startup_file {
    u32 name;    // guest address of the file name
    u32 buffer;  // guest address of the buffer
};

namespace sprite_files {
// The sprite sheet: 320 x 784, one byte a pixel, top row first; the creature
// and object sprites, the pause banners and the replay marker are cut from it.
constexpr u32 sprite_sheet = 0x4f1db0;
constexpr u32 sprite_sheet_mirror = 0x55edf0;  // every 16-pixel cell of it mirrored left to right
constexpr u32 sprite_sheet_width = 320, sprite_sheet_rows = 784;
constexpr u32 sprite_at(u32 x, u32 y) { return sprite_sheet + sprite_sheet_width * y + x; }
constexpr u32 panel_sprites = 0x4c5750;    // 320 bytes wide, 96 rows of room
constexpr u32 panel_picture = 0x4ed530;    // 32 rows of 320: rows 168-199 of the play screen
constexpr u32 meter_images = 0x5330b0;     // power and wind bars
constexpr u32 team_bar_images = 0x52f1b0;  // 16128 bytes of room
constexpr u32 label_data = 0x59c1f0;       // read by the creature and team labels
constexpr u32 chunk_sprites = 0x4efd30;    // 8320 bytes of room
}  // namespace sprite_files

// 8x8 glyphs of 8 bytes for codes 32 up: the glyph of code c at 0x55ddf0 + 8 c.
namespace font_8x8 {
constexpr u32 first = 0x55def0, size = 3840;
}  // namespace font_8x8

// menu_font and menu_background: game/menu_pages_a/menu_pictures.h.

namespace startup_files {
constexpr u32 count = 15;
constexpr startup_file files[count] = {
    {0x4500fc, 0x533fb0},  // extra scenery file 0
    {0x450311, 0x4f1db0},  // sprite sheet
    {0x450321, 0x4c5750},  // panel sprites
    {0x450331, 0x4ed530},  // panel picture
    {0x450344, 0x5330b0},  // meter images
    {0x450357, 0x52f1b0},  // team-bar images
    {0x450368, 0x55def0},  // font_8x8
    {0x450378, 0x59c1f0},  // label data
    {0x450388, 0x4ccf50},  // menu_background
    {0x450398, 0x63437c},  // menu_font
    {0x4503ab, 0x4efd30},  // chunk sprites
    {0x45016f, 0x6250b0},  // work_palette
    {0x45016f, 0x4ed130},  // source_palette: the same palette file again
    {0x4503bb, 0x5fc8b0},  // first file of the start-up scenery pair
    {0x4503cc, 0x610cb0},  // second file of the start-up scenery pair
};
}  // namespace startup_files
