#pragma once
// The films of the CD and what play_movie needs to run the video player as a
// child program. The command-line strings are the game's constant data.
#include "host/core/types.h"

namespace movie_table {
constexpr u32 first = 0x45defe,
              count = 12;  // guest addresses of the 12 film names
constexpr u32 at(u32 n) { return first + 4 * n; }
constexpr u32 movie_index = 0x45df2e;       // i32, film last played
constexpr u32 movie_request = 0x45df32;     // u32, 1 = play the next film at the next tick
constexpr u32 movie_clock_save = 0x45df36;  // u32, the game clock kept while the player runs
constexpr u32 cd_path_pointer = 0x45f628;   // u32, guest address of the CD path string
// Command line of the video player.
constexpr u32 path_format = 0x450007;    // film path: CD path, film name
constexpr u32 second_format = 0x450015;  // second argument: CD path
constexpr u32 option_mode_x = 0x450021;  // passed only with the mode-X pages
constexpr u32 option_b = 0x450028;
constexpr u32 option_a = 0x45002f;
constexpr u32 player_name = 0x450038;
constexpr u32 first_film_name = 0x45003f;
// play_movie's stack frame: the film path at its bottom, the second argument
// from +128.
constexpr u32 frame_size = 192, path_room = 128, second_room = 64;
}  // namespace movie_table
