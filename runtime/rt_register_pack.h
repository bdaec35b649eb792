#pragma once
// rt_register_pack: the 40 bytes that rt_call_interrupt_all loads every
// register from and stores the results into.
#include "host/core/types.h"

namespace rt_register_pack {
constexpr u32 size = 40;
constexpr u32 eax = 0, ebx = 4, ecx = 8, edx = 12, ebp = 16, esi = 20, edi = 24;  // u32
constexpr u32 ds = 28, es = 30, fs = 32, gs = 34;                                 // u16
constexpr u32 flags = 36;                                                         // u32, EFLAGS image
}  // namespace rt_register_pack
