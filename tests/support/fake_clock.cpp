#include "tests/support/fake_clock.h"

#include "host/core/interrupts.h"
#include "host/core/pic.h"
#include "host/core/time_slice.h"
#include "host/devices/keyboard.h"
#include "host/shell/platform.h"

u64 fake_clock_now;
u32 fake_clock_sleeps;
u64 fake_clock_read_step;

namespace {
local_time fake_local;

u64 read_fake_clock() { return fake_clock_now += fake_clock_read_step; }
// Whole milliseconds, at least one, like the host's sleep.
void sleep_fake_clock(u32 n) {
    ++fake_clock_sleeps;
    fake_clock_now += n >= 1000 ? n / 1000 * 1000 : 1000;
}
void read_fake_local_time(local_time& out) { out = fake_local; }
}  // namespace

void install_fake_clock(u64 start) {
    fake_clock_now = start;
    fake_clock_sleeps = 0;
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
