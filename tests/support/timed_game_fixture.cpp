/*
 * Drives the emulated PC by hand: the helpers move the fake clock or queue key bytes, then call
 * time_slice, which delivers the interrupts.
 */
#include "tests/support/timed_game_fixture.h"

#include "host/core/time_slice.h"
#include "host/devices/keyboard.h"
#include "host/devices/sound_mixer.h"
#include "host/devices/vga.h"
#include "tests/support/fake_clock.h"

void timed_game_fixture::SetUp() {
    game_fixture::SetUp();
    start_interrupts_on_fake_clock(1000000);
    reset_vga();
    reset_sound();
    regs.if_ = 1;
}

void timed_game_fixture::TearDown() {
    // Undone in reverse order, the clock before the base fixture.
    remove_fake_clock();
    game_fixture::TearDown();
}

void run_timer_interrupts(u32 n) {
    for (u32 i = 0; i < n; ++i) {
        // A clock already past the due time stays put, so time never runs backwards.
        if (fake_clock_now < slice_clocks.next_timer_interrupt) fake_clock_now = slice_clocks.next_timer_interrupt;
        time_slice();
    }
}

void type_key_event(u32 code, int pressed) {
    queue_key_event(code, pressed);
    deliver_queued_keyboard_bytes();
}

void deliver_queued_keyboard_bytes() {
    bounded_wait("the keyboard controller's bytes to reach interrupt 9", {.passes = 1000}, [] {
        while (keyboard.ring_read != keyboard.ring_write) {
            // Counts towards the limit of 1000, which ends the wait if the handler stops taking
            // bytes.
            count_wait_pass();
            time_slice();
        }
    });
}
