#pragma once
// The pushes that open the recompiled routines and the pops that close them: the
// registers a routine keeps, pushed in the order given and popped in reverse.
#include <initializer_list>

#include "host/core/guest.h"

namespace krnx {

using register_field = u32 guest_registers::*;

inline void push_registers(std::initializer_list<register_field> names) {
    for (register_field r : names) push32(regs.*r);
}

// The same list as the push: the registers come back last pushed first.
inline void pop_registers(std::initializer_list<register_field> names) {
    for (auto r = std::rbegin(names); r != std::rend(names); ++r) regs.** r = pop32();
}

constexpr register_field ebx = &guest_registers::ebx, ecx = &guest_registers::ecx, edx = &guest_registers::edx,
                         esi = &guest_registers::esi, edi = &guest_registers::edi, ebp = &guest_registers::ebp;

// EBX, ECX, EDX, ESI, EDI and EBP, as the longer routines keep them.
inline void push_callee_saved() { push_registers({ebx, ecx, edx, esi, edi, ebp}); }
inline void pop_callee_saved() { pop_registers({ebx, ecx, edx, esi, edi, ebp}); }

}  // namespace krnx
