#include "tests/support/fake_clock.h"

#include "host/core/interrupts.h"
#include "host/core/pic.h"
#include "host/core/time_slice.h"
#include "host/devices/keyboard.h"
#include "host/devices/sound_mixer.h"
#include "host/shell/platform.h"

u64 fake_clock_now;
u32 fake_clock_sleeps;
u64 fake_clock_slept_us;
u64 fake_clock_read_step;

namespace {
local_time fake_local;

u64 read_fake_clock() { return fake_clock_now += fake_clock_read_step; }
// Whole milliseconds, at least one, like the host's sleep.
void sleep_fake_clock(u32 n) {
    ++fake_clock_sleeps;
    const u64 slept = n >= 1000 ? n / 1000 * 1000 : 1000;
    fake_clock_now += slept;
    fake_clock_slept_us += slept;
}
void read_fake_local_time(local_time& out) { out = fake_local; }
}  // namespace

void install_fake_clock(u64 start) {
    fake_clock_now = start;
    fake_clock_sleeps = 0;
    fake_clock_slept_us = 0;
    fake_clock_read_step = 0;
    set_test_clock(read_fake_clock, sleep_fake_clock);
}

void remove_fake_clock() { set_test_clock(nullptr, nullptr); }

void start_interrupts_on_fake_clock(u64 start) {
    install_fake_clock(start);
    reset_pit();
    reset_keyboard();
    pic = pic_state{};
    interrupt_depth = 0;
    set_interrupt_jump_depth(0);
    restart_time_slice_clocks();
    slice_clocks.pending_timer_interrupts = 0;
    slice_clocks.quick_calls = 0;
}

void install_fake_local_time(const local_time& fixed) {
    fake_local = fixed;
    set_test_local_time(read_fake_local_time);
}

void remove_fake_local_time() { set_test_local_time(nullptr); }

std::vector<i16> mix_frames(u32 n) {
    const u32 first = sample_ring.write;
    const u64 target = mixing_clock.produced + n;
    // The clock on to the microsecond where the next frames are due, a tenth
    // of a second at a time (the mixer drops what lies 200 ms behind).
    while (mixing_clock.produced < target) {
        const u64 step = target - mixing_clock.produced < 4410 ? target : mixing_clock.produced + 4410;
        fake_clock_now = mixing_clock.start_us + (step * 1000000 + 44099) / 44100;
        mix_audio();
    }
    std::vector<i16> frames;
    for (u32 i = first; i != sample_ring.write; ++i) {
        frames.push_back(sample_ring.frames[i & (sample_ring_frames - 1)][0]);
        frames.push_back(sample_ring.frames[i & (sample_ring_frames - 1)][1]);
    }
    return frames;
}
