#pragma once
// The game fixture with the emulated PC running on the fake clock: the
// timer, keyboard controller, interrupt controllers, VGA and sound reset,
// the time slice's clocks restarted and interrupts allowed, so that the real
// time slice delivers timer and keyboard interrupts to the game's handlers.
#include "host/core/types.h"
#include "tests/support/game_fixture.h"

class timed_game_fixture : public game_fixture {
protected:
    void SetUp() override;
    void TearDown() override;
};

// n times: the fake clock on to the next timer interrupt due and one time
// slice, which delivers it (with IF set and vector 8 hooked).
void run_timer_interrupts(u32 n);
// One key message through the keyboard controller and time slices until
// all of its bytes have gone to the interrupt-9 handler.
void type_key_event(u32 code, int pressed);
// Time slices until every byte in the keyboard controller's queue has gone
// to the interrupt-9 handler; a test failure after 1,000 slices.
void deliver_queued_keyboard_bytes();
