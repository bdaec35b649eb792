#pragma once
// The rt_exit double that ends the program for real, and the device set-up of
// the tests of the game's system services (their other run-time doubles are
// the shared ones of tests/support/runtime_doubles.h).
//
//   recording_double interrupts(rt_call_interrupt, 0, call_interrupt_for_real);
//   recording_double exits(rt_exit, 0, exit_the_program);
//   if (setjmp(process_.exit_point) == 0) call_guest(krnx::init_mouse);
#include "tests/support/game_fixture.h"
#include "tests/support/runtime_doubles.h"

// rt_exit: EAX = exit status; ends the program (back to the jump point of the
// current process). Does not return.
[[noreturn]] void exit_the_program(const recorded_call& call);

// The game fixture with the devices the system services reach: the VGA as at
// a run's start, a reset mouse driver and the fake clock, which moves on by
// clock_step_us at every reading so that retrace waits end.
class system_fixture : public game_fixture {
protected:
    void SetUp() override;
    void TearDown() override;
    static constexpr u64 clock_step_us = 7;
};
