#pragma once
// A picture landscape: a 960 x 400 PCX picture named by level_file::name,
// with optional companions of the same base name that differ only in the
// last three characters (two own scenery pictures and a number file of six
// decimal numbers), and the physics tables the number file chooses from.
#include "game/landscape/replay_words.h"
#include "game/main/scenery.h"
#include "host/core/types.h"

namespace krnx {

// Guest strings of the game's data, an extension of three characters each.
namespace landscape_extensions {
constexpr u32 first_scenery = 0x451978;
constexpr u32 second_scenery = 0x45197c;
constexpr u32 picture = 0x451980;
constexpr u32 number_file = 0x451984;
}  // namespace landscape_extensions

namespace landscape_picture {
// The whole file image is loaded here: undo_data, replay_buffer and the
// occupancy mask behind it hold room for this many bytes.
constexpr u32 load_area = undo_data::first;
constexpr u32 largest_file = 322560;
// Room of the own scenery pictures' file images.
constexpr u32 scenery_file_limit = 0x10000;
// The number text: the default text (a guest string), the file's first
// bytes read over it, in the scenery sheet's room, which is free while a
// picture round is set up.
constexpr u32 default_numbers = 0x451988;
constexpr u32 number_text = landscape_fill_picture::first;
constexpr u32 number_text_size = 128;
constexpr u32 numbers = 6;
}  // namespace landscape_picture

// Three dwords each, chosen by the number file's first three values (the
// wind maxima are wind_maximum_table, game/landscape/landscape_tables.h).
namespace landscape_physics {
constexpr u32 gravity_table = 0x4621e0;
constexpr u32 friction_table = 0x4621ec;
constexpr u32 track_play_times = 0x45ddbb;  // 14 dwords by CD track number
constexpr u32 picture_music_entry = 18;     // the music_table entry of a picture round
}  // namespace landscape_physics

// 64 palette entries of the own scenery pictures, kept while the landscape
// picture's palette is decoded: entries 0-15 of the first picture, then
// entries 0-47 of the second.
namespace saved_scenery_colours {
constexpr u32 first = 0x6490b0, size = 256;
constexpr u32 first_picture = 0x6490b0, first_picture_bytes = 64;
constexpr u32 second_picture = 0x6490f0, second_picture_bytes = 192;
}  // namespace saved_scenery_colours

}  // namespace krnx
