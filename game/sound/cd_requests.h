#pragma once
// The layouts of what the CD audio player hands the CD-ROM extension: the
// DPMI real-mode call block, the DOS device request header with the fields
// behind it for each command, and the IOCTL control blocks.
#include "host/core/types.h"
#include "runtime/rt_segment_block.h"

// real_mode_call_block: the 50-byte register structure of DPMI 0300h.
namespace real_mode_call_block {
constexpr u32 size = 50;
constexpr u32 edi = 0;     // u32
constexpr u32 esi = 4;     // u32
constexpr u32 ebp = 8;     // u32
constexpr u32 ebx = 16;    // u32
constexpr u32 edx = 20;    // u32
constexpr u32 ecx = 24;    // u32
constexpr u32 eax = 28;    // u32
constexpr u32 flags = 32;  // u16
constexpr u32 es = 34;     // u16
constexpr u32 ds = 36;     // u16
}  // namespace real_mode_call_block

// mscdex_request_header: a DOS device request of the CD-ROM extension.
namespace mscdex_request_header {
constexpr u32 length = 0;   // u8, bytes of the request
constexpr u32 subunit = 1;  // u8
constexpr u32 command = 2;  // u8
constexpr u32 status = 3;   // u16, written by the driver
// IOCTL input (3) and output (12).
constexpr u32 media_descriptor = 13;  // u8, 0
constexpr u32 transfer_address = 14;  // u32, real-mode pointer to the control block
constexpr u32 transfer_count = 18;    // u16, size of the control block
constexpr u32 start_sector = 20;      // u16, 0
constexpr u32 volume_id = 22;         // u32, 0
// SEEK (83h).
constexpr u32 seek_mode = 13;      // u8, 0 = HSG
constexpr u32 seek_transfer = 14;  // u32, 0
constexpr u32 seek_count = 18;     // u16, 0
constexpr u32 seek_sector = 20;    // u32, HSG
// PLAY AUDIO (84h).
constexpr u32 play_mode = 13;     // u8, 0 = HSG
constexpr u32 play_start = 14;    // u32, HSG
constexpr u32 play_sectors = 18;  // u32, sectors to play

constexpr u32 ioctl_length = 30, disc_info_length = 26, seek_length = 24, play_length = 22, stop_length = 13;
constexpr u8 ioctl_input = 3, ioctl_output = 12, seek = 0x83, play_audio = 0x84, stop_audio = 0x85;
constexpr u16 done = 0x0100, busy = 0x0200, error = 0x8000;
constexpr u16 not_ready = 0x8102;
}  // namespace mscdex_request_header

// The IOCTL control blocks; byte 0 is the control code, the rest the reply
// or the order.
namespace cd_control_block {
// Input 1, location of the head.
constexpr u32 head_size = 6;
constexpr u32 head_mode = 1;      // u8, 0 = HSG
constexpr u32 head_location = 2;  // u32
// Input 4, audio channel info; output 3, audio channel control: for output
// channels 0 to 3 an input channel byte and a volume byte.
constexpr u32 channels_size = 9;
constexpr u32 channel_0_volume = 2;  // u8
constexpr u32 channel_1_volume = 4;  // u8
// Input 10, audio disc info.
constexpr u32 disc_size = 7;
constexpr u32 disc_first_track = 1;  // u8
constexpr u32 disc_last_track = 2;   // u8
constexpr u32 disc_leadout = 3;      // u32, Red Book
// Input 11, audio track info.
constexpr u32 track_size = 7;
constexpr u32 track_number = 1;   // u8
constexpr u32 track_start = 2;    // u32, Red Book
constexpr u32 track_control = 6;  // u8
// Output 1, lock or unlock the door.
constexpr u32 door_size = 2;
constexpr u32 door_lock = 1;  // u8, 1 lock, 0 unlock

constexpr u8 code_head = 1, code_channel_info = 4, code_disc_info = 10, code_track_info = 11;
constexpr u8 code_door = 1, code_channel_control = 3;
constexpr u8 data_track = 0x40, control_mask = 0xD0;
}  // namespace cd_control_block
