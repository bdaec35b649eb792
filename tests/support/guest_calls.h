#pragma once
// The system calls the test programs make the way recompiled code does.
#include "host/core/types.h"

// int n as recompiled code issues it.
void guest_int(u8 number);
// int 21h 4Ch with the exit code: jumps back to the run; does not return.
[[noreturn]] void dos_exit(u8 code);
// DPMI 0205h: the protected-mode vector set to 170h:handler.
void hook_vector(u8 vector, u32 handler);
