#pragma once
// The one-byte immediates in the code of the three mix loops that carry the
// integer part of the step through their unrolled groups of eight samples:
// written by the loop before its groups and read back from the code at
// every sample, shared by every caller of the loop.
#include "host/core/types.h"

namespace mixer_loop_code {
constexpr u32 group = 8;  // samples per unrolled group, one immediate each
// u8 each, in sample order.
constexpr u32 store_steps[group] = {0x40a24e, 0x40a25a, 0x40a267, 0x40a274, 0x40a281, 0x40a28e, 0x40a29b, 0x40a2a8};
constexpr u32 add_steps[group] = {0x40a331, 0x40a33d, 0x40a34a, 0x40a357, 0x40a364, 0x40a371, 0x40a37e, 0x40a38b};
constexpr u32 stride2_steps[group] = {0x40a413, 0x40a41f, 0x40a42c, 0x40a439, 0x40a446, 0x40a453, 0x40a460, 0x40a46d};
}  // namespace mixer_loop_code
