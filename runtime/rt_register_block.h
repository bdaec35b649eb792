#pragma once
// The register block of rt_call_interrupt: 28 bytes, u32 each, built on the
// guest stack by its callers and used to pass and to receive the registers.
#include "host/core/types.h"

namespace rt_register_block {
constexpr u32 eax = 0, ebx = 4, ecx = 8, edx = 12, esi = 16, edi = 20;
constexpr u32 carry = 24;  // u32, 0 or 1 after the call
constexpr u32 size = 28;
}  // namespace rt_register_block
