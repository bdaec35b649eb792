#include "tests/support/timed_game_fixture.h"

#include "host/core/interrupts.h"
#include "host/core/pic.h"
#include "host/core/time_slice.h"
#include "host/devices/keyboard.h"
#include "host/devices/pit.h"
#include "host/devices/sound_mixer.h"
#include "host/devices/vga.h"
#include "tests/support/fake_clock.h"

void timed_game_fixture::SetUp() {
    game_fixture::SetUp();
    install_fake_clock(1000000);
    reset_pit();
    reset_keyboard();
    reset_vga();
    reset_sound();
    pic = pic_state{};
    interrupt_depth = 0;
    set_interrupt_jump_depth(0);
    restart_time_slice_clocks();
    slice_clocks.pending_timer_interrupts = 0;
    slice_clocks.quick_calls = 0;
    regs.if_ = 1;
}

void timed_game_fixture::TearDown() {
    remove_fake_clock();
    game_fixture::TearDown();
}

void run_timer_interrupts(u32 n) {
    for (u32 i = 0; i < n; ++i) {
        if (fake_clock_now < slice_clocks.next_timer_interrupt) fake_clock_now = slice_clocks.next_timer_interrupt;
        time_slice();
    }
}

void type_key_event(u32 code, int pressed) {
    queue_key_event(code, pressed);
    while (keyboard.ring_read != keyboard.ring_write) time_slice();
}
