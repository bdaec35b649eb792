#pragma once
// The codec's shared state: separate guest globals of ZUZI.EXE, not one
// record. The resynchronisation flag and the row length lie in the
// initialised data; the reader fields, the buffers, the callbacks and the
// debug flag in the uninitialised data (zero when the program is loaded).
#include "host/core/types.h"

namespace codec_state {
constexpr u32 resync_flag = 0x421368;       // u32, nonzero: frames of types 2 and 4 are skipped
constexpr u32 row_length = 0x42136c;        // i32, pixels per row of both frame buffers (320)
constexpr u32 next_byte = 0x424088;         // u32, guest address of the next unread frame byte
constexpr u32 bit_buffer = 0x42408c;        // u8, flags after the current bit, the end marker 1, zeros
constexpr u32 current_bit = 0x42408d;       // u8, the flag bit under examination (0 or 1)
constexpr u32 current_frame = 0x424090;     // u32, guest address of the buffer the decoders write
constexpr u32 previous_frame = 0x424094;    // u32, guest address of the buffer decoded last
constexpr u32 palette_callback = 0x424098;  // u32, guest code address, 0 = none
constexpr u32 present_callback = 0x42409c;  // u32, guest code address, 0 = none
constexpr u32 debug_flag = 0x4240c4;        // u32, nonzero: monochrome debug read-out on
}  // namespace codec_state
