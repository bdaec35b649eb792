#pragma once
// rt_segment_block: the 12 bytes of segment registers that
// rt_call_interrupt_seg loads ES and DS from for the interrupt and stores the
// resulting ES and DS into, u16 each.
#include "host/core/types.h"

namespace rt_segment_block {
constexpr u32 size = 12;
constexpr u32 es = 0, cs = 2, ss = 4, ds = 6, fs = 8, gs = 10;  // u16
}  // namespace rt_segment_block
