#pragma once
// The player timer's state: 28 bytes of ZUZI.EXE's uninitialised data (zero
// when the program is loaded), the vector-8 handler it replaced in the
// initialised data, and the two constants of the image it reads.
#include "host/core/types.h"

namespace player_timer_state {
constexpr u32 first = 0x4240a0, size = 28;
constexpr u32 restore_divisor = 0x4240a0;    // u32, 0x10000: the BIOS rate (its low 16 bits go to the timer)
constexpr u32 pit_divisor = 0x4240a4;        // i32, timer input clocks per tick now in channel 0
constexpr u32 open_count = 0x4240a8;         // i32, opens not yet closed
constexpr u32 frame_countdown = 0x4240ac;    // i32, ticks before the next frame callback (runs below 0)
constexpr u32 frame_reload = 0x4240b0;       // i32, 2^n - 1 after n halvings of the divisor
constexpr u32 chain_accumulator = 0x4240b4;  // i32, timer input clocks before the old handler is due
constexpr u32 chain_accumulator_high = chain_accumulator + 2;  // u16, +1 at each call of the old handler
constexpr u32 frame_callback = 0x4240b8;                       // u32, guest code address, 0 = none
}  // namespace player_timer_state

// The vector-8 handler found when the timer was installed (a far pointer).
namespace old_timer_vector {
constexpr u32 offset = 0x42238c;    // u32
constexpr u32 selector = 0x422390;  // u16
}  // namespace old_timer_vector

// Constants of ZUZI.EXE's image, read where the program put them.
namespace player_timer_image {
constexpr u32 close_error_message = 0x420704;  // text: the format of the too-many-closes message
constexpr u32 input_clock_rate = 0x4208cc;     // double: timer input clocks per second
}  // namespace player_timer_image
