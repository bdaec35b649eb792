#pragma once
// The slot ring: conventional-memory slots that hold whole movie records
// read ahead, one flag byte per slot, and the counters of the reader and of
// the two consumers. A counter's slot is the counter mod slot_count.
#include "host/core/types.h"

namespace chunk_ring {
constexpr u32 slot_count = 0x4241cc;          // i32, slots obtained, 0..256
constexpr u32 slot_address = 0x4241d4;        // 256 u32, linear address of slot s's record
constexpr u32 slot_flags = 0x4245d4;          // 256 u8: 2 frame not yet taken, 1 sound not yet taken, 0 free
constexpr u32 ring_write_counter = 0x4246e8;  // i32, records put into the ring since the last seek
constexpr u32 sound_read_counter = 0x4246ec;  // i32, records whose sound chunk has been taken
constexpr u32 frame_read_counter = 0x4246f0;  // i32, records whose frame has been taken (shown or dropped)
constexpr u32 read_frame_number = 0x4246f4;   // u32, frame number of the next record to read
constexpr u32 frame_counter = 0x4246f8;       // u32, number of the next frame to show
constexpr u32 fill_pattern = 0x4246fc;        // u32, flag of a freshly read slot: 2, or 3 with sound (low byte)
constexpr u32 playing_flag = 0x424700;        // u32, 1 while playback runs
constexpr u32 audio_slot = 0x424718;          // i32, slot whose sound is being copied, -1 none
constexpr u32 slot_total = 256;

// The DPMI real-mode register structure of the record read (50 bytes).
constexpr u32 dos_read_request = 0x424828;
constexpr u32 dos_read_request_size = 50;
}  // namespace chunk_ring

// Fields of dos_read_request, offsets as the DPMI call leaves them.
namespace dos_read_fields {
constexpr u32 eax = 0x1c;    // u32; AX = bytes the DOS read returned
constexpr u32 flags = 0x20;  // u16, the real-mode flags; bit 0 the carry of the read
}  // namespace dos_read_fields
