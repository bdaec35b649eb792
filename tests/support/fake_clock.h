#pragma once
// Stand-ins for the host's clocks in the device tests: a microsecond clock that
// stands still until the test moves it, where every sleep moves it on by as
// long as the real sleep would last, and a fixed local time; and waits on it
// that end.
#include <functional>
#include <string>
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
// One reading of the fake clock as install_fake_clock has the host read it:
// moved on by fake_clock_read_step, the bounded wait's guest time checked
// (below). For tests that put a clock of their own in place.
u64 fake_clock_reading();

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

// ---- waits that end ----------------------------------------------------------
// A bound on a wait that a fault could make endless: a program's run, a loop
// of time slices, a guest loop over doubles. `wait` runs until it returns, or
// until the fake clock reads more than `guest_us` past its reading at the
// start, or until the wait has counted more than `passes` passes with
// count_wait_pass (its loop, or a double the loop calls once a pass). Past
// the bound the test fails, naming what it waited for, and the wait is cut
// short at that reading or pass; the programs it ran are abandoned where
// they stand (the next run or fixture resets the host). False then. A wait
// inside another runs under its own bound.
//
//   u32 status = ~0u;
//   EXPECT_TRUE(bounded_wait("the run of TEST.AVI to its end", {.guest_us = 15'000'000},
//                            [&] { status = run_player_image(line); }));
struct wait_bound {
    u64 guest_us = ~u64{0};
    u64 passes = ~u64{0};
};
bool bounded_wait(const std::string& what, wait_bound bound, const std::function<void()>& wait);
// One pass of the loop under the bounded wait (nothing outside one).
void count_wait_pass();
