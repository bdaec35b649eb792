#pragma once
// One voice of a software-mixer instance: 28 bytes inside the instance's
// block (mixer_instance::voices). A voice plays segment 0 once from its
// start, then segment 1 (the loop) over and over; positions and steps are
// unsigned 17.15 fixed point (bits 15-31 the byte offset, 0-14 the fraction).
#include "host/core/types.h"

namespace mixer_voice {
constexpr u32 size = 28;
constexpr u32 volume = 0;          // u8, 0-64 (65 sounds as 64); the mixer reads row volume >> 1
constexpr u32 segment = 1;         // u8, the segment being played, 0 or 1
constexpr u32 position = 4;        // u32, 17.15 offset from the start of the current segment
constexpr u32 step = 8;            // u32, 17.15 advance per output sample, below 0x400000
constexpr u32 segment_start = 12;  // 2 x u32, guest address of the first byte of segment 0, 1
constexpr u32 segment_end = 20;    // 2 x u32, guest address one past the last byte of segment 0, 1
constexpr u32 fraction_bits = 15;
constexpr u32 fraction_mask = 0x7fff;
}  // namespace mixer_voice
