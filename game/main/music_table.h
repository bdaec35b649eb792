#pragma once
// music_table: 8-byte entries of the game's initialised data, one CD audio
// track and its play time each.
#include "game/menu_pages_a/settings_image.h"
#include "host/core/guest.h"

namespace music_table {
constexpr u32 first = 0x45ddf3, size = 8;
constexpr u32 at(u32 n) { return first + size * n; }
constexpr u32 track = 0;      // u32, CD audio track; 0 = no music (the CD is only stopped)
constexpr u32 play_time = 4;  // i32, game ticks, copied into music_ticks_left at the start
// Entry the scenery loader starts after the first film.
constexpr u32 first_movie_entry = 16;
}  // namespace music_table

namespace krnx {

// The CD volume a piece is faded in to: music volume setting (0-10) x scale
// / 10, signed, truncated toward zero.
inline u32 scaled_music_volume(u32 scale) {
    return static_cast<u32>(static_cast<i32>(mem_read32(settings_image::music_volume_option) * scale) / 10);
}

}  // namespace krnx
