#pragma once
// A sound bank as it lies in a sample buffer: two tables of 256 u32 offsets
// into the data area, then the signed 8-bit samples at 15360 Hz. Sample n is
// the bytes from data + start[n] up to, not including, data + end[n].
#include "host/core/types.h"

namespace sound_bank {
constexpr u32 start_table = 0;   // 256 x u32
constexpr u32 end_table = 1024;  // 256 x u32
constexpr u32 data = 2048;       // i8 samples
constexpr u32 header_words = 512;
constexpr u32 sample_count = 256;
constexpr u32 file_rate = 15360;  // Hz
constexpr u32 name_length = 8;    // characters of a bank name that count

// The GUS form: the first 0xBE800 bytes of buffer 0 converted to 10240 Hz
// into buffer 1.
constexpr u32 converted_source_bytes = 0xBE800;
constexpr u32 converted_data_bytes = 0xBE000;
constexpr u32 converted_rate = 10240;  // Hz
}  // namespace sound_bank
