#pragma once
// BIOS services on the guest registers: video (int 10h), system (int 15h) and
// clock (int 1Ah); and the BIOS data area at guest 0x400-0x4FF. The keyboard
// BIOS (int 16h) lives with the keyboard controller.
#include "host/core/types.h"

// Guest addresses of the BIOS data area fields the host keeps.
constexpr u32 bda_equipment = 0x410;      // u16
constexpr u32 bda_memory_kib = 0x413;     // u16
constexpr u32 bda_shift_flags = 0x417;    // u8, kept by the keyboard BIOS
constexpr u32 bda_video_mode = 0x449;     // u8
constexpr u32 bda_text_columns = 0x44A;   // u16
constexpr u32 bda_crtc_port = 0x463;      // u16
constexpr u32 bda_tick_count = 0x46C;     // u32, ticks since midnight
constexpr u32 bda_midnight_flag = 0x470;  // u8
constexpr u32 bda_text_rows = 0x484;      // u8, rows minus one

// 1573040 ticks of 54925 microseconds make a day.
constexpr u32 bios_ticks_per_day = 0x1800B0;

// Repeated reads of the tick count through int 1Ah 00h, so that a program
// polling the clock lets the host sleep.
struct bios_tick_poll_state {
    u32 last_count;  // tick count returned by the previous call
    i32 repeats;     // consecutive calls that found it unchanged
};
extern bios_tick_poll_state bios_tick_poll;

// Fills the BIOS data area of a top-level program; the tick count is taken
// from the local time of day.
void init_bios_data_area();
// One BIOS tick; at the end of the day the count starts again at 0 and the
// midnight flag is set.
void advance_bios_tick();

void bios_int10();
void bios_int15();
void bios_int1a();
