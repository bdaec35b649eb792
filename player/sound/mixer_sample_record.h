#pragma once
// A mixer sample block in sound_arena: this record, the samples, and a tail
// of 1024 bytes that continues the loop (or repeats the first sample) so the
// mix loops may run past a segment's end. The record gives the sample as the
// two segments of a mixer voice.
#include "host/core/types.h"

namespace mixer_sample_record {
constexpr u32 size = 24;
constexpr u32 sample_start = 0;  // u32, guest address of the first sample (block + 24)
constexpr u32 loop_start = 4;    // u32, the loop's first sample, or sample_end without a loop
constexpr u32 sample_end = 12;   // u32, one past the last sample
constexpr u32 loop_end = 16;     // u32, sample_end, or sample_end + 1 without a loop
constexpr u32 tail_size = 1024;
constexpr u32 block_extra = size + tail_size;  // block bytes beyond the samples
}  // namespace mixer_sample_record
