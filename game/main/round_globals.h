#pragma once
// round_globals_block: initialised data from guest 0x45f364 to 0x45f704, the
// state of a round that the set-up, the replay and the turn sequencing share.
#include "host/core/types.h"

namespace round_globals_block {
constexpr u32 replay_marker_phase = 0x45f398;    // i32
constexpr u32 placement_failed = 0x45f3a4;       // i32, 1: the last landscape could not be used
constexpr u32 special_landscape = 0x45f3a8;      // i32, scenery set a generated landscape must have; -1 = any
constexpr u32 near_backdrop_top_row = 0x45f698;  // i32, near backdrop row at view row 0 when view y is 0
constexpr u32 far_backdrop_top_row = 0x45f69c;   // i32, far backdrop row at view row 0 when view y is 0
constexpr u32 team_loss_flags = 0x45f6a0;        // 4 x i32, one per team: 1 once the team lost a creature this round
                                                 // (team hurt flags of the damage code)
constexpr u32 last_team_in_play = 0x45f6b0;      // i32, highest team found in play by the last count
constexpr u32 round_end_replay_requested = 0x45f6b8;  // i32, the end-of-round replay was requested
// The instant replay's words (run by game/landscape/instant_replay.cpp).
constexpr u32 replay_event_count = 0x45f6bc;   // i32, creatures that left the playfield since the recording began,
                                               // counted again during a playback (the replay end counter)
constexpr u32 replay_recording = 0x45f6c0;     // i32, non-zero while a recording can be played back: set when a
                                               // recording starts, cleared when the undo area overflows
constexpr u32 replay_event_target = 0x45f6c4;  // i32, the event count a playback is to reach
constexpr u32 replay_state = 0x45f6c8;         // i32, 0 off, 1 start recording, 2 start playback, 3 playing back, 4 the
                                               // playback has reached its target
constexpr u32 creature_switch_delay = 0x45f6d4;  // i32, ticks before the creature switch may be used again
constexpr u32 scenario_mode_flag = 0x45f6fc;     // i32, single-team play against the scenarios
constexpr u32 option_mode_word = 0x45f700;       // i32, non-zero while the option mode is on (typed codes switch it)
constexpr u32 file_list_position =
    0x45f704;  // i32, position in directory_names shared by the file-list pages; -1 = scan anew
constexpr u32 last_team_bar_tick = 0x45f37c;    // u32, game tick of the last team-bar update
constexpr u32 team_bar_redraw_mask = 0x45f378;  // u32, bit n set: team bar slot n waits to be redrawn
constexpr u32 new_landscape_lock = 0x45f384;    // i32, neither the name entry nor a new landscape while set
constexpr u32 pause_blink_counter = 0x45f388;   // i32, frames 0..63 of the banner blink
constexpr u32 music_fade_in_count = 0x45f38c;   // i32, ticks left of the start-up music fade-in
constexpr u32 game_pause_flag = 0x45f390;       // dword, toggled as a byte: 1 while paused
constexpr u32 pause_key_delay = 0x45f394;       // i32, ticks before the pause key is taken again
constexpr u32 setup_attempts = 0x45f3ac;        // i32, set-ups tried by setup_round_with_retries
constexpr u32 right_button_lock = 0x45f3b0;     // i32, ticks the right button word is forced to 0
constexpr u32 round_end_countdown = 0x45f6b4;   // i32, ticks until the round-end sample; 0 or -1 = idle
constexpr u32 loop_target_tick = 0x45f620;      // u32, game tick count the main loop's pass runs up to
constexpr u32 highest_tick_count = 0x45f624;    // u32, highest game tick count run_to_tick has seen

// The flying charge's shape and offsets, set by the aim at its start.
constexpr u32 flight_shape = 0x45f6d8;      // u32, guest address of a 16 x 14 shape, rows of 320 bytes
constexpr u32 flight_crater_dx = 0x45f6dc;  // i32, pixels, times the facing
constexpr u32 flight_crater_dy = 0x45f6e0;  // i32, pixels
constexpr u32 flight_box_dx = 0x45f6e4;     // i32, pixels
constexpr u32 flight_box_dy = 0x45f6e8;     // i32, pixels

// The quiet sign: frames 0..63 of its blink.
constexpr u32 quiet_sign_blink_counter = 0x45f61c;  // i32
}  // namespace round_globals_block
