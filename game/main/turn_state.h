#pragma once
// turn_state_block: the turn's globals, the last 758 bytes of game_state_region
// from guest 0x6288c2 on: three dwords, one 16-bit word at 0x6288ce, then
// dwords at every fourth address up to 0x628bb4. Positions in 1/512 pixel and
// quarter pixels as the object records and the camera use them. Words named by
// address belong to the folders named beside them.
#include "host/core/types.h"

namespace turn_state_block {
constexpr u32 first = 0x6288c2, size = 758;
constexpr u32 zoom_transition = 0x6288c2;  // i32, 0 none, 1 zooming in, 2 zooming out
constexpr u32 new_wind_flag = 0x6288c6;    // u32, new-wind flag: while set, the wind is drawn anew
constexpr u32 word_6288ca = 0x6288ca;      // u32, used in explosions
// 0x6288ce: occupancy_test_mask (u16, the own-bit mask), game/landscape/occupancy_mask.h.
// 0x6288d0, 0x6288d4: random_stream::seed and addend, game/system/random_stream.h.
constexpr u32 word_6288d8 = 0x6288d8;            // u32
constexpr u32 turn_countdown = 0x6288dc;         // i32, turn countdown: game ticks left
                                                 // in the current creature's turn
constexpr u32 current_creature = 0x6288e0;       // u32, current creature, 0-15
constexpr u32 current_team = 0x6288e4;           // u32, current team, 0-3
constexpr u32 turn_marker_delay = 0x6288e8;      // i32, turn-marker delay: game_tick lowers it by 1 while it is
                                                 // not 0; the turn marker shows while it is 0
constexpr u32 turn_marker_speed = 0x6288ec;      // i32, turn-marker speed
constexpr u32 turn_marker_height = 0x6288f0;     // i32, turn-marker height
constexpr u32 shot_power = 0x6288f4;             // i32, shot power
constexpr u32 aim_offset_x = 0x6288f8;           // i32, aim offset x (written when the cross-hair is drawn)
constexpr u32 aim_offset_y = 0x6288fc;           // i32, aim offset y
constexpr u32 aim_angle = 0x628900;              // u32, aim angle (its low byte indexes the sine table)
constexpr u32 fuse_setting = 0x628904;           // i32, fuse setting of the current creature: the timer that a
                                                 // bouncing projectile takes at launch (read by projectiles)
constexpr u32 word_628908 = 0x628908;            // u32, used in turn
constexpr u32 name_entry_active = 0x62890c;      // i32, 1 while the landscape name is typed
constexpr u32 name_cursor = 0x628910;            // i32, column of the typing cursor within the name
constexpr u32 wind = 0x628914;                   // i32, wind
constexpr u32 shown_wind = 0x628918;             // i32, shown wind (moves toward the wind by 1 a tick)
constexpr u32 word_62891c = 0x62891c;            // u32, used in creatures_text
constexpr u32 shown_power = 0x628920;            // i32, shown power
constexpr u32 word_628924 = 0x628924;            // u32, used in creatures_text
constexpr u32 box_test_creature = 0x628928;      // u32, index of the creature that the box tests found
constexpr u32 word_62892c = 0x62892c;            // u32, used in turn
constexpr u32 last_drawn_power = 0x628930;       // i32, last drawn power
constexpr u32 last_drawn_wind = 0x628934;        // i32, last drawn wind
constexpr u32 controls_enabled = 0x628938;       // i32, the current creature may still act (the power bar is drawn)
constexpr u32 turn_length = 0x62893c;            // i32, turn length: the turn countdown is
                                                 // reloaded from it when a turn starts
constexpr u32 round_timer_run_flag = 0x628940;   // u32, round-timer run flag: the round timer counts only while it
                                                 // is set
constexpr u32 tool_move_ticks = 0x628944;        // u32, used in physics, turn, explosions and projectiles
constexpr u32 target_choice_flag = 0x628948;     // u32, target-choice flag: set while a target is being chosen
constexpr u32 target_cursor_x = 0x62894c;        // i32, target cursor x (quarter pixels)
constexpr u32 target_cursor_y = 0x628950;        // i32, target cursor y (quarter pixels)
constexpr u32 impact_marker_x = 0x628954;        // i32, impact marker x (1/512 pixel)
constexpr u32 impact_marker_y = 0x628958;        // i32, impact marker y (1/512 pixel)
constexpr u32 impact_marker_frame = 0x62895c;    // u32, impact-marker frame counter
constexpr u32 impact_marker_sprite = 0x628960;   // u32, impact-marker sprite base
constexpr u32 tool_motion_flag = 0x628964;       // u32, the current creature is moved by its tool, not the physics
constexpr u32 tool_move_step_x = 0x628968;       // i32, step x of a tool move, 1/512 px along the facing
constexpr u32 tool_move_step_y = 0x62896c;       // i32, step y of a tool move, 1/512 px, negative upward
constexpr u32 word_628970 = 0x628970;            // u32, used in turn
constexpr u32 slope_frame_offset = 0x628974;     // i32, 0, 5 or 10: frames the standing step adds to the current
                                                 // creature's frame on a slope (slope frame offset)
constexpr u32 tool_17_flag = 0x628978;           // i32, flight state of tool 17: 0 = no probe, > 0 under way, < 0 armed
constexpr u32 tool_17_ticks = 0x62897c;          // i32, ticks of tool 17's flight
constexpr u32 death_hold = 0x628980;             // i32, ticks before another creature may start dying (death hold)
constexpr u32 word_628984 = 0x628984;            // u32, used in main and turn
constexpr u32 teleport_arrive_ticks = 0x628988;  // i32, ticks before the teleport arrives (current creature hidden)
constexpr u32 word_62898c = 0x62898c;            // u32, used in turn
constexpr u32 word_628990 = 0x628990;            // u32, used in main, turn, explosions and projectiles
constexpr u32 target_point_x = 0x628994;         // i32, target point x
constexpr u32 target_point_y = 0x628998;         // i32, target point y
constexpr u32 target_marker_flag = 0x62899c;     // u32, target-marker flag (the target marker shows while it is
                                                 // set)
constexpr u32 rope_length = 0x6289a0;            // i32, rope and cord length
constexpr u32 rope_state = 0x6289a4;             // u32, rope state
constexpr u32 cord_state = 0x6289a8;             // u32, cord state (0 off, 1 armed, 2 and above in use)
constexpr u32 cord_limit = 0x6289ac;             // i32, cord limit
constexpr u32 word_6289b0 = 0x6289b0;            // u32, used in turn
constexpr u32 word_6289b4 = 0x6289b4;            // u32, used in turn and projectiles
constexpr u32 word_6289b8 = 0x6289b8;            // u32, used in turn
constexpr u32 gravity = 0x6289bc;                // i32, gravity (creatures_text and objects)
constexpr u32 speed_damping = 0x6289c0;          // i32, factor in 1/256 by which the physics multiply a creature's
                                                 // horizontal speed (physics)
constexpr u32 wind_maximum = 0x6289c4;           // i32, wind maximum: the wind is drawn in -maximum..maximum
constexpr u32 word_6289c8 = 0x6289c8;            // u32, used in turn and projectiles
constexpr u32 word_6289cc = 0x6289cc;            // u32, used in projectiles
constexpr u32 shake_amplitude = 0x6289d0;        // i32, screen-shake amplitude
constexpr u32 shake_y = 0x6289d4;                // i32, screen-shake y
constexpr u32 shake_x = 0x6289d8;                // i32, screen-shake x
constexpr u32 shake_angle = 0x6289dc;            // u32, screen-shake angle
constexpr u32 placement_shape = 0x6289e0;        // u32, placement shape number
constexpr u32 placement_tool_flag = 0x6289e4;    // u32, placement-tool flag (active while set)
constexpr u32 current_tool = 0x6289e8;           // u32, current tool
constexpr u32 current_tool_line = 0x6289ec;      // u32, name line of the current tool
constexpr u32 round_turn_count = 0x6289f0;       // u32, turn word read at the start of a turn
constexpr u32 hand_over_value = 0x6289f4;        // i32, hand-over transition value (stepped by 16 up to 2048)
constexpr u32 hand_over_flag = 0x6289f8;         // u32, hand-over flag
constexpr u32 target_cursor_sprite = 0x6289fc;   // u32, target-cursor sprite choice
constexpr u32 word_628a00 = 0x628a00;            // u32, used in explosions and projectiles
constexpr u32 tool_mode_switch = 0x628a04;       // i32, tool mode switch of the current creature (turn)
constexpr u32 word_628a08 = 0x628a08;            // u32, used in main, turn, explosions, projectiles and objects
constexpr u32 rope_swing_values = 0x628a0c;      // 10 x u32, rope anchor and swing values
constexpr u32 current_creature_hurt = 0x628a34;  // u32, a blast hurt the current creature this turn
constexpr u32 word_628a38 = 0x628a38;            // u32, used in turn and objects
constexpr u32 rising_dig_flag = 0x628a3c;        // u32, the current creature digs while rising
constexpr u32 word_628a40 = 0x628a40;            // u32, used in turn and explosions
constexpr u32 word_628a44 = 0x628a44;            // u32, used in turn
constexpr u32 tool_6_flag = 0x628a48;            // u32, used in physics and turn
constexpr u32 last_played_positions = 0x628a4c;  // 4 x u32, per team, teams 0-3: position, within its team, of the
                                                 // creature that played last (the next turn goes to the one after
                                                 // it)
constexpr u32 ground_check_counter = 0x628a5c;   // u32, round-robin counter of the physics ground check
constexpr u32 word_628a60 = 0x628a60;            // u32, used in turn
constexpr u32 word_628a64 = 0x628a64;            // u32, used in turn and projectiles
constexpr u32 jump_tick_counter = 0x628a68;      // u32, used in physics and turn
constexpr u32 word_628a6c = 0x628a6c;            // u32, used in turn
constexpr u32 word_628a70 = 0x628a70;            // u32, used in turn
constexpr u32 word_628a74 = 0x628a74;            // u32, used in turn
constexpr u32 word_628a78 = 0x628a78;            // u32, used in turn
constexpr u32 word_628a7c = 0x628a7c;            // u32, used in projectiles
constexpr u32 word_628a80 = 0x628a80;            // u32, used in projectiles
constexpr u32 word_628a84 = 0x628a84;            // u32, used in projectiles
constexpr u32 playfield_exit_flag = 0x628a88;    // u32, a creature left the playfield or died in this turn
constexpr u32 death_cry_creature = 0x628a8c;     // u32, creature whose death cry is pending
constexpr u32 word_628a90 = 0x628a90;            // u32, used in turn
constexpr u32 word_628a94 = 0x628a94;            // u32, used in turn
constexpr u32 word_628a98 = 0x628a98;            // u32, used in turn
constexpr u32 word_628a9c = 0x628a9c;            // u32, used in turn
constexpr u32 word_628aa0 = 0x628aa0;            // u32, used in turn
constexpr u32 word_628aa4 = 0x628aa4;            // u32, used in turn
constexpr u32 word_628aa8 = 0x628aa8;            // u32, used in turn
constexpr u32 word_628aac = 0x628aac;            // u32, used in turn
constexpr u32 word_628ab0 = 0x628ab0;            // u32, used in turn
constexpr u32 word_628ab4 = 0x628ab4;            // u32, used in turn
constexpr u32 word_628ab8 = 0x628ab8;            // u32, used in turn
constexpr u32 word_628abc = 0x628abc;            // u32
constexpr u32 word_628ac0 = 0x628ac0;            // u32
constexpr u32 word_628ac4 = 0x628ac4;            // u32
constexpr u32 word_628ac8 = 0x628ac8;            // u32
constexpr u32 death_cry_countdown = 0x628acc;    // i32, ticks before the pending death cry sounds
constexpr u32 tool_move_stop_request = 0x628ad0;   // u32, Space pressed again during a tool move (stop request)
constexpr u32 line_release_flag = 0x628ad4;        // u32, the rope or cord let go of, no hit since
constexpr u32 word_628ad8 = 0x628ad8;              // u32, used in turn and menu_pages_b
constexpr u32 rising_dig_counter = 0x628adc;       // u32, 0-2: the rising dig cuts its hole when it is 0
constexpr u32 sink_counter = 0x628ae0;             // u32, ticks sunk in tool state 20 this turn
constexpr u32 word_628ae4 = 0x628ae4;              // u32
constexpr u32 word_628ae8 = 0x628ae8;              // u32, used in main and turn
constexpr u32 word_628aec = 0x628aec;              // u32, used in physics, turn and objects
constexpr u32 word_628af0 = 0x628af0;              // u32, used in turn
constexpr u32 word_628af4 = 0x628af4;              // u32, used in turn
constexpr u32 end_of_turn_countdown = 0x628af8;    // i32, end-of-turn countdown
constexpr u32 end_of_turn_countdown_b = 0x628afc;  // i32, end-of-turn countdown
constexpr u32 word_628b00 = 0x628b00;              // u32, used in main, turn, explosions and objects
constexpr u32 word_628b04 = 0x628b04;              // u32, used in turn
constexpr u32 word_628b08 = 0x628b08;              // u32, used in main and turn
constexpr u32 creature_event_flags_a = 0x628b0c;   // 7 x u32, creature event flags (speech and effect samples,
                                                   // physics)
constexpr u32 creature_damage_mode = 0x628b28;     // u32, creature-damage mode word
constexpr u32 creature_event_flags_b = 0x628b2c;   // 6 x u32, creature event flags (speech and effect samples,
                                                   // physics)
constexpr u32 last_hit_creature = 0x628b44;        // i32, index of the creature that took damage last, 16 = none
constexpr u32 word_628b48 = 0x628b48;              // u32, used in turn
constexpr u32 word_628b4c = 0x628b4c;              // u32
constexpr u32 word_628b50 = 0x628b50;              // u32
constexpr u32 word_628b54 = 0x628b54;              // u32
constexpr u32 word_628b58 = 0x628b58;              // u32
constexpr u32 team_out_flags = 0x628b5c;           // 4 x u32, one per team 0-3: 1 once the team is out
constexpr u32 word_628b6c = 0x628b6c;              // u32, used in objects
constexpr u32 word_628b70 = 0x628b70;              // u32, used in objects
constexpr u32 word_628b74 = 0x628b74;              // u32
constexpr u32 damage_phase = 0x628b78;             // u32, 1 once the turn's damage is settled: damage applies at once
constexpr u32 camera_hold = 0x628b7c;              // i32, camera hold
constexpr u32 computer_player_hold = 0x628b80;     // u32, computer-player hold: the computer player does not act
                                                   // while it is set
constexpr u32 game_tick_count = 0x628b84;          // u32, game tick count: ticks run so far; the main loop runs game
                                                   // ticks until it reaches the game clock
constexpr u32 zoom = 0x628b88;                     // i32, zoom, 0x10000 = 1:1
constexpr u32 view_origin_x = 0x628b8c;            // i32, view origin x
constexpr u32 view_origin_y = 0x628b90;            // i32, view origin y
constexpr u32 camera_target_x = 0x628b94;          // i32, camera target x (quarter pixels)
constexpr u32 camera_target_y = 0x628b98;          // i32, camera target y (quarter pixels)
constexpr u32 camera_x = 0x628b9c;                 // i32, camera x (quarter pixels)
constexpr u32 camera_y = 0x628ba0;                 // i32, camera y (quarter pixels)
constexpr u32 camera_follow_mode = 0x628ba4;       // u32, camera follow mode
constexpr u32 fall_damage_taken = 0x628ba8;        // u32, fall damage was charged this turn
constexpr u32 turn_counter = 0x628bac;             // u32, turn counter (tool locks)
constexpr u32 after_use_countdown = 0x628bb0;      // i32, ticks the creature may still move after using a tool
                                                   // (retreat countdown)
constexpr u32 word_628bb4 = 0x628bb4;              // u32, used in main and turn
}  // namespace turn_state_block
