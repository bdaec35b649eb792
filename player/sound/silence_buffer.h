#pragma once
// 1024 bytes of ZUZI.EXE's BSS that a reset mixer voice plays: both of its
// segments are the first byte. Zero when the program is loaded.
#include "host/core/types.h"

namespace silence_buffer {
constexpr u32 first = 0x425898, size = 1024;
constexpr u8 silence = 0x80;  // what fill_silence_buffer writes
}  // namespace silence_buffer
