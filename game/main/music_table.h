#pragma once
// music_table: 8-byte entries of the game's initialised data, one CD audio
// track and its play time each.
#include "host/core/types.h"

namespace music_table {
constexpr u32 first = 0x45ddf3, size = 8;
constexpr u32 at(u32 n) { return first + size * n; }
constexpr u32 track =
    0; // u32, CD audio track; 0 = no music (the CD is only stopped)
constexpr u32 play_time =
    4; // i32, game ticks, copied into music_countdown at the start
// Entry the scenery loader starts after the first film.
constexpr u32 first_movie_entry = 16;
} // namespace music_table
