#pragma once
// The creature and team labels: the teams' 5 x 6 glyph strips, the label
// sheet with one 100 x 12 label per creature (name above, health and damage
// digits below) and the strip of the four team names. Bytes of 128 are
// see-through. The names themselves are creature_names and team_names.
#include "game/main/startup_files.h"
#include "host/core/types.h"

// Four strips of 296 x 6 bytes, one per team, loaded at start-up: 59 glyphs
// of 5 x 6 for the codes 32 to 90 side by side, column 295 unused.
namespace label_glyph_strips {
constexpr u32 first = sprite_files::label_data, size = 1776, stride = 296;
constexpr u32 at(u32 team) { return first + size * team; }
constexpr u32 first_code = 32, last_code = 90;
constexpr u32 glyph_width = 5, glyph_rows = 6;
}  // namespace label_glyph_strips

// 320 x 72 bytes: the labels of creatures 0-15, three to a band of 12 rows.
namespace label_sheet {
constexpr u32 first = 0x4b8350, size = 23040, stride = 320;
constexpr u32 band_size = 3840, label_width = 100, labels_per_band = 3;
constexpr u32 at(u32 creature) {
    return first + band_size * (creature / labels_per_band) + label_width * (creature % labels_per_band);
}
constexpr u32 name_cells = 0;       // rows 0-5, 16 cells of 5 pixels
constexpr u32 health_cells = 1920;  // rows 6-11, x 0-14, three digit cells
constexpr u32 damage_cells = 1940;  // rows 6-11, x 20-34, three digit cells
}  // namespace label_sheet

// 320 x 6 bytes right behind the label sheet: team t's name in the 80-pixel
// cell from x 80 t.
namespace team_label_strip {
constexpr u32 first = 0x4bdd50, size = 1920, stride = 320, cell_width = 80;
constexpr u32 at(u32 team) { return first + cell_width * team; }
}  // namespace team_label_strip
