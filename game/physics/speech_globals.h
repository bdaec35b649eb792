#pragma once
// The words of the damage settlement and the creatures' speech: the creature
// event flags that the turn's blasts, falls and hits raise, in the order the
// speech serves them, and the speakers chosen for them.
#include "game/main/turn_state.h"
#include "game/turn/turn_event_block.h"
#include "host/core/types.h"

namespace speech_words {
// Creature event flags in turn_state_block (u32 each).
constexpr u32 big_hit = turn_state_block::creature_event_flags;              // first blast hit hard
constexpr u32 blast_marker = turn_state_block::creature_event_flags + 0x04;  // -1 after a reset
constexpr u32 parameter_match = turn_state_block::creature_event_flags + 0x08;
constexpr u32 team_first_lost = turn_state_block::creature_event_flags + 0x0c;
constexpr u32 self_hit = turn_state_block::creature_event_flags + 0x10;
constexpr u32 own_team_hit = turn_state_block::creature_event_flags + 0x14;
constexpr u32 remark_countdown = turn_state_block::creature_event_flags + 0x18;
constexpr u32 first_hit_state = turn_state_block::creature_damage_mode;  // 0, 1 to speak, -1 spoken this round
constexpr u32 creature_lost = turn_state_block::creature_event_flags_b;
constexpr u32 enemy_hit_remark = turn_state_block::creature_event_flags_b + 0x04;
constexpr u32 own_team_near_miss = turn_state_block::creature_event_flags_b + 0x08;
constexpr u32 enemy_near_miss = turn_state_block::creature_event_flags_b + 0x0c;
constexpr u32 revenge = turn_state_block::creature_event_flags_b + 0x10;
constexpr u32 repeat_victim = turn_state_block::creature_event_flags_b + 0x14;
constexpr u32 previous_first_hurt = turn_state_block::last_hit_creature;  // i32, 16 = none

// turn_event_block: the turn's first hurt creature plus 1 (0 none, -1 a near
// miss only) and the largest damage of the turn's first hurting blast.
constexpr u32 first_hurt_creature = turn_event_block::first + 0x24;  // i32
constexpr u32 first_blast_damage = turn_event_block::first + 0x28;   // i32

// 1 when the other creatures lost more of their health this turn than the
// current one.
constexpr u32 others_hurt_more = 0x633658;  // u32

// The creatures whose team's voice speaks the remark, the near miss and the
// repeated victim (in round_globals_block).
constexpr u32 remark_speaker = 0x45f6f0;         // i32, creature index
constexpr u32 near_miss_speaker = 0x45f6f4;      // i32, creature index
constexpr u32 repeat_victim_speaker = 0x45f6f8;  // i32, creature index
}  // namespace speech_words
