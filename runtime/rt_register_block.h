#pragma once
// rt_register_block: the 28 bytes that rt_call_interrupt loads the registers
// from and stores the results into, u32 each. The game builds one on its
// stack and passes it as the input and the output block.
#include "host/core/types.h"

namespace rt_register_block {
constexpr u32 size = 28;
constexpr u32 eax = 0;     // u32
constexpr u32 ebx = 4;     // u32
constexpr u32 ecx = 8;     // u32
constexpr u32 edx = 12;    // u32
constexpr u32 esi = 16;    // u32
constexpr u32 edi = 20;    // u32
constexpr u32 carry = 24;  // u32, 0 or 1 after the call
}  // namespace rt_register_block
