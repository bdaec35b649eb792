/*
 * Loads regs as guest code would and raises the interrupt, so a call's arguments travel in the
 * shared registers alone.
 */
#include "tests/support/guest_calls.h"

#include <cstdlib>

#include "host/core/guest.h"
#include "host/core/interrupts.h"

void guest_int(u8 number) { soft_int(number); }

void dos_exit(u8 code) {
    regs.eax = 0x4C00u | code;
    guest_int(0x21);
    std::abort();  // 4Ch does not return
}

void hook_vector(u8 vector, u32 handler) {
    regs.eax = 0x0205;
    regs.ebx = vector;
    regs.ecx = 0x170;
    regs.edx = handler;
    guest_int(0x31);
}
