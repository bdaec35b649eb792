#pragma once
// The sound driver's rate, buffer and voice words that the Sound Blaster's
// card routines read and write: the output rate and time constant, the block
// length, the DMA half buffers, the voices' play positions and the volume
// tables. sound_set_rate and sound_start set them; the interrupt handler
// switches the halves.
#include "host/core/types.h"

namespace sound_driver_state {
constexpr u32 output_rate = 0x462778;       // i32 Hz, 1000000 / (256 - time constant)
constexpr u32 sb_time_constant = 0x66bbb4;  // u32, its low byte sent: 256 - 1000000 / rate
constexpr u32 dma_current_half = 0x66bbe4;  // u32, linear address of the half mixed last and played next
constexpr u32 block_frames = 0x66bbe8;      // i32, samples per channel of one block
constexpr u32 dma_halves = 0x66ba5c;        // 2 x u32, linear addresses: start and start + 4000h
constexpr u32 dma_half_index = 0x66bc4c;    // u8, 0 or 1: the entry of dma_halves in dma_current_half
}  // namespace sound_driver_state

// 256 rows, one per volume, of 256 i16, one per sample byte read as signed.
namespace volume_tables {
constexpr u32 first = 0x64ba5c, rows = 256, row_size = 512;
constexpr u32 at(u32 volume, u32 byte) { return first + row_size * volume + 2 * byte; }
}  // namespace volume_tables

// Ten arrays of eight u32, element v belonging to voice v.
namespace voice_table {
constexpr u32 first = 0x66ba64, voices = 8;
constexpr u32 voice_position = 0x66bb84;  // guest address of the next sample byte; 0 = silent
constexpr u32 at(u32 array, u32 voice) { return array + 4 * voice; }
}  // namespace voice_table
