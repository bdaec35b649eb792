#pragma once
// The card register writes as the GUS routines call them: EAX = voice, DL =
// register number, EBX = value, then the call with the caller's return
// address.
#include "game/sound/entries.h"

namespace krnx::gus_calls {

inline void write16(u32 voice, u8 number, u32 value, u32 caller) {
    regs.eax = voice;
    regs.edx = number;
    regs.ebx = value;
    guest_call(gus_write16, caller);
}

inline void write8(u32 voice, u8 number, u32 value, u32 caller) {
    regs.eax = voice;
    regs.edx = number;
    regs.ebx = value;
    guest_call(gus_write8, caller);
}

}  // namespace krnx::gus_calls
