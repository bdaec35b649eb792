#pragma once
// settings_image: 4824 bytes of teams and options from guest 0x4609e0, loaded
// from and saved to the game's settings file. The words the rest of the game
// reads by name.
#include "host/core/types.h"

namespace settings_image {
constexpr u32 first = 0x4609e0, size = 4824;
constexpr u32 music_volume = 0x4619cc;      // i32, 0 to 10
constexpr u32 sound_quality = 0x4619d4;     // i32, output rate = value x 1000 + 5000 Hz
constexpr u32 movie_option = 0x4619dc;      // u32, films are played while it is non-zero
constexpr u32 word_461a38 = 0x461a38;       // u32
constexpr u32 landscape_option = 0x461a3c;  // u32, stepped on menu page 5, read by the landscape code
constexpr u32 explosion_option = 0x461a40;  // u32, explosions 3/2 as large while set
constexpr u32 game_option_a44 = 0x461a44;   // u32, stepped on menu page 5
constexpr u32 word_461a48 = 0x461a48;       // u32
}  // namespace settings_image
