#pragma once
// The open movie's header block (guest 0x4240cc to 0x4241cb): its DOS
// handle, the AVI structures as the file holds them (so their fields lie at
// the AVI format's offsets), the two stream numbers and the bounds of the
// movie list. Beside it, the audio callbacks and whether the movie's sound
// runs.
#include "host/core/types.h"

namespace avi_header_block {
constexpr u32 avi_handle = 0x4240cc;           // i32, DOS handle of the movie file
constexpr u32 avi_main_header = 0x4240d0;      // 56 bytes, the AVI main header (avih)
constexpr u32 video_stream_header = 0x424108;  // 56 bytes, stream header (strh) of the video stream
constexpr u32 video_format = 0x424140;         // 40 bytes, bitmap header of the video stream's format
constexpr u32 codec_header = 0x424168;         // 4 words, see codec_header below
constexpr u32 video_stream_number = 0x424170;  // i32, stream list number of the video stream, -1 none
constexpr u32 audio_stream_header = 0x424174;  // 56 bytes, stream header of the sound stream
constexpr u32 audio_format = 0x4241ac;         // 18 bytes, wave format of the sound stream
constexpr u32 audio_stream_number = 0x4241c0;  // i32, stream list number of the sound stream, -1 none
constexpr u32 movie_data_start = 0x4241c4;     // u32, file offset of the first record
constexpr u32 movie_data_end = 0x4241c8;       // u32, file offset of the movie list's end
}  // namespace avi_header_block

// Fields of the AVI main header (offsets in bytes).
namespace main_header_fields {
constexpr u32 size = 56;
constexpr u32 total_frames = 16;           // u32 dwTotalFrames
constexpr u32 suggested_buffer_size = 28;  // u32 dwSuggestedBufferSize: the record size
constexpr u32 width = 32;                  // u32 dwWidth, pixels
constexpr u32 height = 36;                 // u32 dwHeight, pixels
}  // namespace main_header_fields

// Fields of an AVI stream header.
namespace stream_header_fields {
constexpr u32 size = 56;
constexpr u32 fcc_type = 0;     // 4 characters, vids or auds
constexpr u32 fcc_handler = 4;  // 4 characters
constexpr u32 scale = 20;       // u32 dwScale
constexpr u32 rate = 24;        // u32 dwRate: rate / scale per second
}  // namespace stream_header_fields

// Fields of the video stream's bitmap header.
namespace bitmap_header_fields {
constexpr u32 size = 40;
constexpr u32 compression = 16;  // 4 characters, biCompression
}  // namespace bitmap_header_fields

// The codec's own header behind the bitmap header.
namespace codec_header_fields {
constexpr u32 size = 8;
constexpr u32 flags = 2;         // u16, bit 0 must be clear
constexpr u32 must_be_zero = 4;  // u16
constexpr u32 colour_count = 6;  // u16, entries of a movie palette block
}  // namespace codec_header_fields

// Fields of the sound stream's wave format.
namespace wave_format_fields {
constexpr u32 size = 18;
constexpr u32 format_tag = 0;        // u16 wFormatTag, 1 = PCM
constexpr u32 channels = 2;          // u16 nChannels
constexpr u32 bits_per_sample = 14;  // u16 wBitsPerSample
}  // namespace wave_format_fields

namespace avi_audio {
constexpr u32 audio_active = 0x4246d4;              // u32, 1 while the movie's sound runs
constexpr u32 audio_open_callback_ptr = 0x424820;   // u32, guest code address, 0 = none
constexpr u32 audio_close_callback_ptr = 0x424824;  // u32, guest code address, 0 = none
}  // namespace avi_audio
