#pragma once
// The landscape name, its copy in the preview prompt and what a typed name
// can ask for. The landscape seed is game_options_block::landscape_seed.
#include "host/core/types.h"

namespace landscape_name {
constexpr u32 first = 0x454313, size = 14;  // columns 26-39 of the name prompt
constexpr u32 copy = 0x45433c;              // landscape_name_copy: columns 26-39 of the preview prompt
constexpr u32 previous = 0x454365;          // the name before the last new one
constexpr u32 typed_limit = 10;             // positions 0-9 take characters
}  // namespace landscape_name

// The 17 special names of the game's data, compared in this order; 12-15 only
// while the scenery rule is off. Each gives a scenery set, except 16 (a new
// random name) and 17 (the previous round's name).
namespace special_names {
constexpr u32 count = 17;
constexpr u32 address[count] = {0x45049a, 0x4504a1, 0x4504a6, 0x4504ad, 0x4504b4, 0x4504ba,
                                0x4504c0, 0x4504c6, 0x4504ce, 0x4504d3, 0x4504d9, 0x4504dd,
                                0x4504e3, 0x4504eb, 0x4504f5, 0x4504fa, 0x4504fe};
constexpr i32 scenery_set[15] = {0, 2, 1, 4, 3, 5, 6, 7, 8, 9, 3, 10, 11, 12, 13};
constexpr u32 with_special_word = 11, first_ruled = 12, last_ruled = 15;
constexpr u32 new_random = 16, previous_round = 17;
}  // namespace special_names

// The level picture to load at the next round set-up and the strings that
// build its name.
namespace level_file {
constexpr u32 name = 0x4ecf90,
              name_size = 256;         // level_file_name, NUL-terminated
constexpr u32 name_format = 0x450482;  // landscape name -> file name
constexpr u32 suffix = 0x450495;
constexpr u32 search_pattern = 0x45044a;  // the level directory
constexpr u32 entry_format = 0x450460;    // directory entry -> file name
}  // namespace level_file
