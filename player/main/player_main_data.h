#pragma once
// The main program's guest data outside player_display_state: the two
// switch words of its uninitialised data that no code of the player sets,
// the dword that receives the frame row length, and the regions it locks.
#include "host/core/types.h"

namespace player_main_data {
constexpr u32 keyboard_switch = 0x423c3c;     // non-zero: keys through DOS, no keyboard handler or stub
constexpr u32 single_step_switch = 0x423c40;  // non-zero: one frame per key before playback
constexpr u32 frame_row_length = 0x421360;    // i32, initialised data: set_frame_buffers stores 320 here
// The memory used at interrupt time.
constexpr u32 locked_code = 0x400010, locked_code_size = 0x11c60;  // the player's code up to the run-time library
constexpr u32 locked_data = 0x423c38, locked_data_size = 0xc4d8;   // the front of the BSS
}  // namespace player_main_data
