#pragma once
// cd_state_block: the CD audio player's state in the game's BSS (zero at
// load), from guest 0x66bc70 to 0x66bd9f: the register blocks of the two
// CD-ROM extension calls, the pointers of the request buffers in
// conventional memory, and what the disc and track replies held. Beside it,
// two words of the game's initialised data.
#include "host/core/types.h"

namespace cd_state_block {
// Device request (int 2Fh 1510h): a real_mode_call_block and the int 31h
// registers and segments of the call that simulates it.
constexpr u32 request_call = 0x66bc70;       // real_mode_call_block
constexpr u32 request_registers = 0x66bca4;  // rt_register_block, input and output
constexpr u32 request_segments = 0x66bcc0;   // rt_segment_block
// Installation check (int 2Fh 1500h), the same three blocks.
constexpr u32 check_call = 0x66bccc;
constexpr u32 check_registers = 0x66bd00;
constexpr u32 check_segments = 0x66bd1c;

constexpr u32 buffers_ready = 0x66bd28;     // u32, 1 once the request buffers exist
constexpr u32 spare_buffer_11b = 0x66bd2c;  // u32 pointer, 11 bytes, unused
constexpr u32 channel_block = 0x66bd30;     // u32 pointer, 9 bytes: audio channel info and control
constexpr u32 drive_count = 0x66bd34;       // u8, CD drives the extension reported
constexpr u32 drive_letter = 0x66bd35;      // u8, first CD drive (0 = A:)
constexpr u32 track_number = 0x66bd36;      // u16, track of the last track-information request
constexpr u32 track_sector = 0x66bd38;      // i32, that track's start, HSG
constexpr u32 track_control = 0x66bd3c;     // u8, that track's control byte AND D0h
constexpr u32 first_track = 0x66bd3d;       // u8
constexpr u32 last_track = 0x66bd3e;        // u8
constexpr u32 leadout_minute = 0x66bd3f;    // u8
constexpr u32 leadout_second = 0x66bd40;    // u8
constexpr u32 leadout_frame = 0x66bd41;     // u8
constexpr u32 leadout_sector = 0x66bd42;    // i32, end of the last track, HSG
constexpr u32 disc_info_copy = 0x66bd4d;    // 6 bytes: bytes 1-6 of the disc-information reply
constexpr u32 status_word = 0x66bd57;       // u16, status of the most recent request (unaligned)
constexpr u32 ioctl_header = 0x66bd5c;      // u32 pointer, 30-byte request header for IOCTL requests
constexpr u32 head_block = 0x66bd60;        // u32 pointer, 6-byte head-location control block
constexpr u32 spare_buffer_11c = 0x66bd64;  // u32 pointer, 11 bytes, unused
constexpr u32 disc_header = 0x66bd68;       // u32 pointer, 26-byte header of the disc-information request
constexpr u32 disc_block = 0x66bd6c;        // u32 pointer, 7-byte disc-information control block
constexpr u32 track_block = 0x66bd70;       // u32 pointer, 7-byte track-information control block
constexpr u32 spare_buffer_5 = 0x66bd74;    // u32 pointer, 5 bytes, unused
constexpr u32 door_block = 0x66bd78;        // u32 pointer, 2-byte door control block
constexpr u32 seek_request = 0x66bd7c;      // u32 pointer, 24-byte SEEK request
constexpr u32 play_request = 0x66bd80;      // u32 pointer, 22-byte PLAY AUDIO request
constexpr u32 stop_request = 0x66bd84;      // u32 pointer, 13-byte STOP AUDIO request
constexpr u32 spare_buffer_1 = 0x66bd88;    // u32 pointer, 1 byte, unused
constexpr u32 subunit = 0x66bd8c;           // u8, placed in every request; stays 0
constexpr u32 drive_number = 0x66bd90;      // u32, drive given in CX to 1510h
constexpr u32 playing = 0x66bd94;           // u32, 1 while a track is meant to play
constexpr u32 paused = 0x66bd98;            // u32, 1 after a pause
constexpr u32 end_sector = 0x66bd9c;        // i32, HSG sector where the play range ends
}  // namespace cd_state_block

// The player's two words of initialised data.
namespace cd_player_words {
constexpr u32 resume_sector = 0x4627a8;  // i32, head location (HSG) kept by a pause
constexpr u32 start_sector = 0x4627ac;   // i32, HSG start of the track last started
}  // namespace cd_player_words
