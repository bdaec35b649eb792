#pragma once
// The retrace timer's state: the sound system's multi-client handler of
// IRQ 0. Words of ZUZI.EXE's BSS (zero when the program is loaded) and the
// vector-8 handler it found, in the initialised data.
#include "host/core/types.h"
#include "player/sound/raster_colour_flag.h"

namespace retrace_timer_state {
constexpr u32 restore_count = 0x425c98;    // u32, 0x10000: its low 16 bits go to PIT channel 0 on removal
constexpr u32 divisor = 0x425c9c;          // u32, PIT channel 0 count, high word 0
constexpr u32 period = 0x425ca0;           // i32, PIT clocks taken off every countdown per interrupt
constexpr u32 client_count = 0x425ca4;     // i32, entries of retrace_timer_client in use, 0-16
constexpr u32 open_count = 0x425ca8;       // i32, opens not yet closed
constexpr u32 resync_interval = 0x425cac;  // i32, re-phase the PIT every N-th interrupt, 0 = never
constexpr u32 resync_counter = 0x425cb0;   // i32, interrupts counted towards the interval
constexpr u32 inhibit = 0x425d34;          // i32, non-zero: open, close and the rate leave PIT and vector alone
constexpr u32 after_callback = 0x425d38;   // u32, guest code address called after the re-phase, 0 = none
constexpr u32 before_callback = 0x425d3c;  // u32, guest code address called in place of the retrace wait, 0 = none
constexpr u32 rate = 200;                  // Hz after the install
}  // namespace retrace_timer_state

// 16 clients of 8 bytes; entry 0 is the chain client from the install on.
namespace retrace_timer_client {
constexpr u32 first = 0x425cb4, size = 8, capacity = 16;
constexpr u32 at(u32 n) { return first + size * n; }
constexpr u32 countdown = 0;  // i32, PIT clocks until due; runs while below 0
constexpr u32 routine = 4;    // u32, guest code address
}  // namespace retrace_timer_client

// The vector-8 handler found at the install (a far pointer).
namespace saved_retrace_vector {
constexpr u32 offset = 0x4226e4;    // u32
constexpr u32 selector = 0x4226e8;  // u16
}  // namespace saved_retrace_vector

// raster_colour_flag (its own header) also marks the retrace wait and the
// mixer sample loader.

// Text: the format printed when the timer is closed more often than opened.
constexpr u32 retrace_timer_close_message = 0x420b98;
