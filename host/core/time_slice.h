#pragma once
// The time slice: paces the guest against the host clock, raises the BIOS tick,
// the timer interrupts and the queued device events, builds frames, sleeps
// while the guest only waits.
#include "host/core/types.h"

struct time_slice_clocks {
    u64 next_timer_interrupt;
    u64 next_bios_tick;
    u64 next_video_frame;
    u64 last_call;
    u32 pending_timer_interrupts;  // at most 8
    u32 quick_calls;               // consecutive idle slices less than 200 us apart
};
extern time_slice_clocks slice_clocks;

// Entered when the cycle budget runs out and from the host's blocking waits.
void time_slice();
// For clock services polled in a loop: sleeps once `polls_without_news`
// consecutive polls returned nothing new.
void poll_idle_wait(u32 polls_without_news);
// Set by the window shell while the window is minimised.
void set_paused(u32 paused);
// Restarts the clocks (program start and the end of a nested run).
void restart_time_slice_clocks();
