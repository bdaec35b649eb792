#pragma once
// The slot ring: records of the movie list read ahead into conventional
// memory, one record per slot, and the counters of the reader and of the two
// consumers (picture and sound). Slot s of sequence number n is n mod
// slot_count.
#include "host/core/types.h"

namespace chunk_ring {
constexpr u32 slot_memory_budget = 0x422398;  // i32, bytes the ring may take (initialised data)
constexpr u32 slot_count = 0x4241cc;          // i32, slots obtained, 0..256
constexpr u32 slot_address = 0x4241d4;        // 256 u32, linear address of each slot's buffer
constexpr u32 slot_flags = 0x4245d4;          // 256 u8, 0 free; bit 2 frame pending, bit 1 sound pending
constexpr u32 ring_write_counter = 0x4246e8;  // i32, records put into the ring since the last seek
constexpr u32 sound_read_counter = 0x4246ec;  // i32, records whose sound chunk has been taken
constexpr u32 frame_read_counter = 0x4246f0;  // i32, records whose frame has been taken
constexpr u32 read_frame_number = 0x4246f4;   // u32, frame number of the next record to read
constexpr u32 frame_counter = 0x4246f8;       // u32, number of the next frame to show
constexpr u32 fill_pattern = 0x4246fc;        // u32, flag of a fresh slot: 2, or 3 with a sound stream
constexpr u32 playing_flag = 0x424700;        // u32, 1 while playback runs
constexpr u32 dos_read_request = 0x424828;    // 50 bytes, DPMI real-mode registers of the record read
constexpr u32 register_block = 0x42485c;      // rt_register_block of the DPMI call
constexpr u32 segment_block = 0x424878;       // rt_segment_block of the DPMI call
constexpr u32 max_slots = 256;
constexpr u32 frame_pending = 2, sound_pending = 1;  // bits of slot_flags
}  // namespace chunk_ring

// The DPMI real-mode register structure (offsets in bytes).
namespace real_mode_registers {
constexpr u32 size = 50;
constexpr u32 edi = 0, esi = 4, ebp = 8, ebx = 16, edx = 20, ecx = 24, eax = 28;       // u32
constexpr u32 flags = 32;                                                              // u16
constexpr u32 es = 34, ds = 36, fs = 38, gs = 40, ip = 42, cs = 44, sp = 46, ss = 48;  // u16
}  // namespace real_mode_registers

// A movie record: one list chunk of the record type, exactly
// dwSuggestedBufferSize bytes, chunks from +12 on.
namespace movie_record {
constexpr u32 list_id = 0;    // 4 characters, LIST
constexpr u32 list_size = 4;  // u32, the record size - 8
constexpr u32 list_type = 8;  // 4 characters, rec
constexpr u32 chunks = 12;
constexpr u32 chunk_id = 0, chunk_size = 4, chunk_data = 8;  // of each chunk
}  // namespace movie_record
