#pragma once
// The game's packed data files: a 12-byte header, then a stream of literal
// runs and back references (the header's u32 fields little-endian).
//
// Length token, 1-4 bytes: bit 7 of the first byte the kind (1 = back
// reference), bits 6-5 the number n of further bytes, bits 4-0 and the n
// bytes (most significant first) the value; the length is value + 1.
// Offset token (after a back reference's length), 1-4 bytes: bits 7-6 n, bits
// 5-0 and the n bytes the value; the offset is value + 1.
// Checksum: c := rotate_left(c, 1) ^ byte over the unpacked bytes, from 0.
#include "host/core/types.h"

namespace packed_file {
constexpr u32 magic = 0;                          // 4 characters, compared without regard to case
constexpr u32 checksum = 4;                       // u32
constexpr u32 unpacked_size = 8;                  // u32, bytes
constexpr u32 stream = 12;                        // the tokens
constexpr u32 kind_back_reference = 0x80000000u;  // in read_length_token's result

// Guest data of KRNX.EXE.
constexpr u32 magic_string = 0x4505e6;      // the 4-character pack magic
constexpr u32 checksum_message = 0x45058c;  // format: stored, computed checksum
// The dword that masks a back reference's length: it lies in the encoding of
// decompress's own masking instruction in the game's image (7FFFFFFFh).
constexpr u32 back_reference_mask = 0x40618a;
}  // namespace packed_file
