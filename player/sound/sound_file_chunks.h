#pragma once
// The chunks of a sound file and the image's texts their loaders compare
// and print. Every chunk opens with a 4-byte signature and its length; the
// signatures and labels are guest strings of ZUZI.EXE's initialised data.
#include "host/core/guest.h"

namespace sound_chunk_header {
constexpr u32 signature = 0;  // 4 bytes
constexpr u32 length = 4;     // i32, bytes of the whole chunk, these 8 included
constexpr u32 size = 8;
constexpr u32 signature_size = 4;
}  // namespace sound_chunk_header

// The dispatcher's texts, and the 4 bytes each chunk's signature is read into.
namespace sound_file_strings {
constexpr u32 sound_file_signature = 0x420d18;  // 4 bytes read per chunk, then the zero of the image
constexpr u32 open_mode = 0x420d1d;
constexpr u32 block_signature = 0x420d20;
constexpr u32 sample_signature = 0x420d25;
constexpr u32 packed_signature = 0x420d2a;  // the other sample signature
constexpr u32 raw_signature = 0x420d2f;     // a sample chunk of this signature is not packed
constexpr u32 speaker_signature = 0x420d34;
constexpr u32 unknown_chunk_format = 0x420d39;  // takes the signature as its one argument
}  // namespace sound_file_strings

// A sample chunk: one named 8-bit sample, raw or as 4-bit deltas.
namespace sample_chunk_header {
constexpr u32 size = 48;
constexpr u32 name = 8;                // 32 bytes, zero-terminated
constexpr u32 loop_start = 40;         // i32, samples; equal to the length: no loop
constexpr u32 sample_count = 44;       // i32, samples (bytes after decoding)
constexpr u32 signature_1 = 0x420b2c;  // texts of the mixer loader
constexpr u32 signature_2 = 0x420b31;
constexpr u32 label = 0x420b36;
}  // namespace sample_chunk_header

// A block chunk: kept whole under its name.
namespace block_chunk_header {
constexpr u32 size = 1108;
constexpr u32 name = 8;      // zero-terminated
constexpr u32 count = 1096;  // i32, at most 32
constexpr u32 highest_count = 32;
constexpr u32 signature = 0x420f88;  // text of the block loader
constexpr u32 label = 0x420f8d;
}  // namespace block_chunk_header

// A PC speaker chunk: one tone pattern.
namespace speaker_file_header {
constexpr u32 size = 52;
constexpr u32 name = 8;              // 32 bytes, zero-terminated
constexpr u32 pitch_scale = 40;      // i32, 16.16
constexpr u32 step_count = 44;       // i32, n
constexpr u32 loop_index = 48;       // i32, 0 to n - 1
constexpr u32 steps = 52;            // n x i32
constexpr u32 signature = 0x420cb4;  // text of the speaker loader
constexpr u32 label = 0x420cb9;
}  // namespace speaker_file_header

// The longest name a name-table entry holds: a longer name field is taken
// as its first 31 characters.
constexpr u32 sound_name_field_length = 31;

// A name field in a loader's copy of its header ended after its first 31
// characters, so that a field without a zero is taken as those.
inline void end_sound_name_field(u32 name) { mem_write8(name + sound_name_field_length, 0); }
