#pragma once
// Stand-ins for the host's clocks in the device tests: a microsecond clock that
// stands still until the test moves it, where every sleep moves it on by as
// long as the real sleep would last, and a fixed local time.
#include <vector>

#include "host/core/types.h"
#include "host/devices/pit.h"

extern u64 fake_clock_now;
extern u32 fake_clock_sleeps;    // sleep_us calls since install_fake_clock
extern u64 fake_clock_slept_us;  // the time they moved the clock on
// How far each reading moves the clock on (0 after install_fake_clock): the
// time a guest that only polls the clock takes between two readings.
extern u64 fake_clock_read_step;

void install_fake_clock(u64 start);
void remove_fake_clock();

// The emulated PC's interrupt sources on the fake clock from `start`: the
// timer and keyboard controller reset, the interrupt controllers cleared, no
// interrupt in progress, the time slice's clocks restarted with nothing
// pending.
void start_interrupts_on_fake_clock(u64 start);

// get_local_time returns `fixed` until remove_fake_local_time.
void install_fake_local_time(const local_time& fixed);
void remove_fake_local_time();

// n frames of the mixer with the fake clock moved on by their time, as they
// reach the sample ring (interleaved stereo).
std::vector<i16> mix_frames(u32 n);
