#pragma once
// The computer player's state block: eleven initialised dwords from guest
// 0x4626d0 and a zero-initialised stretch from 0x64b900 to 0x64ba5b, outside
// game_state_region (the instant replay leaves them alone). Positions in
// 1/512 pixel, speeds in 1/512 pixel a tick, squared distances in square
// pixels, columns and rows in whole pixels where marked px. Also who plays
// each team, and the operands and small records of the game's code that the
// searches read from guest memory at every use.
#include "game/menu_pages_b/menu_state.h"
#include "host/core/types.h"

namespace computer_player {
// The slot's control word: below 3 the computer player plays the team at that level.
constexpr u32 team_control(u32 team) { return menu_state_block::slot_control_table + 4 * team; }
constexpr i32 human = 3;

// Initialised data.
constexpr u32 creature = 0x4626d0;         // i32, ai_creature: the controlled creature, -1 after a game start
constexpr u32 active = 0x4626d4;           // i32, ai_active: non-zero while the computer player plays the turn
constexpr u32 level = 0x4626d8;            // i32, ai_level: the team's control word, 0-2
constexpr u32 state = 0x4626dc;            // i32, ai_state: state of the plan, 0 = finished
constexpr u32 random_state = 0x4626e0;     // u32, ai_random_state: seed of the stream (low 16 bits)
constexpr u32 random_addend = 0x4626e4;    // u32, ai_random_addend: added at every step
constexpr u32 key_press_count = 0x4626e8;  // i32, ai_key_press_count: calls since the wanted tool was held
constexpr u32 aim_delay = 0x4626ec;        // i32, ai_aim_delay: ticks before the planned shot is aimed
constexpr u32 walk_start_x = 0x4626f0;     // i32, ai_walk_start_x: creature x at the last survey
constexpr u32 walk_start_y = 0x4626f4;     // i32, ai_walk_start_y
constexpr u32 walk_trace = 0x4626f8;       // i32, ai_walk_trace: 1 during the trace pass of the survey

// Zero-initialised data.
constexpr u32 target_ratings = 0x64b900;  // 16 x u32, ai_target_ratings, one per creature
constexpr u32 target_rating(u32 n) { return target_ratings + 4 * n; }
constexpr u32 steer_delay = 0x64b940;            // i32, ai_steer_delay: ticks left of the steered shot
constexpr u32 turn_ticks = 0x64b944;             // i32, ai_turn_ticks: computer ticks of the turn
constexpr u32 click_delay = 0x64b948;            // i32, ai_click_delay: calls before the click
constexpr u32 target_x = 0x64b94c;               // i32, ai_target_x: click point (px)
constexpr u32 target_y = 0x64b950;               // i32, ai_target_y (px)
constexpr u32 walk_spot_dir = 0x64b954;          // i32, ai_walk_spot_dir: -1 or +1
constexpr u32 walk_spot_y = 0x64b958;            // i32, ai_walk_spot_y (px)
constexpr u32 walk_spot_x = 0x64b95c;            // i32, ai_walk_spot_x (px)
constexpr u32 walk_spot_score = 0x64b960;        // i32, ai_walk_spot_score
constexpr u32 spot_walk_last_column = 0x64b964;  // i32, ai_spot_walk_last_column (px)
constexpr u32 spot_walk_stall = 0x64b968;        // i32, ai_spot_walk_stall
constexpr u32 spot_walk_settle = 0x64b96c;       // i32, ai_spot_walk_settle
constexpr u32 walk_stall = 0x64b970;             // i32, ai_walk_stall
constexpr u32 walk_settle = 0x64b974;            // i32, ai_walk_settle
constexpr u32 retreat_column = 0x64b978;         // i32, ai_retreat_column (px)
constexpr u32 victim_health = 0x64b97c;          // i32, ai_victim_health, -1 = none
constexpr u32 walk_last_column = 0x64b980;       // i32, ai_walk_last_column (px)
constexpr u32 attack_column = 0x64b984;          // i32, ai_attack_column (px)
constexpr u32 no_random_choice = 0x64ba04;       // i32, ai_no_random_choice
constexpr u32 any_range = 0x64ba08;              // i32, ai_any_range
constexpr u32 control_ticks = 0x64ba0c;          // i32, ai_control_ticks: ticks since take-over
constexpr u32 probe_end_y = 0x64ba10;            // i32, ai_probe_end_y, scratch
constexpr u32 probe_end_x = 0x64ba14;            // i32, ai_probe_end_x, scratch
constexpr u32 facing_wait = 0x64ba18;            // i32, ai_facing_wait
constexpr u32 plan_ticks = 0x64ba1c;             // i32, ai_plan_ticks: flight ticks of the plan, 0 = none
constexpr u32 plan_miss = 0x64ba20;              // i32, ai_plan_miss: squared miss of the best plan
constexpr u32 plan_rating = 0x64ba24;            // u32, ai_plan_rating: the plan target's rating
constexpr u32 shot_x = 0x64ba28;                 // i32, ai_shot_x: start of the shot
constexpr u32 shot_y = 0x64ba2c;                 // i32, ai_shot_y
constexpr u32 plan_facing = 0x64ba30;            // i32, ai_plan_facing: -1 or 1
constexpr u32 shot_accel_x = 0x64ba34;           // i32, ai_shot_accel_x: per-tick change of speed x
constexpr u32 shot_accel_y = 0x64ba38;           // i32, ai_shot_accel_y
constexpr u32 plan_parameter = 0x64ba3c;         // i32, ai_plan_parameter: flight ticks or fuse
constexpr u32 plan_power = 0x64ba40;             // i32, ai_plan_power
constexpr u32 shot_speed_x = 0x64ba44;           // i32, ai_shot_speed_x: start speed
constexpr u32 shot_speed_y = 0x64ba48;           // i32, ai_shot_speed_y
constexpr u32 plan_aim = 0x64ba4c;               // i32, ai_plan_aim
constexpr u32 plan_mode = 0x64ba50;              // i32, ai_plan_mode
constexpr u32 plan_target = 0x64ba54;            // i32, ai_plan_target: creature index
constexpr u32 plan_tool = 0x64ba58;              // i32, ai_plan_tool: planned tool state
}  // namespace computer_player

// The three plan slots of the searches, interleaved in 0x64b988-0x64ba00.
namespace steered_plan {             // ai_steered_plan, from ai_search_steered_shot
constexpr u32 rating = 0x64b9d8;     // u32
constexpr u32 speed_y = 0x64b9dc;    // i32
constexpr u32 speed_x = 0x64b9e0;    // i32
constexpr u32 accel_y = 0x64b9e4;    // i32
constexpr u32 accel_x = 0x64b9e8;    // i32
constexpr u32 facing = 0x64b9ec;     // i32
constexpr u32 parameter = 0x64b9f0;  // i32
constexpr u32 miss = 0x64b9f4;       // i32
constexpr u32 result = 0x64b9f8;     // i32, flight ticks, 0 = none
}  // namespace steered_plan

namespace bouncing_plan {            // ai_bouncing_plan, from ai_search_bouncing_shot
constexpr u32 accel_x = 0x64b98c;    // i32
constexpr u32 accel_y = 0x64b990;    // i32
constexpr u32 speed_x = 0x64b998;    // i32
constexpr u32 speed_y = 0x64b99c;    // i32
constexpr u32 rating = 0x64b9ac;     // u32
constexpr u32 tool_36 = 0x64b9c0;    // i32, 1 when the tool became 36
constexpr u32 mode = 0x64b9c4;       // i32
constexpr u32 parameter = 0x64b9c8;  // i32
constexpr u32 miss = 0x64b9cc;       // i32
constexpr u32 facing = 0x64b9fc;     // i32
constexpr u32 result = 0x64ba00;     // i32, flight ticks, 0 = none
}  // namespace bouncing_plan

namespace straight_plan {         // ai_straight_plan, kept by ai_search_straight_shot
constexpr u32 choice = 0x64b994;  // i32, ai_straight_choice: 1 when tool 39 was taken
constexpr u32 result = 0x64b9b4;  // i32, ai_straight_result
}  // namespace straight_plan

// Words of the game's code image: the start bounds of the searches (operands
// of its instructions) and its constant records of three dwords indexed by
// the level, copied into the routines' frames with dword moves.
namespace computer_player_code {
constexpr u32 mine_distance_bound = 0x42557c;      // i32
constexpr u32 crate_distance_bound = 0x4255e0;     // i32
constexpr u32 creature_distance_bound = 0x425644;  // i32
constexpr u32 team_distance_bound = 0x42577a;      // i32
constexpr u32 clearance_bound = 0x425923;          // i32
constexpr u32 aim_search_miss_start = 0x4265bb;    // i32
constexpr u32 straight_miss_start = 0x426c48;      // i32
constexpr u32 straight_health_limits = 0x425490;   // 3 x i32, ai_straight_health_limits
constexpr u32 straight_miss_limits = 0x42549c;     // 3 x i32, ai_straight_miss_limits
constexpr u32 drop_team_radii = 0x4254a8;          // 3 x i32, own team's squared radius round a drop target
constexpr u32 safe_spot_spacing = 0x4254b4;        // 3 x i32, spacing limits of the safe spot
constexpr u32 safe_spot_mine_limits = 0x4254c0;    // 3 x i32, mine limits of the safe spot
constexpr u32 level_record_size = 12;
// The state machine's switch: 30 u16 values (state - 1, descending) and 31
// u32 code addresses (0 = not found, then the states in ascending order).
constexpr u32 state_values = 0x428e14;
constexpr u32 state_targets = 0x428e50;
constexpr u32 state_count = 31;
}  // namespace computer_player_code

// The places of ai_state_machine that its switch targets lead to, in the
// order of the address table: entry 0 (no state), then the states in
// ascending order, states 1, 2, 5, 7, 8, 9, 10, 11, 90, 91, 92, 100, 110,
// 200, 205, 210, 220, 230, 240, 400, 500, 700, 710, 800, 900, 905, 910, 950,
// 955, 960.
namespace computer_player_code {
constexpr u32 state_places[state_count] = {
    0x428449, 0x428f02, 0x428f2e, 0x428f5a, 0x428f74, 0x428f8e, 0x428fe7, 0x429051, 0x429078, 0x4290be, 0x4290d3,
    0x4290e8, 0x4291ca, 0x4291de, 0x4291f2, 0x42920e, 0x429237, 0x429251, 0x429265, 0x4292ba, 0x4292fc, 0x429321,
    0x429349, 0x429365, 0x42938a, 0x429399, 0x4293bf, 0x429402, 0x429420, 0x429446, 0x429489};
}  // namespace computer_player_code
