#pragma once
// The push and pop of EBX, ECX, EDX, ESI, EDI and EBP that the game's longer
// routines open and close with.
#include "host/core/guest.h"

namespace krnx {

inline void push_callee_saved() {
  push32(regs.ebx);
  push32(regs.ecx);
  push32(regs.edx);
  push32(regs.esi);
  push32(regs.edi);
  push32(regs.ebp);
}

inline void pop_callee_saved() {
  regs.ebp = pop32();
  regs.edi = pop32();
  regs.esi = pop32();
  regs.edx = pop32();
  regs.ecx = pop32();
  regs.ebx = pop32();
}

} // namespace krnx
