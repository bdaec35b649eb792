#pragma once
// The mode byte of a card upload by mode 1-4: the mode picks a case from the
// jump table in ZUZI.EXE's code, and each case takes one of the channel
// record's two single-cycle mode bytes, with or without auto-initialise.
#include "host/core/types.h"

namespace gus_dma_mode_cases {
constexpr u32 jump_table = 0x40c714;  // the case address of mode m at jump_table + 4m, m = 1-4
constexpr u32 first_mode = 1, last_mode = 4;
constexpr u32 mode_b = 0x40c7f8;       // mode byte B
constexpr u32 mode_a = 0x40c800;       // mode byte A
constexpr u32 mode_b_auto = 0x40c808;  // mode byte B with auto-initialise
constexpr u32 mode_a_auto = 0x40c812;  // mode byte A with auto-initialise
}  // namespace gus_dma_mode_cases
