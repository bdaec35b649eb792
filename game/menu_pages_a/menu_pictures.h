#pragma once
// The pictures of the menu: the page being shown, the empty page every page
// starts from, and the 10x10 glyph sheet of its text; all 320 bytes a row.
#include "host/core/types.h"

// menu_buffer: 320 x 168, the current page; byte 0 is see-through over the view.
namespace menu_buffer {
constexpr u32 first = 0x63a3bc, width = 320, height = 168, size = width * height;
constexpr u32 at(u32 x, u32 y) { return first + width * y + x; }
}  // namespace menu_buffer

// menu_background: 320 x 168, loaded at start-up.
namespace menu_background {
constexpr u32 first = 0x4ccf50, width = 320, height = 168, size = width * height;
constexpr u32 at(u32 x, u32 y) { return first + width * y + x; }
}  // namespace menu_background

// menu_font: banks of 64 glyphs of 10 x 10, two glyph rows of 32 a bank (6400
// bytes); bank 0 the normal colours, bank 1 the highlighted ones; glyph byte 0
// is see-through. The room reserved runs up to menu_buffer.
namespace menu_font {
constexpr u32 first = 0x63437c, size = 24640;
constexpr u32 glyph_size = 10, glyphs_per_row = 32, glyph_row_bytes = 3200, bank_bytes = 6400;
constexpr u32 glyph(u32 bank, u32 g) {
    return first + bank_bytes * bank + glyph_row_bytes * (g / glyphs_per_row) + glyph_size * (g % glyphs_per_row);
}
}  // namespace menu_font

// The 17 further characters the font draws, glyphs 46..62 in order; no terminator.
namespace glyph_char_table {
constexpr u32 first = 0x461d00, size = 17;
}  // namespace glyph_char_table
