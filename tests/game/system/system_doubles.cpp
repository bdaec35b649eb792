/*
 * Resets the emulated VGA, mouse and clock around each test, inside the base fixture's own set-up
 * and tear-down, and ends the program with EAX as its status.
 */
#include "tests/game/system/system_doubles.h"

#include "host/core/process.h"
#include "host/devices/mouse.h"
#include "host/devices/vga.h"
#include "tests/support/fake_clock.h"

void exit_the_program(const recorded_call&) { exit_process(regs.eax); }

void system_fixture::SetUp() {
    game_fixture::SetUp();
    reset_vga();
    reset_mouse_state();
    install_fake_clock(1000000);
    fake_clock_read_step = clock_step_us;
}

void system_fixture::TearDown() {
    remove_fake_clock();
    reset_mouse_state();
    game_fixture::TearDown();
}
