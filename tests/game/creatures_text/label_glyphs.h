#pragma once
// Glyph strips for the label tests: the glyph of code c in team t's strip is
// a block of its own colour, (c mod 5) + 1 columns by ((c / 5) mod 6) + 1
// rows at its top left, the rest see-through (128). No two glyphs of the
// four strips share a colour, and no colour is 128.
#include <string>
#include <vector>

#include "host/core/types.h"

u8 glyph_colour(u32 team, u32 code);
u8 glyph_pixel(u32 team, u32 code, u32 column, u32 row);
// Writes the four strips; column 295 of each row gets `unused`.
void write_label_glyph_strips(u8 unused = 0xee);
// The 5 x 6 cell at `address` (rows 320 apart) holds the glyph of `code`
// in team t's strip; the text names the first differing pixel, "" when none.
std::string cell_mismatch(u32 address, u32 team, u32 code);
// The cells of a text drawn from `address` on, one cell per character.
std::string cells_mismatch(u32 address, u32 team, const std::string& text);
