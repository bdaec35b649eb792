// Glyph strips with a recognisable block per glyph and team.
#include "tests/game/creatures_text/label_glyphs.h"

#include "game/creatures_text/labels.h"
#include "host/core/guest.h"

namespace {

// Plants four strips of test glyphs in guest memory and checks drawn text against them.
// glyph_pixel supplies both the bytes written and the bytes expected, so a check needs no read of
// the strips. cells_mismatch steps through a text cell by cell and returns the first failure that
// cell_mismatch finds.
constexpr u32 strips = label_glyph_strips::first, strip_size = label_glyph_strips::size,
              strip_stride = label_glyph_strips::stride;

}  // namespace

u8 glyph_colour(u32 team, u32 code) {
    const u32 v = team * 59 + (code - 32);
    // The step from + 1 to + 2 jumps over 128, the see-through value: v = 126 gives 127 and v =
    // 127 gives 129. The last glyph, team 3's code 90, has v = 235 and gets 237, so the byte never
    // wraps.
    return static_cast<u8>(v < 127 ? v + 1 : v + 2);
}

u8 glyph_pixel(u32 team, u32 code, u32 column, u32 row) {
    return column <= code % 5 && row <= code / 5 % 6 ? glyph_colour(team, code) : 128;
}

void write_label_glyph_strips(u8 unused) {
    for (u32 team = 0; team < 4; ++team)
        for (u32 row = 0; row < 6; ++row) {
            for (u32 code = 32; code <= 90; ++code)
                for (u32 column = 0; column < 5; ++column)
                    mem_write8(strips + strip_size * team + strip_stride * row + 5 * (code - 32) + column,
                               glyph_pixel(team, code, column, row));
            // The 59 glyphs of 5 columns end at column 294, so this is the first byte after them.
            mem_write8(strips + strip_size * team + strip_stride * row + 295, unused);
        }
}

std::string cell_mismatch(u32 address, u32 team, u32 code) {
    for (u32 row = 0; row < 6; ++row)
        for (u32 column = 0; column < 5; ++column) {
            const u8 seen = mem_read8(address + 320 * row + column);
            const u8 expected = glyph_pixel(team, code, column, row);
            if (seen != expected)
                return "code " + std::to_string(code) + " team " + std::to_string(team) + ": pixel (" +
                       std::to_string(column) + "," + std::to_string(row) + ") is " + std::to_string(seen) +
                       ", expected " + std::to_string(expected);
        }
    return "";
}

std::string cells_mismatch(u32 address, u32 team, const std::string& text) {
    for (size_t k = 0; k < text.size(); ++k) {
        const std::string m = cell_mismatch(address + 5 * static_cast<u32>(k), team, static_cast<u8>(text[k]));
        if (!m.empty()) return "cell " + std::to_string(k) + " of \"" + text + "\": " + m;
    }
    return "";
}
