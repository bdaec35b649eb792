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
constexpr u32 blast_hit_flag = 0x6288ca;   // u32, set by the blasts on creatures, read by nobody
// 0x6288ce: occupancy_test_mask (u16, own_bit_mask of turn control), game/landscape/occupancy_mask.h.
// 0x6288d0, 0x6288d4: random_stream::seed and addend, game/system/random_stream.h.
constexpr u32 word_6288d8 = 0x6288d8;         // u32
constexpr u32 turn_countdown = 0x6288dc;      // i32, turn countdown: game ticks left
                                              // in the current creature's turn
constexpr u32 current_creature = 0x6288e0;    // u32, current creature, 0-15
constexpr u32 current_team = 0x6288e4;        // u32, current team, 0-3
constexpr u32 turn_marker_flag = 0x6288e8;    // i32, 0: the turn marker is drawn; begin_turn sets 1 (marker_delay
                                              // of the turn marker: game_tick lowers it by 1 while it is not 0)
constexpr u32 turn_marker_speed = 0x6288ec;   // i32, turn-marker speed
constexpr u32 turn_marker_height = 0x6288f0;  // i32, turn-marker height
constexpr u32 shot_power = 0x6288f4;          // i32, shot power
constexpr u32 aim_offset_x = 0x6288f8;        // i32, aim offset x (written when the cross-hair is drawn)
constexpr u32 aim_offset_y = 0x6288fc;        // i32, aim offset y
constexpr u32 aim_angle = 0x628900;           // u32, aim angle (its low byte indexes the sine table)
constexpr u32 tool_timer_setting = 0x628904;  // i32, 50..250 ticks, shown as value / 50 in the timed tools'
                                              // lines; the fuse a bouncing projectile takes at launch
constexpr u32 idle_action_ticks = 0x628908;   // i32, countdown to the idle action of a resting current creature
constexpr u32 name_entry_active = 0x62890c;   // i32, 1 while the landscape name is typed
constexpr u32 name_cursor = 0x628910;         // i32, column of the typing cursor within the name
constexpr u32 wind = 0x628914;                // i32, wind
constexpr u32 shown_wind = 0x628918;          // i32, shown wind (moves toward the wind by 1 a tick)
constexpr u32 word_62891c = 0x62891c;         // u32, used in creatures_text
constexpr u32 shown_power = 0x628920;         // i32, shown power
constexpr u32 word_628924 = 0x628924;         // u32, used in creatures_text
constexpr u32 box_test_creature = 0x628928;   // u32, index of the creature that the box tests found
constexpr u32 acted_this_tick = 0x62892c;     // u32, set when the creature charges, jumps, aims, walks or takes a tool
constexpr u32 last_drawn_power = 0x628930;    // i32, last drawn power
constexpr u32 last_drawn_wind = 0x628934;     // i32, last drawn wind
constexpr u32 controls_enabled = 0x628938;    // i32, the current creature may still act (the power bar is drawn)
constexpr u32 turn_length = 0x62893c;         // i32, turn length: the turn countdown is
                                              // reloaded from it when a turn starts
constexpr u32 round_in_play = 0x628940;       // u32, non-zero while a round is played (the round timer counts
                                              // only while it is set)
constexpr u32 tool_move_ticks = 0x628944;     // u32, ticks left of a tool move: 21 at the start, 1 = end it now
constexpr u32 target_choice_active = 0x628948;   // u32, set while a target is being chosen
constexpr u32 target_cursor_x = 0x62894c;        // i32, target cursor x (quarter pixels)
constexpr u32 target_cursor_y = 0x628950;        // i32, target cursor y (quarter pixels)
constexpr u32 impact_marker_x = 0x628954;        // i32, impact marker x (1/512 pixel)
constexpr u32 impact_marker_y = 0x628958;        // i32, impact marker y (1/512 pixel)
constexpr u32 impact_marker_frame = 0x62895c;    // u32, impact-marker frame counter
constexpr u32 impact_marker_sprite = 0x628960;   // u32, impact-marker sprite base
constexpr u32 tool_motion_flag = 0x628964;       // u32, the current creature is moved by its tool, not the physics
constexpr u32 tool_move_step_x = 0x628968;       // i32, step x of a tool move, 1/512 px along the facing
constexpr u32 tool_move_step_y = 0x62896c;       // i32, step y of a tool move, 1/512 px, negative upward
constexpr u32 aim_key_delay = 0x628970;          // i32, ticks before the aim keys are read again
constexpr u32 slope_frame_offset = 0x628974;     // i32, 0, 5 or 10: frames the standing step adds to the current
constexpr u32 tool_17_flag = 0x628978;           // i32, flight state of tool 17: 0 = no probe, > 0 under way, < 0 armed
constexpr u32 tool_17_ticks = 0x62897c;          // i32, ticks of tool 17's flight
constexpr u32 death_hold = 0x628980;             // i32, ticks before another creature may start dying (death hold)
constexpr u32 teleport_depart_ticks = 0x628984;  // i32, ticks before the teleport's departure action; 0 = none
constexpr u32 teleport_arrive_ticks = 0x628988;  // i32, ticks before the teleport arrives (current creature hidden)
constexpr u32 strike_delay_ticks = 0x62898c;     // i32, ticks before the strike's fragments start; 0 = none
constexpr u32 aim_locked = 0x628990;  // u32, the aim keys do nothing while it is not 0 (84 or 72 after two tool uses)
constexpr u32 target_point_x = 0x628994;         // i32, target point x
constexpr u32 target_point_y = 0x628998;         // i32, target point y
constexpr u32 target_marked = 0x62899c;          // u32, 1 once a target point was taken with the mouse (the target
                                                 // marker shows while it is set)
constexpr u32 rope_length = 0x6289a0;            // i32, rope and cord length
constexpr u32 rope_state = 0x6289a4;             // u32, rope state
constexpr u32 cord_state = 0x6289a8;             // u32, cord state (0 off, 1 armed, 2 and above in use)
constexpr u32 cord_limit = 0x6289ac;             // i32, cord limit
constexpr u32 word_6289b0 = 0x6289b0;            // u32, used in turn
constexpr u32 steer_ticks = 0x6289b4;            // i32, steering time of the steered projectile: shot_power / 3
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
constexpr u32 placement_tool_active = 0x6289e4;  // u32, the placement tool is in hand
constexpr u32 current_tool = 0x6289e8;           // u32, current tool
constexpr u32 current_tool_line = 0x6289ec;      // u32, name line of the current tool
constexpr u32 round_turn_count = 0x6289f0;       // i32, turns started in this round
constexpr u32 handover_step = 0x6289f4;  // u32, non-zero during the hand-over: 1 at the start, +16 a tick when zoomed
constexpr u32 handover_zoom_active = 0x6289f8;   // u32, 1 while the zoomed hand-over runs
constexpr u32 target_cursor_kind = 0x6289fc;     // u32, 1: the target cursor is drawn with its second sprite
constexpr u32 mine_blasted_flag = 0x628a00;      // u32, 1 after a blast on mines that moved a mine
constexpr u32 tool_switch_setting = 0x628a04;    // i32, 0 or 1, shown as one of two words in the timed tools' lines
constexpr u32 turn_timer_stopped = 0x628a08;     // u32, set once a shot or tool use has begun and at time-up
constexpr u32 rope_near_x = 0x628a0c;            // i32, the rope's creature end, 1/512 pixel
constexpr u32 rope_near_y = 0x628a10;            // i32
constexpr u32 rope_far_x = 0x628a14;             // i32, the rope's far end, 1/512 pixel
constexpr u32 rope_far_y = 0x628a18;             // i32
constexpr u32 rope_swing_values = 0x628a1c;      // 6 x u32, rope and cord swing values
constexpr u32 current_creature_hurt = 0x628a34;  // u32, a blast hurt the current creature this turn
constexpr u32 tool_reset_pending = 0x628a38;     // u32, 1: the next hand-over puts the creature back to tool 0
constexpr u32 rising_dig_flag = 0x628a3c;        // u32, the current creature digs while rising
constexpr u32 strike_launched = 0x628a40;        // u32, set by the strike tool: explosions start no fragments
constexpr u32 tool_use_done = 0x628a44;         // u32, the turn's tool has been used: a released charge no longer fires
constexpr u32 tool_6_flag = 0x628a48;           // u32, set when tool 6 is used
constexpr u32 team_last_index = 0x628a4c;       // 4 x i32, per team 0-3: member 0..3 that last took the team's turn
                                                // (the next turn goes to the one after it)
constexpr u32 ground_check_counter = 0x628a5c;  // u32, round-robin counter of the physics ground check
constexpr u32 turn_around_countdown = 0x628a60;  // i32, ticks of a walker's turn-about: no walking meanwhile
constexpr u32 crosshair_hidden = 0x628a64;     // u32, set while Left or Right is down; the cross-hair drawing clears it
constexpr u32 jump_tick_counter = 0x628a68;    // u32, cleared when a jump starts
constexpr u32 shot_charging = 0x628a6c;        // u32, a charge or tool move began with Space held
constexpr u32 tool_key_this_tick = 0x628a70;   // u32, scancode of the last F-key found down in this run, 0 = none
constexpr u32 tool_key_last_tick = 0x628a74;   // u32, tool_key_this_tick of the previous run
constexpr u32 last_tool_key = 0x628a78;        // u32, scancode of the F-key that made the last tool choice in this turn
constexpr u32 squash_offset_x = 0x628a7c;      // i32, pixels the small bouncing projectile is drawn shifted by
constexpr u32 squash_offset_y = 0x628a80;      // i32
constexpr u32 squash_counter = 0x628a84;       // i32, ticks of the squashed image: > 0 side, < 0 vertical
constexpr u32 playfield_exit_flag = 0x628a88;  // u32, a creature left the playfield or died in this turn
constexpr u32 death_cry_creature = 0x628a8c;   // u32, creature whose death cry is pending
constexpr u32 tool_key_toggles = 0x628a90;     // 11 x u32, F1..F10, F11: which tool of the key's pair it chooses
constexpr u32 word_628abc = 0x628abc;          // u32
constexpr u32 word_628ac0 = 0x628ac0;          // u32
constexpr u32 word_628ac4 = 0x628ac4;          // u32
constexpr u32 word_628ac8 = 0x628ac8;          // u32
constexpr u32 death_cry_countdown = 0x628acc;  // i32, ticks before the pending death cry sounds
constexpr u32 tool_move_stop_request = 0x628ad0;  // u32, Space was pressed again during a tool move
constexpr u32 line_release_flag = 0x628ad4;       // u32, the rope or cord let go of, no hit since
constexpr u32 turn_passed_flag = 0x628ad8;      // u32, the turn was passed in a running round; the match flow clears it
constexpr u32 rising_dig_counter = 0x628adc;    // u32, 0-2: the rising dig cuts its hole when it is 0
constexpr u32 sink_counter = 0x628ae0;          // u32, ticks sunk in tool state 20 this turn
constexpr u32 label_mode = 0x628ae4;            // i32, 0 all creature labels shown, 1 only the current team's, 2 none
constexpr u32 time_up_posted = 0x628ae8;        // u32, the time-up message of this turn has been posted
constexpr u32 word_628aec = 0x628aec;           // u32, used in physics, turn and objects
constexpr u32 space_action_mode = 0x628af0;     // u32, 0 none, 1 Space ends the turn, 2 Space takes the team out
constexpr u32 tool_message_queued = 0x628af4;   // u32, set_tool queues the tool's line instead of showing it
constexpr u32 turn_start_delay = 0x628af8;      // i32, ticks before the new turn's controls open (50)
constexpr u32 tool_close_countdown = 0x628afc;  // i32, 250 after a mine is laid; at 0 the turn is closed
constexpr u32 repeat_shot_count = 0x628b00;     // i32, uses of tool 4 in this turn; 2 when a blast stopped the turn
constexpr u32 stock_check_waived = 0x628b04;    // u32, further charges of tool 4 need no stock
constexpr u32 tool_locked = 0x628b08;           // u32, no more tool choice this turn
constexpr u32 creature_event_flags = 0x628b0c;  // 7 x u32, the first creature event flags (speech and effect
                                                // samples, physics)
constexpr u32 creature_damage_mode = 0x628b28;  // u32, creature-damage mode word
constexpr u32 creature_event_flags_b = 0x628b2c;  // 6 x u32, the next creature event flags, past the damage mode
constexpr u32 last_hit_creature = 0x628b44;       // i32, index of the creature that took damage last, 16 = none
constexpr u32 teams_in_play = 0x628b48;           // i32, teams with a creature in play at the last count
constexpr u32 word_628b4c = 0x628b4c;             // u32
constexpr u32 word_628b50 = 0x628b50;             // u32
constexpr u32 word_628b54 = 0x628b54;             // u32
constexpr u32 word_628b58 = 0x628b58;             // u32
constexpr u32 team_out_announced = 0x628b5c;      // 4 x u32, per team 0-3: 1 once the team's elimination was posted
constexpr u32 walker_bounce_lock = 0x628b6c;      // i32, walker moves before its next wall reversal
constexpr u32 walker_sound_cooldown = 0x628b70;   // i32, walker ticks before its hop sound may play again
constexpr u32 walker_relaunch_count = 0x628b74;   // i32, 4 x the walker relaunches since program start
constexpr u32 damage_phase = 0x628b78;            // u32, 1 once the turn's damage is settled: damage applies at once
constexpr u32 camera_hold = 0x628b7c;             // i32, ticks the camera keeps its focus; the turn passes only at 0
constexpr u32 input_blocked = 0x628b80;           // u32, no key is read for the turn (nor does the computer player act)
                                                  // while it is set
constexpr u32 game_tick_count = 0x628b84;         // u32, game tick count: ticks run so far; the main loop runs game
                                                  // ticks until it reaches the game clock
constexpr u32 zoom = 0x628b88;                    // i32, zoom, 0x10000 = 1:1
constexpr u32 view_origin_x = 0x628b8c;           // i32, view origin x
constexpr u32 view_origin_y = 0x628b90;           // i32, view origin y
constexpr u32 camera_target_x = 0x628b94;         // i32, camera target x (quarter pixels)
constexpr u32 camera_target_y = 0x628b98;         // i32, camera target y (quarter pixels)
constexpr u32 camera_x = 0x628b9c;                // i32, camera x (quarter pixels)
constexpr u32 camera_y = 0x628ba0;                // i32, camera y (quarter pixels)
constexpr u32 camera_follow_mode = 0x628ba4;      // u32, camera follow mode
constexpr u32 fall_damage_taken = 0x628ba8;       // u32, fall damage was charged this turn
constexpr u32 turn_counter = 0x628bac;            // i32, turns started since the game began (tool locks)
constexpr u32 after_use_countdown = 0x628bb0;     // i32, ticks in which the creature may still move after a tool use
constexpr u32 tool_choice_flag = 0x628bb4;        // u32, set once the creature has acted in this turn
}  // namespace turn_state_block
