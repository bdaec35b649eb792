#pragma once
// settings_image: 4824 bytes (1206 dwords) of teams and options from guest
// 0x4609e0, loaded from and saved to the game's settings file, which is a byte
// copy of it. Every word is a little-endian dword; 0/1 switches are flipped by
// xor-ing their low byte with 1.
#include "host/core/types.h"

namespace settings_image {
constexpr u32 first = 0x4609e0, size = 4824, dwords = size / 4;

// Per team record t (0..19), the tables beside the records.
constexpr u32 team_records = first;           // 20 team_record of 170 bytes
constexpr u32 team_control = 0x461728;        // 20 x i32, 0-2 the computer player at that level, 3 a person
constexpr u32 team_start_health = 0x461778;   // 20 x i32, 75..500 in steps of 25
constexpr u32 team_stats_records = 0x4617c8;  // 20 team_stats_record of 24 bytes
constexpr u32 team_image = 0x461a50;          // 20 entries of 14 bytes: +0 i32 picture 0..7, +4 bank_name_record
constexpr u32 team_entry_size = 14;

// Option words.
constexpr u32 record_off_option = 0x4619a8;        // i32, 1: a match adds nothing to the team statistics
constexpr u32 replay_option = 0x4619ac;            // i32, instant replays on
constexpr u32 random_placement_option = 0x4619b0;  // i32, 0 = creatures spread from the left, else random spots
constexpr u32 round_clock_option = 0x4619b4;       // i32, the round clock shows
constexpr u32 wins_option = 0x4619b8;              // i32, rounds won that decide a match, 1..9
constexpr u32 round_time_option = 0x4619bc;        // i32, 5..35 in steps of 5; 35 = no limit
constexpr u32 turn_time_option = 0x4619c0;         // i32, turn time in seconds, 10 to 70; 70 = unlimited
constexpr u32 team_limit_option = 0x4619c4;        // i32, most teams page 10 lets choose: 1 or 4
constexpr u32 extra_time_option = 0x4619c8;        // i32, 0/1: extra time (page 5), last team standing
constexpr u32 music_volume_option = 0x4619cc;      // i32, 0 to 10: CD music at value x 255 / 10
constexpr u32 effects_volume_option = 0x4619d0;    // i32, 0 to 10: sound effects at value / 10
constexpr u32 rate_level_option = 0x4619d4;        // i32, output rate = value x 1000 + 5000 Hz
constexpr u32 movie_option = 0x4619dc;             // u32, films are played while it is non-zero
constexpr u32 display_option = 0x4619e0;           // u32, the display flag the image was saved with
constexpr u32 tool_amounts = 0x4619e4;             // 21 x i32, tools 0-20, -1 = unlimited
constexpr u32 word_461a38 = 0x461a38;              // u32
constexpr u32 mine_count_option = 0x461a3c;        // i32, mines on the landscape, 0..8
constexpr u32 big_explosion_option = 0x461a40;     // u32, explosions 3/2 as large while set
constexpr u32 game_option_a44 = 0x461a44;          // u32, stepped on menu page 5
constexpr u32 word_461a48 = 0x461a48;              // u32
constexpr u32 word_461b5a = 0x461b5a;              // u32, set from a scenario; nothing else reads it
constexpr u32 bytes_461b5e = 0x461b5e;             // 8 bytes, set from a scenario; nothing else reads them

// Rule words.
constexpr u32 tool_delay_options = 0x461b68;  // 3 x i32: rounds of turns before tools 11, 10 and 1 may be taken
constexpr u32 tool_11_delay = tool_delay_options;
constexpr u32 tool_10_delay = tool_delay_options + 4;
constexpr u32 tool_1_delay = tool_delay_options + 8;
constexpr u32 crate_drop_option = 0x461b74;       // i32, 0 no crates; 1-3 choose the drop turns (3: five at once)
constexpr u32 wind_option = 0x461b78;             // i32, index into wind_maximum_table, 0-3
constexpr u32 creature_switch_option = 0x461b7c;  // i32, non-zero allows the creature switch (Alt+M)
constexpr u32 retreat_time_option = 0x461b80;     // i32, the retreat after a shot lasts the option x 50 ticks; 0 = none
constexpr u32 placement_range_rule = 0x461b84;    // i32, non-zero: a placed shape lies within 200 px of the creature
constexpr u32 secondary_effects_option = 0x461b88;  // u32, 0: explosions throw no secondary effects
constexpr u32 fall_damage_option = 0x461b8c;        // i32, non-zero: the current creature takes fall damage once a turn
constexpr u32 stock_carry_over_option = 0x461b90;   // i32, a team keeps what it did not use
constexpr u32 crate_contents_option = 0x461b94;  // i32, 0-3: the crate content tables and a blasting crate's strength
constexpr u32 dud_mines_option = 0x461b98;       // i32, non-zero: each laid mine a dud with chance 1/5
constexpr u32 mine_fuse_option = 0x461b9c;       // i32, 0 placed mines go off at once, 4 random fuse, v: fuse v x 50
constexpr u32 same_landscape_option = 0x461ba0;  // i32, lets a right-button request turn source 2 into 0
constexpr u32 scenery_rule = 0x461ba4;           // i32, scenery sets 0-9 only; no special
constexpr u32 tool_21_count = 0x461ba8;          // i32, the count of tool 21, apart from the others
constexpr u32 handover_transition_option = 0x461bac;  // i32, non-zero allows the zoomed hand-over

// 11 scenario_result_entry of 24 bytes: +0 8 name characters, +16 i32 score,
// +20 i32 scenario number reached.
constexpr u32 scenario_results = 0x461bb0;
}  // namespace settings_image

// The picture number of each of the 20 team records, the first dword of the
// team's 14-byte entry: the team's marker image in the chunk sprites.
namespace team_picture_number {
constexpr u32 first = settings_image::team_image, size = settings_image::team_entry_size, count = 20;
constexpr u32 at(u32 team) { return first + size * team; }
}  // namespace team_picture_number

// scenario_result_entry: 11 of 24 bytes; entries 0-9 the shown table, highest
// score first, entry 10 where a new result is written.
namespace scenario_result_entry {
constexpr u32 first = settings_image::scenario_results, size = 24, count = 11;
constexpr u32 at(u32 n) { return first + size * n; }
constexpr u32 name = 0;      // 8 characters of the team name, not terminated
constexpr u32 score = 16;    // i32, the running scenario score
constexpr u32 reached = 20;  // i32, the scenario number reached + 1
}  // namespace scenario_result_entry

// The built-in image in front of the live one, which load_settings starts
// from and reset_settings restores, and the second image of a scenario series.
namespace default_settings {
constexpr u32 first = 0x45f708, size = settings_image::size;
}  // namespace default_settings
namespace settings_backup {
constexpr u32 first = 0x647dbc, size = settings_image::size;
}  // namespace settings_backup

// u32 at an odd address: guest address of the settings file's DOS path, 0 = no file.
namespace settings_file_name {
constexpr u32 address = 0x461f73;
}  // namespace settings_file_name

// The sound bank name of each of the 20 team records, inside the team's
// 14-byte entry after its picture number: the characters up to the first
// space or NUL, at most 8, name the bank file.
namespace bank_name_record {
constexpr u32 first = settings_image::team_image + 4, size = settings_image::team_entry_size, count = 20;
constexpr u32 at(u32 team) { return first + size * team; }
}  // namespace bank_name_record

// The name of the settings file that load_settings and save_settings use: a
// guest pointer, 0 = no file (both then leave the file alone).
namespace settings_file {
constexpr u32 settings_file_name = 0x461f73;  // u32
}  // namespace settings_file
