#pragma once
// The CD-ROM access state: ZUZI.EXE's BSS (zero when the program is loaded).
// The layouts of the DPMI real-mode call structure, the device request
// header and the control blocks are those of game/sound/cd_requests.h.
#include "host/core/types.h"

namespace player_cd_state {
constexpr u32 request_call = 0x424dc0;       // 50 bytes, real_mode_call_block of the device requests
constexpr u32 request_registers = 0x424df4;  // rt_register_block, input and output
constexpr u32 request_segments = 0x424e10;   // rt_segment_block
constexpr u32 check_call = 0x424e1c;         // 50 bytes, real_mode_call_block of the installation check
constexpr u32 check_registers = 0x424e50;    // rt_register_block, input and output
constexpr u32 check_segments = 0x424e6c;     // rt_segment_block
constexpr u32 buffers_allocated = 0x424e78;  // u32, 1 once the fourteen buffers are taken
constexpr u32 drive_count = 0x424e84;        // u8
constexpr u32 first_drive = 0x424e85;        // u8, 0 = A:, 3 = D:
constexpr u32 lowest_track = 0x424e8d;       // u8
constexpr u32 highest_track = 0x424e8e;      // u8
constexpr u32 leadout_minute = 0x424e8f;     // u8
constexpr u32 leadout_second = 0x424e90;     // u8
constexpr u32 leadout_frame = 0x424e91;      // u8
constexpr u32 leadout_sector = 0x424e92;     // i32, HSG
constexpr u32 disc_info_copy = 0x424e9d;     // 6 bytes: lowest, highest track, lead-out Red Book
constexpr u32 status_word = 0x424ea7;        // u16, of the last IOCTL request
constexpr u32 subunit = 0x424edc;            // u8, 0
constexpr u32 drive_number = 0x424ee0;       // u32
constexpr u32 audio_busy = 0x424ee4;         // u32, 1 when the close-tray request reported busy
constexpr u32 second_flag = 0x424ee8;        // u32, cleared by player_cd_init only
}  // namespace player_cd_state

// Linear addresses of the fourteen conventional buffers, in allocation order,
// and their sizes in bytes.
namespace player_cd_buffers {
constexpr u32 count = 14;
constexpr u32 pointers[count] = {0x424eac, 0x424eb0, 0x424eb4, 0x424eb8, 0x424ebc, 0x424ec0, 0x424ec4,
                                 0x424ec8, 0x424ecc, 0x424ed0, 0x424ed4, 0x424ed8, 0x424e7c, 0x424e80};
constexpr u32 sizes[count] = {30, 6, 11, 26, 7, 7, 5, 2, 24, 22, 13, 1, 11, 9};
constexpr u32 output_header = pointers[0];  // buffer 1: request header of IOCTL output
constexpr u32 input_header = pointers[3];   // buffer 4: request header of IOCTL input
constexpr u32 disc_block = pointers[4];     // buffer 5: control block of the audio disc information
constexpr u32 output_block = pointers[11];  // buffer 12: control block of IOCTL output
}  // namespace player_cd_buffers
