#pragma once
// A check of an Ogg Vorbis file held in memory, made before the file is handed
// to the decoder. stb_vorbis takes the lengths, counts and table sizes of the
// three header packets as they stand, and a damaged file could make it write
// outside its arena; a file that passes here holds nothing of that kind:
//
// - the file is a run of whole Ogg pages: capture pattern "OggS", version 0,
//   a segment table and a body inside the file, a stream position that fits
//   in 32 bits (the decoder's), and a page checksum that matches;
// - the first three packets, put together from the pages' lacing, are the
//   identification, comment and setup headers, and every length, count and
//   table inside them lies within its packet;
// - the comments and each codebook's tables fit in the decoder's arena, and
//   every floor, residue, mapping and mode names only things that exist.
//
// What the audio packets hold is the decoder's to judge.
#include <cstddef>

#include "host/core/types.h"

// The Ogg page checksum: CRC-32 over polynomial 0x04c11db7, most significant
// bit first, initial value 0 and no final inversion. `crc` is the value so far
// (0 to begin with).
u32 ogg_crc(u32 crc, const u8* bytes, std::size_t length);

// Byte offsets in an Ogg page header.
constexpr std::size_t ogg_page_header_bytes = 27;  // before the segment table
constexpr std::size_t ogg_page_crc_offset = 22;
constexpr std::size_t ogg_page_segments_offset = 26;

// nullptr when the file may be handed to a decoder working in an arena of
// arena_bytes; else what is wrong with it, as a phrase for the log.
const char* check_ogg_vorbis(const u8* bytes, u64 length, u64 arena_bytes);
