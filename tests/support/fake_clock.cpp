/*
 * Drives the host's clock by hand: install_fake_clock makes the host read fake_clock_now and turns
 * a sleep into an addition to it. bounded_wait builds on this by setting a deadline and a pass
 * limit that fake_clock_reading and count_wait_pass check; past either, cut_short records a test
 * failure and throws back to bounded_wait. The clock and the bound are globals, so one wait's
 * bound is in force at a time.
 */
#include "tests/support/fake_clock.h"

#include <gtest/gtest.h>

#include "host/core/interrupts.h"
#include "host/core/pic.h"
#include "host/core/process.h"
#include "host/core/time_slice.h"
#include "host/devices/keyboard.h"
#include "host/devices/sound_mixer.h"
#include "host/shell/platform.h"
#include "tests/support/guest_fixture.h"

u64 fake_clock_now;
u32 fake_clock_sleeps;
u64 fake_clock_slept_us;
u64 fake_clock_read_step;

namespace {
local_time fake_local;

// The bounded wait in progress, if any.
struct bounded_wait_state {
    bool active = false;
    // Points at the caller's string, which outlives the wait.
    const std::string* what = nullptr;
    u64 start_us = 0, deadline_us = 0, guest_us = 0;
    u64 passes = 0, most_passes = 0;
};
bounded_wait_state bounded;

// Thrown where the bound is passed; bounded_wait catches it.
struct wait_cut_short {};

[[noreturn]] void cut_short(const std::string& why) {
    // Cleared before the throw, so that a clock reading made while the stack unwinds does not
    // throw a second time.
    bounded.active = false;
    ADD_FAILURE() << "gave up waiting for " << *bounded.what << ": " << why;
    throw wait_cut_short{};
}

// Whole milliseconds, at least one, like the host's sleep.
void sleep_fake_clock(u32 n) {
    ++fake_clock_sleeps;
    // Rounds down to whole milliseconds, but not below one: 2500 moves the clock on by 2000 and
    // 300 by 1000.
    const u64 slept = n >= 1000 ? n / 1000 * 1000 : 1000;
    fake_clock_now += slept;
    fake_clock_slept_us += slept;
}
void read_fake_local_time(local_time& out) { out = fake_local; }
}  // namespace

u64 fake_clock_reading() {
    fake_clock_now += fake_clock_read_step;
    if (bounded.active && fake_clock_now > bounded.deadline_us)
        cut_short("more than " + std::to_string(bounded.guest_us / 1000) + " ms of guest time passed (the clock at " +
                  std::to_string((fake_clock_now - bounded.start_us) / 1000) + " ms)");
    return fake_clock_now;
}

void install_fake_clock(u64 start) {
    fake_clock_now = start;
    fake_clock_sleeps = 0;
    fake_clock_slept_us = 0;
    fake_clock_read_step = 0;
    set_test_clock(fake_clock_reading, sleep_fake_clock);
}

void remove_fake_clock() { set_test_clock(nullptr, nullptr); }

void start_interrupts_on_fake_clock(u64 start) {
    install_fake_clock(start);
    reset_pit();
    reset_keyboard();
    pic = pic_state{};
    interrupt_depth = 0;
    set_interrupt_jump_depth(0);
    clear_time_slice_state();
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
        // Rounded up, so that the frame is already due: for one frame 1000000 / 44100 is 22.7, and
        // the clock goes to 23 past the start.
        fake_clock_now = mixing_clock.start_us + (step * 1000000 + 44099) / 44100;
        mix_audio();
    }
    std::vector<i16> frames;
    // The index runs freely and is masked at each access, so the loop holds across its wrap; n
    // must not exceed the ring's size, or the first frames are overwritten.
    for (u32 i = first; i != sample_ring.write; ++i) {
        frames.push_back(sample_ring.frames[i & (sample_ring_frames - 1)][0]);
        frames.push_back(sample_ring.frames[i & (sample_ring_frames - 1)][1]);
    }
    return frames;
}

bool bounded_wait(const std::string& what, wait_bound bound, const std::function<void()>& wait) {
    // What a program's run puts back when it ends, for a run cut short; a
    // wait inside another runs under its own bound alone.
    process_record* const process = current_process;
    u8* const memory = guest_memory_base;
    const guest_registers registers = regs;
    const i32 depth = interrupt_depth;
    const u32 jump_depth = interrupt_jump_depth();
    const bounded_wait_state outer = bounded;
    bounded.active = true;
    bounded.what = &what;
    bounded.start_us = fake_clock_now;
    bounded.guest_us = bound.guest_us;
    // Stops at the largest value instead of wrapping round: without a limit the deadline is one
    // that no reading can pass.
    bounded.deadline_us = bound.guest_us > ~u64{0} - fake_clock_now ? ~u64{0} : fake_clock_now + bound.guest_us;
    bounded.passes = 0;
    bounded.most_passes = bound.passes;
    try {
        wait();
    } catch (const wait_cut_short&) {
        bounded = outer;
        current_process = process;
        guest_memory_base = memory;
        regs = registers;
        interrupt_depth = depth;
        set_interrupt_jump_depth(jump_depth);
        restart_time_slice_clocks();
        return false;
    } catch (...) {
        // Any other exception goes on to the caller with just the outer bound put back.
        bounded = outer;
        throw;
    }
    bounded = outer;
    return true;
}

void count_wait_pass() {
    // Counts first, then compares: with a limit of 3 the fourth pass is cut short.
    if (bounded.active && ++bounded.passes > bounded.most_passes)
        cut_short("more than " + std::to_string(bounded.most_passes) + " passes");
}
