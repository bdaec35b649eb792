#pragma once
// The sound driver's own words: the card-independent rate words, the eight
// logical voices, the volume tables, the DMA double buffer's pointers and the
// sound banks' words. The Sound Blaster card's ports and flags are in
// sb_state.h, the Gravis UltraSound's in gus_state.h.
#include "host/core/types.h"

namespace sound_driver_state {
// Initialised data, u32 each.
constexpr u32 sample_buffer_table = 0x4626fc;  // 4 x u32, guest addresses of the sample buffers
constexpr u32 output_rate = 0x462778;          // i32 Hz, the rate the DSP plays
constexpr u32 mixing_rate = 0x46277c;          // i32 Hz per channel, divisor of every voice step
constexpr u32 last_voice = 0x462790;           // i32, the voice play_sound used last, 0-7
constexpr u32 bank_name_hashes = 0x462794;     // 4 x u32, hash of the bank name loaded into buffer 0-3
constexpr u32 banks_loaded = 0x4627a4;         // u32, 1 once the buffers exist and the first banks are in

// BSS.
constexpr u32 dma_halves = 0x66ba5c;        // 2 x u32, linear addresses of the two half-buffers
constexpr u32 bank_sample_rate = 0x66bba4;  // u32 Hz, frequency play_sound gives its voices
constexpr u32 dma_block_handle = 0x66bba8;  // u32, selector << 16 | segment of the DMA block
constexpr u32 sb_time_constant = 0x66bbb4;  // u32, 256 - 1000000 / rate
constexpr u32 dma_current_half = 0x66bbe4;  // u32, linear address of the half mixed last
constexpr u32 block_frames = 0x66bbe8;      // i32, frames of one DMA block
constexpr u32 dma_half_index = 0x66bc4c;    // u8, 0 or 1: which of dma_halves is dma_current_half
constexpr u32 sample_buffer_count = 4;
constexpr u32 sample_buffer_size = 0xC0000;  // bytes of one sample buffer
}  // namespace sound_driver_state

// Eight logical voices, ten parallel arrays of eight u32: the element of voice
// v lies at the array's address + 4 x v.
namespace voice_table {
constexpr u32 count = 8;
constexpr u32 volume = 0x66ba64;     // i32 0-255, the mono mixing row
constexpr u32 fraction = 0x66ba84;   // u32, position fraction in the upper 16 bits
constexpr u32 loop = 0x66baa4;       // u32 address to continue at the end; 0 = play once
constexpr u32 end = 0x66bac4;        // u32 address of the first byte after the sample
constexpr u32 step = 0x66bae4;       // u32, source samples per frame, 16.16
constexpr u32 volume_a = 0x66bb04;   // i32, volume x pan >> 8: first word of a stereo frame
constexpr u32 pan = 0x66bb24;        // i32 0-255
constexpr u32 volume_b = 0x66bb44;   // i32, volume - volume_a: second word of a stereo frame
constexpr u32 frequency = 0x66bb64;  // i32 Hz
constexpr u32 position = 0x66bb84;   // u32 address of the next sample byte; 0 = silent
constexpr u32 at(u32 array, u32 voice) { return array + 4 * voice; }
}  // namespace voice_table

// 256 rows of 256 i16, one row per volume 0-255, one word per sample byte read
// as an unsigned index: the byte's contribution to the 16-bit mix.
namespace volume_tables {
constexpr u32 first = 0x64ba5c, row_bytes = 512, rows = 256;
constexpr u32 row(u32 volume) { return first + row_bytes * volume; }
}  // namespace volume_tables
