#pragma once
// What the match flow tests share: signed reads and writes and the stack
// bytes a call may write below the caller's stack pointer.
#include "tests/support/game_fixture.h"

// The 256 bytes below ESP, where a call's return address, saved registers and
// locals go.
inline guest_range stack_below() { return {regs.esp - 256, 256}; }
