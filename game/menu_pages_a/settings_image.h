#pragma once
// settings_image: 4824 bytes of teams and options from guest 0x4609e0, loaded
// from and saved to the game's settings file. The words the rest of the game
// reads by name.
#include "host/core/types.h"

namespace settings_image {
constexpr u32 first = 0x4609e0, size = 4824;
constexpr u32 music_volume = 0x4619cc;             // i32, 0 to 10
constexpr u32 effects_volume_option = 0x4619d0;    // i32, 0 to 10: sound effects at value / 10
constexpr u32 turn_time_option = 0x4619c0;         // i32, turn time in seconds, 10 to 70; 70 = unlimited
constexpr u32 sound_quality = 0x4619d4;            // i32, output rate = value x 1000 + 5000 Hz
constexpr u32 movie_option = 0x4619dc;             // u32, films are played while it is non-zero
constexpr u32 word_461a38 = 0x461a38;              // u32
constexpr u32 landscape_option = 0x461a3c;         // u32, stepped on menu page 5, read by the landscape code
constexpr u32 explosion_option = 0x461a40;         // u32, explosions 3/2 as large while set
constexpr u32 game_option_a44 = 0x461a44;          // u32, stepped on menu page 5
constexpr u32 word_461a48 = 0x461a48;              // u32
constexpr u32 tool_count_settings = 0x4619e4;      // 21 x i32, tools 0-20, -1 = unlimited
constexpr u32 stock_carry_over_option = 0x461b90;  // i32, a team keeps what it did not use
constexpr u32 same_landscape_option = 0x461ba0;    // i32, lets a right-button request turn source 2 into 0
constexpr u32 scenery_rule = 0x461ba4;             // i32, scenery sets 0-9 only; no special
constexpr u32 tool_21_count = 0x461ba8;            // i32, the count of tool 21, apart from the others
constexpr u32 tool_11_delay = 0x461b68;            // i32, rounds of turns before tool 11 may be taken
constexpr u32 tool_10_delay = 0x461b6c;            // i32, the same for tool 10
constexpr u32 tool_1_delay = 0x461b70;             // i32, the same for tool 1
constexpr u32 random_placement_option = 0x4619b0;  // i32, 0 = creatures spread from the left, else random spots
constexpr u32 wind_option = 0x461b78;              // i32, index into wind_maximum_table, 0-3
constexpr u32 creature_switch_option = 0x461b7c;   // i32, non-zero allows the creature switch (Alt+M)
constexpr u32 retreat_time_option = 0x461b80;  // i32, the retreat after a shot lasts the option x 50 ticks; 0 = none
constexpr u32 fall_damage_option = 0x461b8c;   // i32, non-zero: the current creature takes fall damage once a turn
constexpr u32 dud_mines_option = 0x461b98;     // i32, non-zero: each laid mine a dud with chance 1/5
constexpr u32 secondary_effects_option = 0x461b88;  // u32, 0: explosions throw no secondary effects
constexpr u32 mine_fuse_option = 0x461b9c;          // i32, 0 placed mines go off at once, 4 random fuse, v: fuse v x 50
constexpr u32 handover_zoom_option = 0x461bac;      // i32, non-zero allows the zoomed hand-over
// The crates' and the placement tool's options.
constexpr u32 crate_drop_option = 0x461b74;      // i32, 0 no crates; 1-3 choose the drop turns (3: five at once)
constexpr u32 placement_range_rule = 0x461b84;   // i32, non-zero: a placed shape lies within 200 px of the creature
constexpr u32 crate_contents_option = 0x461b94;  // i32, 0-3: the crate content tables and a blasting crate's strength
}  // namespace settings_image

// The picture number of each of the 20 team records, the first dword of the
// team's 14-byte entry: the team's marker image in the chunk sprites.
namespace team_picture_number {
constexpr u32 first = 0x461a50, size = 14, count = 20;
constexpr u32 at(u32 team) { return first + size * team; }
}  // namespace team_picture_number

// The sound bank name of each of the 20 team records, inside the team's
// 14-byte entry after its picture number: the characters up to the first
// space or NUL, at most 8, name the bank file.
namespace bank_name_record {
constexpr u32 first = 0x461a54, size = 14, count = 20;
constexpr u32 at(u32 team) { return first + size * team; }
}  // namespace bank_name_record

// The name of the settings file that load_settings and save_settings use: a
// guest pointer, 0 = no file (both then leave the file alone).
namespace settings_file {
constexpr u32 settings_file_name = 0x461f73;  // u32
}  // namespace settings_file
