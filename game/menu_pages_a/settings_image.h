#pragma once
// settings_image: 4824 bytes of teams and options from guest 0x4609e0, loaded
// from and saved to the game's settings file. The words the rest of the game
// reads by name.
#include "host/core/types.h"

namespace settings_image {
constexpr u32 first = 0x4609e0, size = 4824;
constexpr u32 music_volume = 0x4619cc;             // i32, 0 to 10
constexpr u32 sound_quality = 0x4619d4;            // i32, output rate = value x 1000 + 5000 Hz
constexpr u32 movie_option = 0x4619dc;             // u32, films are played while it is non-zero
constexpr u32 word_461a38 = 0x461a38;              // u32
constexpr u32 landscape_option = 0x461a3c;         // u32, stepped on menu page 5, read by the landscape code
constexpr u32 explosion_option = 0x461a40;         // u32, explosions 3/2 as large while set
constexpr u32 game_option_a44 = 0x461a44;          // u32, stepped on menu page 5
constexpr u32 word_461a48 = 0x461a48;              // u32
constexpr u32 tool_count_settings = 0x4619e4;      // 21 x i32, tools 0-20, -1 = unlimited
constexpr u32 stock_carry_over_option = 0x461b90;  // i32, a team keeps what it did not use
constexpr u32 right_button_rule = 0x461ba0;        // i32, a right-button landscape request turns source 2 into 0
constexpr u32 scenery_rule = 0x461ba4;             // i32, scenery sets 0-9 only; no special
constexpr u32 tool_21_count = 0x461ba8;            // i32, the count of tool 21, apart from the others
constexpr u32 turn_time_option = 0x4619c0;         // i32, 70: the turn countdown runs during the pre-round phase
}  // namespace settings_image
