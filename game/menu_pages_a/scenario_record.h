#pragma once
// scenario_record: the 25 scenarios of a scenario series, 294 bytes each, in
// the game's initialised data (nothing writes them), and the series' words
// beside the table: the running score before it, the current scenario after
// it. Text fields hold guest addresses of the game's texts.
#include "host/core/types.h"

namespace scenario_record {
constexpr u32 first = 0x46293c, size = 294, count = 25;
constexpr u32 at(u32 n) { return first + size * n; }
constexpr u32 heading = 0x04;  // u32, text drawn on row 24 of page 43
constexpr u32 lines = 0x08;    // 8 x u32, texts of page 43's eight lines
constexpr u32 line_count = 8;
constexpr u32 landscape_name = 0x28;   // u32, text the round set-up makes a level file name of
constexpr u32 turn_time = 0x2c;        // i32, the turn-time option
constexpr u32 own_creatures = 0x30;    // i32, the player's creatures that play (set_team_creature_count)
constexpr u32 enemy_creatures = 0x34;  // i32, the opposing team's creatures that play
constexpr u32 word_38 = 0x38;          // u32, into settings_image::word_461b5a
constexpr u32 bytes_3c = 0x3c;         // 8 bytes, into settings_image::bytes_461b5e
constexpr u32 enemy_names = 0x44;      // 5 entries of 18 bytes: 16 name characters, 2 unread
constexpr u32 enemy_health = 0x9e;     // i32, start health of the opposing team
constexpr u32 own_health = 0xa2;       // i32, start health of the player's team
constexpr u32 enemy_control = 0xa6;    // i32, team_control of the opposing team: 0-2 computer, 3 a person
// i32 each, the rule words of pages 41 and 42 of the same names in settings_image.
constexpr u32 tool_10_delay = 0xaa;
constexpr u32 tool_1_delay = 0xae;
constexpr u32 tool_11_delay = 0xb2;
constexpr u32 crate_drop = 0xb6;
constexpr u32 wind = 0xba;
constexpr u32 creature_switch = 0xbe;
constexpr u32 fall_damage = 0xc2;
constexpr u32 stock_carry_over = 0xc6;
constexpr u32 crate_contents = 0xca;
constexpr u32 dud_mines = 0xce;
constexpr u32 mine_fuse = 0xd2;
constexpr u32 code = 0xd6;                 // u32, text of the scenario's code, up to 8 characters
constexpr u32 tool_amounts = 0xda;         // 15 x i32, tool amounts 0, 4, 10, 15, 1, 9, 12, 19, 2, 8, 13, 16, 3, 11, 14
constexpr u32 mine_count = 0x116;          // i32, the mines option
constexpr u32 tool_20_amount = 0x11a;      // i32
constexpr u32 tool_18_amount = 0x11e;      // i32
constexpr u32 base_score = 0x122;          // i32, what a won scenario scores before its time and creatures
constexpr u32 enemy_team = 19;             // the team record the opposing team is written into
constexpr u32 scenario_score = 0x462938;   // i32, the running score of the current series
constexpr u32 scenario_number = 0x4645f6;  // i32, the current scenario, 0..24
}  // namespace scenario_record
