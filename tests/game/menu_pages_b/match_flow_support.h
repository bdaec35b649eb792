#pragma once
// What the match flow tests share: signed reads and writes and the stack
// bytes a call may write below the caller's stack pointer.
#include "tests/support/game_fixture.h"

inline i32 read_i32(u32 address) { return static_cast<i32>(mem_read32(address)); }
inline void write_i32(u32 address, i32 value) { mem_write32(address, static_cast<u32>(value)); }

// The 256 bytes below ESP, where a call's return address, saved registers and
// locals go.
inline guest_range stack_below() { return {regs.esp - 256, 256}; }
