#pragma once
// The GUS driver's loaded samples: 384 records of 16 bytes from guest
// 0x425d40, record n for sample number n + 1 (the sound system's name index
// n). Card-memory byte addresses.
#include "host/core/types.h"

namespace gus_sample_record {
constexpr u32 first = 0x425d40, size = 16, count = 384;
constexpr u32 at(u32 n) { return first + size * n; }
constexpr u32 start = 0;       // i32, card address of the first sample byte, -1 = free
constexpr u32 loop_start = 4;  // i32, equal to the end for a one-shot sample
constexpr u32 end = 8;         // i32, the first byte after the data
constexpr u32 mode = 12;       // u8, voice mode: 0 one-shot, 8 looping
}  // namespace gus_sample_record
