#pragma once
// creature_record: 16 records of 172 bytes (43 dwords) from guest 0x627542,
// inside game_state_region; record i belongs to team i / 4, position i mod 4.
// Every field is a 32-bit word; positions in 1/512 pixel of the landscape.
#include "host/core/types.h"

namespace creature_record {
constexpr u32 first = 0x627542, size = 172, count = 16;
constexpr u32 at(u32 n) { return first + size * n; }
constexpr u32 animation_phase = 0x00;       // i32
constexpr u32 action_state = 0x04;          // i32, 0 = still
constexpr u32 action_word = 0x08;           // i32, aim pose: the action state matching the aim
constexpr u32 word_0c = 0x0c;               // i32, not addressed by name
constexpr u32 speed_x = 0x10;               // i32, horizontal speed
constexpr u32 speed_y = 0x14;               // i32, vertical speed
constexpr u32 x = 0x18;                     // i32, 1/512 pixel, 0 = absent
constexpr u32 y = 0x1c;                     // i32, 1/512 pixel
constexpr u32 box_x = 0x20;                 // i32, where the occupancy rectangle was last marked
constexpr u32 box_y = 0x24;                 // i32
constexpr u32 motion_word = 0x28;           // i32, walk displacement, added to x once by the physics
constexpr u32 terrain_step = 0x2c;          // i32, slope of the ground ahead, 1/65536 px a column
constexpr u32 facing = 0x30;                // i32
constexpr u32 marker_word = 0x34;           // i32, previous facing (before the last walking tick or jump)
constexpr u32 moving = 0x38;                // i32
constexpr u32 fall_counter = 0x3c;          // i32, jump counter: fall or jump frames, counted down by 4 a tick
constexpr u32 jump_flag = 0x40;             // i32, physics
constexpr u32 slippery = 0x44;              // i32, 1 on slippery ground
constexpr u32 tool_state = 0x48;            // i32, the action or tool the creature is in
constexpr u32 kept_tool = 0x4c;             // i32, saved tool: tool kept for the next turn
constexpr u32 walking = 0x50;               // i32, 1 while a walk key moved the creature this tick
constexpr u32 name_length = 0x54;           // i32, name length without trailing spaces
constexpr u32 label_health = 0x58;          // i32, health last written into the label
constexpr u32 label_value = 0x5c;           // i32, number last written into the label
constexpr u32 damage_mark = 0x60;           // i32
constexpr u32 health = 0x64;                // i32
constexpr u32 pending_damage = 0x68;        // i32
constexpr u32 damage_countdown = 0x6c;      // i32, 1/512 units, the damage number shows while not 0
constexpr u32 tool_parameter = 0x70;        // i32
constexpr u32 last_attacker = 0x74;         // i32, creature index, -1 = none
constexpr u32 update_request = 0x78;        // i32, rest hold count: set to 1 by set_tool and the hand-over
constexpr u32 out_of_play = 0x7c;           // i32, non-zero: takes no more turns
constexpr u32 kept_aim_angle = 0x80;        // i32, saved aim
constexpr u32 marker_release = 0x84;        // i32, 1 once the creature acted: the turn marker leaves
constexpr u32 saved_timer_setting = 0x88;   // i32, tool_timer_setting at the end of the last turn
constexpr u32 saved_switch_setting = 0x8c;  // i32, tool_switch_setting at the end of the last turn
constexpr u32 option_slot_5 = 0x90;         // i32, option word of tool slot 5
constexpr u32 option_slot_3 = 0x94;         // i32, option word of tool slot 3
constexpr u32 option_slot_9 = 0x98;         // i32, option word of tool slot 9
constexpr u32 box_offset_x = 0x9c;          // i32
constexpr u32 box_offset_y = 0xa0;          // i32
constexpr u32 sprite_set = 0xa4;            // u32, guest address of the sprite set
constexpr u32 second_sprite_set = 0xa8;     // u32
}  // namespace creature_record

namespace creature_names {
constexpr u32 first = 0x45df3a, size = 16;
constexpr u32 at(u32 n) { return first + size * n; }
}  // namespace creature_names

// The team names of the match's four slots, 16 characters each (8 of the
// name, then spaces), and each name's width in label pixels, 5 a character.
namespace team_names {
constexpr u32 first = 0x45e03b, size = 16;
constexpr u32 at(u32 team) { return first + size * team; }
constexpr u32 widths = 0x45e07c;  // 4 x i32
}  // namespace team_names
