#pragma once
// Channel 0 of the interval timer, run against the host's microsecond clock,
// and the host's local calendar time. Game thread only.
//
// The guest programs a divisor through ports 43h and 40h and reads back a count
// that runs down in real time; the time slice raises IRQ 0 once per period.
// Channels 1 and 2 are not modelled.
#include "host/core/types.h"

// Input clock of the timer, in Hz.
constexpr u32 pit_input_hz = 1193182;

struct pit_state {
    u32 divisor;        // 1-65536; a written 0 means 65536
    u64 count_start;    // clock_us() when the divisor was last completed or reset
    u16 latched_count;  // captured by a latch command
    bool latched;       // a latched count waits to be read
    bool read_high_next;
    bool write_high_next;
    u8 written_low;  // the low byte of a divisor whose high byte has not come yet
};

extern pit_state pit;

// Divisor 65536, the count restarting now.
void reset_pit();
// Microseconds between two timer interrupts (integer division).
u32 pit_period_us();
// The count as the guest would read it now: runs from the divisor down to 1.
u16 pit_count();
// Port 40h; 41h-43h read 0.
u8 pit_read(u16 port);
// Ports 43h (control word of channel 0) and 40h (divisor, low byte then high).
// As on the chip, the timer keeps counting with the old divisor until the high
// byte completes the new one.
void pit_write(u16 port, u8 value);

// ---- local time -------------------------------------------------------------

struct local_time {
    u16 year;    // e.g. 1995
    u8 month;    // 1-12
    u8 day;      // 1-31
    u8 hour;     // 0-23
    u8 minute;   // 0-59
    u8 second;   // 0-59
    u8 weekday;  // 0 = Sunday
};

// The host's local calendar time, from the system clock and time zone.
void get_local_time(local_time& out);

// Tests fix the local time: while a source is set, get_local_time asks it.
// Null puts the host's calendar back.
using local_time_source = void (*)(local_time& out);
void set_test_local_time(local_time_source source);
