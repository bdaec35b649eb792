#pragma once
// Doubles of the run-time library functions the game's system services call,
// each doing what the game relies on through the host's real services, and
// the device set-up of the tests that reach them.
//
//   recording_double interrupts(rt_call_interrupt, 0, call_interrupt_for_real);
//   recording_double exits(rt_exit, 0, exit_the_program);
//   if (setjmp(process_.exit_point) == 0) call_guest(krnx::init_mouse);
#include "tests/support/game_fixture.h"

// rt_call_interrupt: EAX = interrupt number, EDX = input block, EBX = output
// block. Loads the registers from the input block, issues the interrupt
// through the host's services, stores the results and the carry into the
// output block; EAX = the resulting EAX, every other register as before.
void call_interrupt_for_real(const recorded_call& call);

// rt_find_first (EAX = pattern, EDX = attribute mask, EBX = search record) and
// rt_find_next (EAX = search record): the DTA set to the record, then int 21h
// 4Eh or 4Fh; EAX = 0 when a file was found, else the DOS error code.
void find_first_for_real(const recorded_call& call);
void find_next_for_real(const recorded_call& call);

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
