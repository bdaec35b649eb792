#pragma once
// The GUS driver's words and texts of ZUZI.EXE's initialised data besides
// its tables.
#include "host/core/types.h"

namespace gus_driver_data {
constexpr u32 environment_name = 0x420c37;    // text: the variable that holds the card's settings
constexpr u32 environment_format = 0x420c40;  // text: the rt_sscanf format of its five numbers
constexpr u32 sample_signature_1 = 0x420c4f;  // text: the first sample-chunk code (4 characters)
constexpr u32 sample_signature_2 = 0x420c54;  // text: the second sample-chunk code
constexpr u32 sample_buffer_size = 0x4226f4;  // i32, bytes of the loader's transfer buffer and its piece size
constexpr u32 stream_buffer_size = 0x4230e0;  // i32, bytes of the stream's transfer buffer, the largest chunk
constexpr u32 stream_voice = 0x4230e4;        // i32, the voice the stream plays on
}  // namespace gus_driver_data
