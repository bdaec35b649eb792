#pragma once
// The creature ranking page (page 16): the table of the 80 creature slots of
// the 20 team records with their sort values, the eight ranking lines of the
// game's data and the page's texts.
#include "host/core/types.h"

// 80 entries of 8 bytes in the game's BSS, rewritten whole when page 16
// opens: first in slot order (4 x team record + creature - 1), then sorted.
namespace creature_ranking_table {
constexpr u32 first = 0x6339bc, size = 8, count = 80;
constexpr u32 at(u32 n) { return first + size * n; }
constexpr u32 key = 0;    // u32, team record 0-19 in the high half, creature 1-4 in the low half
constexpr u32 value = 4;  // i32, figure << 16 | total; no_figure for a creature without tallied matches
constexpr u32 no_figure = 0xf0000001;
}  // namespace creature_ranking_table

// 8 x u32 in the game's initialised data: the texts of the ranking lines,
// line 0 the best; each at least 30 characters: the creature's name in 0-15,
// the team's in 17-24, the figure in 25-29.
namespace figure_row_texts {
constexpr u32 first = 0x461f83, count = 8;
constexpr u32 at(u32 line) { return first + 4 * line; }
constexpr u32 creature_name = 0, team_name = 17, figure = 25, figure_width = 5, end = 30;
}  // namespace figure_row_texts

namespace creature_ranking_texts {
constexpr u32 title = 0x45174d;    // row 0
constexpr u32 heading = 0x45175c;  // row 24
}  // namespace creature_ranking_texts
