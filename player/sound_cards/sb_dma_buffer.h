#pragma once
// The Sound Blaster driver's DMA buffer: two equal halves within one 64 KB
// page of conventional memory, played one after the other while the other is
// refilled; allocated once and never freed. The half addresses lie in
// ZUZI.EXE's zero-initialised data and form a two-element array; the half
// size and the index lie in its initialised data.
#include "host/core/types.h"

namespace sb_dma_buffer {
constexpr u32 halves = 0x42cf74;  // 2 x u32, linear addresses of the halves by index
constexpr u32 first_half = halves, second_half = halves + 4;
constexpr u32 half_size = 0x423190;   // i32, bytes per half and per DSP block
constexpr u32 half_index = 0x423194;  // i32, -1 until allocated, then the half (0 or 1)
constexpr u32 not_allocated = 0xFFFFFFFF;
constexpr u8 silence = 0x80;
}  // namespace sb_dma_buffer
