#pragma once
// turn_state_block: the last 758 bytes of game_state_region, from guest 0x6288c2.
#include "host/core/types.h"

namespace krnx::turn_state_block {
constexpr u32 first = 0x6288c2, size = 758;
constexpr u32 zoom_transition = 0x6288c2;        // i32, 0 none, 1 zooming out to 0x20000, 2 back in to 0x10000
constexpr u32 new_wind_flag = 0x6288c6;          // u32, while set the wind is drawn anew
constexpr u32 turn_countdown = 0x6288dc;         // i32, game ticks left in the current creature's turn
constexpr u32 current_creature = 0x6288e0;       // u32, 0-15
constexpr u32 current_team = 0x6288e4;           // u32, 0-3
constexpr u32 turn_marker_delay = 0x6288e8;      // i32, the turn marker shows while it is 0
constexpr u32 shot_power = 0x6288f4;             // i32, 16..150
constexpr u32 name_entry_active = 0x62890c;      // i32, 1 while the landscape name is typed
constexpr u32 name_cursor = 0x628910;            // i32, position of the next character, 0 to 10
constexpr u32 wind = 0x628914;                   // i32
constexpr u32 shown_wind = 0x628918;             // i32, what the wind bar draws
constexpr u32 shown_power = 0x628920;            // i32, what the power bar draws
constexpr u32 power_bar_flag = 0x628938;         // u32, the power bar is drawn while it is set
constexpr u32 turn_length = 0x62893c;            // i32, the turn countdown's reload value
constexpr u32 round_timer_run_flag = 0x628940;   // u32, the round timer counts only while it is set
constexpr u32 current_tool = 0x6289e8;           // u32, current tool
constexpr u32 current_tool_line = 0x6289ec;      // u32, guest address of the current tool's name line
constexpr u32 round_turn_count = 0x6289f0;       // u32, turns begun this round
constexpr u32 hand_over_value = 0x6289f4;        // i32, hand-over transition value
constexpr u32 tool_mode_switch = 0x628a04;       // i32, tool mode switch of the current creature
constexpr u32 end_of_turn_countdown = 0x628af8;  // i32, the computer-player hold is cleared when it reaches 0
constexpr u32 creature_damage_mode = 0x628b28;   // i32, enemy-hit word: 1 at a first hit of another team, then -1
constexpr u32 last_hit_creature = 0x628b44;      // i32, creature that took damage last, 16 = none
constexpr u32 team_out_flags = 0x628b5c;         // 4 x u32, one per team: 1 once the team is out
constexpr u32 camera_hold = 0x628b7c;            // i32
constexpr u32 computer_player_hold = 0x628b80;   // u32, the computer player does not act while it is set
constexpr u32 game_tick_count = 0x628b84;        // u32, game ticks run so far
constexpr u32 zoom = 0x628b88;                   // i32, 16.16 scale of the playfield, 0x10000 = 1:1
}  // namespace krnx::turn_state_block
